#include "app/dialogs/colorcontrols.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/controls/resourceid.h"

namespace {

constexpr int kMargin = 5;

uint16_t clamp16(double v) { return static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0) + 0.5); }

// Screen pixel (memory order blue, green, red) of a 16-bit colour.
uint32_t screenOf(const UCRgbColor &c) {
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

uint32_t screenOfHsv(uint16_t h, uint16_t s, uint16_t v) {
  UCHsvColor hsv;
  hsv.SetColor(0xFFFF, h, s, v);
  return screenOf(UCRgbColor(static_cast<const tagULRGBCOLOR16>(hsv)));
}

// Position 0..span of a channel, and back.
int along(uint16_t channel, int span) { return static_cast<int>(std::lround(double(channel) * span / 65535.0)); }
uint16_t channelAt(int offset, int span) { return span > 0 ? clamp16(double(std::clamp(offset, 0, span)) * 65535.0 / span) : 0; }

// The resource library's picture as top-down screen pixels, read once per process.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

const Picture &picture(UINT id) {
  static Picture marker, knob;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    for (auto [which, into] : {std::pair{UINT(972), &marker}, std::pair{UINT(973), &knob}}) {
      UCBitmap image;
      if (!image.LoadImageA(which, CResourceID(static_cast<int>(which), 1).GetModuleHandle(), 1)) continue;
      image.Lock();
      const BYTE *base = image.GetBaseAddress();
      const int w = image.GetWidth(), h = image.GetHeight(), bytes = image.GetBitCount() / 8, rowBytes = image.GetRowBytes();
      if (base && w > 0 && h > 0 && bytes >= 3) {
        into->width = w;
        into->height = h;
        into->pixels.resize(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
          const BYTE *row = base + size_t(image.IsTopDown() ? y : h - 1 - y) * rowBytes;
          for (int x = 0; x < w; ++x) {
            const BYTE *px = row + x * bytes;
            into->pixels[size_t(y) * w + x] = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
          }
        }
      }
      image.Unlock();
    }
  }
  return id == 972 ? marker : knob;
}

// Draws a picture with its top left at (x0, y0), its magenta pixels left out.
void drawPicture(uint32_t *pixels, int width, int height, int stride, const Picture &pic, int x0, int y0) {
  for (int y = std::max(0, -y0); y < pic.height && y0 + y < height; ++y) {
    uint32_t *row = pixels + ptrdiff_t(y0 + y) * stride;
    for (int x = std::max(0, -x0); x < pic.width && x0 + x < width; ++x) {
      const uint32_t p = pic.pixels[size_t(y) * pic.width + x];
      if (p != 0xFF00FFu) row[x0 + x] = p;
    }
  }
}

}  // namespace

// ---- the shared part

int CWColorCtrlBase::MakeWindow(HWND parent, int id, int x, int y, int width, int height) {
  const RECT r{x, y, x + width, y + height};
  SetWindowID(id);
  CBaseWindow::Create(parent, &r);
  if (!IsValid()) return 0;
  ::SetWindowLongA(m_hWnd, GWL_ID, id);
  m_image.Create(m_hWnd, width, height, 32, 1);
  Render();
  return 1;
}

