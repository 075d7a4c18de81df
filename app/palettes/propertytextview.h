// The text tab of the property palette: the current text layer or balloon is edited in the text dialog
// while the page shows the result. A plain text layer is wrapped in a frameless balloon for the edit, a
// balloon is edited as a working copy; Apply makes the edit one undo step and names the layer after its
// text, Cancel puts the page back as it was. The view also keeps the settings of new balloons.
#pragma once

#include <cstdint>
#include <memory>

#include "app/dialogs/propertytextdlg.h"
#include "app/palettes/propertyview.h"
#include "common/geometry/ucpoint.h"
#include "core/text/qvtext.h"

class CPageDocHandler;
class CPageView;
class CPageWindow;
class CTextFrameControl;
class QVTextFrameV4Info;
class QVTextFrameV4Layer;
class QVTextLayer;
class QVTextStyle;

class CPropertyTextView : public CPropertyView {
 public:
  explicit CPropertyTextView(CPropertyPalette *palette);
  ~CPropertyTextView() override;

  void OnEvent(int event, intptr_t value, void *data) override;
  void GetTitle(UCString &out) override { out = PropertyString(7509); }
  RECT GetViewRect() override;
  int GetToolRequest(PROPERTYTOOLREQUEST &request) override;
  void CreateDialogs() override;
  void DestroyDialogs() override;
  // The least text dialog keeps its text to itself: until it hands it over, showing the tab starts no
  // edit, so that a new text is never discarded as empty behind the person's back.
  void Update() override {}
  void ShowAt(const RECT &rect) override;
  void Hide() override;
  int HasChanges() override;
  void Apply() override;
  void Cancel() override;

  // ---- what the dialog, the text tool and the page view call
  void TextChanged(int snapshot);
  void MakeUndoCopies();
  void TakeUndoSnapshot();
  void SwapUndo();
  void FreeUndoCopies();
  CTextFrameControl *GetTextFrameControl() const;
  uint32_t GetTextFrameToolId() const;
  void SetShowImage(int show);
  void RefreshWordAttributes();

  // ---- the edit
  // Starts editing the current text layer or balloon of the active page, ending an edit of another.
  void Begin();
  // Applies (1) or discards (0); answers the layer to make current that was pending.
  QVLayer *End(int apply);
  int IsEditing() const { return m_working != nullptr; }
  QVTextFrameV4Layer *GetWorkingFrame() const { return m_working; }
  QVLayer *GetEditedLayer() const { return m_edited; }
  QVText *GetWorkingText() const { return m_workingText; }
  // The dialog's text, as a user typed it, becomes the working text.
  int SetWorkingString(const char16_t *text);

  // The text-frame dialog clears it while it is open; the double click on the page ends the entry only
  // while it is 1.
  int GetEntryEnding() const { return m_entryEnding; }
  void SetEntryEnding(int on) { m_entryEnding = on; }
  // Set by the page handler when it makes a new text for the text tool.
  void SetLayerToCurrent(QVLayer *layer, uint32_t createdAt) {
    m_layerToCurrent = layer;
    m_createdAt = createdAt;
  }
  uint32_t GetCreationTime() const { return m_createdAt; }
  CWPropertyTextDlg *GetDialog() const { return m_dialog.get(); }

 private:
  CPageView *PageView() const;
  void Commit();
  void Discard();
  QVTextFrameV4Layer *MakeWrapper(QVTextLayer *text);

  std::unique_ptr<CWPropertyTextDlg> m_dialog;
  CPageWindow *m_window = nullptr;
  CPageDocHandler *m_handler = nullptr;
  QVTextFrameV4Layer *m_working = nullptr;
  QVLayer *m_edited = nullptr;
  int32_t m_changed = 0;
  int32_t m_newIndent = 0;
  QVText *m_workingText = nullptr;
  QVText m_textAtBegin;
  UCPoint m_savedOffset;
  UCPoint m_textOffsetAtBegin;
  uint32_t m_savedColour = 0;
  std::unique_ptr<QVTextFrameV4Info> m_frameSettings;
  std::unique_ptr<QVText> m_undoBefore;
  std::unique_ptr<QVText> m_undoCurrent;
  int32_t m_ending = 0;
  int32_t m_beginning = 0;
  QVLayer *m_layerToCurrent = nullptr;
  uint32_t m_createdAt = 0;
  int32_t m_entryEnding = 1;
  int32_t m_shown = 0;
};
