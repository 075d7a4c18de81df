#include "app/assistant/easychildview.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/controls/glossrect.h"
#include "app/controls/resourceid.h"
#include "app/controls/sliderbutton.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "common/window/ucgdi.h"

namespace {

constexpr COLORREF kGridLine = 0xB2B2B2;

// The item images come from the tool's own picture; all four states show it.
void TakeImage(CBitmapButtonRes &set, const CResourceID &image) {
  if (image.GetID()) set.Load(image);
}

}  // namespace

CEasyChildView::CEasyChildView() {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CEasyChildView::~CEasyChildView() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

CToolManager *CEasyChildView::GetToolManager() const {
  if (m_tools) return m_tools;
  CBaseApp *app = GetApp();
  return app ? app->GetToolManager() : nullptr;
}

int CEasyChildView::CreateWindowHandle(HWND parent, const RECT *rect) {
  const RECT r = rect ? *rect : RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, "", r.left, r.top,
                                          given ? r.right - r.left : CW_USEDEFAULT,
                                          given ? r.bottom - r.top : CW_USEDEFAULT);
}

int CEasyChildView::CellWidth(int clientWidth) {
  return std::clamp(clientWidth / EASYVIEW_COLUMNS, EASYVIEW_CELL_WIDTH, EASYVIEW_MAX_CELL_WIDTH);
}

void CEasyChildView::ToolTipText(CTool *tool, UCString &out) {
  out.Empty();
  if (!tool) return;
  if (tool->GetNameID()) out.LoadStringA(static_cast<unsigned>(tool->GetNameID()));
  const char key = static_cast<char>(tool->GetSingleKey() & 0xFF);
  if (key) {
    char text[8];
    std::snprintf(text, sizeof text, "(%c)", key);
    out += text;
  }
}

void CEasyChildView::AddToolButtons(const uint32_t *kinds, int count, int x, int y) {
  RECT cell{x, y, x + EASYVIEW_CELL_WIDTH, y + EASYVIEW_CELL_HEIGHT};
  for (int i = 0; i < count; ++i) {
    if (i > 0 && i % EASYVIEW_COLUMNS == 0) {
      cell.left = x;
      cell.right = x + EASYVIEW_CELL_WIDTH;
      cell.top += EASYVIEW_CELL_HEIGHT + 1;
      cell.bottom += EASYVIEW_CELL_HEIGHT + 1;
    }
    AddToolButton(kinds[i], cell);
    cell.left += EASYVIEW_CELL_WIDTH + 1;
    cell.right += EASYVIEW_CELL_WIDTH + 1;
  }
}

CPopupListButton *CEasyChildView::AddToolButton(uint32_t kind, const RECT &rect) {
  CToolManager *tools = GetToolManager();
  CTool *tool = tools ? tools->FindTool(kind) : nullptr;
  if (!tool) return nullptr;
  auto button = std::make_unique<CPopupListButton>(BB_HORIZONTAL);
  button->Create(this, EASYVIEW_TOOL_FIRST_ID + m_toolButtonCount, rect);
  button->SetButtonFlags(button->GetButtonFlags() | BB_DOUBLECLICK | BB_FLAT);
  button->Invalidate();
  AddToolItem(button.get(), tool, 1, tool == tools->GetCurrentTool());
  AddControl(button.get());
  ++m_toolButtonCount;
  return button.release();
}

void CEasyChildView::AddToolItem(CPopupListButton *button, CTool *tool, int makeCurrent, int pressed) {
  if (!button || !tool) return;
  auto set = std::make_unique<CBitmapButtonRes>();
  CResourceID icon;
  tool->GetIconID(icon);
  TakeImage(*set, icon);
  UCString text;
  ToolTipText(tool, text);
  set->m_label = text;
  // The item's data word: pointers do not fit it, so it names the tool by its kind.
  set->m_user = static_cast<int32_t>(tool->GetKindId());
  BUTTONRESINFO desc;
  desc.flags = BBR_SHARED | BBR_OWN_SHARED;
  desc.shared = set.get();
  if (!button->AddResource(desc)) return;
  set.release();
  if (makeCurrent) {
    button->SetCurrent(button->GetResourceCount() - 1, 1);
    button->SetToolTipText(text, 0, nullptr);
  }
  if (pressed && !button->IsChecked()) button->SetCheck(1, 1);
}

