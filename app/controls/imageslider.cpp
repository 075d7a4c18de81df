/*
 * Turns clicks, drags, wheel turns, keys and timer ticks into a value between two limits. Input
 * goes through HitTest to Step or SetValueFromY; both store through SetValue, which can also
 * refresh the attached edit, and then notify the owner. Paint draws the gradient and buttons into
 * m_cache, while Draw copies that image and puts the knob on top, so a new value needs an
 * Invalidate but no Paint. A press takes the capture, and m_pressedPart, m_repeat and m_knobMoved
 * describe it until OnLButtonUp clears them.
 */
#include "app/controls/imageslider.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/controls/controlnotifyfrom.h"
#include "app/controls/editvalue.h"
#include "app/controls/toolhint.h"
#include "app/controls/ucwedit.h"
#include "app/windows/basewindow.h"
#include "common/window/ucgdi.h"

namespace {

constexpr int kKnobWidth = 20, kKnobHeight = 10, kBarWidth = 5, kButtonSize = 15;

// The whole text as a number, blanks around it allowed.
bool readNumber(const char *text, double &out) {
  char *end = nullptr;
  // strtod sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  out = std::strtod(text, &end);
  // strtod answers 0 for text without a number too; only end still at the start tells that from a
  // real 0.
  if (end == text || errno == ERANGE) return false;
  while (*end == ' ') ++end;
  return *end == 0;
}

bool readInteger(const char *text, int &out) {
  char *end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  while (*end == ' ') ++end;
  // Written before the tail is tested, so after false the caller must not use it.
  out = static_cast<int>(v);
  return *end == 0;
}

}  // namespace

CImageSlider::CImageSlider() : CBaseControl(0) {}

CImageSlider::~CImageSlider() = default;

// Drops the edit and its decimals, so AttachEdit has to come after this call. The value is stored
// as given, without clamping.
void CImageSlider::SetRange(int high, int low, int value) {
  m_high = high;
  m_low = low;
  m_value = value;
  m_decimals = 0;
  m_edit = nullptr;
}

// Paint draws these into m_cache, so new pictures show after the next Update.
void CImageSlider::SetImages(const CResourceID &up, const CResourceID &down) {
  m_images[0] = up;
  m_images[1] = down;
}

double CImageSlider::GetDisplayValue() const { return m_value / EditUnitScale(m_edit, m_decimals); }

int CImageSlider::SetValue(int value, int updateEdit) {
  // Clamped only when low is below high; an equal or reversed range takes the value as it is,
  // since std::clamp needs ordered limits.
  if (m_low < m_high) value = std::clamp(value, m_low, m_high);
  if (value == m_value) return 0;
  m_value = value;
  if (updateEdit) ShowValueInEdit(m_edit, GetDisplayValue());
  return 1;
}

int CImageSlider::SetDisplayValue(double value, int updateEdit) {
  return SetValue(TruncateScaled(value * EditUnitScale(m_edit, m_decimals)), updateEdit);
}

// The 23 pixels at each end hold a 15 pixel button and a gap of 8. A control 110 high gets a bar
// of 64; one of 46 or less gets an empty bar, never a negative one.
RECT CImageSlider::GetBarRect() const {
  const int cx = (m_rect.left + m_rect.right) / 2;
  const int top = m_rect.top + 23;
  return RECT{cx - 2, top, cx - 2 + kBarWidth, top + std::max(0, m_rect.Height() - 46)};
}

RECT CImageSlider::GetKnobRect() const {
  const RECT bar = GetBarRect();
  const int height = bar.bottom - bar.top;
  // Equal limits would divide by zero, so they count as a range of 1. A reversed range works
  // because both differences are negative: low 0, high -64, value -16 on a 64 pixel bar gives 16.
  // The 64-bit type keeps height times value from overflowing.
  const int64_t range = m_high != m_low ? static_cast<int64_t>(m_high) - m_low : 1;
  const int pos = static_cast<int>(height * (static_cast<int64_t>(m_value) - m_low) / range);
  const int left = bar.left + kBarWidth / 2 - kKnobWidth / 2;
  const int top = bar.top + height - kKnobHeight / 2 - pos;
  return RECT{left, top, left + kKnobWidth, top + kKnobHeight};
}

