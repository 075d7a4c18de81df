// The colour dialog: a modal dialog of the layer's own over its template, started at the given colour.
#include <algorithm>
#include <cstdlib>

#include "platform/win/dialog/dialog_p.h"
#include "platform/win/windows.h"

namespace {

// A COLORREF holds red in its lowest byte, so 0x0000FF at index 3 is pure red; the index is the
// cell's control id minus QV_CC_BASIC.
constexpr COLORREF kBasic[16] = {0x000000, 0x808080, 0x000080, 0x0000FF, 0x008080, 0x00FFFF, 0x008000, 0x00FF00,
                                 0x808000, 0xFFFF00, 0x800000, 0xFF0000, 0x800080, 0xFF00FF, 0xC0C0C0, 0xFFFFFF};

// Lives on the stack of ChooseColorA for the length of the modal loop; colourProc reaches it
// through DWLP_USER.
struct ColourState {
  CHOOSECOLORA *cc;
  COLORREF colour;
  bool filling;
  HBRUSH brush;
  COLORREF brushColour;
};

// Text that is no number counts as 0 and the range is clamped: "300" gives 255, "-5" gives 0.
int channel(HWND dialog, int id) {
  char text[16] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return std::clamp(static_cast<int>(std::strtol(text, nullptr, 10)), 0, 255);
}

void showColour(HWND dialog, ColourState &s) {
  // Setting a field sends EN_CHANGE at once. Without the flag, filling red would recompute the
  // colour from the old green and blue fields and overwrite the new one half way.
  s.filling = true;
  SetDlgItemInt(dialog, QV_CC_RED, GetRValue(s.colour), FALSE);
  SetDlgItemInt(dialog, QV_CC_GREEN, GetGValue(s.colour), FALSE);
  SetDlgItemInt(dialog, QV_CC_BLUE, GetBValue(s.colour), FALSE);
  s.filling = false;
  InvalidateRect(GetDlgItem(dialog, QV_CC_PREVIEW), nullptr, TRUE);
}

// The colour of a basic or custom cell by control id; none for other ids (and for custom cells without
// the caller's array).
const COLORREF *cellColour(const ColourState &s, int id) {
  if (id >= QV_CC_BASIC && id < QV_CC_BASIC + 16) return &kBasic[id - QV_CC_BASIC];
  if (id >= QV_CC_CUSTOM && id < QV_CC_CUSTOM + 16 && s.cc->lpCustColors) return &s.cc->lpCustColors[id - QV_CC_CUSTOM];
  return nullptr;
}

INT_PTR colourProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto *s = reinterpret_cast<ColourState *>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      // Uses lParam because s was read before the pointer was stored and is still null here, as it
      // is for messages that come before WM_INITDIALOG.
      showColour(dialog, *reinterpret_cast<ColourState *>(lParam));
      return TRUE;
    case WM_CTLCOLORSTATIC:
      if (s && reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, QV_CC_PREVIEW)) {
        // The control paints with the brush after this returns, so it is kept in the state and
        // replaced only when the colour changes; ChooseColorA deletes the last one.
        if (!s->brush || s->brushColour != s->colour) {
          if (s->brush) DeleteObject(s->brush);
          s->brush = CreateSolidBrush(s->colour);
          s->brushColour = s->colour;
        }
        return reinterpret_cast<INT_PTR>(s->brush);
      }
      return FALSE;
    case WM_DRAWITEM: {
      auto *d = reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
      const COLORREF *c = s ? cellColour(*s, static_cast<int>(d->CtlID)) : nullptr;
      if (!c) return FALSE;
      HBRUSH b = CreateSolidBrush(*c & 0xFFFFFF);
      FillRect(d->hDC, &d->rcItem, b);
      DeleteObject(b);
      FrameRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_BTNSHADOW));
      return TRUE;
    }
    case WM_COMMAND: {
      if (!s) return FALSE;
      const int id = LOWORD(wParam);
      if (const COLORREF *c = cellColour(*s, id); c && HIWORD(wParam) == BN_CLICKED) {
        s->colour = *c & 0xFFFFFF;
        showColour(dialog, *s);
        return TRUE;
      }
      if ((id == QV_CC_RED || id == QV_CC_GREEN || id == QV_CC_BLUE) && HIWORD(wParam) == EN_CHANGE) {
        if (!s->filling) {
          // The typed text is left as it is, so a field may show 300 while the preview uses 255.
          s->colour = RGB(channel(dialog, QV_CC_RED), channel(dialog, QV_CC_GREEN), channel(dialog, QV_CC_BLUE));
          InvalidateRect(GetDlgItem(dialog, QV_CC_PREVIEW), nullptr, TRUE);
        }
        return TRUE;
      }
      if (id == IDOK) {
        // The caller's structure is written only here, so cancelling leaves rgbResult as it was.
        s->cc->rgbResult = RGB(channel(dialog, QV_CC_RED), channel(dialog, QV_CC_GREEN), channel(dialog, QV_CC_BLUE));
        return qvw::endDialogWith(dialog, IDOK);
      }
      if (id == IDCANCEL) return qvw::endDialogWith(dialog, IDCANCEL);
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

BOOL ChooseColorA(LPCHOOSECOLORA cc) {
  if (!cc || cc->lStructSize < sizeof(CHOOSECOLORA)) return FALSE;
  ColourState s{cc, (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0xFFFFFF) : 0, false, nullptr, 0};
  const INT_PTR r = DialogBoxParamA(nullptr, QV_CHOOSECOLOR_TEMPLATE, cc->hwndOwner, colourProc,
                                    reinterpret_cast<LPARAM>(&s));
  if (s.brush) DeleteObject(s.brush);
  // Both IDCANCEL and the -1 of a dialog that could not be created answer FALSE.
  return r == IDOK;
}
