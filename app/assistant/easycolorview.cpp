/*
 * Runs the assistant's colour view: it builds chips, charts and two tabbed pages, lays them out,
 * and keeps them in step with the application's colour slots. Clicks travel inward, from a chip or
 * chart through OnControlNotify, DefProc or OnChartClick to the slots. Changes travel back as
 * APP_EVENT_COLOR, on which the chips and the large chip are redrawn. The view and its detail page
 * register for events in their constructors, so events can arrive before any control exists.
 * Registered colours are read while the controls are built and written in OnDestroy.
 */
#include "app/assistant/easycolorview.h"

#include "app/controls/colorchip.h"
#include "app/controls/tabctrl.h"
#include "app/palettes/colorctrlview.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucexception.h"

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu, kOpaqueBlack = 0xFF000000u;
constexpr COLORREF kItemFrame = 0x404040;
constexpr int kTabTop = 33, kTabBottom = 51, kChipSizeSmall = 1, kChipSizeRow = 2, kChipSizeLarge = 4;
constexpr int kDetailAreaMode = 205;
constexpr UINT kColorSetTabText = 8706, kDetailTabText = 8707;

// Read once: the bar's height does not change while the program runs.
int HorizontalBarHeight() {
  static const int height = ::GetSystemMetrics(SM_CYHSCROLL);
  return height;
}

}  // namespace

// ---- colour-set page

void CEasyColorSetSubView::ResetControls() {
  m_chart = std::make_unique<CEasyColorChart>();
  m_chart->SetChipSize(kChipSizeSmall);
  m_chart->m_style &= ~TLS_BORDER;
  m_chart->m_behavior |= CBehaviorListCtrl::kDragOut;
  m_chart->GetColors().SetDefaultColor();
  CBaseWindow::ResetControls();
}

void CEasyColorSetSubView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  // The chart gets its window here on the first sizing; ResetControls makes just the object. Later
  // sizes move that window.
  PlaceChartWindow(m_chart.get(), m_hWnd, kChartId, r);
}

// ---- detail page

