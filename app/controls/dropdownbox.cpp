#include "app/controls/dropdownbox.h"

#include "app/controls/cachedctrl.h"
#include "app/windows/basewindow.h"
#include "common/menu/ucmenu.h"
#include "common/window/ucgdi.h"

CDropDownBox::CDropDownBox(uint32_t style) : CBaseControl(style) {}

CDropDownBox::~CDropDownBox() {
  for (int i = 0; i < m_items.GetSize(); ++i) delete m_items[i];
}

void CDropDownBox::AddString(const char *text) { m_items.Add(new UCString(text ? text : "")); }

void CDropDownBox::AddStringFromResource(UINT id, UINT index) {
  UCString text;
  text.LoadStringA(id, index);
  AddString(text);
}

void CDropDownBox::ResetContent() {
  for (int i = 0; i < m_items.GetSize(); ++i) delete m_items[i];
  m_items.SetSize(0);
  m_current = 0;
  Update();
}

void CDropDownBox::SetCurSel(int index, int redraw) {
  m_current = index;
  if (redraw) Update();
}

void CDropDownBox::SetBoxStyle(uint32_t style, int redraw) {
  if (style == m_boxStyle) return;
  m_boxStyle = style;
  Layout();
  if (redraw) Update();
}

int CDropDownBox::SetRect(const RECT &rect, int redraw) {
  const int changed = CBaseControl::SetRect(rect, 0);
  Layout();
  if (redraw) Update();
  return changed;
}

void CDropDownBox::Create(CBaseWindow *owner, int id, const RECT &rect) {
  CBaseControl::Create(owner, id, rect);
  PrepareControlImage(m_cache, m_rect);
  Layout();
}

void CDropDownBox::Layout() {
  const int w = m_rect.Width(), h = m_rect.Height();
  if (m_boxStyle & DROPDOWN_NO_ARROWS) {
    m_box = m_rect;
    m_left = m_right = UCRect();
    return;
  }
  m_left = UCRect(0, 0, 20, h);
  m_box = UCRect(20, 0, w - 20, h);
  m_right = UCRect(w - 20, 0, w, h);
  for (UCRect *r : {&m_left, &m_box, &m_right}) OffsetRect(r, m_rect.left, m_rect.top);
}

int CDropDownBox::HitTest(POINT pt) const {
  if (!IsAttached() || !IsEnabled()) return -1;
  if (m_box.PtInRect(pt)) return 2;
  if (!(m_boxStyle & DROPDOWN_NO_ARROWS)) {
    if (m_left.PtInRect(pt)) return 0;
    if (m_right.PtInRect(pt)) return 1;
  }
  return -1;
}

void CDropDownBox::OnMouseMove(POINT pt) {
  const int part = HitTest(pt);
  if (part == m_hot) return;
  m_hot = part;
  Update();
}

void CDropDownBox::OnMouseLeave() {
  if (m_hot == -1) return;
  m_hot = -1;
  Update();
}

bool CDropDownBox::Query() {
  CONTROLNOTIFYRESULT record{};
  record.code = 2;
  record.value = m_current;
  record.result = 0;
  SendNotify(&record);
  return record.result == 0;
}

void CDropDownBox::Repaint() {
  Update();
  Invalidate();
  m_owner->UpdateWindow();
}

