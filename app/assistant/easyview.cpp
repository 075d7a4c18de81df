/*
 * Builds and runs a panel with a layer block on top, a tab strip under it and one of five tab
 * views at the bottom. ResetControls creates the parts once and adds the strip last; until then
 * GetTabs() is null and most methods return early. The chosen tab, held in m_tabIndex, decides
 * which layer lists, icon, tool and new-layer command are in use. Application events, control
 * notices and idle time lead to UpdateLayerButtons and UpdateLayerInfo, which read the active
 * page's current layer afresh. The split positions and the tab are loaded in the constructor and
 * saved in the destructor.
 */
#include "app/assistant/easyview.h"

#include <algorithm>
#include <cstdio>

#include "app/assistant/easychildview.h"
#include "app/assistant/easylayerview.h"
#include "app/assistant/easydraftingview.h"
#include "app/assistant/easydrawingview.h"
#include "app/assistant/easyframelineview.h"
#include "app/assistant/easytextview.h"
#include "app/assistant/easytoneview.h"
#include "app/canvas/keptlayer.h"
#include "app/commands/layercommands.h"
#include "app/controls/bitmapbutton.h"
#include "app/controls/captionctrl.h"
#include "app/controls/controlnotifyfrom.h"
#include "app/controls/resourceid.h"
#include "app/controls/sliderbutton.h"
#include "app/controls/staticctrl.h"
#include "app/controls/popupwindow.h"
#include "app/controls/tabctrl.h"
#include "app/palettes/layerview.h"
#include "app/palettes/palettelook.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/docwindow.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr int kEventActiveDocumentChanged = 1, kEventLayersChanged = 7, kEventModalMode = 15, kEventLayerChosen = 22;
constexpr int kWindowEasyCommand = 40822, kLayerDraftCommand = 40558, kLayerNewCommand = 40530,
              kToneNewCommand = 40551;
// The tab number is a shared index: these texts, the icons below, the views made in ResetControls,
// the layer lists and the commands in OnNewLayerButton must all keep the same order.
constexpr UINT kTabTexts[EASYVIEW_TAB_COUNT] = {8705, 8701, 8702, 8703, 8704};
constexpr int kKindIcons[EASYVIEW_TAB_COUNT] = {20115, 20108, 20112, 20319, 20120};

// The first panel to build its controls, which alone serves the drag routing and follows the layer
// palette. Null before that and after its destruction.
CEasyView *g_mainPanel = nullptr;

// The drop targets of the drag routing: the selected tab's view, then the layer lists shown beside it.
// The lists are named one by one: the hidden ones lie under the shown ones.
int panelDragWindows(HWND *out, int max) {
  CEasyView *panel = g_mainPanel;
  if (!panel || !panel->IsValid()) return 0;
  int n = 0;
  if (CEasyChildView *v = panel->GetCurrentTabView(); v && v->IsValid() && n < max) out[n++] = *v;
  for (int mode = 0; mode < EASYVIEW_TAB_COUNT && n < max; ++mode)
    if (CEasyLayerView *list = panel->GetLayerView(mode); list && list->IsValid() && ::IsWindowVisible(*list))
      out[n++] = *list;
  // At most max handles are written and the count is returned. On tab 3, for example, with enough
  // room, the result is the tab's view, the frame list and the list of mode 3.
  return n;
}

void followLayerPalette() {
  if (CEasyView *panel = g_mainPanel) {
    // Every list is refreshed first, hidden ones included; then the lists that belong to the
    // current tab are updated and shown.
    panel->ResetLayerViews();
    panel->ShowLayerViews(1);
  }
}

// The opacities in percent of the current layer when the slider opened: one slider is open at a time.
int32_t g_slideStart[2] = {0, 0};

// The layer's word counts 256 as 100 percent, so 128 gives 50. The value is shown as it is, not
// inverted, although its getter speaks of transparency.
int percentOf(int word) { return ulMulDiv(word, 100, 256); }

BUTTONRESINFO image(int id) {
  BUTTONRESINFO d;
  d.flags = BBR_NORMAL | BBR_ICON;
  d.normal = CResourceID(id, 1);
  return d;
}

// Layers whose opacity the panel does not offer.
bool fixedOpacity(const QVLayer *l) {
  // UpdateLayerButtons disables the opacity controls for these kinds and UpdateLayerInfo leaves
  // the field and text empty, so both must go by this one test.
  const uint32_t k = l->GetLayerType();
  return k == QVKIND_TOMBOW || k == QVKIND_REVERSE || k == QVKIND_ALIAS;
}

}  // namespace

CEasyView::CEasyView() {
  GetPaletteMetrics();
  if (CBaseApp *app = GetApp()) {
    app->AddEventHandler(this);
    app->AddIdleHandler(this);
  }
  // The name must be set before LoadSettings, because openKey builds the key's path from it.
  SetName("BeginnersAssistant");
  LoadSettings();
}