CPopupListButton *CEasyChildView::AddCommandButton(const CResourceID &image, int commandId, UINT tipId, const RECT &rect) {
  auto button = std::make_unique<CPopupListButton>(BB_HORIZONTAL);
  button->Create(this, EASYVIEW_COMMAND_FIRST_ID + m_commandButtonCount, rect);
  button->SetButtonFlags(button->GetButtonFlags() | BB_FLAT);
  if (tipId) button->LoadToolTip(tipId, 0xFFFF, 0, 0);
  auto set = std::make_unique<CBitmapButtonRes>();
  TakeImage(*set, image);
  set->m_user = commandId;
  BUTTONRESINFO desc;
  desc.flags = BBR_SHARED | BBR_OWN_SHARED;
  desc.shared = set.get();
  if (button->AddResource(desc)) set.release();
  AddControl(button.get());
  ++m_commandButtonCount;
  return button.release();
}

void CEasyChildView::ArrangeButtons(const UCSize &size) {
  const int w = CellWidth(size.cx);
  int k = 0;
  for (int i = 0; i < GetControlCount(); ++i) {
    CBaseControl *c = GetControl(i);
    if (c->GetID() < EASYVIEW_TOOL_FIRST_ID) continue;
    const UCRect &r = c->GetRect();
    const int left = 1 + k * (w + 1);
    c->SetRect(left, r.top, left + w, r.bottom, 1);
    k = (k + 1) % EASYVIEW_COLUMNS;
  }
}

void CEasyChildView::DrawButtonGrid(UCGdi &gdi, int x0, int y0) {
  const int n = m_toolButtonCount + m_commandButtonCount;
  const int cells = (n + EASYVIEW_COLUMNS - 1) / EASYVIEW_COLUMNS * EASYVIEW_COLUMNS;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int w = CellWidth(client.right - client.left);
  auto pixel = [&](int x, int y, COLORREF c) { gdi.RectFill(x, y, x + 1, y + 1, c); };
  gdi.LockPort();
  int index = 0;
  for (int r = 0; index < cells; ++r) {
    const int t = y0 + 1 + (EASYVIEW_CELL_HEIGHT + 1) * r;
    for (int c = 0; c < EASYVIEW_COLUMNS && index < cells; ++c, ++index) {
      const int l = x0 + 1 + c * (w + 1);
      if (index >= n) DrawGlossRect(&gdi, RECT{l, t, l + w, t + EASYVIEW_CELL_HEIGHT + 1}, 0, 0, 0);
      if (r == 0) gdi.DrawLine(l - 1, y0, l + w + 1, y0, 1, kGridLine);
      gdi.DrawLine(l - 1, t + 34, l + w + 1, t + 34, 1, kGridLine);
      if (c == 0) gdi.DrawLine(x0, t, x0, t + 34, 1, kGridLine);
      const bool last = index == cells - 1;
      if (c < EASYVIEW_COLUMNS - 1 && !last) {
        pixel(l + w, t, 0xE3E9EB);
        pixel(l + w, t + 1, 0xFFFFFF);
        gdi.DrawLine(l + w, t + 2, l + w, t + 32, 1, kGridLine);
        pixel(l + w, t + 32, 0xF5F5F5);
        pixel(l + w, t + 33, 0xDBE1E3);
      } else {
        gdi.DrawLine(l + w, t, l + w, t + 34, 1, kGridLine);
      }
    }
  }
  gdi.UnlockPort();
}

void CEasyChildView::PaintWithGrid() {
  CBaseWindow::OnPaint();
  if (HDC dc = ::GetDC(m_hWnd)) {
    UCGdi gdi(dc);
    DrawButtonGrid(gdi, 0, 0);
    gdi.Detach();
    ::ReleaseDC(m_hWnd, dc);
  }
}

void CEasyChildView::ArrangeTab(int width, int height, CBaseWindow *toolOption, int optionTop, CBaseWindow *color,
                                int colorTop, int lowest) {
  ArrangeButtons(UCSize(width, height));
  if (toolOption) MoveChildWindow(toolOption, RECT{0, optionTop, width, colorTop});
  if (color) MoveChildWindow(color, RECT{0, colorTop, width, std::min(height, lowest)});
}

