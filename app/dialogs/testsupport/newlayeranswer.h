// Answers the new-layer dialog as a person would: a kind chosen in the pane's list, a bit count chosen,
// a name typed, then OK or Cancel.
#pragma once

#include <algorithm>

#include "app/dialogs/newlayerctrl.h"
#include "common/window/ucwcombobox.h"
#include "platform/win/windriver.h"

// The pane inside a running new-layer dialog.
inline CWNewLayerCtrl *qvNewLayerPane(HWND dialog) {
  HWND pane = GetParent(ucwFindDlgItem(dialog, 1048));
  return pane ? dynamic_cast<CWNewLayerCtrl *>(reinterpret_cast<UCWindow *>(GetWindowLongPtrA(pane, DWLP_USER)))
              : nullptr;
}

inline void qvChooseInPane(CWNewLayerCtrl *pane, int id, int index) {
  HWND box = pane->FindDlgItem(id);
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(*pane, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

// layerKind 0 keeps the offered kind, -1 sets the first separator (no choice reaches it, so it is set
// without one); bits 0 or bits the kind does not offer keep the bit count; a null name keeps the offered
// one; keep -1 leaves the keep-source box. False when the kind is not offered (the dialog is left open).
inline bool qvAnswerNewLayer(HWND dialog, int layerKind, const char *name, int ok = 1, int bits = 0, int keep = -1) {
  CWNewLayerCtrl *pane = qvNewLayerPane(dialog);
  if (!pane) return false;
  if (layerKind) {
    const auto at = std::find(pane->m_kinds.begin(), pane->m_kinds.end(), layerKind < 0 ? 0 : layerKind);
    if (at == pane->m_kinds.end()) return false;
    const int index = static_cast<int>(at - pane->m_kinds.begin());
    if (layerKind < 0)
      SendMessageA(pane->FindDlgItem(1048), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    else
      qvChooseInPane(pane, 1048, index);
  }
  if (bits) {
    UCWComboBox box(pane->FindDlgItem(1006));
    int found = -1;
    for (int i = 0; i < box.GetCount(); ++i)
      if (*reinterpret_cast<uint32_t *>(box.GetItemData(i)) == static_cast<uint32_t>(bits)) found = i;
    if (found >= 0) qvChooseInPane(pane, 1006, found);
  }
  if (name) SetDlgItemTextA(*pane, 1011, name);
  if (keep >= 0) CheckDlgButton(dialog, 1015, keep ? BST_CHECKED : BST_UNCHECKED);
  PostMessageA(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  return true;
}