CEasyView::~CEasyView() {
  SaveSettings();
  if (CBaseApp *app = GetApp()) {
    app->RemoveEventHandler(this);
    app->RemoveIdleHandler(this);
  }
  // Only the panel that registered the hooks takes them down; destroying another one leaves the
  // routing to the main panel intact.
  if (g_mainPanel == this) {
    g_mainPanel = nullptr;
    SetTabViewWindows(nullptr);
    SetLayerPaletteFollower(nullptr);
  }
}

CEasyView *CEasyView::GetMainPanel() { return g_mainPanel; }

BOOL CEasyView::OnIdle() {
  // Idle time also catches changes that OnEvent has no branch for, such as a layer being locked.
  UpdateLayerButtons();
  return FALSE;
}

void CEasyViewObject::GetWndClassInfo(WNDCLASSEXA &wc) {
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.hInstance = ResolveModule();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Win32 takes a system colour as a class brush when it is given as the colour's index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
}

// ---- settings

namespace {
// Returns 0 when there is no settings folder or the key does not open; loading then keeps the
// defaults and saving writes nothing.
int openKey(const CEasyView &view, UCRegKey &key, uint16_t mode) {
  const UCFilePath *root = GetAppSettingsFolder();
  return root ? key.Open(*root, MakeRegKeyPath("Data", view.GetName()), mode) : 0;
}
}  // namespace

void CEasyView::LoadSettings() {
  UCRegKey key;
  if (!openKey(*this, key, UCRegKey::kRead)) return;
  int32_t v = 0;
  // A missing value leaves the member's default. Only lower limits can be applied here, as the
  // window and its size do not exist yet; LayoutLayerArea later limits the separator by the width.
  if (key.GetValue(v, "EasyViewTabTop")) m_tabTop = std::max(v, kMinTabTop);
  if (key.GetValue(v, "EasyViewLayerSeparater")) m_separator = std::max(v, kMinSeparator);
  // The index is used on arrays without another check, so a stored 7 or -1 must become the default
  // tab.
  if (key.GetValue(v, "EasyViewTabIndex")) m_tabIndex = v >= 0 && v < EASYVIEW_TAB_COUNT ? v : kDefaultTab;
}

void CEasyView::SaveSettings() {
  UCRegKey key;
  if (!openKey(*this, key, UCRegKey::kWrite)) return;
  key.SetValue(m_tabTop, "EasyViewTabTop");
  // The value names have to match those in LoadSettings letter for letter, odd spelling included,
  // or stored positions are no longer found.
  key.SetValue(m_separator, "EasyViewLayerSeparater");
  key.SetValue(m_tabIndex, "EasyViewTabIndex");
}

// ---- building

