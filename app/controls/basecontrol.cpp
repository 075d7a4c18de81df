/*
 * Keeps the state and default behaviour that windowless controls share, and the GDI helpers they
 * draw with. A control works through its owner: Create stores it, and tooltips, capture,
 * invalidation and notifications are passed on to it. Changes of place end in SetRect and changes
 * of style in SetStyle, which decide what is repainted; Update, Draw and the mouse handlers do
 * nothing until a derived control overrides them. The dither brush and the two fonts live in
 * SharedObjects.
 */
#include "app/controls/basecontrol.h"

#include <cstdlib>
#include <vector>

#include "app/controls/resourceid.h"
#include "app/windows/basewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/window/ucfont.h"
#include "common/window/ucgdi.h"
#include "common/window/ucpict.h"
#include "common/window/ucrgn.h"
#include "platform/ulw/ulmath.h"

namespace {

// The process-wide drawing objects of the family, made on first use and freed together at exit.
struct SharedObjects {
  HBRUSH dither = nullptr;
  UCFont fonts[2];
  bool fontsMade[2] = {false, false};
  SharedObjects() {
    std::atexit([] {
      SharedObjects &s = shared();
      if (s.dither) DeleteObject(s.dither);
      s.dither = nullptr;
      for (UCFont &f : s.fonts) f.Destroy();
    });
  }
  static SharedObjects &shared() {
    // Made on the heap so that no destructor runs for it at exit; the handler registered in the
    // constructor frees the handles instead.
    static SharedObjects *s = new SharedObjects;
    return *s;
  }
};

}  // namespace

CBaseControl::CBaseControl(uint32_t style) : m_style(style | CONTROL_STYLE_VISIBLE | CONTROL_STYLE_ENABLED) {}

CBaseControl::~CBaseControl() {
  // A control with a tip calls its owner here, so the owner must still exist when such a control
  // is deleted.
  if (m_owner && !m_tip.IsEmpty()) m_owner->RemoveToolHint(m_id);
}

// An id of 0 or less counts as detached even with an owner, which also makes IsVisible and
// IsEnabled answer 0.
int CBaseControl::IsAttached() const { return m_owner && m_id > 0 ? 1 : 0; }

int CBaseControl::SetRect(const RECT &rect, int redraw) {
  if (EqualRect(&rect, &m_rect)) return 0;
  // This has to run while m_rect still holds the old place: that rectangle is filled with the
  // control's background under the clip region, and pixels outside the region stay as they are.
  if (redraw && m_owner && static_cast<HWND>(*m_owner)) {
    UCRgn strip, cover;
    strip.CreateRectRgn(m_rect);
    cover.CreateRectRgn(rect);
    if (strip.CombineRgn(cover, 2)) {
      if (UCGdi *gdi = m_owner->GetGDI()) {
        gdi->PushRgn(strip);
        FillControlBackground(gdi, m_rect, this, 0);
        gdi->PopRgn();
        m_owner->ReleaseGDI(gdi);
      }
    }
  }
  m_rect = rect;
  if (redraw) Update();
  // Show takes away the hint of a hidden control, so moving one must not register it again.
  if (m_style & CONTROL_STYLE_VISIBLE) UpdateToolTip();
  return 1;
}

void CBaseControl::MoveTo(POINT pt, int redraw) {
  SetRect(RECT{pt.x, pt.y, pt.x + m_rect.Width(), pt.y + m_rect.Height()}, redraw);
}

void CBaseControl::Offset(POINT d, int redraw) {
  SetRect(RECT{m_rect.left + d.x, m_rect.top + d.y, m_rect.right + d.x, m_rect.bottom + d.y}, redraw);
}

void CBaseControl::Create(CBaseWindow *owner, int id, const RECT &rect) {
  m_owner = owner;
  m_id = id;
  m_rect = rect;
  // A tip set before there was an owner is registered now, with the id and rectangle just stored.
  UpdateToolTip();
}

void CBaseControl::Destroy() {
  if (m_owner) m_owner->RemoveToolHint(m_id);
}