void CWColorCtrlBase::Render() {
  if (!m_image.IsValid()) return;
  const int w = m_image.GetWidth(), h = m_image.GetHeight(), rowBytes = m_image.GetRowBytes();
  m_image.Lock();
  BYTE *base = m_image.GetBaseAddress();
  if (!base || w <= 0 || h <= 0) {
    m_image.Unlock();
    return;
  }
  // Paint writes top-down rows; a bottom-up image is walked from its last row.
  const bool topDown = m_image.IsTopDown() != 0;
  auto *first = reinterpret_cast<uint32_t *>(topDown ? base : base + size_t(h - 1) * rowBytes);
  const int stride = (topDown ? rowBytes : -rowBytes) / 4;
  Paint(first, w, h, stride);
  m_image.Unlock();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CWColorCtrlBase::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (m_image.IsValid()) {
    HDC from = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(from, static_cast<HBITMAP>(m_image));
    ::BitBlt(dc, 0, 0, m_image.GetWidth(), m_image.GetHeight(), from, 0, 0, SRCCOPY);
    ::SelectObject(from, old);
    ::DeleteDC(from);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CWColorCtrlBase::Notify(WORD code) {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (parent) ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetWindowID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

int CWColorCtrlBase::OnLButtonDown(POINT pt, int) {
  m_dragging = 1;
  ::SetCapture(m_hWnd);
  TrackPoint(pt);
  Render();
  Notify(COLORCTRL_DRAGGING);
  return 1;
}

void CWColorCtrlBase::OnMouseMove(POINT pt) {
  if (!m_dragging) return;
  TrackPoint(pt);
  Render();
  Notify(COLORCTRL_DRAGGING);
}

int CWColorCtrlBase::OnLButtonUp(POINT pt) {
  if (!m_dragging) return 0;
  TrackPoint(pt);
  m_dragging = 0;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Render();
  Notify(COLORCTRL_RELEASED);
  return 1;
}

// ---- the channel slider

int CWColorSliderCtrl::Create(HWND parent, int id, int x, int y) {
  const int along = m_length + 2 * kMargin;
  return m_orientation ? MakeWindow(parent, id, x, y, m_thickness, along)
                       : MakeWindow(parent, id, x, y, along, m_thickness);
}

void CWColorSliderCtrl::SetMode(int mode) {
  m_mode = mode;
  if (mode < 0 || mode > 7) return;
  m_range = mode == 4 ? 359 : (mode == 5 || mode == 6) ? 100 : 255;
}

int CWColorSliderCtrl::Channel() const {
  if (m_mode >= 1 && m_mode <= 3) return m_mode - 1;
  if (IsHsvMode()) return m_mode - 4;
  return -1;
}

void CWColorSliderCtrl::SetChannels(uint16_t c1, uint16_t c2, uint16_t c3) {
  m_channels[0] = c1;
  m_channels[1] = c2;
  m_channels[2] = c3;
}

void CWColorSliderCtrl::SetColorRgb(const UCRgbColor &rgb) {
  if (IsHsvMode()) {
    const UCHsvColor hsv(rgb);
    SetChannels(hsv.hue, hsv.saturation, hsv.value);
  } else {
    SetChannels(rgb.red, rgb.green, rgb.blue);
  }
}

void CWColorSliderCtrl::SetColorHsv(const UCHsvColor &hsv) {
  if (IsHsvMode()) {
    SetChannels(hsv.hue, hsv.saturation, hsv.value);
  } else {
    const UCRgbColor rgb(static_cast<const tagULRGBCOLOR16>(hsv));
    SetChannels(rgb.red, rgb.green, rgb.blue);
  }
}

int CWColorSliderCtrl::GetChannelValue() const {
  const int c = Channel();
  const double v = c < 0 ? (double(m_channels[0]) + m_channels[1] + m_channels[2]) / 3.0 : m_channels[c];
  return static_cast<int>(std::lround(v * m_range / 65535.0));
}

void CWColorSliderCtrl::SetChannelValue(int position) {
  const uint16_t v = m_range > 0 ? clamp16(double(position) * 65535.0 / m_range) : 0;
  const int c = Channel();
  if (c < 0) SetChannels(v, v, v);
  else m_channels[c] = v;
}

void CWColorSliderCtrl::Redraw() { Render(); }

void CWColorSliderCtrl::TrackPoint(POINT pt) {
  const int offset = (m_orientation ? m_length - (pt.y - kMargin) : pt.x - kMargin);
  const int position = static_cast<int>(std::lround(double(std::clamp(offset, 0, m_length)) * m_range / m_length));
  SetChannelValue(position);
}

void CWColorSliderCtrl::Paint(uint32_t *pixels, int width, int height, int stride) {
  const int c = Channel();
  const int knob = along(static_cast<uint16_t>(std::clamp(GetChannelValue() * 65535 / std::max(1, int(m_range)), 0, 65535)),
                         m_length);
  const int thick = m_orientation ? width : height;
  for (int y = 0; y < height; ++y) {
    uint32_t *row = pixels + ptrdiff_t(y) * stride;
    for (int x = 0; x < width; ++x) {
      const int a = m_orientation ? m_length - (y - kMargin) : x - kMargin;  // along the track
      const int across = m_orientation ? x : y;
      uint32_t p = 0xF0F0F0;
      if (a >= 0 && a <= m_length) {
        if (a == 0 || a == m_length || across == 0 || across == thick - 1) {
          p = 0;  // the track's frame
        } else {
          const uint16_t v = channelAt(a, m_length);
          uint16_t ch[3] = {m_channels[0], m_channels[1], m_channels[2]};
          if (c < 0) ch[0] = ch[1] = ch[2] = v;
          else ch[c] = v;
          p = IsHsvMode() ? screenOfHsv(ch[0], ch[1], ch[2]) : screenOf(UCRgbColor(0xFFFF, ch[0], ch[1], ch[2]));
        }
      }
      row[x] = p;
    }
  }
  const Picture &pic = picture(973);
  if (!m_orientation) drawPicture(pixels, width, height, stride, pic, knob - pic.width / 2 + kMargin, 0);
}

// ---- the field and the strip

int CWColorDlgSquareCtrl::Create(HWND parent, int id, int x, int y) {
  return m_kind == KIND_FIELD ? MakeWindow(parent, id, x, y, m_size + 12, m_size + 12)
                              : MakeWindow(parent, id, x, y, m_stripWidth + 1, m_size + 11);
}

int CWColorDlgSquareCtrl::SetMode(int mode) {
  m_mode = mode;
  m_rangeMax = mode <= 202 ? 255 : mode == 203 ? 360 : 100;
  return mode - 200;
}

void CWColorDlgSquareCtrl::SetChannels(uint16_t c1, uint16_t c2, uint16_t c3) {
  m_channels[0] = c1;
  m_channels[1] = c2;
  m_channels[2] = c3;
}

UCRgbColor CWColorDlgSquareCtrl::GetRgbColor() const {
  if (!IsHsv()) return UCRgbColor(0xFFFF, m_channels[0], m_channels[1], m_channels[2]);
  UCHsvColor h;
  h.SetColor(0xFFFF, m_channels[0], m_channels[1], m_channels[2]);
  return UCRgbColor(static_cast<const tagULRGBCOLOR16>(h));
}

void CWColorDlgSquareCtrl::Rebuild() { Render(); }

uint32_t CWColorDlgSquareCtrl::ScreenColor(uint16_t c1, uint16_t c2, uint16_t c3) const {
  return IsHsv() ? screenOfHsv(c1, c2, c3) : screenOf(UCRgbColor(0xFFFF, c1, c2, c3));
}

void CWColorDlgSquareCtrl::TrackPoint(POINT pt) {
  const int f = Fixed();
  if (m_kind == KIND_STRIP) {
    m_channels[f] = channelAt(m_size - (pt.y - kMargin), m_size);
    return;
  }
  const int a = f == 0 ? 1 : 0, b = f == 2 ? 1 : 2;
  m_channels[a] = channelAt(pt.x - 6, m_size);
  m_channels[b] = channelAt(m_size - (pt.y - 6), m_size);
}

void CWColorDlgSquareCtrl::Paint(uint32_t *pixels, int width, int height, int stride) {
  const int f = Fixed();
  const int a = f == 0 ? 1 : 0, b = f == 2 ? 1 : 2;
  for (int y = 0; y < height; ++y) {
    uint32_t *row = pixels + ptrdiff_t(y) * stride;
    for (int x = 0; x < width; ++x) row[x] = 0xF0F0F0;
  }
  uint16_t ch[3];
  if (m_kind == KIND_STRIP) {
    for (int y = 0; y <= m_size && y + kMargin < height; ++y) {
      std::copy(m_channels, m_channels + 3, ch);
      ch[f] = channelAt(m_size - y, m_size);
      const uint32_t p = ScreenColor(ch[0], ch[1], ch[2]);
      uint32_t *row = pixels + ptrdiff_t(y + kMargin) * stride;
      for (int x = 0; x < std::min(width, int(m_stripWidth)); ++x) row[x] = p;
    }
    const int mark = kMargin + m_size - along(m_channels[f], m_size);
    const Picture &pic = picture(972);
    drawPicture(pixels, width, height, stride, pic, m_stripWidth + 1 - pic.width, mark - pic.height / 2);
    return;
  }
  // The channel of each column, worked out once per drawing rather than once per pixel.
  std::vector<uint16_t> columns(static_cast<size_t>(std::max(0, int(m_size))));
  for (int x = 0; x < m_size; ++x) columns[static_cast<size_t>(x)] = channelAt(x, m_size);
  std::copy(m_channels, m_channels + 3, ch);
  for (int y = 0; y < m_size && y + 6 < height; ++y) {
    uint32_t *row = pixels + ptrdiff_t(y + 6) * stride;
    ch[b] = channelAt(m_size - y, m_size);
    for (int x = 0; x < m_size && x + 6 < width; ++x) {
      ch[a] = columns[static_cast<size_t>(x)];
      row[x + 6] = ScreenColor(ch[0], ch[1], ch[2]);
    }
  }
  // A ring around the current point.
  const int cx = 6 + along(m_channels[a], m_size), cy = 6 + m_size - along(m_channels[b], m_size);
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      const int d2 = dx * dx + dy * dy;
      const int x = cx + dx, y = cy + dy;
      if (d2 >= 9 && d2 <= 16 && x >= 0 && y >= 0 && x < width && y < height) pixels[ptrdiff_t(y) * stride + x] ^= 0xFFFFFF;
    }
}
