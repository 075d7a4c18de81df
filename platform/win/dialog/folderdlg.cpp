// Choosing a folder: the layer's dialog over a tree of the shell namespace below the root. Each tree item
// keeps its location as the names of its items; a folder's children are listed the first time it is
// selected or expanded.
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/ulw/ulfile.h"
#include "platform/win/dialog/dialog_p.h"
#include "platform/win/windows.h"

namespace {

// One node stands behind each tree item: the item's lParam points to it, and the state's list owns
// it until the dialog is done.
struct Node {
  std::vector<std::string> names;  // from the desktop down
  // Set before the listing starts and not taken back, so a folder that could not be read is not
  // tried again.
  bool listed = false;
  bool virtualPlace = false;
};

// Lives on the stack of SHBrowseForFolderA while the dialog runs. The nodes are held by pointer,
// so their addresses in the tree and in selected stay valid when the vector grows.
struct BrowseState {
  BROWSEINFOA *info;
  std::vector<std::unique_ptr<Node>> nodes;
  Node *selected = nullptr;
};

// The names of a list's items, and whether one is a place without a path.
std::vector<std::string> namesOf(LPCITEMIDLIST list, bool &virtualPlace) {
  std::vector<std::string> out;
  virtualPlace = false;
  if (!list) return out;
  auto *p = reinterpret_cast<const BYTE *>(list);
  // An item is a two-byte size, which counts itself, then a name with its zero: "tmp" takes 2 + 3
  // + 1 = 6. A size below 3 leaves no room for a name and ends the list. The size is copied out
  // because items may lie at odd addresses, and strnlen keeps a name without a zero inside its
  // item.
  for (USHORT cb; std::memcpy(&cb, p, 2), cb >= 3; p += cb) {
    const char *name = reinterpret_cast<const char *>(p + 2);
    if (!name[0]) virtualPlace = true;
    out.emplace_back(name, strnlen(name, cb - 2));
  }
  return out;
}

// The reverse of namesOf. {"tmp", "inner"} gives 6 + 8 bytes of items and 2 for the end, 16 in
// all; no names give just the end mark, which is the desktop. The memory comes from the shell's
// allocator, so freeList or the caller's own IMalloc can release it. Null when there is no memory.
LPITEMIDLIST listOf(const Node &n) {
  IMalloc *m = nullptr;
  if (FAILED(SHGetMalloc(&m))) return nullptr;
  size_t size = 2;
  for (const std::string &s : n.names) size += 2 + s.size() + 1;
  auto *p = static_cast<BYTE *>(m->Alloc(size));
  m->Release();
  if (!p) return nullptr;
  BYTE *q = p;
  for (const std::string &s : n.names) {
    const auto cb = static_cast<USHORT>(2 + s.size() + 1);
    std::memcpy(q, &cb, 2);
    std::memcpy(q + 2, s.c_str(), s.size() + 1);
    q += cb;
  }
  // A size of zero ends the list; namesOf and the shell stop here.
  q[0] = q[1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(p);
}

void freeList(LPITEMIDLIST list) {
  IMalloc *m = nullptr;
  if (list && SUCCEEDED(SHGetMalloc(&m))) {
    m->Free(list);
    m->Release();
  }
}

HWND treeOf(HWND dlg) { return GetDlgItem(dlg, QV_BFF_TREE); }

// Adds an item at the end of the parent's children. The item gets the node's raw address, which
// stays the same when the unique_ptr moves into the state's list.
HTREEITEM insert(HWND dlg, BrowseState &s, HTREEITEM parent, std::vector<std::string> names, bool virtualPlace) {
  auto node = std::make_unique<Node>();
  node->names = std::move(names);
  node->virtualPlace = virtualPlace;
  std::string text = node->names.empty() ? "/" : node->names.back();
  if (virtualPlace) text = "Computer";
  TVINSERTSTRUCTA ins{};
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  ins.item.pszText = text.data();
  // A folder claims to have children before anyone has looked, so that it can be expanded; that is
  // what triggers the listing. A place without a path is a leaf.
  ins.item.cChildren = virtualPlace ? 0 : 1;
  ins.item.lParam = reinterpret_cast<LPARAM>(node.get());
  // The node is owned before the tree hears of it, so a notification sent during the insertion
  // finds it alive.
  s.nodes.push_back(std::move(node));
  return reinterpret_cast<HTREEITEM>(SendMessageA(treeOf(dlg), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
}

// Null for a null item or one the tree does not know, so callers can pass on the result of a tree
// query unchecked.
Node *nodeOf(HWND dlg, HTREEITEM item) {
  TVITEMA it{};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  return item && SendMessageA(treeOf(dlg), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)) ? reinterpret_cast<Node *>(it.lParam)
                                                                                          : nullptr;
}

// Fills in the children of a folder once. The expand notification, childNamed and the dialog's
// start all come through here, and later calls return at the listed flag.
void listChildren(HWND dlg, BrowseState &s, HTREEITEM item) {
  Node *n = nodeOf(dlg, item);
  if (!n || n->listed || n->virtualPlace) return;
  n->listed = true;
  const std::vector<std::string> base = n->names;
  IShellFolder *desktop = nullptr, *folder = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop))) return;
  LPITEMIDLIST list = listOf(*n);
  // The root of the namespace is the desktop folder itself. The extra reference lets both pointers
  // be released below in the same way as for a bound folder.
  if (base.empty()) {
    folder = desktop;
    folder->AddRef();
  } else {
    desktop->BindToObject(list, nullptr, IID_IShellFolder, reinterpret_cast<void **>(&folder));
  }
  freeList(list);
  desktop->Release();
  IEnumIDList *items = nullptr;
  // Hidden folders are not asked for, so they are missing from the listing; childNamed adds one
  // when it is named.
  if (folder && SUCCEEDED(folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &items)) && items) {
    LPITEMIDLIST child;
    ULONG got;
    while (items->Next(1, &child, &got) == S_OK && got == 1) {
      bool v;
      std::vector<std::string> names = base;
      // A child's list is relative to its folder, so its names go behind the folder's own: {"tmp"}
      // with the child "inner" becomes {"tmp", "inner"}.
      for (std::string &c : namesOf(child, v)) names.push_back(std::move(c));
      insert(dlg, s, item, std::move(names), false);
      freeList(child);
    }
    items->Release();
  }
  if (folder) folder->Release();
}