void CEasyView::ResetControls() {
  // A filled first slot means the panel is already built. Later calls go only to the base class;
  // building again would replace the pointers and add every control twice.
  if (m_tabViews[0]) {
    CBaseWindow::ResetControls();
    return;
  }
  if (!g_mainPanel) {
    g_mainPanel = this;
    SetTabViewWindows(panelDragWindows);
    SetLayerPaletteFollower(followLayerPalette);
  }
  // A placeholder size for the children; PlaceTabViews and OnSize give them their real places.
  const RECT hidden{0, 0, 10, 10};
  for (int i = 0; i < EASYVIEW_TAB_COUNT; ++i) {
    // A reference to the slot, so each branch below stores its new view in m_tabViews.
    CEasyChildView *&view = m_tabViews[i];
    if (i == 0)
      view = new CEasyDraftingViewObject;
    else if (i == 1)
      view = new CEasyFrameLineViewObject;
    else if (i == 2)
      view = new CEasyDrawingViewObject;
    else if (i == 3)
      view = new CEasyToneViewObject;
    else
      view = new CEasyTextViewObject;
    view->Create(m_hWnd, &hidden);
    AddChildWindow(view);
  }
  auto *caption = new CCaptionCtrl(CAPTION_CLOSEBOX);
  caption->Create(this, kCaption, RECT{0, 0, 10, kCaptionHeight});
  caption->LoadTitle(8700, 0);
  AddControl(caption);
  if (!m_opacityEdit.IsValid()) {
    m_opacityEdit.SetNumberRange(0, 100, 0, 100, 1);
    m_opacityEdit.Create(m_hWnd, 0, 0, 40, 18, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE, kOpacity);
    ::SendMessageA(m_opacityEdit, WM_SETFONT, reinterpret_cast<WPARAM>(GetPaletteFont(0)), 0);
    m_opacityEdit.SetUnitText("%");
  }
  CSliderButton *slider = AddSliderButton(kOpacitySlider, 0, 0, 20, 20, 4302);
  slider->GetSlider()->SetRange(100, 0, 100);
  slider->GetSlider()->m_pageStep = 10;
  UCString text;
  text.LoadStringA(8713);
  CStatic *info = AddStatic(kLayerText, 0, 0, 10, 18, text);
  info->SetFont(GetPaletteFont(1), 0);
  info->ModifyStyle(0, 0x11000000, 0);
  for (int i = 0; i < EASYVIEW_TAB_COUNT; ++i) {
    CStatic *icon = AddStatic(kFirstKindIcon + i, 1, 19, 22, 20, "");
    icon->SetIcon(CResourceID(kKindIcons[i], 1), 0, 0);
    // Only a starting state. ShowLayerViews later shows the icon that belongs to m_tabIndex.
    icon->Show(i == 1, 0);
  }
  for (int mode = 0; mode < EASYVIEW_TAB_COUNT; ++mode) {
    auto *view = new CEasyLayerViewObject;
    AddChildWindow(view);
    // The mode is set before the window is created, so the list already knows which layers it is
    // for while it is being set up.
    view->SetListMode(mode);
    view->Create(m_hWnd, &hidden);
    ::SetWindowLongPtrA(*view, GWLP_ID, CEasyLayerView::kFirstViewId + mode);
    ::ShowWindow(*view, SW_HIDE);
    m_layerViews[mode] = view;
  }
  AddBitmapButton(kTop, 0, 0, 20, 16, 8802, image(20309), 0);
  AddBitmapButton(kUp, 0, 0, 20, 16, 8800, image(20310), 0);
  AddBitmapButton(kDown, 0, 0, 20, 16, 8801, image(20308), 0);
  AddBitmapButton(kBottom, 0, 0, 20, 16, 8803, image(20307), 0);
  AddSeparator(kSeparator, 0, 0, 20, 2, 0);
  AddBitmapButton(kNewLayer, 0, 0, 20, 20, 4303, image(20222), 0);
  AddBitmapButton(kDeleteLayer, 0, 0, 20, 20, 4305, image(20012), 0);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  auto *tabs = new CTabCtrl(0);
  tabs->Create(this, kTabs, RECT{client.left, client.top, client.right, client.top + kTabHeight});
  tabs->EnableToolTips(1);
  // Each tab carries its number as data, which GetCurrentTabView uses to find the view.
  for (int i = 0; i < EASYVIEW_TAB_COUNT; ++i) tabs->AddTabFromResource(kTabTexts[i], static_cast<uint32_t>(i));
  // The notice comes before the strip is the panel's, and changes nothing yet.
  tabs->SetCurSel(m_tabIndex, 1);
  // From here GetTabs() finds the strip and the methods that wait for it start to act. The layer
  // lists and buttons they use without further checks must therefore all exist by now.
  AddControl(tabs);
  PlaceTabViews();
  ShowCurrentTabView();
  CBaseWindow::ResetControls();
}

CTabCtrl *CEasyView::GetTabs() const { return static_cast<CTabCtrl *>(FindControl(kTabs)); }

CEasyChildView *CEasyView::GetCurrentTabView() const {
  CTabCtrl *tabs = GetTabs();
  const int selected = tabs ? tabs->GetCurSel() : -1;
  if (selected < 0) return nullptr;
  // The strip's position leads to the tab's data, and that to the view. With no strip or no
  // selection the result is null, which callers have to expect.
  return m_tabViews[tabs->GetTab(selected).data];
}

// Goes by m_tabIndex, not by the strip, and is null until the lists are built. That is why
// UpdateLayerButtons and UpdateLayerInfo test GetTabs() before they use it.
CEasyLayerView *CEasyView::CurrentLayerView() const { return m_layerViews[m_tabIndex]; }

void CEasyView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  // Hidden views are updated too, so a tab is current when it is next shown.
  for (CEasyChildView *v : m_tabViews)
    if (v) v->Update(hint, param);
}

// ---- layout

RECT CEasyView::TabViewRect() const {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  // From top to bottom the panel holds the caption, m_tabTop pixels for the layer block, the
  // strip, and then the tab's view down to the lower edge.
  return RECT{c.left, kCaptionHeight + m_tabTop + kTabHeight, c.right, c.bottom};
}

RECT CEasyView::LayerBlockRect() const {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  // Leaves 20 pixels above for the icon, text and opacity row, 20 at the right for the button
  // column, and 4 below as the handle that InTabTopZone tests.
  return RECT{0, kCaptionHeight + 20, c.right - 20, kCaptionHeight + m_tabTop - 4};
}

void CEasyView::PlaceTabViews() {
  const RECT r = TabViewRect();
  for (CEasyChildView *v : m_tabViews)
    if (v) MoveChildWindow(v, r);
}

