// The material folder tree and the path box as real windows, on the preview test's virtual X server:
// the tone store opened in the tree with its places' own icons, and the path box's list opened on a
// folder three levels below the user's tones, indented with its icons; each face compared with its
// golden picture.
#include <gtest/gtest.h>

#include <string>

#include "app/dialogs/testsupport/dialogshot.h"
#include "app/materials/browseitem.h"
#include "app/materials/materialpalette.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/windows/testsupport/storytest.h"
#include "platform/win/windriver.h"

namespace materialshots {

namespace {

CWMaterialTreeView *g_shotTree = nullptr;
CWPathComboBox *g_shotPath = nullptr;

// What the palette hands on to its tree and path box.
LRESULT folderShotHostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY && g_shotTree && g_shotPath) {
    auto *header = reinterpret_cast<NMHDR *>(l);
    if (header->hwndFrom == static_cast<HWND>(*g_shotTree)) {
      auto *tv = reinterpret_cast<NMTREEVIEWA *>(l);
      if (header->code == NM_CUSTOMDRAW) return g_shotTree->OnCustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW *>(l));
      if (header->code == TVN_ITEMEXPANDINGA) g_shotTree->OnExpanding(tv->itemNew.hItem);
      if (header->code == TVN_DELETEITEMA) g_shotTree->OnDeleteNode(tv->itemOld.hItem, tv->itemOld.lParam);
      return 0;
    }
    if (header->code == CBEN_DELETEITEM) g_shotPath->OnDeleteItem(reinterpret_cast<NMCOMBOBOXEXA *>(l)->ceItem.lParam);
  }
  return DefWindowProcA(h, m, w, l);
}

}  // namespace

void ShootMaterialFolders(MaterialTree &tree) {
  qvTestProgramTexts();
  tree.ToneFolder("User/Tone", 1, 0);
  tree.Folder("User/Tone/one/two/three");
  tree.Folder("User/Tone/aside");

  WNDCLASSA wc{};
  wc.lpfnWndProc = folderShotHostProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = "QvFolderShotHost";
  RegisterClassA(&wc);
  HWND host = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 20, 20, 420, 300, nullptr, nullptr,
                              nullptr, nullptr);
  HFONT gui = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  {
    CWMaterialTreeView treeView;
    CWPathComboBox path;
    g_shotTree = &treeView;
    g_shotPath = &path;
    HWND treeWindow = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                                      WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                          TVS_SHOWSELALWAYS,
                                      8, 8, 190, 284, host, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    SendMessageA(treeWindow, WM_SETFONT, reinterpret_cast<WPARAM>(gui), 0);
    treeView.Attach(treeWindow);
    treeView.Fill();
    HWND pathWindow = CreateWindowExA(0, WC_COMBOBOXEXA, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 206,
                                      8, 206, 240, host, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    SendMessageA(pathWindow, WM_SETFONT, reinterpret_cast<WPARAM>(gui), 0);
    path.Attach(pathWindow);
    for (int place : {VIRTUAL_TONE_ROOT, VIRTUAL_MATERIAL_ROOT}) {
      CBrowseItem root;
      root.SetVirtual(place);
      path.AddItem(root);
    }
    CBrowseItem three(tree.Path("User/Tone/one/two/three"));
    path.SetPath(&three);
    EXPECT_GT(path.GetCurSel(), 0);
    DialogShotCompare(host, "folder_tree");
    SendMessageA(pathWindow, CB_SHOWDROPDOWN, TRUE, 0);
    DialogShotCompare(host, "path_box_open");
    SendMessageA(pathWindow, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(pathWindow);
    DestroyWindow(treeWindow);
    g_shotTree = nullptr;
    g_shotPath = nullptr;
  }
  DestroyWindow(host);
}

}  // namespace materialshots