CEasyColorDetailSubView::CEasyColorDetailSubView() {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

// Must stay in this file: destroying m_area needs the full CWColorAreaToolsetView type, which the
// header only forward-declares.
CEasyColorDetailSubView::~CEasyColorDetailSubView() {
  m_area.reset();
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

void CEasyColorDetailSubView::ResetControls() {
  // Stored in m_area only after it is created and set up, so an event arriving meanwhile is not
  // forwarded to a half-built area.
  auto area = std::make_unique<CWColorAreaToolsetView>();
  area->Create(m_hWnd);
  area->SetMode(kDetailAreaMode);
  area->ShowPane(1);
  m_area = std::move(area);
  CBaseWindow::ResetControls();
}

void CEasyColorDetailSubView::OnEvent(int type, intptr_t value, void *pointer) {
  // The page is registered from its constructor on, so m_area may still be null here.
  if (m_area && m_area->IsValid()) m_area->OnEvent(type, value, pointer);
}

// ---- the view

CEasyColorView::CEasyColorView() {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CEasyColorView::~CEasyColorView() {
  m_currentChart.reset();
  m_registeredChart.reset();
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

CTabCtrl *CEasyColorView::GetTabs() const { return static_cast<CTabCtrl *>(FindControl(kTabsId)); }

void CEasyColorView::ResetControls() {
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  // Chips are 25 pixels square with a step of 29, which leaves gaps of 4.
  AddEasyColorChips(this, RECT{r.left + 4, r.top + 6, r.left + 29, r.top + 31}, EasyChipColor::kWithOpacity);

  m_currentChart = std::make_unique<CEasyColorChart>();
  m_currentChart->m_style &= ~TLS_FRAMESELECTED;
  m_currentChart->m_behavior |= CBehaviorListCtrl::kDragOut;
  m_currentChart->m_gridColor = kItemFrame;
  m_currentChart->SetChipSize(kChipSizeLarge);
  m_currentChart->GetColors().Cleanup();
  // The chart holds this single cell. It stays black until the first colour event, when
  // UpdateColorControls overwrites item 0.
  m_currentChart->GetColors().AddItem(kOpaqueBlack);

  m_registeredChart = std::make_unique<CEasyColorChart>();
  m_registeredChart->m_horizontal = 1;
  m_registeredChart->m_behavior |= CBehaviorListCtrl::kAcceptDrops;
  m_registeredChart->m_gridColor = kItemFrame;
  m_registeredChart->SetChipSize(kChipSizeRow);
  // Works on m_registeredChart, so the member has to be set before this call.
  LoadRegisteredColors();

  m_colorSetPage = new CEasyColorSetSubViewObject;
  AddChildWindow(m_colorSetPage);
  m_colorSetPage->Create(m_hWnd, nullptr);
  m_detailPage = new CEasyColorDetailSubViewObject;
  AddChildWindow(m_detailPage);
  m_detailPage->Create(m_hWnd, nullptr);

  auto *tabs = new CTabCtrl(1);
  tabs->Create(this, kTabsId, RECT{r.left, kTabTop, r.right, kTabBottom});
  // The last argument is the tab's data, which PageOfTab reads to choose the page: 0 for the
  // colour set, 1 for the detail page.
  tabs->AddTabFromResource(kColorSetTabText, 0);
  tabs->AddTabFromResource(kDetailTabText, 1);
  // A new tab strip has its first tab chosen already: no notice goes out.
  tabs->SetCurSel(0, 1);
  AddControl(tabs);
  // Has to follow AddControl, since GetTabs finds the strip among the view's controls, and the
  // creation of both pages, since a page without a window is skipped.
  ShowSelectedSubView();
  CBaseWindow::ResetControls();
}

void CEasyColorView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  SIZE large{0, 0};
  if (m_currentChart) {
    m_currentChart->CalcSize(large, 1, 1, 0);
    // Sized to exactly one cell and held 8 pixels from the top and right edges: with a client
    // width of 240 and a cell 40 wide it spans 192 to 232.
    PlaceChartWindow(m_currentChart.get(), m_hWnd, kCurrentChartId,
                     RECT{r.right - 8 - large.cx, r.top + 8, r.right - 8, r.top + 8 + large.cy});
  }
  // Without a registered row the pages reach down to the client's bottom.
  int rowTop = r.bottom;
  if (m_registeredChart) {
    SIZE row{0, 0};
    m_registeredChart->CalcSize(row, 0, 1, 0);
    // Leaves room for one row of cells, a horizontal scroll bar and one more pixel. In a client
    // 232 high, with cells of 20 and a bar of 17, the row starts at 232 - 38 = 194 and the pages
    // span 51 to 194.
    rowTop = r.bottom - (row.cy + HorizontalBarHeight() + 1);
    PlaceChartWindow(m_registeredChart.get(), m_hWnd, kRegisteredChartId, RECT{r.left, rowTop, r.right, r.bottom});
  }
  if (CTabCtrl *tabs = GetTabs()) tabs->SetRect(0, kTabTop, width, kTabBottom, 1);
  // Both pages get the same rectangle, the hidden one too, so switching tabs needs no new layout.
  for (CBaseWindow *page : {static_cast<CBaseWindow *>(m_colorSetPage), static_cast<CBaseWindow *>(m_detailPage)})
    MoveChildWindow(page, RECT{r.left, kTabBottom, r.right, rowTop});
}

void CEasyColorView::OnDestroy() {
  CBaseWindow::OnDestroy();
  // The colours belong to the chart object, not to its window, so they can still be read after the
  // base class has handled the destruction.
  SaveRegisteredColors();
}

CBaseWindow *CEasyColorView::PageOfTab(int index) const {
  CTabCtrl *tabs = GetTabs();
  if (!tabs || index < 0 || index >= tabs->GetTabCount()) return nullptr;
  // Data other than 0 selects the detail page.
  return tabs->GetTab(index).data == 0 ? static_cast<CBaseWindow *>(m_colorSetPage) : m_detailPage;
}

void CEasyColorView::ShowSelectedSubView() {
  CTabCtrl *tabs = GetTabs();
  if (!tabs) return;
  for (int i = 0; i < tabs->GetTabCount(); ++i)
    if (CBaseWindow *page = PageOfTab(i); page && page->IsValid())
      ::ShowWindow(*page, i == tabs->GetCurSel() ? SW_SHOW : SW_HIDE);
}

int CEasyColorView::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *) {
  if (!control) return 0;
  const int id = control->GetID();
  // The two kinds of notice differ in both values: a tab change comes with sent set and code 1, a
  // chip press with sent clear and code 0.
  if (sent && id == kTabsId && code == 1) {
    ShowSelectedSubView();
    return 1;
  }
  if (!sent && code == 0 && IsEasyColorChip(id)) {
    SelectColorSlotFromChip(static_cast<CColorIcon *>(control));
    return 1;
  }
  return 0;
}

int CEasyColorView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  // The large chip is only dragged: a click on it picks nothing.
  if (IsChartClick(m_registeredChart.get(), msg, wParam, lParam)) PickChartColor(m_registeredChart.get());
  return CBaseWindow::DefProc(msg, wParam, lParam, result);
}

void CEasyColorView::OnEvent(int type, intptr_t, void *) {
  if (type == APP_EVENT_COLOR) UpdateColorControls();
}

void CEasyColorView::UpdateColorControls() {
  UpdateEasyColorChips(this, EasyChipColor::kWithOpacity);
  CBaseApp *app = GetApp();
  CAppColorSet *slots = app ? app->GetColorSlots() : nullptr;
  // An event may come before ResetControls has made the large chip; the chip update above skips
  // controls it cannot find.
  if (!slots || !m_currentChart) return;
  m_currentChart->GetColors().SetItem(0, slots->GetCurrentColor());
  m_currentChart->Invalidate();
}

UCFilePath CEasyColorView::RegisteredColorsPath() {
  UCFilePath path;
  CBaseApp *app = GetApp();
  CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr;
  // An empty path means there is no user environment; loading then falls back to white and saving
  // does nothing.
  if (!environment) return path;
  environment->GetUserDataPath(path, UE_TOOLSET, 1);
  path.CatSubPath(EASYCOLOR_REGISTERED_FILE);
  return path;
}

void CEasyColorView::LoadRegisteredColors() {
  if (!m_registeredChart) return;
  QVColorSet &colors = m_registeredChart->GetColors();
  UCFilePath path = RegisteredColorsPath();
  bool read = false;
  if (!path.IsEmpty()) {
    try {
      read = colors.OnOpenDocument(path) != 0;
    } catch (const UCException &) {
      read = false;
    }
  }
  // Missing, unreadable or of another length: a white row, written back when the view goes.
  if (!read || colors.GetItemCount() != EASYCOLOR_REGISTERED_COUNT) {
    // Whatever was read is dropped rather than padded or cut: a file of 31 colours gives 32 white
    // cells, not 31 colours and one white.
    colors.Cleanup();
    for (int i = 0; i < EASYCOLOR_REGISTERED_COUNT; ++i) colors.AddItem(kOpaqueWhite);
  }
  m_registeredChart->Refresh();
}

void CEasyColorView::SaveRegisteredColors() {
  if (!m_registeredChart) return;
  UCFilePath path = RegisteredColorsPath();
  if (path.IsEmpty()) return;
  try {
    m_registeredChart->GetColors().OnSaveDocument(&path);
  } catch (const UCException &) {
    // The row stays as it was on disk; nothing of the page is at stake.
  }
}