void CEasyView::ShowCurrentTabView() {
  CEasyChildView *current = GetCurrentTabView();
  for (CEasyChildView *v : m_tabViews)
    if (v && v != current) ::ShowWindow(*v, SW_HIDE);
  // The other views are hidden first, as all of them share one rectangle. With no tab selected
  // none is left showing.
  if (current) ::ShowWindow(*current, SW_SHOW);
}

void CEasyView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  const int W = width;
  if (auto *caption = static_cast<CCaptionCtrl *>(FindControl(kCaption))) {
    // The caption keeps its picture at the size it was drawn at.
    caption->SetRect(0, 0, W, kCaptionHeight, 0);
    caption->Render();
  }
  LayoutLayerArea(LayerBlockRect());
  // Pairs of control and top edge. They share the column that starts 20 pixels from the right
  // edge, which LayerBlockRect keeps free.
  static const int kColumn[][2] = {{kTop, 20}, {kUp, 36}, {kDown, 52}, {kBottom, 68}, {kSeparator, 90},
                                   {kNewLayer, 94}, {kDeleteLayer, 114}};
  for (const auto &b : kColumn)
    if (CBaseControl *c = FindControl(b[0])) c->MoveTo(W - 20, b[1], 0);
  // The row is measured from the right. At a width of 300 the text ends at 216, the field runs
  // from 218 to 258, the slider button from 260 to 280, and the button column starts at 280.
  if (CBaseControl *c = FindControl(kOpacitySlider)) c->MoveTo(W - 40, 19, 0);
  if (m_opacityEdit.IsValid()) ::SetWindowPos(m_opacityEdit, nullptr, W - 82, 19, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (CBaseControl *c = FindControl(kLayerText)) c->SetRect(23, 22, W - 84, 40, 0);
  for (int i = 0; i < EASYVIEW_TAB_COUNT; ++i)
    if (CBaseControl *c = FindControl(kFirstKindIcon + i)) c->MoveTo(1, 19, 0);

  if (CTabCtrl *tabs = GetTabs()) {
    tabs->SetRect(0, kCaptionHeight + m_tabTop, W, kCaptionHeight + m_tabTop + kTabHeight, 0);
    // The strip keeps a picture of its own size; a new width wants a new picture.
    tabs->Update();
  }
  PlaceTabViews();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CEasyView::LayoutLayerArea(const RECT &block) {
  if (!GetTabs()) return;
  // Keeps at least 80 pixels for the right list. At a panel width of 300 block.right is 280, so a
  // separator of 250 comes back to 200. The corrected value is stored and thus also saved.
  if (m_separator > block.right - 80)
    m_separator = block.right - 80;
  else if (m_separator < kMinSeparator)
    m_separator = kMinSeparator;
  const RECT left{0, block.top, m_separator, block.bottom};
  const RECT right{m_separator + 4, block.top, block.right, block.bottom};
  for (int mode = 0; mode < EASYVIEW_TAB_COUNT; ++mode) {
    if (!m_layerViews[mode]) continue;
    // Tabs 0 and 1 show a single list, which gets the whole block. From tab 2 on, modes 0 and 1 go
    // to the left part and the others to the right, so tab 3 has the frame list beside its own.
    // Hidden lists are placed as well.
    MoveChildWindow(m_layerViews[mode], m_tabIndex < 2 ? block : mode < 2 ? left : right);
  }
}

void CEasyView::ShowLayerViews(int refresh) {
  // With refresh 0 the lists are only shown or hidden, as on a change of tab; otherwise the shown
  // ones are updated and the hidden ones refreshed.
  if (!GetTabs()) return;
  LayoutLayerArea(LayerBlockRect());
  for (int i = 0; i < EASYVIEW_TAB_COUNT; ++i) ShowControl(kFirstKindIcon + i, i == m_tabIndex, 1);
  if (GetToolHints()) {
    // The rectangle is the place all five icons share, so one hint under the first icon's id
    // serves them all and only its text changes: tab 3 takes text 8823.
    const RECT icon{1, 19, 23, 39};
    SetToolHint(kFirstKindIcon, static_cast<UINT>(8820 + m_tabIndex), &icon, 0);
  }
  CEasyLayerView *frames = m_layerViews[CEasyLayerView::kFrameMode];
  // The frame list goes with every tab except the first, on tab 1 as the only list and on the
  // later ones at the left.
  if (m_tabIndex >= 1) {
    if (refresh) frames->Update(0, nullptr);
    ::ShowWindow(*frames, SW_SHOW);
  } else {
    ::ShowWindow(*frames, SW_HIDE);
  }
  LayerPageContext c = ActiveLayerPage();
  if (c) c.layers->RefreshLowerStatus();
  // Mode 1 is left out because the frame list was handled above; on tab 1 this loop therefore
  // hides all four.
  for (int mode : {0, 2, 3, 4}) {
    CEasyLayerView *v = m_layerViews[mode];
    if (mode == m_tabIndex) {
      if (refresh) v->Update(0, nullptr);
      ::ShowWindow(*v, SW_SHOW);
    } else {
      ::ShowWindow(*v, SW_HIDE);
      if (refresh) v->Refresh();
    }
  }
  UpdateLayerInfo();
}

void CEasyView::ResetLayerViews() {
  // The views go with the window, before the controls.
  if (!GetTabs()) return;
  for (CEasyLayerView *v : m_layerViews)
    if (v) v->Refresh();
}

// ---- tabs

void CEasyView::SelectTab(int index) {
  // m_tabIndex is not set here. The strip's notice comes back through OnControlNotify to
  // OnTabChanged, which does the whole switch.
  if (CTabCtrl *tabs = GetTabs()) tabs->SetCurSel(index, 1);
}

void CEasyView::OnTabChanged() {
  CTabCtrl *tabs = GetTabs();
  if (!tabs) return;
  const int index = tabs->GetCurSel();
  if (index < 0 || index >= EASYVIEW_TAB_COUNT) return;
  // The strip's position serves directly as the tab number. This holds because the tabs were added
  // in order, with data equal to position.
  m_tabIndex = index;
  ShowCurrentTabView();
  ShowLayerViews(0);
  // The frame and text tabs leave the current layer as it is.
  if (index == 0 || index == 2 || index == 3) {
    CEasyLayerView *v = m_layerViews[index];
    LayerPageContext c = ActiveLayerPage();
    // The order of the tests matters, because SelectDefaultLayer may change the selection. It is
    // tried only when the current layer is not in the new tab's list, and the page is searched
    // only when that fails too and the edit mode is 0.
    if (!v->IsCurrentLayerListed() && !v->SelectDefaultLayer(1) && c && c.handler->GetEditMode() == 0) {
      QVLayer *current = c.layers->GetCurrentLayer();
      // IsFrameChild yields a layer, not a yes or no, and that layer is the first choice.
      QVLayer *target = current ? current->IsFrameChild() : nullptr;
      // Without such a layer the tombow layer is taken. On tabs 2 and 3 a current frame folder is
      // kept instead, so target stays null and nothing changes.
      if (!target && !(current && current->GetLayerType() == QVKIND_FRAME_FOLDER && index != 0))
        target = c.layers->GetTypeLayer(QVKIND_TOMBOW, 0);
      if (target) {
        c.layers->SetCurrentLayer(target, 0, 0);
        c.handler->BackupLayer(target, 1);
        if (CBaseApp *app = GetApp())
          for (uint32_t kind : {PALETTE_LAYER, PALETTE_PROPERTY})
            if (CPaletteWindow *p = app->FindPalette(kind)) p->Update(0, nullptr);
      }
    }
  }
  SelectRememberedTool();
  UpdateLayerButtons();
}

void CEasyView::SelectRememberedTool() {
  CEasyChildView *view = GetCurrentTabView();
  CToolManager *tools = view ? view->GetToolManager() : nullptr;
  if (!tools) return;
  const uint32_t kind = view->GetToolKind();
  // The kind's current variant is preferred, the bare tool is used when it has none, and if
  // neither exists the program's tool stays as it was.
  if (CToolParam *param = tools->GetCurrentParam(kind))
    tools->SelectToolParam(param);
  else if (CTool *tool = tools->FindTool(kind))
    tools->SelectTool(tool);
}

// ---- the layer block

void CEasyView::UpdateLayerButtons() {
  if (!GetTabs()) return;
  CEasyLayerView *v = CurrentLayerView();
  EnableControl(kNewLayer, v->CanAddLayer(), 1);
  EnableControl(kDeleteLayer, v->CanDeleteLayer(), 1);
  // The list answers with one bit for each direction in which its layer can move, so each order
  // button is enabled on its own.
  const uint16_t flags = v->GetMoveFlags();
  EnableControl(kTop, flags & CEasyLayerView::kMoveTop, 1);
  EnableControl(kUp, flags & CEasyLayerView::kMoveUp, 1);
  EnableControl(kDown, flags & CEasyLayerView::kMoveDown, 1);
  EnableControl(kBottom, flags & CEasyLayerView::kMoveBottom, 1);
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = c ? c.layers->GetCurrentLayer() : nullptr;
  // Opacity is open only for a current layer that this tab lists, that is not locked and whose
  // kind allows it. IsLocked is asked only of layers that can be locked.
  const int open = layer && v->IsCurrentLayerListed() && !(layer->CanLock() && layer->IsLocked()) && !fixedOpacity(layer);
  if (m_opacityEdit.IsValid()) ::EnableWindow(m_opacityEdit, open ? TRUE : FALSE);
  EnableControl(kOpacitySlider, open, 1);
}

void CEasyView::UpdateLayerInfo() {
  if (!GetTabs()) return;
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = c ? c.layers->GetCurrentLayer() : nullptr;
  // Both strings start empty and are written in any case, so the old layer's number and name
  // disappear when no layer qualifies.
  UCString opacity, info;
  if (layer && CurrentLayerView()->IsCurrentLayerListed() && !fixedOpacity(layer)) {
    // The field writes its own unit after the number.
    opacity.SetNumber(ulMulDiv(layer->GetTransparency(), 100, 256), "%d");
    UCString label;
    label.LoadStringA(15067);
    info.Format("%s : %s", static_cast<const char *>(label), static_cast<const char *>(layer->GetName()));
  }
  if (m_opacityEdit.IsValid()) m_opacityEdit.SetText(opacity);
  if (auto *text = static_cast<CStatic *>(FindControl(kLayerText))) text->SetText(info, 1);
}

void CEasyView::OnNewLayerButton() {
  static const int kCommands[EASYVIEW_TAB_COUNT] = {kLayerDraftCommand, 0, kLayerNewCommand, kToneNewCommand, 0};
  // The entries for tabs 1 and 4 are 0, so the button runs no command there.
  const int command = kCommands[m_tabIndex];
  if (command)
    if (CBaseApp *app = GetApp()) app->DispatchCommand(command);
}

void CEasyView::OnDeleteLayerButton() {
  CurrentLayerView()->DeleteCurrentLayer();
  // The buttons are brought up to date at once, without waiting for an event or idle time, since
  // the deletion may change what is possible next.
  UpdateLayerButtons();
}

void CEasyView::OnLayerOrderButton(int bit) {
  CurrentLayerView()->MoveCurrentLayer(bit);
  UpdateLayerButtons();
}

namespace {

bool isDrawingClass(const QVLayer *l) {
  // The class word is compared as a whole, so a layer with one further bit set does not count as a
  // drawing class.
  const uint32_t c = l->GetLayerClass();
  return c == 1 || c == 0x100001 || c == 0x1000001 || c == 0x801 || c == 0x20000001;
}

// What a live opacity change of the layer redraws; 0 nothing.
int liveOpacityFlags(CPageEditView *view, QVLayer *layer) {
  const uint32_t kind = layer->GetLayerType();
  // Among drawing classes the whole view is redrawn for text or frame groups whose area is shown
  // and for bitmap folders; the rest need only the image.
  if (isDrawingClass(layer)) {
    if ((kind == QVKIND_TEXT || kind == QVKIND_TEXT_GROUP) && view->IsShowTextArea()) return PAGEVIEW_UPDATE_ALL;
    if (kind == QVKIND_FRAME_GROUP && view->IsShowFrameArea()) return PAGEVIEW_UPDATE_ALL;
    if (kind != QVKIND_TEXT && kind != QVKIND_TEXT_GROUP && kind != QVKIND_FRAME_GROUP && layer->IsBitmapFolderLayer())
      return PAGEVIEW_UPDATE_ALL;
    return PAGEVIEW_UPDATE_IMAGE;
  }
  if (kind == QVKIND_FRAME_LINE || layer->IsBalloonLayer()) return PAGEVIEW_UPDATE_ALL;
  // This kind may lie in the overlay, in the rendered image, in both or in neither. For neither
  // the result is 0 and the caller skips the redraw.
  if (kind == QVKIND_UNKNOWN)
    return (view->IsOverlayLayer(layer) ? PAGEVIEW_UPDATE_OVERLAY : 0) | (view->IsRenderLayer(layer) ? PAGEVIEW_UPDATE_IMAGE : 0);
  return PAGEVIEW_UPDATE_OVERLAY;
}

}  // namespace

void CEasyView::OnOpacitySlider(CONTROLNOTIFY *record) {
  // One slide passes through here in three stages: opening notes the start values, each change
  // alters the layer directly without an undo entry, and closing records a single entry for the
  // whole slide.
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = c ? c.layers->GetCurrentLayer() : nullptr;
  if (!layer || !record) return;
  auto *slider = static_cast<CPopupSlider *>(static_cast<CONTROLNOTIFYFROM *>(record)->from);
  const int first = percentOf(layer->GetTransparency()), second = percentOf(layer->GetMaskTransparency());
  if (record->code == POPUPNOTIFY_OPENING) {
    // Slot 0 holds the layer's own opacity, slot 1 that of its mask. They are kept in percent so
    // the comparison on closing is not upset by conversion.
    g_slideStart[0] = first;
    g_slideStart[1] = second;
    if (slider) slider->SetPos(first, 1);
    return;
  }
  if (record->code == POPUPNOTIFY_CHANGED) {
    const int v = slider ? slider->GetPos() : first;
    // Turns percent back into the 256 scale: 50 becomes 128, which percentOf reads as 50 again.
    layer->SetTransparency(ulMulDiv(v, 256, 100));
    if (m_opacityEdit.IsValid()) m_opacityEdit.SetInt(v);
    if (const int flags = liveOpacityFlags(c.view, layer)) c.view->Update(flags, nullptr);
    return;
  }
  const int was = g_slideStart[0], wasSecond = g_slideStart[1];
  g_slideStart[0] = g_slideStart[1] = 0;
  // A slider opened and closed with no net change leaves no undo entry and causes no redraw.
  if (first == was && second == wasSecond) return;
  // The layer already has its new value by now, so the start values must be passed along as the
  // old state. Sliding from 100 to 50 gives one step from 100 to 50, however many changes lay
  // between.
  SetLayerOpacityWithUndo(c.view, layer, was, wasSecond, first, second);
  if (isDrawingClass(layer)) {
    const uint32_t kind = layer->GetLayerType();
    const int flags = kind == QVKIND_FRAME_GROUP || kind == QVKIND_TEXT_GROUP ? PAGEVIEW_UPDATE_ALL : PAGEVIEW_UPDATE_IMAGE;
    c.handler->UpdateAllViews(PAGEUPDATE_NOT_FIRST, flags, nullptr);
    c.view->UpdateToolState(layer);
  } else {
    c.handler->UpdateAllViews(PAGEUPDATE_NOT_FIRST, PAGEVIEW_UPDATE_OVERLAY, nullptr);
  }
}

void CEasyView::OnLayerChosen(QVLayer *layer) {
  LayerPageContext c = ActiveLayerPage();
  // Anyone may send the event: only a layer of the active page is taken.
  if (!c || !layer || !IsLayerOfPage(c.page, layer) || !GetTabs()) return;
  CEasyLayerView *v = CurrentLayerView();
  // From tab 2 on, the list is first rebuilt around the chosen layer. The tab's default layer is
  // then preferred, and the chosen one is selected only if there is none. Tabs 0 and 1 select it
  // directly.
  if (m_tabIndex >= 2) {
    v->BuildList(layer);
    if (!v->SelectDefaultLayer(1)) v->SelectLayer(layer, 1, 1);
  } else {
    v->SelectLayer(layer, 1, 1);
  }
  UpdateLayerInfo();
}

void CEasyView::ApplyTypedOpacity() {
  int value = 0;
  // Text that yields no number leaves the layer untouched.
  if (!m_opacityEdit.GetInt(value, 1)) return;
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = c ? c.layers->GetCurrentLayer() : nullptr;
  if (!layer) return;
  const int mask = ulMulDiv(layer->GetMaskTransparency(), 100, 256);
  // The mask's value is given as both old and new, so typing a number changes only the layer's own
  // opacity.
  SetLayerOpacityWithUndo(c.view, layer, ulMulDiv(layer->GetTransparency(), 100, 256), mask, value, mask);
  c.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
}

// ---- messages

void CEasyView::OnEvent(int type, intptr_t value, void *pointer) {
  if (type == kEventActiveDocumentChanged) {
    // The lists are refreshed before they are shown, because after a change of document they may
    // still refer to the previous page's layers.
    ResetLayerViews();
    ShowLayerViews(1);
    UpdateLayerButtons();
    UpdateLayerInfo();
  } else if (type == kEventLayersChanged) {
    UpdateLayerButtons();
    UpdateLayerInfo();
  } else if (type == kEventModalMode && m_hWnd) {
    ::EnableWindow(m_hWnd, value == 0 ? TRUE : FALSE);
  } else if (type == kEventLayerChosen) {
    // The layer may arrive in either argument; the pointer wins and the value is used only when
    // the pointer is null. OnLayerChosen checks it against the active page.
    OnLayerChosen(static_cast<QVLayer *>(pointer ? pointer : reinterpret_cast<void *>(value)));
  }
}

int CEasyView::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  if (!control) return 0;
  const int id = control->GetID();
  // Notices with sent at 0 come from the caption and the buttons, the others from the tab strip
  // and the opacity slider. The same code can mean different things in the two groups, so they are
  // kept apart.
  if (!sent) {
    if (id == kCaption && code == 3) {
      // The caption's notice does not close the window here but runs the panel's command.
      if (CBaseApp *app = GetApp()) app->DispatchCommand(kWindowEasyCommand);
      return 1;
    }
    if (code == 0 && id == kNewLayer) {
      OnNewLayerButton();
      return 1;
    }
    if (code == 0 && id == kDeleteLayer) {
      OnDeleteLayerButton();
      return 1;
    }
    // The second number is the direction bit handed on to MoveCurrentLayer; the down button, for
    // example, gives 4.
    static const int kOrderButtons[][2] = {{kTop, 1}, {kUp, 2}, {kDown, 4}, {kBottom, 8}};
    for (const auto &b : kOrderButtons)
      if (code == 0 && id == b[0]) {
        OnLayerOrderButton(b[1]);
        return 1;
      }
  } else if (id == kTabs && code == 1) {
    OnTabChanged();
    return 1;
  } else if (id == kOpacitySlider &&
             (code == POPUPNOTIFY_OPENING || code == POPUPNOTIFY_CHANGED || code == POPUPNOTIFY_DESTROYING)) {
    OnOpacitySlider(record);
    return 1;
  }
  return CBaseWindow::OnControlNotify(control, sent, code, record);
}

