#include "app/dialogs/colorcontrols.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/controls/resourceid.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"

namespace {

constexpr int kMargin = 5;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kTransparent = 0xFF00FFu;

int roundi(double v) { return static_cast<int>(std::lround(v)); }

// Screen pixel (memory order blue, green, red) from the high bytes of a 16-bit colour.
uint32_t screenOf(const UCRgbColor &c) {
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

uint32_t screenOfHsv(uint16_t h, uint16_t s, uint16_t v) {
  UCHsvColor hsv;
  hsv.SetColor(0xFFFF, h, s, v);
  return screenOf(UCRgbColor(static_cast<const tagULHSVCOLOR16 &>(hsv)));
}

uint32_t buttonFace() {
  const COLORREF c = ::GetSysColor(COLOR_BTNFACE);
  return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// A 32-bit bitmap walked as top-down rows of screen pixels.
class Pixels {
 public:
  explicit Pixels(UCBitmap &bitmap) : m_bitmap(bitmap) {
    m_bitmap.Lock();
    BYTE *base = m_bitmap.GetBaseAddress();
    m_width = m_bitmap.GetWidth();
    m_height = m_bitmap.GetHeight();
    const int rowBytes = m_bitmap.GetRowBytes();
    if (!base || m_bitmap.GetBitCount() != 32) m_width = m_height = 0;
    const bool topDown = m_bitmap.IsTopDown() != 0;
    m_first = reinterpret_cast<uint32_t *>(topDown || !base ? base : base + size_t(m_height - 1) * rowBytes);
    m_stride = (topDown ? rowBytes : -rowBytes) / 4;
  }
  ~Pixels() { m_bitmap.Unlock(); }
  Pixels(const Pixels &) = delete;
  Pixels &operator=(const Pixels &) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  uint32_t *Row(int y) const { return m_first + ptrdiff_t(y) * m_stride; }
  void Set(int x, int y, uint32_t p) const {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) Row(y)[x] = p;
  }
  // Columns x0..x1 - 1 of rows y0..y1 - 1, clipped.
  void Fill(int x0, int y0, int x1, int y1, uint32_t p) const {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, m_width), y1 = std::min(y1, m_height);
    for (int y = y0; y < y1; ++y) std::fill(Row(y) + x0, Row(y) + std::max(x0, x1), p);
  }
  // The outline of the rectangle with its right and bottom edges outside, as the window system frames.
  void Frame(int left, int top, int right, int bottom, uint32_t p) const {
    Fill(left, top, right, top + 1, p);
    Fill(left, bottom - 1, right, bottom, p);
    Fill(left, top, left + 1, bottom, p);
    Fill(right - 1, top, right, bottom, p);
  }
  void CopyFrom(const Pixels &from) const {
    const int w = std::min(m_width, from.m_width), h = std::min(m_height, from.m_height);
    for (int y = 0; y < h; ++y) std::copy(from.Row(y), from.Row(y) + w, Row(y));
  }

 private:
  UCBitmap &m_bitmap;
  uint32_t *m_first = nullptr;
  int m_width = 0, m_height = 0, m_stride = 0;
};

// The resource library's pictures as top-down screen pixels, read once per process.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

const Picture &picture(UINT id) {
  static Picture pictures[3];
  static bool loaded = false;
  static const UINT kIds[3] = {970, 972, 973};
  if (!loaded) {
    loaded = true;
    for (int i = 0; i < 3; ++i) {
      UCBitmap image;
      if (!image.LoadImageA(kIds[i], CResourceID(static_cast<int>(kIds[i]), 1).GetModuleHandle(), 1)) continue;
      image.Lock();
      const BYTE *base = image.GetBaseAddress();
      const int w = image.GetWidth(), h = image.GetHeight(), bytes = image.GetBitCount() / 8, rowBytes = image.GetRowBytes();
      if (base && w > 0 && h > 0 && bytes >= 3) {
        Picture &into = pictures[i];
        into.width = w;
        into.height = h;
        into.pixels.resize(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
          const BYTE *row = base + size_t(image.IsTopDown() ? y : h - 1 - y) * rowBytes;
          for (int x = 0; x < w; ++x) {
            const BYTE *px = row + x * bytes;
            into.pixels[size_t(y) * w + x] = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
          }
        }
      }
      image.Unlock();
    }
  }
  return pictures[id == 970 ? 0 : id == 972 ? 1 : 2];
}

// A picture with its top left at (x0, y0), its magenta left out; turned a quarter when asked.
void drawPicture(const Pixels &into, const Picture &pic, int x0, int y0, bool turned = false) {
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const uint32_t p = pic.pixels[size_t(y) * pic.width + x];
      if (p == kTransparent) continue;
      if (turned) into.Set(x0 + y, y0 + x, p);
      else into.Set(x0 + x, y0 + y, p);
    }
}