RECT CImageSlider::GetButtonRect(int part) const {
  const RECT bar = GetBarRect();
  const int left = bar.left + kBarWidth / 2 - 7;
  const int top = m_rect.top + (part == IMAGESLIDER_DOWN ? bar.bottom - m_rect.top + 8 : 0);
  return RECT{left, top, left + kButtonSize, top + kButtonSize};
}

// Answers the part under the point or -1. The knob is tried before the bar it lies on, otherwise a
// press on it would make the value jump.
int CImageSlider::HitTest(POINT pt) const {
  for (int part : {IMAGESLIDER_UP, IMAGESLIDER_DOWN}) {
    const RECT r = GetButtonRect(part);
    if (PtInRect(&r, pt)) return part;
  }
  const RECT knob = GetKnobRect();
  if (PtInRect(&knob, pt)) return IMAGESLIDER_KNOB;
  RECT bar = GetBarRect();
  // Widens the target by 15 pixels on each side, so a bar at x 23 to 28 answers from 8 up to, but
  // not including, 43.
  InflateRect(&bar, kKnobWidth - kBarWidth, 0);
  return PtInRect(&bar, pt) ? IMAGESLIDER_BAR : -1;
}

void CImageSlider::Notify(int code) { SendNotifyFrom(this, code, 0, this); }

int32_t CImageSlider::Query(int code) { return SendNotifyFrom(this, code, 0, this); }

int CImageSlider::SetValueFromY(int y, int code, int redraw) {
  const RECT bar = GetBarRect();
  const int height = bar.bottom - bar.top;
  // A control too low for a bar has no place that means a value.
  if (height <= 0) return 0;
  // The inverse of GetKnobRect, measured up from the bottom: on a bar from 33 to 97 with range 0
  // to 64, y 57 gives 40. A y beyond the bar gives a value beyond the limits, which SetValue
  // clamps for an ordered range.
  const int v = m_low + static_cast<int>((static_cast<int64_t>(m_high) - m_low) * (bar.bottom - y) / height);
  if (v == m_value) return 0;
  SetValue(v, 1);
  if (redraw) Invalidate();
  Notify(code);
  return 1;
}

// Asks the owner first; a refusal leaves the value alone and sends no CHANGED, yet the answer is
// still 1. An answer of 0 means a wrong direction.
int CImageSlider::Step(int direction, int redraw) {
  if (direction != 0 && direction != 1) return 0;
  if (!Query(direction == 0 ? IMAGESLIDER_QUERYUP : IMAGESLIDER_QUERYDOWN)) {
    SetValue(direction == 0 ? m_value + m_step : m_value - m_step, 1);
    Notify(IMAGESLIDER_CHANGED);
  }
  if (redraw) Invalidate();
  return 1;
}

void CImageSlider::SyncFromEdit() {
  // Sent before the text is read, so what the owner writes into the edit while handling it is what
  // counts.
  Notify(IMAGESLIDER_SYNCING);
  UCString text;
  if (m_edit && HWND(*m_edit) && m_edit->GetText(text)) {
    if (IsDecimalEditKind(m_edit)) {
      double v;
      // The edit is not written back, or the text would be reformatted while a person types.
      // Unreadable text keeps the old value.
      if (readNumber(text, v)) SetDisplayValue(v, 0);
    } else {
      int v;
      if (readInteger(text, v)) m_value = m_high > m_low ? std::clamp(v, m_low, m_high) : v;
    }
  }
  Update();
}

void CImageSlider::Update() {
  Paint();
  if (IsAttached()) m_owner->InvalidateRect(&m_rect);
}