// The path of a node, as the shell gives it; empty for a place without one.
std::string pathOf(const Node &n) {
  char path[MAX_PATH] = "";
  LPITEMIDLIST list = listOf(n);
  const BOOL ok = list && SHGetPathFromIDListA(list, path);
  freeList(list);
  return ok ? std::string(path) : std::string();
}

// A file counts as well as a folder, since either blocks the name. A path that cannot be converted
// counts as absent.
bool exists(const std::string &path) {
  std::string native;
  struct stat st;
  return ulPathToNative(path.c_str(), native) && stat(native.c_str(), &st) == 0;
}

// The child of item with the name, listed first if need be; inserted when the folder does not list it but
// it is there (a hidden folder), or is a place without a path. None when there is no such folder.
HTREEITEM childNamed(HWND dlg, BrowseState &s, HTREEITEM item, const std::string &name, bool virtualPlace) {
  listChildren(dlg, s, item);
  HWND tree = treeOf(dlg);
  // Names are compared byte for byte, so "Pages" and "pages" are two folders.
  for (auto c = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
       c; c = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c))))
    if (Node *n = nodeOf(dlg, c); n && !n->names.empty() && n->names.back() == name) return c;
  Node *p = nodeOf(dlg, item);
  if (!p) return nullptr;
  // A folder that was only typed is not listed as if it were there.
  const std::string parent = pathOf(*p);
  std::string nativeParent, nativeName;
  struct stat st;
  // Converted apart: a path too long to choose is still listed, and refused when chosen.
  if (!virtualPlace && !parent.empty() && ulPathToNative(parent.c_str(), nativeParent) &&
      ulPathToNative(name.c_str(), nativeName) && stat((nativeParent + "/" + nativeName).c_str(), &st) != 0)
    return nullptr;
  // Reached when the folder was found on disk, and also when there was nothing to check: a place
  // without a path, a parent without one, or a name that does not convert.
  std::vector<std::string> names = p->names;
  names.push_back(name);
  return insert(dlg, s, item, std::move(names), virtualPlace);
}

