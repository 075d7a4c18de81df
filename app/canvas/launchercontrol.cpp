#include "app/canvas/launchercontrol.h"

#include <cstdio>
#include <memory>

#include "app/canvas/controlviews.h"
#include "app/controls/menumap.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/resource/ucstringresource.h"
#include "core/layers/qvlayer.h"
#include "core/render/qvbitmap.h"
#include "core/documents/qvselectarea.h"

namespace {

struct FixedItem {
  unsigned command1, command2;
  int text1, text2;
  int image;
};

// Deselect, grow, shrink, clear, clear outside, cut and paste, copy and paste, scale, fill, new tone.
constexpr FixedItem kItems[] = {
    {40401, 0, 30402, 0, 935},     {40403, 0, 30404, 0, 1752},     {40404, 0, 30405, 0, 1753},
    {40106, 0, 30111, 0, 938},     {40125, 0, 30132, 0, 940},      {40102, 40104, 30107, 30109, 936},
    {40103, 40104, 30108, 30109, 937}, {40110, 0, 30115, 0, 939},  {40108, 0, 30113, 0, 941},
    {40551, 0, 10170, 0, 942},
};

UCString MenuText(int id) {
  UCString text;
  if (UCStringResource *table = ucGetStringResource()) table->LoadStringA(text, id);
  StripMenuText(text, false);
  return text;
}

}  // namespace

UCRect CLauncherControl::SelectionWindowRect(CPageView *view) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  CSelectArea *area = handler ? handler->GetSelectArea() : nullptr;
  UCRect bounds;
  if (!area || !area->GetRect(bounds, 0)) return UCRect();
  if (QVLayer *layer = area->GetLayer(0)) bounds = layer->LayerToPage(bounds);
  UCRect window, inside;
  view->PageToWindowRect(window, bounds);
  UCRect viewRect;
  view->GetViewRect(viewRect, 1);
  if (!inside.IntersectRect(&window, &viewRect)) return UCRect();
  return inside;
}

int CLauncherControl::IsActiveWindow(CPageView *view) {
  CPageWindow *active = GetActivePageWindow();
  return active && static_cast<CPageView *>(active->GetPageView()) == view;
}

int CLauncherControl::IsModal() {
  CBaseApp *app = GetApp();
  return app && app->GetModalDepth() != 0;
}

int CLauncherControl::GetCommandState(unsigned command) {
  CBaseApp *app = GetApp();
  return app ? app->GetCommandState(static_cast<int>(command)) : 0;
}

void CLauncherControl::DispatchCommand(unsigned command) {
  if (CBaseApp *app = GetApp()) app->DispatchCommand(static_cast<int>(command));
}

void CLauncherControl::GetCursorPoint(CPageView *view, UCPoint &window) {
  POINT p{0, 0};
  ::GetCursorPos(&p);
  if (view && view->IsValid()) ::ScreenToClient(*view, &p);
  window = UCPoint(p.x, p.y);
}

int CLauncherControl::IsActive(CPageView *view) {
  if (!view || !view->GetPageDocument() || !view->HasSelection() || view->IsHandlerBlocked()) return 0;
  if (IsModal() || !view->IsShowSelectLauncher() || !IsActiveWindow(view)) return 0;
  return SelectionWindowRect(view).IsRectEmpty() ? 0 : 1;
}

void CLauncherControl::Layout(CPageView *view) {
  const UCRect sel = SelectionWindowRect(view);
  if (sel.IsRectEmpty()) return;
  UCRect viewRect;
  view->GetViewRect(viewRect, 1);
  const int cx = (sel.left + sel.right) / 2, b = sel.bottom, v = viewRect.bottom;
  const int n = m_count, half = n / 2;
  const int y = v < b + 30 ? v - 10 : b + 20;
  for (int i = 0; i < n; ++i) {
    m_buttons[i].x = cx + BUTTON_SIZE * (i - half) + (n % 2 == 0 ? BUTTON_SIZE / 2 : 0);
    m_buttons[i].y = y;
  }
}

int CLauncherControl::IsUnder(const Button &b, CPageView *view, const UCPoint &pt) const {
  UCPoint w;
  view->PageToWindowPoint(w, pt.x, pt.y);
  return b.x >= w.x - 15 && b.x < w.x + 15 && b.y >= w.y - 15 && b.y < w.y + 15;
}

void CLauncherControl::SetItems(CPageView *view, const UCTArray<_ITEMDATA> &items) {
  m_count = items.GetSize() < BUTTON_COUNT ? items.GetSize() : BUTTON_COUNT;
  for (int i = 0; i < BUTTON_COUNT; ++i) {
    Button &b = m_buttons[i];
    b.state = STATE_NORMAL;
    b.inUse = i < m_count;
    if (!b.inUse) continue;
    const _ITEMDATA &item = items[i];
    b.image.Destroy();
    b.image.LoadImageA(static_cast<UINT>(item.image.GetID()), item.image.GetModuleHandle(), 1);
    b.command[0] = item.command1;
    b.command[1] = item.command2;
    b.command[2] = item.command3;
    b.imageId = item.image;
    b.label = item.label;
  }
  if (view) Layout(view);
}

