// The text dialog of the property palette: a two-tab strip over the word page and the balloon page, three
// options and the floating text input palette. While a text is edited it routes the program's typed
// characters, editing keys and input-method messages to the word page's text input edit, wherever the
// keyboard is, so that typing goes into the text on the page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/dialogs/propertytextframedlg.h"
#include "app/dialogs/propertyworddlg.h"
#include "app/dialogs/texteditview.h"
#include "app/palettes/propertyview.h"
#include "app/palettes/textinputpalette.h"

class CBaseControlWndObject;
class CTabCtrl;

// Sets the window's input method open (or not) with the conversion mode, keeping the sentence mode; the
// open status and the mode it had go to the slots given. 0 without a context.
int SetImeState(HWND hwnd, uint32_t conversion, int open, uint32_t *previousConversion, int32_t *previousOpen);

class CWPropertyTextDlg : public CWPropertyDlg, public CTextInsertTarget {
 public:
  enum : int {
    kTemplate = 413,
    kPlaceholder = 2254,
    kTabs = 12000,
    kOthersVisible = 2107,
    kCtrlSpace = 2304,
    kShowInputField = 2305,
    kTabStringWord = 7526,
    kTabStringFrame = 7527,
  };
  static constexpr int kMaxCharacters = CWTextInputEdit::kMaxLength;
  static constexpr uint32_t kNoConversion = 0xF0000000u;

  CWPropertyTextDlg();
  ~CWPropertyTextDlg() override;

  int GetTemplateID() override { return kTemplate; }
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  int WantsMessageFilter() override { return 1; }
  void Refresh() override { UpdateControls(); }
  BOOL PreTranslateMessage(MSG *msg) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The view writes itself into the dialog and both pages.
  void SetView(CTextEditView *view);
  CTextEditView *GetView() const { return m_view; }
  void UpdateControls();
  void RefreshWordPage();
  void EndEditing(int kept);

  // The dialog on its own, over a text of its own, in a window of the caller's; 0 when no window was made.
  int Create(HWND parent, const RECT &rect);
  // The text input palette's characters go into the edited text; 1 when the text is full.
  int InsertCharacter(uint16_t code, const char *fontName) override;
  void ShowTextInput(int show);

  CWPropertyWordDlg &GetWordPage() { return m_wordPage; }
  CWPropertyTextFrameDlg &GetFramePage() { return m_framePage; }
  CTabCtrl *GetTabs() const { return m_tabs; }
  CTextInputPalette *GetTextInputPalette() const { return m_inputPalette; }
  HWND GetEdit() const { return m_wordPage.IsValid() ? static_cast<HWND>(const_cast<CWPropertyWordDlg &>(m_wordPage).GetInputEdit()) : nullptr; }
  int IsSingleTab() const { return m_singleTab; }
  // The edited text's characters, a line break as CR LF.
  std::u16string GetPlainText();
  int32_t GetSavedImeOpen() const { return m_savedImeOpen; }
  uint32_t GetSavedImeConversion() const { return m_savedImeConversion; }

 private:
  class CAlone;
  void OnTabChosen();
  void ShowPage(int frame);
  void OnOption(int id);
  void OnDestroy();
  void LayOut();

  CWPropertyWordDlg m_wordPage;
  CWPropertyTextFrameDlg m_framePage;
  CBaseControlWndObject *m_tabHost = nullptr;
  CTabCtrl *m_tabs = nullptr;
  CTextInputPalette *m_inputPalette = nullptr;
  int32_t m_singleTab = 0;
  int32_t m_savedImeOpen = 0;
  uint32_t m_savedImeConversion = kNoConversion;
  CTextEditView *m_view = nullptr;
  std::unique_ptr<CAlone> m_alone;
};