// The sextant rule on 0..1 channels; each byte truncated.
uint32_t sextant(int sector, double f, double s, double v) {
  double r, g, b;
  ucHsvSextant(sector, f, s, v, r, g, b);
  return uint32_t(r * 255) << 16 | uint32_t(g * 255) << 8 | uint32_t(b * 255);
}

struct Hue {
  int sector;
  double fraction;
};

// Degrees in 0..359 into the sector and its fraction.
Hue hueOf(double degrees) {
  if (degrees >= 360) degrees = 359;
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0) degrees += 360;
  const double h = degrees / 60;
  const int i = static_cast<int>(h);
  return {i, h - i};
}

double unit(uint16_t c) { return std::clamp(c / 65535.0, 0.0, 1.0); }

// The hue of a point seen from the circle's centre: 180 per degree, running against the screen angle.
uint16_t circleHue(int dx, int dy) {
  return static_cast<uint16_t>(static_cast<int>(std::atan2(double(dy), double(dx)) * 180.0 / kPi * -180.0));
}

}  // namespace

// ---- the shared part

int CWColorCtrlBase::MakeWindow(HWND parent, int id, int x, int y, int width, int height) {
  const RECT r{x, y, x + width, y + height};
  SetWindowID(id);
  CBaseWindow::Create(parent, &r);
  if (!IsValid()) return 0;
  ::SetWindowLongA(m_hWnd, GWL_ID, id);
  ::SetWindowLongA(m_hWnd, GWL_STYLE, ::GetWindowLongA(m_hWnd, GWL_STYLE) | WS_CLIPSIBLINGS);
  m_face.Create(m_hWnd, width, height, 32, 1);
  return 1;
}

const UCBitmap &CWColorCtrlBase::GetImage() {
  ComposeFace();
  return m_face;
}

void CWColorCtrlBase::Redraw() {
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
}