void CLauncherControl::BuildItems(CPageView *view) {
  UCTArray<_ITEMDATA> items;
  for (const FixedItem &f : kItems) {
    _ITEMDATA d;
    d.command1 = f.command1;
    d.command2 = f.command2;
    d.image = CResourceID(f.image, 1);
    d.label = MenuText(f.text1);
    if (f.text2) {
      d.label += "+";
      d.label += MenuText(f.text2);
    }
    items.Add(d);
  }
  SetItems(view, items);
}

void CLauncherControl::BitmapRender(QVBitmap *overlay, QVPageView *qview, const UCRect &) {
  auto *view = static_cast<CPageView *>(qview);
  if (!overlay || !view || !IsActive(view) || view->GetOutputPreviewMode()) return;
  Layout(view);
  HFONT font = nullptr;
  for (int i = 0; i < m_count; ++i) {
    Button &b = m_buttons[i];
    if (!b.inUse || !b.image.IsValid()) continue;
    const int x = b.x - 15, y = b.y - 15;
    if (b.state == STATE_PRESSED) {
      overlay->Copy(b.image, x, y, 60, 0, BUTTON_SIZE, BUTTON_SIZE, 255);
    } else if (b.state == STATE_HOT) {
      if (!font) font = ControlLabelFont(10);
      overlay->DrawString(b.label.GetStr(), b.x + 10, b.y + 20, 0x800000FFu, 0, 0, 1, &font);
      overlay->Copy(b.image, x, y, 90, 0, BUTTON_SIZE, BUTTON_SIZE, 255);
    } else {
      overlay->Copy(b.image, x, y, 0, 0, BUTTON_SIZE, BUTTON_SIZE, 229);
    }
  }
  if (font) DeleteObject(font);
}

int CLauncherControl::OnPress(const UCPoint &pt, CPageView *view) {
  if (!IsActive(view)) return 0;
  for (Button &b : m_buttons) b.state = STATE_NORMAL;
  for (int i = 0; i < m_count; ++i) {
    Button &b = m_buttons[i];
    if (!b.inUse || !IsUnder(b, view, pt)) continue;
    b.state = STATE_PRESSED;
    ControlUpdateView(view, PAGEVIEW_OVERLAY);
    return 1;
  }
  return 0;
}

int CLauncherControl::OnDrag(const UCPoint &pt, CPageView *view) {
  for (int i = 0; i < m_count; ++i) {
    Button &b = m_buttons[i];
    if (b.state != STATE_PRESSED && b.state != STATE_PRESSED_OFF) continue;
    b.state = IsUnder(b, view, pt) ? STATE_PRESSED : STATE_PRESSED_OFF;
    ControlUpdateView(view, PAGEVIEW_OVERLAY);
    return 1;
  }
  return 0;
}

int CLauncherControl::OnRelease(const UCPoint &pt, CPageView *view) {
  int handled = 0;
  for (int i = 0; i < m_count; ++i) {
    Button &b = m_buttons[i];
    if (!b.inUse) continue;
    if (!IsUnder(b, view, pt) || (b.state != STATE_PRESSED && b.state != STATE_PRESSED_OFF)) {
      b.state = STATE_NORMAL;
      continue;
    }
    ::ReleaseCapture();
    b.state = STATE_HOT;
    handled = 1;
    // The commands go to the page in front: once another page came forward, even between the two
    // commands of a button, they would act on a page other than the one under the pointer.
    for (unsigned command : b.command)
      if (command && IsActiveWindow(view) && GetCommandState(command) == 1) DispatchCommand(command);
    if (IsActive(view)) {
      UCPoint window, page;
      GetCursorPoint(view, window);
      view->WindowToPagePoint(page, window.x, window.y);
      if (!IsUnder(b, view, page)) b.state = STATE_NORMAL;
    } else {
      b.state = STATE_NORMAL;
    }
  }
  if (handled) ControlUpdateView(view, PAGEVIEW_OVERLAY);
  return handled;
}

int CLauncherControl::OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) {
  if (!IsActive(view)) return 0;
  int wants = 0;
  for (int i = 0; i < m_count; ++i) {
    Button &b = m_buttons[i];
    if (!b.inUse) continue;
    const int under = IsUnder(b, view, pt);
    if (b.state == STATE_PRESSED) wants = 1;
    if (under) {
      wants = 1;
      if (!busy && b.state == STATE_NORMAL) {
        b.state = STATE_HOT;
        ControlUpdateView(view, PAGEVIEW_OVERLAY);
      }
    } else if (b.state == STATE_HOT && !busy) {
      b.state = STATE_NORMAL;
      ControlUpdateView(view, PAGEVIEW_OVERLAY);
    }
  }
  if (!wants) return 0;
  if (cursor) *cursor = CResourceID(QVCURSOR_LAUNCHER, 1);
  return 1;
}