void CBaseControl::Draw(UCGdi *, const RECT *) {}
int CBaseControl::OnLButtonDown(POINT, int) { return 1; }
int CBaseControl::OnLButtonUp(POINT) { return 1; }
int CBaseControl::OnRButtonDown(POINT, int) { return 1; }
int CBaseControl::OnRButtonUp(POINT) { return 1; }
void CBaseControl::OnMouseMove(POINT) {}
void CBaseControl::OnMouseLeave() {}
void CBaseControl::OnMouseWheel(POINT, int, int, int, int, int) {}
void CBaseControl::OnHostDestroy() {}
void CBaseControl::Update() {}

void CBaseControl::Invalidate() {
  // IsVisible includes IsAttached, whose base version demands an owner, hence no null check.
  if (IsVisible()) m_owner->InvalidateRect(&m_rect);
}

void CBaseControl::SetStyle(uint32_t style, int redraw) {
  if (style == m_style) return;
  const uint32_t old = m_style;
  m_style = style;
  if (!redraw) return;
  if ((old & CONTROL_STYLE_VISIBLE) && !(style & CONTROL_STYLE_VISIBLE)) {
    // A hidden control cannot paint itself away, so the host repaints the area. Invalidate() would
    // do nothing here, since the visible bit is already cleared.
    if (m_owner) m_owner->InvalidateRect(&m_rect);
  } else {
    Update();
  }
}

void CBaseControl::Enable(int enable, int redraw) {
  SetStyle(enable ? m_style | CONTROL_STYLE_ENABLED : m_style & ~CONTROL_STYLE_ENABLED, redraw);
}

void CBaseControl::Show(int show, int redraw) {
  if (show) {
    UpdateToolTip();
    SetStyle(m_style | CONTROL_STYLE_VISIBLE, redraw);
  } else {
    // m_tip keeps its text, so a later Show(1) can register the hint again.
    if (m_owner) m_owner->RemoveToolHint(m_id);
    SetStyle(m_style & ~CONTROL_STYLE_VISIBLE, redraw);
  }
}

void CBaseControl::SetToolTipText(const char *tip, int flags, const char *help) {
  m_tip = tip ? tip : "";
  m_tipFlags = flags;
  m_help = help ? help : "";
  UpdateToolTip();
}

void CBaseControl::LoadToolTip(UINT tipId, UINT tipIndex, UINT helpId, UINT helpIndex) {
  m_tip.LoadStringA(tipId, tipIndex);
  if (helpId)
    m_help.LoadStringA(helpId, helpIndex);
  else
    m_help.Empty();
  m_tipFlags = 0;
  UpdateToolTip();
}

// The hint is filed under the control's id, and an empty tip removes it. 0 means there is no owner
// yet; removing a hint also returns 1.
int CBaseControl::UpdateToolTip() {
  if (!m_owner) return 0;
  if (m_tip.IsEmpty())
    m_owner->RemoveToolHint(m_id);
  else
    m_owner->SetToolHint(m_id, m_tip, &m_rect, m_tipFlags);
  return 1;
}

void CBaseControl::SetCapture() {
  if (m_owner) m_owner->SetCapture(this);
}

void CBaseControl::ReleaseCapture() {
  if (m_owner) m_owner->ReleaseCapture();
}

int CBaseControl::HasCapture() const { return m_owner ? m_owner->IsCaptured(const_cast<CBaseControl *>(this)) : 0; }

void CBaseControl::PostNotify(int code) {
  // Posting returns before the handler runs and carries the bare pointer, so the control must
  // outlive the queued message.
  if (m_owner)
    PostMessageA(*m_owner, QV_CONTROL_POSTNOTIFY, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(this));
}

LRESULT CBaseControl::SendNotify(CONTROLNOTIFY *record) {
  // The caller fills in only code and value. The send is synchronous, so a record on the stack is
  // enough, and what the handler writes into it can be read on return.
  record->control = this;
  record->id = m_id;
  return m_owner ? SendMessageA(*m_owner, QV_CONTROL_SENDNOTIFY, 0, reinterpret_cast<LPARAM>(record)) : 0;
}

