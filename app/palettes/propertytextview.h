// The text tab of the property palette. While the current layer of the active page is a text or a
// balloon, the view edits it through the text dialog. The edit works on a balloon the page view shows in
// the layer's place while the layer itself is hidden: a plain text is wrapped in a frameless balloon, a
// balloon is copied. A one-step undo lives inside the editing; when it ends the whole of it becomes one
// undo record of the page, or is dropped with Cancel. The view also keeps the settings of new balloons
// and names the tool the page shows over the text-frame control.
#pragma once

#include <cstdint>
#include <memory>

#include "app/dialogs/textundosnapshot.h"
#include "app/dialogs/texteditview.h"
#include "app/palettes/propertyview.h"
#include "app/tools/textsetting.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/text/qvtext.h"

class CTextFrameControl;
class CWPropertyTextDlg;
class QVPageDocument;
class QVTextFrameV4Info;
class QVTextFrameV4Layer;
class QVTextLayer;

class CPropertyTextView : public CPropertyView, public CTextEditView {
 public:
  explicit CPropertyTextView(CPropertyPalette *palette);
  ~CPropertyTextView() override;

  void OnEvent(int event, intptr_t value, void *data) override;
  void GetTitle(UCString &out) override { out = PropertyString(7509); }
  RECT GetViewRect() override;
  void CreateDialogs() override;
  void DestroyDialogs() override;
  void Update() override;
  void ShowAt(const RECT &rect) override;
  void Hide() override;
  int HasChanges() override;
  // The page shows the hand tool while the tab is; the frame control picks its own tool over it. The rest
  // of the program stays open: another tool taken on the tool palette ends the edit, keeping it.
  int GetToolRequest(PROPERTYTOOLREQUEST &request) override {
    request.useTool = 1;
    request.tool = TOOL_REQUEST_HAND;
    request.toolOnly = 1;
    return 1;
  }
  void Apply() override;
  void Cancel() override;
  void RefreshWordAttributes();

  QVLayer *GetWorkingLayer() override;
  QVLayer *GetSourceLayer() override { return m_layer; }
  QVText *GetWorkingText() override;
  CPageView *GetPageView() override;
  CPageDocHandler *GetDocHandler() override { return m_handler; }
  void RefreshText(int pushSnapshot) override;
  void RedrawText() override;
  void PushUndoSnapshot() override;
  void SwapUndoSnapshot() override;
  int IsUndoSnapshotUndone() override { return m_undo.IsUndone() ? 1 : 0; }
  void OnDialogOK() override { EndEditing(1); }
  void OnDialogCancel() override { EndEditing(0); }
  void SetOtherLayersVisible(int visible) override;
  int GetOtherLayersVisible() override;
  CTextStyleList *GetTextStyles() override;
  void SetModified() override { m_modified = 1; }
  void SetCommitAllowed(int on) override {
    endKeysEnabled = on ? 1 : 0;
    SetEntryEnding(on);
  }

  int IsEditing() const { return m_layer != nullptr; }
  // A plain text whose wrapper was given a visible frame becomes a balloon when the editing is kept.
  int IsFrameMode() const;
  // The balloon the page shows while its layer is edited: the wrapper of a text or the balloon's copy.
  QVTextFrameV4Layer *GetWorkingFrame() const { return m_frame; }
  // The next time the view shows, it edits the current text or balloon (a new text, a text chosen for
  // editing); otherwise it only shows the text's tab.
  void RequestEditing() { m_requested = 1; }
  // The text layer inside the working frame.
  QVTextLayer *GetEditedTextLayer() const { return m_text; }
  CWPropertyTextDlg *GetDialog() const { return m_dialog.get(); }
  // Ends the editing, keeping its changes as one undo record or dropping them.
  void EndEditing(int keep);

  CTextFrameControl *GetTextFrameControl();
  // The tool whose cursor the page shows over the text-frame control: a tail is drawn with the curve or
  // the line tool.
  uint32_t GetTextFrameToolId();
  // The balloon dialog clears it while it is open; a double click beside the text ends the editing only
  // while it is 1.
  int GetEntryEnding() const { return m_entryEnding; }
  void SetEntryEnding(int on) { m_entryEnding = on ? 1 : 0; }
  // Set by the page handler when it makes a new text for the text tool: the layer that was current
  // before, and when the text was made.
  void SetLayerToCurrent(QVLayer *layer, uint32_t createdAt) {
    m_layerToCurrent = layer;
    m_createdAt = createdAt;
  }
  uint32_t GetCreationTime() const { return m_createdAt; }
  // What new balloons are made with; the last edited balloon's settings.
  QVTextFrameV4Info &GetFrameSettings() { return *m_frameSettings; }

 private:
  // A frameless balloon around the text, holding a copy of it, for the page to show in its place.
  static std::unique_ptr<QVTextFrameV4Layer> MakeWrapper(QVPageDocument *page, QVTextLayer *text);
  int BeginEditing(const PROPERTYTARGET &target);
  int Commit(CPageView *view);
  void Discard(CPageView *view);
  // The page view stops showing the working frame; it is deleted unless the page took it.
  void DropWorkingFrame(CPageView *view, int destroy);
  void ForgetEditing();
  // The page area of the working text and, when it shows, its balloon's frame.
  UCRect ShownArea() const;

  std::unique_ptr<CWPropertyTextDlg> m_dialog;
  CPageWindow *m_window = nullptr;
  HWND m_windowHandle = nullptr;
  CPageDocHandler *m_handler = nullptr;
  QVLayer *m_layer = nullptr;
  QVTextFrameV4Layer *m_frame = nullptr;
  QVTextLayer *m_text = nullptr;
  QVText m_before;
  UCPoint m_beforeOffset;
  int32_t m_wasVisible = 1;
  // Where the page's history stood when a new text's editing began: its making is the step before.
  int32_t m_historyAtBegin = -1;
  CTextUndoSnapshot m_undo;
  int32_t m_modified = 0;
  int32_t m_othersVisible = 1;
  int32_t m_ending = 0;
  int32_t m_requested = 0;
  int32_t m_hiding = 0;
  int32_t m_updating = 0;
  int32_t m_entryEnding = 1;
  QVLayer *m_layerToCurrent = nullptr;
  uint32_t m_createdAt = 0;
  std::unique_ptr<QVTextFrameV4Info> m_frameSettings;
  std::unique_ptr<CTextStyleList> m_styles;
  // What the page showed of the editing at its last refresh.
  UCRect m_shown;
};
