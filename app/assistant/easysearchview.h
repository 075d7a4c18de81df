// The assistant's material search tabs (frame lines, text, tones) share one mechanism: a keyword list
// whose first entry browses the tab's folder in a material list and whose other entries search it for
// the keywords that are on, a folder box with up and open buttons, a view-mode box, the user's own
// keywords and a search run on a worker under the modal search dialog.
#pragma once

#include <cstdint>
#include <memory>

#include "app/assistant/easychildview.h"
#include "app/assistant/keywordlist.h"
#include "app/materials/materialpalette.h"
#include "app/materials/materialsearch.h"
#include "app/shell/ucwmessageloop.h"

class CBrowseItem;
class CKeywordListView;
class CMaterialView;
class UCRegKey;

// What one search tab is made of.
struct EASYSEARCHTABINFO {
  const char *settingsKey;
  int staticId;
  UINT staticText;
  RECT staticRect;
  int comboId, keywordId, browseId, resultId, upId, openId, modeId;
  RECT modeRect;
  int32_t startFolder;  // the virtual folder the browse list starts at
  UINT browseEntry;
  const UINT *keywords;
  int keywordCount;
  int32_t searchMode;
};

class CEasySearchView : public CEasyChildView, public UCWIdleHandler {
 public:
  static constexpr UINT kEditEntry = 8711;
  // The drop-down items of the view modes; any mode the table does not know shows as the last item.
  static int BoxIndexOfMode(int mode);
  static int ModeOfBoxIndex(int index);

  explicit CEasySearchView(const EASYSEARCHTABINFO &info);
  ~CEasySearchView() override;

  void LoadSettings();
  void SaveSettings();
  int FillKeywordList();
  void SelectKeyword(int index);
  // The texts of the keywords that are on, browse and edit entries aside, joined by blanks.
  UCString GetSearchText() const;
  // The folders to search and the condition for a search text that is not empty.
  virtual void BuildSearch(const UCString &text, UCTPtrArray<UCFilePath *> &folders, SEARCHCONDITION &condition) = 0;
  // A record with every field 0, which the tabs fill.
  static SEARCHCONDITION EmptyCondition();

  void UpdateButtons();
  BOOL OnIdle() override;
  int GoToParentFolder();
  void OpenSelectedFolder();
  int OpenMaterialItem(CMaterialView *list, int code, CBrowseItem *item);
  void SetViewModeFromBox();

  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;
  void OnPaint() override { PaintWithGrid(); }

  CMaterialView *GetBrowseList() const { return m_browse; }
  CMaterialView *GetResultList() const { return m_result; }
  CKeywordListView *GetKeywordList() const { return m_keywords; }
  CWPathComboBox &GetFolderBox() { return m_folderBox; }
  CKeywordRecords &GetOwnKeywords() { return m_ownKeywords; }
  int32_t GetViewMode() const { return m_viewMode; }
  CSearchMaterialThread *GetSearchThread() const { return m_thread.get(); }
  const EASYSEARCHTABINFO &GetInfo() const { return m_info; }

 protected:
  // The static text, folder box, keyword list and both material lists; then, after the tab's own
  // children, FinishControls makes the folder box's start, the buttons and the view-mode box.
  void BuildSearchControls();
  void FinishControls();
  // The folder box at combo (its list 400 pixels below), the keyword list and both material lists; the
  // buttons right of the box, buttonDy below its top.
  void PlaceSearchControls(const RECT &combo, const RECT &keywords, const RECT &lists, int buttonDy);
  void OnDestroy() override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

  static void AddFolder(UCTPtrArray<UCFilePath *> &folders, const UCFilePath &path);
  // A material tab's search: the one folder, keyword and name alike, of the kinds (and text materials
  // only when asked), sub-folders and every keyword, either test sufficing.
  static void BuildMaterialSearch(const UCFilePath &folder, uint16_t kinds, int32_t textOnly, const UCString &text,
                                  UCTPtrArray<UCFilePath *> &folders, SEARCHCONDITION &c);

 private:
  void ShowFolderOf(CMaterialView *list, CBrowseItem *folder);
  int OpenSettings(UCRegKey &key, uint16_t mode) const;

  EASYSEARCHTABINFO m_info;
  CMaterialView *m_browse = nullptr;
  CMaterialView *m_result = nullptr;
  CKeywordListView *m_keywords = nullptr;
  std::unique_ptr<CSearchMaterialThread> m_thread;
  CKeywordRecords m_ownKeywords;
  int32_t m_viewMode = 0;
  CWPathComboBox m_folderBox;
  HWND m_folderWindow = nullptr;
};
