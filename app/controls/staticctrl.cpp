/*
 * Draws a line of text or a picture, and a divider, inside the control's rectangle. Setting text
 * drops the picture and setting a picture empties the text, so Render finds at most one of them.
 * Draw uses the GDI passed to it and Update one borrowed from the owner; both end in Render, which
 * composes off screen and copies the finished image across. The separator has no such image and
 * paints directly.
 */
#include "app/controls/staticctrl.h"

#include <algorithm>

#include "app/controls/bitmapbutton.h"
#include "app/windows/basewindow.h"
#include "common/dialog/ucwtheme.h"
#include "common/window/ucgdi.h"

CStatic::CStatic(uint32_t style) : CBaseControl(style), m_textColor(GetSysColor(COLOR_BTNTEXT)) {}

void CStatic::SetText(const char *text, int redraw) {
  m_text = text ? text : "";
  m_picture.Destroy();
  if (redraw) Update();
}

void CStatic::SetFont(HFONT font, int redraw) {
  m_font = font;
  if (redraw) Update();
}

int CStatic::SetImage(const CResourceID &id, const RECT *part, int redraw) {
  m_picture.Destroy();
  m_text.Empty();
  m_alpha = 0;
  // After a failed load neither text nor picture is left, so the redraw shows the bare background.
  const int ok = LoadButtonImage(m_picture, id, part, 0, m_pictureWidth, m_pictureHeight);
  if (redraw) Update();
  return ok;
}

int CStatic::SetIcon(const CResourceID &id, int, int redraw) {
  m_picture.Destroy();
  m_text.Empty();
  const int ok = LoadButtonImage(m_picture, id, nullptr, 1, m_pictureWidth, m_pictureHeight);
  // Has to be set before Update, as Render chooses between alpha blending and the magenta key by
  // it.
  m_alpha = 1;
  if (redraw) Update();
  return ok;
}

void CStatic::Draw(UCGdi *gdi, const RECT *) { Render(gdi); }

void CStatic::Update() {
  if (!IsVisible()) return;
  UCGdi *gdi = m_owner->GetGDI();
  if (!gdi) return;
  Render(gdi);
  m_owner->ReleaseGDI(gdi);
}

void CStatic::Render(UCGdi *target) {
  if (!IsVisible() || !target) return;
  if (!PrepareControlImage(m_composition, m_rect)) return;
  const int w = m_rect.Width(), h = m_rect.Height();
  {
    // Coordinates in here start at 0, 0 of the control. The block closes this GDI before the
    // bitmap is copied to the target.
    UCAutoGDI gdi(m_owner, m_composition);
    if (!gdi) return;
    const RECT all{0, 0, w, h};
    FillControlBackground(gdi, all, this, 0);
    HDC dc = *static_cast<UCGdi *>(gdi);
    if (m_picture.IsValid()) {
      // Centred; a picture larger than the control loses its edges on every side.
      int x = w / 2 - m_pictureWidth / 2, y = h / 2 - m_pictureHeight / 2;
      // A 40-pixel picture in a 20-pixel control gives x = 10 - 20 = -10, which turns into sx = 10
      // and x = 0; cw is min(30, 20) = 20, so columns 10 to 29 show.
      int sx = 0, sy = 0;
      if (x < 0) sx = -x, x = 0;
      if (y < 0) sy = -y, y = 0;
      const int cw = std::min(m_pictureWidth - sx, w - x), ch = std::min(m_pictureHeight - sy, h - y);
      if (cw > 0 && ch > 0) {
        HDC from = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(from, static_cast<HBITMAP>(m_picture));
        if (m_alpha) {
          const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
          AlphaBlend(dc, x, y, cw, ch, from, sx, sy, cw, ch, blend);
        } else {
          ucwTransparentBlt(dc, x, y, cw, ch, from, sx, sy, cw, ch, RGB(255, 0, 255));
        }
        // The bitmap must leave the DC before the DC is deleted.
        SelectObject(from, old);
        DeleteDC(from);
      }
    } else if (!m_text.IsEmpty()) {
      HGDIOBJ oldFont = SelectObject(dc, m_font ? m_font : GetSharedUIFont(0));
      const COLORREF oldColour = ::SetTextColor(dc, m_textColor);
      const int oldMode = SetBkMode(dc, TRANSPARENT);
      UINT f = DT_SINGLELINE | DT_NOPREFIX | DT_TOP;
      // With both bits set, right wins over centre; below, the end ellipsis wins over the path
      // one.
      f |= (m_style & STATIC_RIGHT) ? DT_RIGHT : (m_style & STATIC_CENTER) ? DT_CENTER : DT_LEFT;
      if (m_style & STATIC_END_ELLIPSIS)
        f |= DT_END_ELLIPSIS;
      else if (m_style & STATIC_PATH_ELLIPSIS)
        f |= DT_PATH_ELLIPSIS;
      RECT r = all;
      DrawTextA(dc, m_text, m_text.GetLength(), &r, f);
      SetBkMode(dc, oldMode);
      ::SetTextColor(dc, oldColour);
      SelectObject(dc, oldFont);
    }
  }
  CopyControlImage(*target, m_rect, m_composition, 0, 0);
  m_composition.Destroy();
}

void CSeparator::Draw(UCGdi *gdi, const RECT *) {
  if (!gdi) return;
  gdi->RectFill(m_rect, GetSysColor(COLOR_BTNFACE));
  const COLORREF line = GetSysColor(COLOR_BTNSHADOW);
  if (m_style & SEPARATOR_HORIZONTAL) {
    // A rectangle from 50 to 56 gives y = 50 + 3 = 53, and that one row is filled.
    const int y = m_rect.top + m_rect.Height() / 2;
    gdi->RectFill(m_rect.left, y, m_rect.right, y + 1, line);
  } else {
    const int x = m_rect.left + m_rect.Width() / 2;
    gdi->RectFill(x, m_rect.top, x + 1, m_rect.bottom, line);
  }
}
