// The two-list settings dialogs: a resizable frame with a list on each side, a drop-down box above each
// that chooses the set it shows, menu buttons, the set menu and a status bar; and over it the pattern list
// settings dialog, which makes, renames and deletes the user's pattern sets and copies patterns between
// any set and the user's. Every change goes to disk at once.
#pragma once

#include <cstdint>
#include <vector>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/brushpatternlist.h"
#include "app/controls/dropdownbox.h"
#include "app/controls/flatbutton.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/tools/patternset.h"
#include "common/string/ucstring.h"

class CWListSettingsDlgBase : public UCWDialogImplT<UCWindow> {
 public:
  enum : int {
    kStatusBar = 100,
    kLeftBox = 101,
    kRightBox = 102,
    kLeftList = 103,
    kRightList = 104,
    kCopyRight = 2278,
    kCopyLeft = 2279,
    kLeftMenu = 2280,
    kRightMenu = 2281,
    kDeleteItem = 2283,
    kSetMenu = 2284,
  };
  static constexpr int kMinWidth = 550, kMinHeight = 400;

  CWListSettingsDlgBase();
  ~CWListSettingsDlgBase() override;

  int GetTemplateID() override { return 918; }
  void AttachControls() override;
  int DataToControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  virtual CThumbnailListCtrl *GetLeftList() = 0;
  virtual CThumbnailListCtrl *GetRightList() = 0;
  virtual int CreateLeftList(const RECT &place) = 0;
  virtual int CreateRightList(const RECT &place) = 0;
  // A command of the set menu; 1 when it is one.
  virtual int DoListCommand(int id);
  // 1 when the button was handled.
  virtual int OnButton(int id);
  virtual void OnBoxChanged(CDropDownBox *) {}

  CDropDownBox *GetLeftBox() const { return m_leftBox; }
  CDropDownBox *GetRightBox() const { return m_rightBox; }
  const UCString &GetStatusText() const { return m_statusText; }
  void Layout(int width, int height);

 protected:
  void ShowStatus(const char *text);
  // Where the window first opens; an empty rectangle keeps the template's place at the minimum size.
  virtual RECT InitialRect() const { return RECT{}; }

  UCWFlatButton m_leftMenu;
  UCWFlatButton m_rightMenu;
  UCWFlatButton m_setMenu;
  UCWFlatButton m_deleteItem;
  HWND m_status = nullptr;
  CBaseControlWndObject *m_leftBoxHost = nullptr;
  CBaseControlWndObject *m_rightBoxHost = nullptr;
  CDropDownBox *m_leftBox = nullptr;   // owned by its host
  CDropDownBox *m_rightBox = nullptr;  // owned by its host
  UCString m_statusText;
  int32_t m_marginLeft = 0, m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0;
  HICON m_smallIcon = nullptr;
};

class CWPatternListSettingsDlg : public CWListSettingsDlgBase {
 public:
  using List = CWThumbnailListCtrl<CBrushPatternListCtrl>;

  CWPatternListSettingsDlg(const UCFilePath &installedFolder, const UCFilePath &userFolder);
  ~CWPatternListSettingsDlg() override;

  int GetTemplateID() override { return 922; }
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  CThumbnailListCtrl *GetLeftList() override { return &m_left; }
  CThumbnailListCtrl *GetRightList() override { return &m_right; }
  int CreateLeftList(const RECT &place) override;
  int CreateRightList(const RECT &place) override;
  int DoListCommand(int id) override;
  int OnButton(int id) override;
  void OnBoxChanged(CDropDownBox *box) override;

  List &GetLeft() { return m_left; }
  List &GetRight() { return m_right; }
  int IsSameFolder() const { return m_sameFolder; }
  void SetLeftSet(const PATTERNSETFILEINFO *set);
  void SetRightSet(const PATTERNSETFILEINFO *set);
  void UpdateState();

  // What the program keeps from one opening to the next.
  static void ResetKeptForTests();

  // The popup's set, given before the run and read back after it.
  PATTERNSETFILEINFO m_currentSet;
  int32_t m_currentSetKind = 0;

 protected:
  RECT InitialRect() const override;

 private:
  void FillBox(int right);
  void Redraw(List &list);
  void Copy(int toRight);
  void DeleteItem();
  void NewSet();
  void RenameSet();
  void DeleteSet();
  // The names of the user's sets, leaving out the one in the folder given.
  void UserSetNames(std::vector<UCString> &names, const UCFilePath *leaveOut) const;
  void OnListChanged(int id);

  UCFilePath m_installedFolder, m_userFolder;
  List m_left, m_right;
  std::vector<CPatternSetItem> m_leftSets, m_rightSets;
  int32_t m_listAll[2] = {1, 1};
  int32_t m_sameFolder = 0;
};