CBaseWindow *CEasyChildView::AddChildView(CBaseWindow *child, int id) {
  AddChildWindow(child);
  child->Create(m_hWnd, nullptr);
  child->SetWindowID(id);
  ::ShowWindow(*child, SW_SHOW);
  return child;
}

void CEasyChildView::LayOutChildren() {
  RECT client{};
  if (::GetClientRect(m_hWnd, &client)) OnSize(client.right - client.left, client.bottom - client.top);
}

void CEasyChildView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  for (int i = 0; i < GetChildWindowCount(); ++i) GetChildWindow(i)->Update(hint, param);
}

CTool *CEasyChildView::GetItemTool(CPopupListButton *button, int item) const {
  CToolManager *tools = GetToolManager();
  if (!button || !tools || item < 0 || item >= button->GetResourceCount()) return nullptr;
  return tools->FindTool(static_cast<uint32_t>(button->GetResource(item)->m_user));
}

int CEasyChildView::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  if (!control) return 0;
  const int id = control->GetID();
  auto *button = static_cast<CPopupListButton *>(control);
  if (!sent) {
    if (IsToolButton(id) && code == 0) {
      OnToolButtonPress(button);
    } else if (IsToolButton(id) && code == 1) {
      OnToolButtonDoubleClick(button);
    } else if (IsCommandButton(id) && code == 0) {
      OnCommandButtonPress(button);
    } else {
      return 0;
    }
    return 1;
  }
  if (IsToolButton(id) && code == 1 && record) {
    OnToolListChoice(record);
    return 1;
  }
  return 0;
}

void CEasyChildView::OnToolButtonPress(CPopupListButton *button) {
  if (!button->IsChecked()) button->SetCheck(1, 1);
  CTool *tool = GetItemTool(button, button->GetCurrent());
  CToolManager *tools = GetToolManager();
  if (!tool || !tools) return;
  tools->SelectTool(tool);
  m_toolKind = tool->GetKindId();
}

void CEasyChildView::OnToolListChoice(CONTROLNOTIFY *record) {
  CTool *tool = GetItemTool(static_cast<CPopupListButton *>(record->control), record->value);
  CToolManager *tools = GetToolManager();
  if (!tool || !tools) return;
  tools->SelectTool(tool);
  m_toolKind = tool->GetKindId();
}

void CEasyChildView::OnToolButtonDoubleClick(CPopupListButton *button) {
  if (CTool *tool = GetItemTool(button, button->GetCurrent())) {
    CPageWindow *page = GetActivePageWindow();
    tool->OnKeyDoublePress(page ? reinterpret_cast<CPageView *>(page->GetPageView()) : nullptr);
  }
  CBaseApp *app = GetApp();
  CPaletteWindow *options = app ? app->FindPalette(PALETTE_TOOLOPTION) : nullptr;
  if (!options || !options->IsValid()) return;
  if (::IsWindowVisible(*options))
    ::SetActiveWindow(*options);
  else
    ::ShowWindow(*options, SW_SHOW);
}

void CEasyChildView::OnCommandButtonPress(CPopupListButton *button) {
  const int item = button->GetCurrent();
  if (item < 0 || item >= button->GetResourceCount()) return;
  if (CBaseApp *app = GetApp()) app->DispatchCommand(button->GetResource(item)->m_user);
}

void CEasyChildView::OnEvent(int type, intptr_t, void *) {
  if (type != TOOLEVENT_TOOL_CHANGED) return;
  CToolManager *tools = GetToolManager();
  CTool *current = tools ? tools->GetCurrentTool() : nullptr;
  for (int n = 0; n < m_toolButtonCount; ++n) {
    auto *button = static_cast<CPopupListButton *>(FindControl(EASYVIEW_TOOL_FIRST_ID + n));
    if (!button) continue;
    int found = -1;
    for (int j = 0; j < button->GetResourceCount() && found < 0; ++j)
      if (current && GetItemTool(button, j) == current) found = j;
    if (found >= 0) {
      if (button->GetCurrent() != found) button->SetCurrent(found, 1);
      if (!button->IsChecked()) button->SetCheck(1, 1);
      UCString text;
      ToolTipText(current, text);
      button->SetToolTipText(text, 0, nullptr);
    } else if (button->IsChecked()) {
      button->SetCheck(0, 1);
    }
  }
}