int CEasyView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  // The field is a window of its own, so its notice arrives as WM_COMMAND and not through
  // OnControlNotify. The message still goes on to the base class afterwards.
  if (msg == WM_COMMAND && LOWORD(wParam) == kOpacity && HIWORD(wParam) == 1) ApplyTypedOpacity();
  return CBaseWindow::DefProc(msg, wParam, lParam, result);
}

// ---- dragging the list split and the tab strip

bool CEasyView::InSeparatorZone(POINT pt) const {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  CEasyLayerView *drawing = m_layerViews[CEasyLayerView::kDrawingMode];
  RECT r{};
  if (drawing && drawing->IsValid()) ::GetWindowRect(*drawing, &r);
  // The test covers the whole layer block, but the visible lists receive their own mouse messages,
  // so in practice only the 4-pixel gap between two lists answers. On tabs 0 and 1 one list fills
  // the block and leaves no gap.
  return pt.y > kCaptionHeight + 20 && pt.y < kCaptionHeight + m_tabTop - 4 && pt.x < c.right - 20 && r.right > r.left;
}

bool CEasyView::InTabTopZone(POINT pt) const {
  // The 4 pixels that LayerBlockRect leaves free above the strip: with m_tabTop at 100, the rows
  // 97 to 100 below the caption.
  return pt.y > kCaptionHeight + m_tabTop - 4 && pt.y <= kCaptionHeight + m_tabTop;
}