void CImageSlider::Paint() {
  if (m_rect.IsRectEmpty()) {
    m_cache.Destroy();
    return;
  }
  if (!PrepareControlImage(m_cache, m_rect)) return;
  UCAutoGDI gdi(m_owner, m_cache);
  if (!gdi) return;
  const int dx = -m_rect.left, dy = -m_rect.top;
  gdi->RectFill(0, 0, m_rect.Width(), m_rect.Height(), GetBackgroundColor());
  RECT bar = GetBarRect();
  OffsetRect(&bar, dx, dy);
  const int height = bar.bottom - bar.top;
  // Spreads 255 gray levels over the rows; an empty bar has no rows and must not divide by zero.
  const double delta = height > 0 ? 255.0 / height : 0.0;
  double level = m_high < m_low ? 255.0 : 0.0;
  for (int y = bar.top; y < bar.bottom; ++y) {
    const int g = static_cast<int>(level);
    // The top row is drawn one pixel shorter at each end to stay inside the rounded frame.
    const int inset = y == bar.top ? 2 : 1;
    gdi->DrawLine(bar.left + inset, y, bar.right - 1 - inset, y, 1, RGB(g, g, g));
    level += m_high < m_low ? -delta : delta;
  }
  gdi->FrameRound(bar.left, bar.top, bar.right, bar.bottom, 2, 2, 1, RGB(0, 0, 0));
  for (int part : {IMAGESLIDER_UP, IMAGESLIDER_DOWN}) {
    if (!m_images[part].IsValid()) continue;
    RECT r = GetButtonRect(part);
    OffsetRect(&r, dx, dy);
    DrawMaskedResource(gdi, r, m_images[part]);
  }
}

void CImageSlider::Draw(UCGdi *gdi, const RECT *clip) {
  if (!m_owner || m_id <= 0 || !m_cache.IsValid() || !gdi) return;
  RECT area = m_rect;
  if (clip && !IntersectRect(&area, &m_rect, clip)) return;
  CopyControlImage(*gdi, area, m_cache, area.left - m_rect.left, area.top - m_rect.top);
  DrawMaskedResource(gdi, GetKnobRect(), CResourceID(1010, 1));
}

void CImageSlider::RefreshTip() {
  if (m_owner && m_owner->GetToolHints()) {
    HWND tip = m_owner->GetToolHints()->GetToolTip();
    if (tip) SendMessageA(tip, TTM_UPDATE, 0, 0);
  }
}

void CImageSlider::StartTimer(int part, UINT ms) {
  // The id is the part plus one, and OnTimer takes the one off again. Setting a running id
  // replaces its interval, which is how the 500 ms first delay becomes 100 ms.
  if (m_owner) ::SetTimer(*m_owner, static_cast<UINT_PTR>(part + 1), ms, nullptr);
}

void CImageSlider::StopTimer(int part) {
  if (m_owner && part >= 0) ::KillTimer(*m_owner, static_cast<UINT_PTR>(part + 1));
}

int CImageSlider::OnLButtonDown(POINT pt, int) {
  const int oldHot = m_hotPart;
  m_hotPart = HitTest(pt);
  RefreshTip();
  bool changed = m_hotPart != oldHot;
  if (m_hotPart != -1) {
    m_pressedPart = m_hotPart;
    if (m_hotPart == IMAGESLIDER_BAR) {
      SetValueFromY(pt.y, IMAGESLIDER_CHANGED, 1);
      // A press on the bar goes on as a knob press, so the same press can drag.
      m_pressedPart = IMAGESLIDER_KNOB;
    } else if (m_hotPart == IMAGESLIDER_UP || m_hotPart == IMAGESLIDER_DOWN) {
      Step(m_hotPart, 1);
      StartTimer(m_hotPart, 500);
      m_repeat = 1;
    }
    SetCapture();
    m_shownPressed = 1;
    m_knobMoved = 0;
    changed = true;
  }
  m_pressPoint = UCPoint(pt.x, pt.y);
  if (changed) Invalidate();
  return 1;
}