// Selects a location at or below the root: by its names, inserting the items on the way.
void selectNames(HWND dlg, BrowseState &s, const std::vector<std::string> &names, bool virtualPlace) {
  HWND tree = treeOf(dlg);
  auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  Node *root = nodeOf(dlg, item);
  // Names that do not begin with the root's leave the selection as it was. With the root {"home"},
  // {"tmp", "a"} is ignored.
  if (!root || names.size() < root->names.size() || !std::equal(root->names.begin(), root->names.end(), names.begin()))
    return;
  // A location that is not all there selects the deepest folder of it that is.
  for (size_t i = root->names.size(); i < names.size(); ++i) {
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    // The flag goes to the last name alone, because the ones before it are folders on the way.
    HTREEITEM next = childNamed(dlg, s, item, names[i], virtualPlace && i + 1 == names.size());
    if (!next) break;
    item = next;
  }
  // When the names are just the root's, the loop does not run and the root is selected.
  if (item) SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

INT_PTR nameProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer, which is why OK checks it.
  auto *name = reinterpret_cast<std::string *>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      SetDlgItemTextA(dlg, QV_BFF_NEWNAME, reinterpret_cast<std::string *>(lParam)->c_str());
      SetFocus(GetDlgItem(dlg, QV_BFF_NEWNAME));
      SendDlgItemMessageA(dlg, QV_BFF_NEWNAME, EM_SETSEL, 0, -1);
      // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
      return FALSE;
    case WM_COMMAND:
      // The caller's string changes on OK alone, and without any check: makeNewFolder judges the
      // name and opens the dialog again with it.
      if (LOWORD(wParam) == IDOK && name) {
        char text[MAX_PATH] = "";
        GetDlgItemTextA(dlg, QV_BFF_NEWNAME, text, sizeof text);
        *name = text;
        return qvw::endDialogWith(dlg, IDOK);
      }
      if (LOWORD(wParam) == IDCANCEL) return qvw::endDialogWith(dlg, IDCANCEL);
      return FALSE;
  }
  return FALSE;
}

// A folder made in the selected one under the name asked for, and selected; a name that cannot be made
// is told and asked for again.
void makeNewFolder(HWND dlg, BrowseState &s) {
  HWND tree = treeOf(dlg);
  auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  Node *n = nodeOf(dlg, item);
  const std::string parent = n && !n->virtualPlace ? pathOf(*n) : std::string();
  // Nothing selected, or a place without a path: there is nowhere to make a folder.
  if (parent.empty()) {
    MessageBeep(MB_OK);
    return;
  }
  // The root's path already ends in "/", so it must not get a second one.
  const std::string base = parent.back() == '/' ? parent : parent + "/";
  std::string name = "New Folder";
  // Finds a free suggestion: with "New Folder" and "New Folder 2" present it stops at "New Folder
  // 3". It gives up at 999, and a taken name is then refused below like any other.
  for (int k = 2; exists(base + name) && k < 1000; ++k) name = "New Folder " + std::to_string(k);
  for (;;) {
    if (DialogBoxParamA(nullptr, QV_BROWSENEWFOLDER_TEMPLATE, dlg, nameProc, reinterpret_cast<LPARAM>(&name)) != IDOK)
      return;
    std::string problem, native;
    const std::string path = base + name;
    errno = 0;
    // The form of the name is judged before the disk is touched: "a/b" or ".." would lead out of
    // the selected folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
      problem = "A folder name cannot be empty, \".\" or \"..\", nor hold a \"/\".";
    else if (exists(path))
      problem = "\"" + path + "\" exists already. Give another name.";
    else if (path.size() >= MAX_PATH || !ulPathToNative(path.c_str(), native) || mkdir(native.c_str(), 0777) != 0)
      problem = "The folder \"" + path + "\" could not be created" +
                (errno ? std::string(": ") + std::strerror(errno) : std::string()) + ".";
    // No problem means that mkdir, the last test in the chain, has made the folder.
    if (problem.empty()) break;
    MessageBoxA(dlg, problem.c_str(), "New Folder", MB_OK | MB_ICONWARNING);
  }
  // A folder not listed before is listed now, with the new one in it. One listed earlier is not
  // read again, and childNamed inserts the new item.
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  if (HTREEITEM made = childNamed(dlg, s, item, name, false))
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(made));
  SetFocus(tree);
}

// The callback is optional, and its answer is not used.
void callback(BrowseState &s, HWND dlg, UINT msg, LPARAM param) {
  if (s.info->lpfn) s.info->lpfn(dlg, msg, param, s.info->lParam);
}