void CWColorCtrlBase::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  ComposeFace();
  if (m_face.IsValid()) {
    HDC from = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(from, static_cast<HBITMAP>(m_face));
    ::BitBlt(dc, 0, 0, m_face.GetWidth(), m_face.GetHeight(), from, 0, 0, SRCCOPY);
    ::SelectObject(from, old);
    ::DeleteDC(from);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CWColorCtrlBase::Notify(WORD code) {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (parent) ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetWindowID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

// ---- the colour field

int CWColorDlgSquareCtrl::Create(HWND parent, int id, int x, int y) {
  const bool bar = m_style == COLORFIELD_BAR;
  m_knob = bar ? POINT{3, 5} : POINT{5, 5};
  const int made = bar ? MakeWindow(parent, id, x, y, m_barWidth + 1, m_size + 11)
                       : MakeWindow(parent, id, x, y, m_size + 12, m_size + 12);
  if (!made) return 0;
  m_back.Create(m_hWnd, m_face.GetWidth(), m_face.GetHeight(), 32, 1);
  RenderField();
  return 1;
}

void CWColorDlgSquareCtrl::SetMode(int mode) {
  m_mode = mode;
  m_displayMax = mode <= 202 ? 255 : mode == 203 ? 360 : 100;
}

int CWColorDlgSquareCtrl::AxisX() const {
  static const int kAxes[6] = {2, 2, 0, 1, 0, 0};
  return kAxes[std::clamp(int(m_mode), 200, 205) - 200];
}

int CWColorDlgSquareCtrl::AxisY() const {
  static const int kAxes[6] = {1, 0, 1, 2, 2, 1};
  return kAxes[std::clamp(int(m_mode), 200, 205) - 200];
}

uint16_t CWColorDlgSquareCtrl::Channel(int index) const {
  return IsHsv() ? m_hsv.GetChannel(unsigned(index)) : m_rgb.GetChannel(unsigned(index));
}

void CWColorDlgSquareCtrl::SetChannel(int index, uint16_t value) {
  if (IsHsv()) m_hsv.SetChannel(unsigned(index), value);
  else m_rgb.SetChannel(unsigned(index), value);
}

void CWColorDlgSquareCtrl::SetChannels(uint16_t a, uint16_t b, uint16_t c) {
  if (IsHsv()) m_hsv.SetColor(m_hsv.alpha, a, b, c);
  else m_rgb.SetColor(m_rgb.alpha, a, b, c);
  PlaceKnob();
}

void CWColorDlgSquareCtrl::GetChannels(uint16_t &a, uint16_t &b, uint16_t &c) const {
  a = Channel(0);
  b = Channel(1);
  c = Channel(2);
}

UCHsvColor CWColorDlgSquareCtrl::GetHsvColor() const { return IsHsv() ? m_hsv : UCHsvColor(static_cast<const tagULRGBCOLOR16 &>(m_rgb)); }

UCRgbColor CWColorDlgSquareCtrl::GetRgbColor() const {
  return IsHsv() ? UCRgbColor(static_cast<const tagULHSVCOLOR16 &>(m_hsv)) : m_rgb;
}

void CWColorDlgSquareCtrl::PlaceKnob() {
  const int size = m_size;
  const auto down = [size](uint16_t c) { return roundi(size - size * double(c) / 65535.0) + kMargin; };
  if (m_style == COLORFIELD_BAR) {
    m_knob = {m_barWidth, down(Channel(m_mode - (IsHsv() ? 203 : 200)))};
  } else if (m_style == COLORFIELD_CIRCLE) {
    if (m_mode != 204 && m_mode != 205) {
      m_knob = {0, 0};
      return;
    }
    const int r = size / 2;
    const double rho = r * double(m_mode == 204 ? m_hsv.value : m_hsv.saturation) / 65535.0;
    const double phi = -double(m_hsv.hue) / 65535.0 * 360.0 * kPi / 180.0;
    m_knob = {static_cast<int>(std::cos(phi) * rho + r + kMargin), static_cast<int>(std::sin(phi) * rho - r + size + kMargin)};
  } else {
    m_knob = {roundi(Channel(AxisX()) * double(size) / 65535.0) + kMargin, down(Channel(AxisY()))};
  }
}

void CWColorDlgSquareCtrl::ColorFromKnob() {
  const int size = std::max(1, int(m_size));
  if (m_style == COLORFIELD_BAR) {
    SetChannel(m_mode - (IsHsv() ? 203 : 200), static_cast<uint16_t>(roundi((size - m_knob.y + kMargin) * 65535.0 / size)));
  } else if (m_style == COLORFIELD_CIRCLE) {
    // From the pointer: past the rim it gives the full radius even where the knob's rounded place
    // falls a little inside.
    const int r = std::max(1, size / 2);
    const int dx = m_pointer.x - r - kMargin, dy = m_pointer.y - (size - r) - kMargin;
    const double rho = std::sqrt(double(dx) * dx + double(dy) * dy);
    m_hsv.hue = circleHue(dx, dy);
    const uint16_t radius = rho < r ? static_cast<uint16_t>(rho * 65535.0 / r) : 65535;
    if (m_mode == 204) m_hsv.value = radius;
    else m_hsv.saturation = radius;
  } else {
    SetChannel(AxisX(), static_cast<uint16_t>(std::clamp((m_knob.x - kMargin) * 65535 / size, 0, 65535)));
    SetChannel(AxisY(), static_cast<uint16_t>(std::clamp((size - m_knob.y + kMargin) * 65535 / size, 0, 65535)));
  }
}

int CWColorDlgSquareCtrl::KnobFromPoint(POINT pt, int press) {
  const int size = m_size;
  m_pointer = pt;
  if (m_style == COLORFIELD_CIRCLE) {
    if (m_mode != 204 && m_mode != 205) return 0;
    const int r = std::max(1, size / 2);
    const int dx = pt.x - r - kMargin, dy = pt.y - (size - r) - kMargin;
    const double rho = std::sqrt(double(dx) * dx + double(dy) * dy);
    if (rho <= r) {
      m_knob = pt;
    } else if (press) {
      return 0;
    } else {
      // Kept on the rim.
      m_knob = {static_cast<int>(r + r * dx / rho + kMargin), static_cast<int>(r * dy / rho - r + size + kMargin)};
    }
    return 1;
  }
  const int y = std::clamp(int(pt.y), kMargin, size + kMargin);
  m_knob = m_style == COLORFIELD_BAR ? POINT{m_barWidth, y} : POINT{std::clamp(int(pt.x), kMargin, size + kMargin), y};
  return 1;
}

int CWColorDlgSquareCtrl::OnLButtonDown(POINT pt, int) {
  if (!KnobFromPoint(pt, 1)) return 1;
  m_pressed = 1;
  ColorFromKnob();
  Notify(COLORCTRL_DRAGGING);
  Redraw();
  ::SetCapture(m_hWnd);
  return 1;
}

void CWColorDlgSquareCtrl::OnMouseMove(POINT pt) {
  if (!m_pressed || !KnobFromPoint(pt, 0)) return;
  ColorFromKnob();
  Notify(COLORCTRL_DRAGGING);
  Redraw();
  m_moved = 1;
}

int CWColorDlgSquareCtrl::OnLButtonUp(POINT) {
  if (!m_pressed) return 0;
  Notify(COLORCTRL_RELEASED);
  m_pressed = 0;
  Redraw();
  m_moved = 0;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  return 1;
}

void CWColorDlgSquareCtrl::RenderField() {
  if (!m_back.IsValid()) return;
  const Pixels out(m_back);
  if (!out.Width()) return;
  out.Fill(0, 0, out.Width(), out.Height(), buttonFace());
  const int size = m_size;
  if (size <= 0) return;
  if (m_style == COLORFIELD_SQUARE) {
    const double step = 65535.0 / size;
    const auto axis = [step](int k) { return std::clamp(k * step / 65535.0, 0.0, 1.0); };
    const int ax = AxisX(), ay = AxisY();
    if (IsHsv()) {
      // Each column's hue sector worked out once, not once per pixel.
      std::vector<double> xs(size_t(size), 0.0);
      std::vector<Hue> hues(size_t(size), Hue{0, 0.0});
      const Hue fixedHue = hueOf(m_hsv.hue * 360.0 / 65535.0);
      for (int k = 0; k < size; ++k) {
        xs[size_t(k)] = axis(k);
        hues[size_t(k)] = ax == 0 ? hueOf(xs[size_t(k)] * 360.0) : fixedHue;
      }
      for (int r = 0; r < size; ++r) {
        const double y = axis(size - 1 - r);
        uint32_t *row = out.Row(r + kMargin) + kMargin;
        for (int k = 0; k < size; ++k) {
          const double x = xs[size_t(k)];
          const double s = ax == 1 ? x : ay == 1 ? y : unit(m_hsv.saturation);
          const double v = ay == 2 ? y : unit(m_hsv.value);
          row[k] = sextant(hues[size_t(k)].sector, hues[size_t(k)].fraction, s, v);
        }
      }
    } else {
      // Screen bytes: blue, green, red from the low one up.
      static const int kShift[3] = {16, 8, 0};
      const int fixed = m_mode - 200;
      const uint32_t base = uint32_t(m_rgb.GetChannel(unsigned(fixed)) >> 8) << kShift[fixed];
      std::vector<uint32_t> cols(static_cast<size_t>(size), 0u);
      for (int k = 0; k < size; ++k) cols[size_t(k)] = uint32_t(k * 65535 / size / 256) << kShift[ax];
      for (int r = 0; r < size; ++r) {
        const uint32_t rowPart = base | uint32_t((size - 1 - r) * 65535 / size / 256) << kShift[ay];
        uint32_t *row = out.Row(r + kMargin) + kMargin;
        for (int k = 0; k < size; ++k) row[k] = rowPart | cols[size_t(k)];
      }
    }
    out.Frame(4, 4, size + 6, size + 6, 0);
  } else if (m_style == COLORFIELD_CIRCLE) {
    const int r = size / 2;
    if ((m_mode == 204 || m_mode == 205) && r > 0) {
      for (int y = kMargin; y <= size + 4; ++y)
        for (int x = kMargin; x <= size + 4; ++x) {
          const int dx = x - r - kMargin, dy = y - (size - r) - kMargin;
          const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
          if (d >= r) continue;
          const uint16_t hue = circleHue(dx, dy), radius = static_cast<uint16_t>(d * 65535.0 / r);
          const uint32_t p = m_mode == 204 ? screenOfHsv(hue, m_hsv.saturation, radius)
                                           : screenOfHsv(hue, radius, m_hsv.value);
          // A one-pixel line to (x, y) leaves its end out.
          out.Set(x - 1, y - 1, p);
        }
    }
    // The circle inscribed in the square's frame.
    const double centre = (4 + size + 5) / 2.0, radius = (size + 1) / 2.0;
    for (int y = 4; y <= size + 5; ++y)
      for (int x = 4; x <= size + 5; ++x) {
        const double d = std::hypot(x - centre, y - centre);
        if (std::fabs(d - radius) < 0.5) out.Set(x, y, 0);
      }
  } else {
    const int ch = m_mode - (IsHsv() ? 203 : 200);
    for (int y = kMargin; y <= size + 4; ++y) {
      const auto w = static_cast<uint16_t>(roundi((size - y + kMargin) * 65535.0 / size));
      uint32_t p;
      if (m_mode == 203) p = screenOfHsv(w, 65535, 65535);
      else if (m_mode == 204) p = screenOfHsv(m_hsv.hue, w, 65535);
      else if (m_mode == 205) p = screenOfHsv(m_hsv.hue, 65535, w);
      else {
        UCRgbColor c = m_rgb;
        c.SetChannel(unsigned(ch), w);
        p = screenOf(c);
      }
      out.Fill(3, y, m_barWidth, y + 1, p);
    }
    out.Frame(2, 4, m_barWidth + 1, size + 6, 0);
  }
}

void CWColorDlgSquareCtrl::ComposeFace() {
  if (!m_face.IsValid() || !m_back.IsValid()) return;
  const Pixels out(m_face);
  {
    const Pixels back(m_back);
    out.CopyFrom(back);
  }
  if (m_style == COLORFIELD_BAR) {
    const Picture &pic = picture(972);
    drawPicture(out, pic, m_barWidth + 1 - pic.width, m_knob.y - pic.height / 2);
  } else if (m_style == COLORFIELD_SQUARE || m_mode == 204 || m_mode == 205) {
    const Picture &pic = picture(970);
    drawPicture(out, pic, m_knob.x - pic.width / 2, m_knob.y - pic.height / 2);
  }
}

// ---- the channel slider

int CWColorSliderCtrl::Create(HWND parent, int id, int x, int y) {
  const int along = m_length + 2 * kMargin;
  return m_orientation ? MakeWindow(parent, id, x, y, m_thickness, along)
                       : MakeWindow(parent, id, x, y, along, m_thickness);
}

void CWColorSliderCtrl::SetMode(int mode) {
  m_mode = mode;
  m_range = mode == 4 ? 359 : (mode == 5 || mode == 6) ? 100 : 255;
}

void CWColorSliderCtrl::SetColor(uint16_t a, uint16_t b, uint16_t c) {
  const int length = m_length;
  const auto knob = [length](double v) { return roundi(v * length / 65535.0); };
  if (IsHsvMode()) {
    m_hsv.SetColor(m_hsv.alpha, a, b, c);
    m_knob = knob(m_hsv.GetChannel(unsigned(m_mode - 4)));
  } else {
    m_rgb.SetColor(m_rgb.alpha, a, b, c);
    m_knob = IsGrey() ? knob(std::lround((double(a) + b + c) / 3.0)) : knob(m_rgb.GetChannel(unsigned(m_mode - 1)));
  }
}

void CWColorSliderCtrl::SetRgbColor(const UCRgbColor &rgb) {
  if (IsHsvMode()) {
    const UCHsvColor hsv(static_cast<const tagULRGBCOLOR16 &>(rgb));
    SetColor(hsv.hue, hsv.saturation, hsv.value);
  } else {
    SetColor(rgb.red, rgb.green, rgb.blue);
  }
}

void CWColorSliderCtrl::SetHsvColor(const UCHsvColor &hsv) {
  if (IsHsvMode()) {
    SetColor(hsv.hue, hsv.saturation, hsv.value);
  } else {
    const UCRgbColor rgb(static_cast<const tagULHSVCOLOR16 &>(hsv));
    SetColor(rgb.red, rgb.green, rgb.blue);
  }
}

int CWColorSliderCtrl::GetChannelValue() const {
  int c;
  if (IsGrey()) c = (int(m_rgb.red) + m_rgb.green + m_rgb.blue) / 3;
  else if (IsHsvMode()) c = m_hsv.GetChannel(unsigned(m_mode - 4));
  else c = m_rgb.GetChannel(unsigned(m_mode - 1));
  return roundi(double(c) * m_range / 65535.0);
}

void CWColorSliderCtrl::SetChannel16(uint16_t c) {
  if (IsGrey()) m_rgb.SetColor(0, c, c, c);
  else if (IsHsvMode()) m_hsv.SetChannel(unsigned(m_mode - 4), c);
  else m_rgb.SetChannel(unsigned(m_mode - 1), c);
}

void CWColorSliderCtrl::SetChannelValue(int value) {
  const uint16_t c = m_range > 0 ? static_cast<uint16_t>(std::clamp(roundi(value * 65535.0 / m_range), 0, 65535)) : 0;
  SetChannel16(c);
  m_knob = roundi(c * double(m_length) / 65535.0);
}

void CWColorSliderCtrl::Track(POINT pt) {
  // A vertical slider runs from the bottom up.
  const int offset = m_orientation ? m_length + kMargin - pt.y : pt.x - kMargin;
  m_knob = std::clamp(offset, 0, int(m_length));
  SetChannel16(static_cast<uint16_t>(roundi(m_knob * 65535.0 / std::max(1, int(m_length)))));
}

int CWColorSliderCtrl::OnLButtonDown(POINT pt, int) {
  if (!m_enabled) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_NO));
    return 1;
  }
  m_pressed = 1;
  Track(pt);
  Notify(COLORCTRL_DRAGGING);
  Redraw();
  ::SetCapture(m_hWnd);
  return 1;
}