int CDropDownBox::OnLButtonDown(POINT pt, int) {
  if (!IsAttached() || !IsVisible() || !IsEnabled()) return 1;
  const int first = HitTest(pt);
  if (first == -1) return 1;
  m_hot = first;
  m_pressed = 1;
  Repaint();
  POINT last = pt;
  while (IsPrimaryButtonDown()) {
    POINT p;
    m_owner->GetCursorPos(&p, 1);
    if (p.x == last.x && p.y == last.y) continue;
    last = p;
    const int part = HitTest(p);
    if (part != m_hot) {
      m_hot = part;
      m_pressed = part != -1 ? 1 : 0;
      Repaint();
    }
  }
  m_pressed = 0;
  const int count = m_items.GetSize();
  switch (HitTest(last)) {
    case 0:
      if (Query()) {
        if (--m_current < 0) m_current = count - 1;
        PostNotify(1);
      }
      break;
    case 1:
      if (Query()) {
        if (++m_current >= count) m_current = 0;
        PostNotify(1);
      }
      break;
    case 2:
      if (count > 0) {
        UCMenu menu;
        menu.CreatePopupMenu(1);
        for (int i = 0; i < count; ++i) {
          menu.InsertMenuItemA(static_cast<unsigned>(i), static_cast<unsigned>(i + 1), *m_items[i], 0);
          if (i == m_current) menu.CheckMenuItem(static_cast<unsigned>(i + 1), 1, 1);
        }
        POINT corner{m_box.left, m_box.top};
        m_owner->ClientToScreen(&corner);
        // The release that ended the press is still queued: the menu, opened over the pointer, would
        // take it for a choice of the row beneath and close at once.
        MSG up;
        while (PeekMessageA(&up, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
        }
        const int chosen = menu.TrackPopupMenu(corner, *m_owner, 0, 1, 0);
        if (chosen > 0 && chosen != m_current + 1 && Query()) {
          m_current = chosen - 1;
          PostNotify(1);
        }
      }
      break;
    default:
      break;
  }
  Repaint();
  return 1;
}

void CDropDownBox::Draw(UCGdi *gdi, const RECT *clip) {
  PresentControlImage(*this, gdi, clip, m_cache.IsValid() ? static_cast<HBITMAP>(m_cache) : nullptr);
}

void CDropDownBox::Update() {
  if (!IsAttached()) return;
  Paint();
  Draw(nullptr, nullptr);
}

void CDropDownBox::Paint() {
  if (!PrepareControlImage(m_cache, m_rect)) return;
  UCAutoGDI gdi(m_owner, m_cache);
  if (!gdi) return;
  const POINT origin{m_rect.left, m_rect.top};
  const auto local = [origin](UCRect r) {
    OffsetRect(&r, -origin.x, -origin.y);
    return r;
  };
  const int enabled = IsAttached() && (m_style & CONTROL_STYLE_ENABLED) ? 1 : 0;
  FillControlBackground(gdi, RECT{0, 0, m_rect.Width(), m_rect.Height()}, this, 0);
  if (!(m_boxStyle & DROPDOWN_NO_ARROWS)) {
    const UCRect sides[2] = {local(m_left), local(m_right)};
    for (int part = 0; part < 2; ++part) {
      if (m_hot == part) DrawButtonFrame(gdi, sides[part], m_pressed, 0, !m_pressed);
      DrawArrow(gdi, sides[part], part, m_hot == part && m_pressed, enabled);
    }
  }
  UCRect box = local(m_box);
  InflateRect(&box, -1, -1);
  gdi->RectFill(box, GetSysColor(enabled ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
  gdi->FrameRect(box.left, box.top, box.right, box.bottom, 1, GetSysColor(COLOR_BTNSHADOW));
  if (!enabled) return;
  const int down = m_hot == 2 && m_pressed;
  DrawArrow(gdi, box, 2, down, enabled);
  if (!HasCurrent()) return;
  gdi->PushFont(GetSharedUIFont(0));
  gdi->DrawStringEx(box.left + down, box.top + 3 + down, box.right - 6 + down, *m_items[m_current],
                    GetSysColor(COLOR_BTNTEXT), 2, 0, 0);
  gdi->PopFont();
}

void CDropDownBox::DrawArrow(UCGdi *gdi, const RECT &rect, int direction, int pressed, int enabled) {
  RECT r = rect;
  if (pressed) OffsetRect(&r, 1, 1);
  const COLORREF colour = enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW);
  if (direction == 0 || direction == 1) {
    static const POINT shapes[2][4] = {{{3, 0}, {0, 3}, {0, 4}, {3, 7}}, {{0, 0}, {3, 3}, {3, 4}, {0, 7}}};
    const int dx = (r.right - r.left) / 2 + r.left - 2, dy = (r.bottom - r.top) / 2 + r.top - 4;
    POINT pts[4];
    for (int i = 0; i < 4; ++i) pts[i] = POINT{shapes[direction][i].x + dx, shapes[direction][i].y + dy};
    gdi->PolygonFill(pts, 4, 1, colour, colour, 1);
    return;
  }
  const POINT pts[3] = {{r.right - 7, r.bottom - 5}, {r.right - 5, r.bottom - 3}, {r.right - 3, r.bottom - 5}};
  gdi->PolygonFill(pts, 3, 1, colour, colour, 1);
}