void CEasyView::OnMouseMove(POINT pt) {
  if (GetTabs() && InSeparatorZone(pt))
    ::SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
  else if (GetTabs() && InTabTopZone(pt))
    ::SetCursor(LoadCursorA(nullptr, IDC_SIZENS));
  else
    ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  CBaseWindow::OnMouseMove(pt);
}

int CEasyView::OnLButtonDown(POINT pt, int doubleClick) {
  if (GetTabs() && InSeparatorZone(pt))
    DragSeparator(pt);
  else if (GetTabs() && InTabTopZone(pt))
    DragTabTop(pt);
  // Both drags run their own loop, so the base class sees the click only after the button has been
  // released.
  return CBaseWindow::OnLButtonDown(pt, doubleClick);
}

namespace {

// The cursor in the window's client coordinates.
POINT cursorIn(HWND w) {
  POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(w, &p);
  return p;
}

}  // namespace

void CEasyView::DragSeparator(POINT from) {
  int last = from.x;
  // The loop polls the mouse and handles no messages, so each step has to repaint at once through
  // UpdateWindow. The short sleep keeps it from taking a full processor core.
  while (IsPrimaryButtonDown()) {
    const POINT p = cursorIn(m_hWnd);
    if (p.x != last) {
      // Moves by the distance since the last step: from x 120 to 130 a separator at 150 goes to
      // 160. The lower limit is applied here, the upper one in LayoutLayerArea, which reads the
      // result next.
      m_separator = std::max(m_separator + (p.x - last), static_cast<int32_t>(kMinSeparator));
      last = p.x;
      LayoutLayerArea(LayerBlockRect());
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      ::UpdateWindow(m_hWnd);
    }
    ::Sleep(5);
  }
}

