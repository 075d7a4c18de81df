// What the text dialog and its pages work on while a text is edited: the view's working copy of the text
// and its layer, the page it shows on, the one-step undo snapshots and the end of the editing.
#pragma once

#include <cstdint>

class CPageDocHandler;
class CPageView;
class CTextStyleList;
class QVLayer;
class QVText;
class QVTextStyle;

class CTextEditView {
 public:
  virtual ~CTextEditView() = default;
  // The layer being edited (a text or a balloon) and the layer of the page it came from; none between
  // editings.
  virtual QVLayer *GetWorkingLayer() = 0;
  virtual QVLayer *GetSourceLayer() = 0;
  virtual QVText *GetWorkingText() = 0;
  virtual CPageView *GetPageView() = 0;
  virtual CPageDocHandler *GetDocHandler() = 0;
  // The layer and the page are refreshed, with an undo snapshot when asked; a redraw only repaints.
  virtual void RefreshText(int pushSnapshot) = 0;
  virtual void RedrawText() = 0;
  virtual void PushUndoSnapshot() = 0;
  virtual void SwapUndoSnapshot() = 0;
  // Whether the last step of the snapshot was an undo, which a redo takes back.
  virtual int IsUndoSnapshotUndone() { return 0; }
  // The editing ends, keeping or dropping its changes.
  virtual void OnDialogOK() = 0;
  virtual void OnDialogCancel() = 0;
  virtual void SetOtherLayersVisible(int visible) = 0;
  virtual int GetOtherLayersVisible() = 0;
  virtual CTextStyleList *GetTextStyles() = 0;
  // A change of the balloon that is no change of the text.
  virtual void SetModified() {}
  // Whether a click beside the text, Shift+Enter or Escape may end the editing: not while a list of the
  // pages is open over it.
  virtual void SetCommitAllowed(int on) { endKeysEnabled = on ? 1 : 0; }

  // Cleared while a popup of the pages is open, so that its keys do not end the editing.
  int32_t endKeysEnabled = 1;
};