void CImageSlider::OnTimer(UINT_PTR id) {
  Step(static_cast<int>(id) - 1, 1);
  if (m_repeat == 1) {
    StartTimer(static_cast<int>(id) - 1, 100);
    m_repeat = 2;
  }
}

void CImageSlider::OnMouseMove(POINT pt) {
  const int oldHot = m_hotPart;
  m_hotPart = HitTest(pt);
  bool changed = m_hotPart != oldHot;
  if (!HasCapture()) return;
  if (m_pressedPart == IMAGESLIDER_KNOB) {
    // PtInRect leaves out the right and bottom edges, so 2 pixels left or up is still, 2 right or
    // down is a move. Once m_knobMoved is set the box no longer matters.
    const RECT still{m_pressPoint.x - 2, m_pressPoint.y - 2, m_pressPoint.x + 2, m_pressPoint.y + 2};
    if (!m_knobMoved && !PtInRect(&still, pt)) m_knobMoved = 1;
    if (m_knobMoved && SetValueFromY(pt.y, IMAGESLIDER_CHANGED, 1)) changed = true;
  } else if (m_pressedPart == IMAGESLIDER_UP || m_pressedPart == IMAGESLIDER_DOWN) {
    if (m_hotPart == m_pressedPart && !m_shownPressed) {
      // Coming back onto the held button starts at the fast rate, with no step until 100 ms have
      // passed.
      StartTimer(m_pressedPart, 100);
      m_repeat = 2;
    } else if (m_hotPart != m_pressedPart && m_shownPressed) {
      StopTimer(m_pressedPart);
      m_repeat = 0;
    }
  }
  const uint32_t on = m_hotPart == m_pressedPart ? 1 : 0;
  if (on != m_shownPressed)
    m_shownPressed = on;
  else if (!changed)
    return;
  Invalidate();
  RefreshTip();
}

int CImageSlider::OnLButtonUp(POINT pt) {
  const int oldHot = m_hotPart;
  m_hotPart = HitTest(pt);
  if (HasCapture()) {
    ReleaseCapture();
    Notify(IMAGESLIDER_ENDED);
    // Needs m_pressedPart, so it must run before that is reset to -1.
    StopTimer(m_pressedPart);
    m_repeat = 0;
    m_shownPressed = m_knobMoved = 0;
    m_pressedPart = -1;
    Invalidate();
  } else if (m_hotPart != oldHot) {
    Invalidate();
  }
  return 1;
}

void CImageSlider::OnMouseLeave() {
  if (m_hotPart == -1) return;
  m_hotPart = -1;
  Invalidate();
}

int CImageSlider::OnKeyDown(int key) {
  if (key != VK_UP && key != VK_DOWN) return key;
  const int part = key == VK_DOWN ? IMAGESLIDER_DOWN : IMAGESLIDER_UP;
  // No timer is started here; each further key message makes one more step, and ENDED waits for
  // OnKeyUp.
  Step(part, 1);
  m_shownPressed = 1;
  m_hotPart = part;
  Invalidate();
  return 0;
}

int CImageSlider::OnKeyUp(int key) {
  if (key != VK_UP && key != VK_DOWN) return key;
  Notify(IMAGESLIDER_ENDED);
  m_shownPressed = 0;
  m_hotPart = -1;
  Invalidate();
  return 0;
}

void CImageSlider::OnMouseWheel(POINT, int notches, int, int, int, int vertical) {
  if (!vertical) return;
  // One step per call however many notches, and 0 counts as down. ENDED follows at once because a
  // wheel has no release.
  Step(notches <= 0 ? IMAGESLIDER_DOWN : IMAGESLIDER_UP, 1);
  Notify(IMAGESLIDER_ENDED);
}

void CImageSlider::OnHostDestroy() { Notify(IMAGESLIDER_DESTROYING); }