void CEasyView::DragTabTop(POINT from) {
  CTabCtrl *tabs = GetTabs();
  int last = from.y;
  while (tabs && IsPrimaryButtonDown()) {
    const POINT p = cursorIn(m_hWnd);
    if (p.y != last) {
      RECT c{};
      ::GetClientRect(m_hWnd, &c);
      const int top = kCaptionHeight + m_tabTop;
      // The caption's height cancels out, leaving m_tabTop plus the mouse's movement: 100 with a
      // move from y 200 to 215 gives 115.
      const int candidate = top + (p.y - last) - kCaptionHeight;
      if (candidate >= kMinTabTop && candidate < c.bottom - kTabViewRoom) {
        // The last position advances only with an accepted move. Beyond a limit the strip waits
        // until the mouse is back within range, so the two stay together.
        last = p.y;
        // Set before the calls below, since TabViewRect and LayerBlockRect both compute from it.
        // No size message comes during the drag, so strip, view and lists are moved here.
        m_tabTop = candidate;
        tabs->SetRect(0, kCaptionHeight + m_tabTop, c.right, kCaptionHeight + m_tabTop + kTabHeight, 0);
        PlaceTabViews();
        LayoutLayerArea(LayerBlockRect());
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
      }
    }
    ::Sleep(5);
  }
}
