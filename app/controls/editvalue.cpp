#include "app/controls/editvalue.h"

#include <algorithm>
#include <cmath>

#include "app/controls/ucwedit.h"

bool IsDecimalEditKind(const UCWEdit *edit) {
  return edit && (edit->GetKind() == UCWEdit::KIND_DECIMAL || edit->GetKind() == UCWEdit::KIND_DECIMAL_POSITIVE);
}

double EditUnitScale(const UCWEdit *edit, int digits) {
  return IsDecimalEditKind(edit) && digits > 0 ? std::pow(10.0, digits) : 1.0;
}

int TruncateScaled(double value) { return static_cast<int>(value + std::copysign(1e-7, value)); }

void ShowValueInEdit(UCWEdit *edit, double value) {
  if (!edit || !HWND(*edit)) return;
  if (edit->GetMinimum() <= edit->GetMaximum()) value = std::clamp(value, edit->GetMinimum(), edit->GetMaximum());
  if (IsDecimalEditKind(edit))
    edit->SetDouble(value);
  else
    edit->SetInt(static_cast<int>(value));
}

void NotifyEditChanged(UCWEdit *edit) {
  HWND e = edit ? HWND(*edit) : nullptr;
  if (!e) return;
  if (HWND parent = GetParent(e))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(e)), EN_CHANGE), reinterpret_cast<LPARAM>(e));
}
