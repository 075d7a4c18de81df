// Answers the pattern tone registration dialog as a person would: a tone folder made below the user's
// tone folder, chosen by its text in the tree, and a name typed.
#pragma once

#include <cstdio>
#include <string>

#include "app/dialogs/tonefolderdlg.h"
#include "app/materials/tonefolder.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windows.h"

namespace toneregistanswer {

inline UCFilePath UserToneRoot() {
  UCFilePath root;
  GetApp()->GetUserEnvironment()->GetUserDataPath(root, UE_TONE, 1);
  return root;
}

// The file system's form of a path the program holds.
inline std::string Native(const std::string &path) {
  std::string native;
  ulPathToNative(path.c_str(), native);
  return native;
}

// The folder (the program's form of its path) below the user's tone folder, made as a tone folder (kind 2
// locks it) when missing.
inline std::string MakeToneFolder(const char *name, int locked = 0) {
  UCFilePath path = UserToneRoot();
  path.CatSubPath(name);
  if (!path.IsExistence()) {
    CToneFolder folder;
    folder.Create(path, 0);
  }
  if (locked) {
    CToneFolder folder(path);
    folder.FindDescriptor();
    // The kind has no setter: the descriptor's second little-endian word is the kind.
    UCString descriptor;
    folder.GetDescriptorPath().GetFullPath(descriptor);
    if (FILE *f = std::fopen(Native(descriptor.GetStr()).c_str(), "r+b")) {
      const unsigned char kind[4] = {2, 0, 0, 0};
      std::fseek(f, 4, SEEK_SET);
      std::fwrite(kind, 1, 4, f);
      std::fclose(f);
    }
  }
  UCString text;
  path.GetFullPath(text);
  return text.GetStr();
}

// The tree item with the text, the root opened first; null when there is none.
inline HTREEITEM FindTreeItem(HWND tree, const char *text) {
  HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  if (!root) return nullptr;
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  for (HTREEITEM item = root; item;) {
    char buffer[260] = {};
    TVITEMA info{};
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = buffer;
    info.cchTextMax = sizeof buffer;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
    if (std::string(buffer) == text) return item;
    HTREEITEM next = reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, item == root ? TVGN_CHILD : TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    item = next;
  }
  return nullptr;
}

inline void ChooseFolder(HWND dialog, const char *text) {
  HWND tree = GetDlgItem(dialog, CWRegistPatternToneDlg::ID_TREE);
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(FindTreeItem(tree, text)));
}

// The script for the next registration dialog: the folder chosen, the name typed, OK pressed.
inline void Answer(const char *folder, const char *name) {
  const std::string f = folder, n = name;
  winDriverOnDialog("#530", [=](HWND d) {
    ChooseFolder(d, f.c_str());
    SetDlgItemTextA(d, CWRegistPatternToneDlg::ID_NAME, n.c_str());
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
}

}  // namespace toneregistanswer