void CWColorSliderCtrl::OnMouseMove(POINT pt) {
  if (!m_enabled) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_NO));
    return;
  }
  if (!m_pressed) return;
  Track(pt);
  Notify(COLORCTRL_DRAGGING);
  Redraw();
}

int CWColorSliderCtrl::OnLButtonUp(POINT) {
  if (!m_enabled) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_NO));
    return 1;
  }
  if (!m_pressed) return 0;
  Notify(COLORCTRL_RELEASED);
  m_pressed = 0;
  Redraw();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  return 1;
}

void CWColorSliderCtrl::ComposeFace() {
  if (!m_face.IsValid()) return;
  const Pixels out(m_face);
  if (!out.Width()) return;
  out.Fill(0, 0, out.Width(), out.Height(), buttonFace());
  const int length = std::max(1, int(m_length)), thick = m_thickness;
  const bool vertical = m_orientation != 0;
  // Position i across its thickness from a to b - 1; a vertical slider has its zero at the bottom.
  const auto line = [&](int i, int a, int b, uint32_t p) {
    if (vertical) out.Fill(a, length + kMargin - 1 - i, b, length + kMargin - i, p);
    else out.Fill(i + kMargin, a, i + kMargin + 1, b, p);
  };
  const auto valueAt = [length](int i) { return static_cast<uint16_t>(roundi(i * 65535.0 / length)); };
  const CAppColorSet *slots = GetApp() ? GetApp()->GetColorSlots() : nullptr;
  const bool plain = m_mode == 0 && slots && slots->GetCurrentSlot() == 2;
  for (int i = 0; i < length; ++i) {
    if (IsHsvMode()) {
      UCHsvColor hsv = m_hsv;
      hsv.SetChannel(unsigned(m_mode - 4), valueAt(i));
      line(i, 0, thick, screenOfHsv(hsv.hue, hsv.saturation, hsv.value));
    } else if (!IsGrey()) {
      UCRgbColor c = m_rgb;
      c.SetChannel(unsigned(m_mode - 1), valueAt(i));
      line(i, 0, thick, screenOf(c));
    } else {
      // Black of falling opacity over a checker of five-column blocks: the light end at the left.
      const int t = thick / 3;
      uint32_t light = 0xFFFFFF, dark = 0xC0C0C0;
      if (!plain) {
        const int alpha = 255 - (valueAt(length - i) >> 8);
        const int c = (alpha + 1) * 255 / 256, darken = 255 * c / 256;
        const auto g = static_cast<uint8_t>(192 + (64 * i - 320) / length);
        const auto shade = [darken](int v) { return uint32_t(std::max(0, v - darken)); };
        light = shade(255) * 0x010101u;
        dark = shade(g) * 0x010101u;
      }
      const bool odd = (i / 5) % 2 == 1;
      const uint32_t outer = odd ? dark : light, middle = odd ? light : dark;
      line(i, 0, t, outer);
      line(i, t, 2 * t, middle);
      line(i, 2 * t, thick, outer);
    }
  }
  if (vertical) out.Frame(0, kMargin, thick, length + kMargin, 0);
  else out.Frame(kMargin, 0, length + kMargin, thick, 0);
  const Picture &pic = picture(973);
  if (vertical) drawPicture(out, pic, 0, length + kMargin - 1 - m_knob - pic.width / 2, true);
  else drawPicture(out, pic, m_knob - pic.width / 2 + kMargin, 0);
}