COLORREF CBaseControl::GetBackgroundColor() const { return m_useFace ? GetSysColor(COLOR_BTNFACE) : m_back; }

void DrawMaskedBitmap(UCGdi *gdi, const RECT &rect, HBITMAP bitmap) {
  if (gdi && bitmap)
    gdi->TransparentDrawPicture(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bitmap,
                                RGB(255, 0, 255));
}

int DrawMaskedResource(UCGdi *gdi, const RECT &rect, const CResourceID &id) {
  HBITMAP picture = ulLoadPictResource(id.GetModuleHandle(), id.GetID());
  if (!picture) return 0;
  DrawMaskedBitmap(gdi, rect, picture);
  return DeleteObject(picture) ? 1 : 0;
}

void DrawButtonFrame(UCGdi *gdi, const RECT &rect, int pressed, int checked, int hot) {
  if (!gdi || !(pressed || checked || hot)) return;
  // Visual styles are not on this system: the classic edges only.
  RECT r = rect;
  if (pressed || checked) {
    DrawEdge(*gdi, &r, BDR_SUNKENINNER, BF_TOP | BF_LEFT | BF_SOFT);
    DrawEdge(*gdi, &r, BDR_SUNKENOUTER, BF_BOTTOM | BF_RIGHT | BF_SOFT);
  } else {
    DrawEdge(*gdi, &r, BDR_RAISEDOUTER, BF_TOP | BF_LEFT | BF_SOFT);
    DrawEdge(*gdi, &r, BDR_RAISEDINNER, BF_BOTTOM | BF_RIGHT | BF_SOFT);
  }
}

void FillControlBackground(UCGdi *gdi, const RECT &rect, const CBaseControl *control, int dither) {
  if (!gdi) return;
  gdi->RectFill(rect, control ? control->GetBackgroundColor() : GetSysColor(COLOR_BTNFACE));
  if (dither) FillDither(*gdi, rect);
}

HBRUSH GetDitherBrush() {
  SharedObjects &s = SharedObjects::shared();
  if (!s.dither) {
    const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    if (HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows)) {
      // The pattern is monochrome, so the brush takes its two colours from the context it is used
      // in; FillDither sets them. After a failure s.dither stays null and the next call tries
      // again.
      s.dither = CreatePatternBrush(pattern);
      DeleteObject(pattern);
    }
  }
  return s.dither;
}

int FillDither(HDC dc, const RECT &rect) {
  HBRUSH brush = GetDitherBrush();
  if (!brush) return 0;
  const COLORREF text = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
  const COLORREF back = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  POINT oldOrigin;
  // Starting the pattern at the rectangle's corner makes it look the same wherever the rectangle
  // lies. Origin and colours are put back because the context is the caller's.
  SetBrushOrgEx(dc, rect.left, rect.top, &oldOrigin);
  FillRect(dc, &rect, brush);
  SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  return 1;
}

