// The page template browser: the template folders as a tree beside a list of what the chosen folder
// holds, with a tool bar, a context menu, drag and drop between folders and a splitter between the two.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/dialogbar.h"
#include "app/controls/explorertree.h"
#include "app/controls/flatbutton.h"
#include "app/controls/listviewctrl.h"
#include "app/controls/menumap.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/dialogs/pagetemplatestore.h"
#include "app/windows/pagedlgdata.h"

class UCVOffscreen;

enum : UINT { QVWM_PANECHANGED = 0x2500 };

class CPageTemplateMenuMap : public CMenuMap {
 public:
  CPageTemplateMenuMap();
  ~CPageTemplateMenuMap() override;
};

class CWTemplateToolBarDlg : public UCWModelessDialogImplT<UCWindow> {
 public:
  enum : int { IDD = 943, FIRST = 1517, COUNT = 10 };
  CWTemplateToolBarDlg();
  int GetTemplateID() override { return IDD; }
  void AttachControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;
  UCWFlatButton &Button(int id) { return m_buttons[id - FIRST]; }
  void SetTarget(HWND target) { m_target = target; }

 private:
  UCWFlatButton m_buttons[COUNT];
  HWND m_target = nullptr;
};

class CWPageTemplateCtrl : public UCWModelessDialogImplT<UCWindow>, public UCWDialogBarBase {
 public:
  enum : int {
    IDD = 945,
    ID_TREE = 1516,
    ID_LIST = 1133,
    ID_BAR = 9999,
    CMD_PARENT = 1517,
    CMD_OPEN,
    CMD_SETTINGS,
    CMD_NEWTEMPLATE,
    CMD_NEWFOLDER,
    CMD_DELETE,
    CMD_ICONS,
    CMD_LIST,
    CMD_DETAILS,
    CMD_MENU,
    MENU_SETTING = 45000,
    MENU_RENAME,
    MENU_CUT,
    MENU_COPY,
    MENU_PASTE,
    MENU_NEWPAGE,
    MENU_NEWFOLDER,
    MENU_DELETE,
    MENU_V3FOLDER,
    kMinSide = 20,
  };

  CWPageTemplateCtrl();
  ~CWPageTemplateCtrl() override;

  int GetTemplateID() override { return IDD; }
  void AttachControls() override;
  int DataToControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  void SetViewInfo(const CPageDlgViewInfo &info) { m_view = info; }
  void GetViewInfo(CPageDlgViewInfo &out) const;
  const PAGETEMPLATEITEM *GetFocusedItem() const;
  UCVOffscreen *GetThumbnail() const { return m_thumbnail.get(); }
  // Decodes the focused template's thumbnail again; none when it has no readable one.
  void LoadThumbnail();

  // What the operations act on, for the commands and the tests.
  uint16_t GetCurrentFlags() const;
  const PAGETEMPLATEFOLDER *GetCurrentFolder() const;
  HTREEITEM FindNode(const UCFilePath &path, HTREEITEM start) const;
  int SelectFolder(const UCFilePath &path);
  int GetCommandState(int id) const;
  void DoCommand(int id);
  UCWListViewCtrl &List() { return m_list; }
  UCWTreeViewCtrl &Tree() { return m_tree; }
  CWTemplateToolBarDlg &ToolBar() { return m_toolBar; }
  const std::vector<UCFilePath> &GetClipboard() const { return m_clipboard; }
  uint32_t GetSortKey() const { return m_sortKey; }
  // Moves the splitter by dx as a drag does: refused when a side would be narrower than kMinSide.
  int MoveSplitter(int dx);
  // Moves the selected entries onto a tree node or onto a plain folder of the list.
  void DropOn(HTREEITEM node, int listIndex);

 protected:
  HTREEITEM AddNode(const UCFilePath &path, const char *label, uint16_t flags, HTREEITEM parent, HTREEITEM after);
  void AddChildren(HTREEITEM node, const std::vector<PageTemplateFolderNode> &children, uint16_t flags);
  void InsertRoots();
  void ShowV3Root(int show);
  HTREEITEM V3Root() const;
  void FillList();
  void AppendItem(std::unique_ptr<PAGETEMPLATEITEM> item);
  void RemoveListItem(int index);
  void Sort();
  void RefreshToolBar();
  void Notify();
  std::vector<int> Selection() const;
  void OnDispInfo(NMLVDISPINFOA &info);
  void OpenFolderEntry(int index);
  void Settings();
  void NewTemplate();
  void NewFolder();
  void Delete();
  void Copy(int cut);
  void Paste();
  void EndLabelEdit(const NMLVDISPINFOA &info);
  void ShowMenu(POINT screen);
  void InsertFolderNode(const UCFilePath &path);
  void RemoveFolderNode(const UCFilePath &path, int recursive);
  void Transferred(CPageTemplateStore::Transfer &t);
  void Report(const UCException &e);
  int OnSplitter(POINT client) const;
  void BeginDrag();
  void DragTo(POINT screen);
  void EndDrag(int drop);
  void LayoutChildren(int width, int height);

 private:
  UCWTreeViewCtrl m_tree;
  UCWListViewCtrl m_list;
  UCWDialogBar m_bar;
  CWTemplateToolBarDlg m_toolBar;
  UCWImageList m_treeImages, m_largeImages, m_smallImages;
  std::unique_ptr<UCVOffscreen> m_thumbnail;
  std::vector<UCFilePath> m_clipboard;
  int32_t m_cut = 0;
  uint32_t m_sortKey = 2;
  CPageDlgViewInfo m_view;
  UCFilePath m_v3Path;
  std::vector<std::unique_ptr<PAGETEMPLATEFOLDER>> m_folders;
  PageTemplateItems m_items;
  // dragging
  HIMAGELIST m_dragImage = nullptr;
  std::vector<int> m_dragged;
  HTREEITEM m_dropNode = nullptr;
  int32_t m_dropIndex = -1;
  int32_t m_splitting = 0;
  int32_t m_splitX = 0;
};