// Besides the window messages this answers the BFFM_ requests that the caller's callback sends to
// the dialog, so these can arrive while a notification is still being handled.
INT_PTR browseProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto *s = reinterpret_cast<BrowseState *>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<BrowseState *>(lParam);
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      SetDlgItemTextA(dlg, QV_BFF_TITLE, s->info->lpszTitle ? s->info->lpszTitle : "");
      if (!(s->info->ulFlags & BIF_STATUSTEXT)) ShowWindow(GetDlgItem(dlg, QV_BFF_STATUS), SW_HIDE);
      if (s->info->ulFlags & BIF_NEWDIALOGSTYLE)
        SetWindowLongA(dlg, GWL_STYLE, GetWindowLongA(dlg, GWL_STYLE) | WS_THICKFRAME);
      else
        ShowWindow(GetDlgItem(dlg, QV_BFF_NEWFOLDER), SW_HIDE);
      bool v;
      // Without a root list there are no names, and the tree starts at the desktop, shown as "/".
      std::vector<std::string> root = namesOf(s->info->pidlRoot, v);
      HTREEITEM top = insert(dlg, *s, TVI_ROOT, root, v);
      listChildren(dlg, *s, top);
      SendMessageA(treeOf(dlg), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(top));
      // The root is selected before the callback hears BFFM_INITIALIZED, so a start that the
      // callback sets then is not overwritten. It also means that BFFM_SELCHANGED for the root
      // comes first.
      SendMessageA(treeOf(dlg), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(top));
      callback(*s, dlg, BFFM_INITIALIZED, 0);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto *n = reinterpret_cast<NMTREEVIEWA *>(lParam);
      if (!s || n->hdr.idFrom != static_cast<UINT_PTR>(QV_BFF_TREE)) return FALSE;
      // Sent before the item opens, so the children are in place when it does.
      if (n->hdr.code == TVN_ITEMEXPANDINGA) {
        listChildren(dlg, *s, n->itemNew.hItem);
      } else if (n->hdr.code == TVN_SELCHANGEDA) {
        s->selected = nodeOf(dlg, n->itemNew.hItem);
        if (!s->selected) return TRUE;
        // Only folders of the file system can be chosen.
        const bool usable = !(s->info->ulFlags & BIF_RETURNONLYFSDIRS) || !s->selected->virtualPlace;
        // Set before the callback runs, so that its BFFM_ENABLEOK has the last word.
        EnableWindow(GetDlgItem(dlg, IDOK), usable);
        LPITEMIDLIST list = listOf(*s->selected);
        callback(*s, dlg, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list));
        // The list is lent to the callback for the call; a callback that wants to keep it must
        // copy it.
        freeList(list);
      }
      return TRUE;
    }
    case BFFM_SETSTATUSTEXTA:
      SetDlgItemTextA(dlg, QV_BFF_STATUS, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    case BFFM_ENABLEOK:
      EnableWindow(GetDlgItem(dlg, IDOK), lParam != 0);
      return TRUE;
    case BFFM_SETSELECTIONA: {
      if (!s || !lParam) return TRUE;
      bool v = false;
      std::vector<std::string> names;
      if (wParam) {
        std::string path = reinterpret_cast<LPCSTR>(lParam);
        // Empty parts are dropped: "/tmp//a/" gives {"tmp", "a"}, and "/" gives no names, the
        // desktop. "." and ".." are kept as plain names.
        for (size_t i = 0; i < path.size();) {
          size_t j = path.find('/', i);
          if (j == std::string::npos) j = path.size();
          if (j > i) names.push_back(path.substr(i, j - i));
          i = j + 1;
        }
      } else {
        names = namesOf(reinterpret_cast<LPCITEMIDLIST>(lParam), v);
      }
      selectNames(dlg, *s, names, v);
      return TRUE;
    }
    case WM_COMMAND:
      if (!s) return FALSE;
      // The command can also come without a click on the button, so a disabled OK has to be
      // refused here.
      if (LOWORD(wParam) == IDOK && IsWindowEnabled(GetDlgItem(dlg, IDOK))) return qvw::endDialogWith(dlg, IDOK);
      if (LOWORD(wParam) == IDCANCEL) return qvw::endDialogWith(dlg, IDCANCEL);
      if (LOWORD(wParam) == QV_BFF_NEWFOLDER && HIWORD(wParam) == BN_CLICKED) {
        makeNewFolder(dlg, *s);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// The answer belongs to the caller, who frees it with the shell's allocator. Null stands for
// cancel, for a dialog that could not run and for nothing selected.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA *info) {
  if (!info) return nullptr;
  BrowseState s{info, {}, nullptr};
  const INT_PTR r = DialogBoxParamA(nullptr, QV_BROWSEFOLDER_TEMPLATE, info->hwndOwner, browseProc, reinterpret_cast<LPARAM>(&s));
  if (r != IDOK || !s.selected) return nullptr;
  if (info->pszDisplayName) {
    const std::string name = s.selected->names.empty() ? "/" : s.selected->names.back();
    // The caller's buffer must hold MAX_PATH bytes. strncpy writes no zero when the name fills its
    // count, hence the line after it.
    std::strncpy(info->pszDisplayName, name.c_str(), MAX_PATH - 1);
    info->pszDisplayName[MAX_PATH - 1] = 0;
  }
  return listOf(*s.selected);
}