HBITMAP MakeDisabledBitmap(HBITMAP bitmap, int alpha, COLORREF mask) {
  BITMAP bm{};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
  const int bits = alpha ? 32 : 24, px = bits / 8;
  // DIB rows are padded to four bytes: 5 pixels of 3 bytes make 15, rounded up to 16.
  const int stride = (bm.bmWidth * px + 3) & ~3;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = static_cast<WORD>(bits);
  bi.bmiHeader.biCompression = BI_RGB;
  // Allocated before GetDC, so a failed allocation leaves no screen context behind.
  std::vector<BYTE> pixels(static_cast<size_t>(stride) * bm.bmHeight);
  HDC screen = GetDC(nullptr);
  HBITMAP made = nullptr;
  if (GetDIBits(screen, bitmap, 0, bm.bmHeight, pixels.data(), &bi, DIB_RGB_COLORS)) {
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), face = GetSysColor(COLOR_BTNFACE);
    const int sc[3] = {GetRValue(shadow), GetGValue(shadow), GetBValue(shadow)};
    const int fc[3] = {GetRValue(face), GetGValue(face), GetBValue(face)};
    for (int y = 0; y < bm.bmHeight; ++y) {
      BYTE *p = pixels.data() + static_cast<size_t>(y) * stride;
      for (int x = 0; x < bm.bmWidth; ++x, p += px) {
        // DIB bytes run blue, green, red, while sc and fc run red, green, blue.
        int r = p[2], g = p[1], b = p[0];
        if (alpha) {
          const int a = p[3];
          p[3] = 255;
          if (a == 0) {
            p[2] = static_cast<BYTE>(fc[0]);
            p[1] = static_cast<BYTE>(fc[1]);
            p[0] = static_cast<BYTE>(fc[2]);
            continue;
          }
          // Lays the pixel over white by its alpha: r = 0 with a = 128 gives 255 - 128 = 127.
          r = 255 + a * (r - 255) / 255;
          g = 255 + a * (g - 255) / 255;
          b = 255 + a * (b - 255) / 255;
        } else if (RGB(r, g, b) == mask) {
          continue;
        }
        // The weights 1, 4 and 2 add up to 7, so grey stays within 0 to 255; pure red gives 255 /
        // 7 = 36.
        const int grey = (r + 4 * g + 2 * b) / 7;
        // With a shadow of 128 and a face of 192, grey 36 gives 128 + 64 * 36 / 255 = 137.
        p[2] = static_cast<BYTE>(sc[0] + ulMulDiv(fc[0] - sc[0], grey, 255));
        p[1] = static_cast<BYTE>(sc[1] + ulMulDiv(fc[1] - sc[1], grey, 255));
        p[0] = static_cast<BYTE>(sc[2] + ulMulDiv(fc[2] - sc[2], grey, 255));
      }
    }
    made = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
    if (made && !SetDIBits(screen, made, 0, bm.bmHeight, pixels.data(), &bi, DIB_RGB_COLORS)) {
      DeleteObject(made);
      made = nullptr;
    }
  }
  ReleaseDC(nullptr, screen);
  return made;
}

COLORREF BlendControlColor(COLORREF background, COLORREF colour, int k) {
  // The shift divides by 256 and not 255, so white blended with white gives 255 * 255 >> 8 = 254.
  const auto mix = [k](int b, int c) { return (b * (255 - k) + c * k) >> 8; };
  return RGB(mix(GetRValue(background), GetRValue(colour)), mix(GetGValue(background), GetGValue(colour)),
             mix(GetBValue(background), GetBValue(colour)));
}

HFONT GetSharedUIFont(int index) {
  if (index < 0 || index > 1) index = 0;
  SharedObjects &s = SharedObjects::shared();
  if (!s.fontsMade[index]) {
    s.fontsMade[index] = true;
    HDC screen = GetDC(nullptr);
    try {
      s.fonts[index].CreateDialogUIFont(screen, "MS UI Gothic", 0, 9, index);
    } catch (...) {
      // The error stops here, and clearing the mark lets the next call try again.
      s.fontsMade[index] = false;
    }
    ReleaseDC(nullptr, screen);
  }
  return s.fonts[index];
}

bool PrepareControlImage(UCBitmap &image, const RECT &rect) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return false;
  if (!image.IsValid() || image.GetWidth() != w || image.GetHeight() != h) image.Create(nullptr, w, h, 32, 1);
  return image.IsValid() != 0;
}

void CopyControlImage(HDC to, const RECT &dest, HBITMAP image, int sx, int sy) {
  HDC from = CreateCompatibleDC(to);
  HGDIOBJ old = SelectObject(from, image);
  BitBlt(to, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, from, sx, sy, SRCCOPY);
  // The image is deselected before the context goes, because a bitmap can be selected into only
  // one context at a time.
  SelectObject(from, old);
  DeleteDC(from);
}

int IsPrimaryButtonDown() {
  // GetAsyncKeyState reports the physical buttons, so a swapped mouse has to be asked for its
  // right one.
  return (GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000) ? 1 : 0;
}
