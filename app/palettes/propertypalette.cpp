/*
 * Runs a palette window with two tab strips that show one property view at a time. On each update
 * the kinds that the current layer, its filter or a running image placement offers are collected
 * into a list, and the lower strip is made to match it, while the upper strip keeps its fixed
 * tabs. A tab change first passes OnTabChanging, which settles unsaved edits and may refuse, then
 * OnTabSelected, which swaps the views, switches modal mode or tool, and lets ShowView fit the
 * window. Selecting a tab can re-enter this chain, so m_busy and m_selecting hold back nested
 * choices. A tab's data is an index into m_upperList or m_lowerList, so their order must not
 * change once tabs exist.
 */
#include "app/palettes/propertypalette.h"

#include <algorithm>

#include "app/controls/tabctrl.h"
#include "app/dialogs/propertylayerdlg.h"
#include "app/palettes/propertyfilterview.h"
#include "app/palettes/propertytextview.h"
#include "app/palettes/propertylayerview.h"
#include "app/palettes/propertypageviews.h"
#include "app/palettes/propertyselectviews.h"
#include "app/palettes/propertytextview.h"
#include "app/palettes/propertytoneviews.h"
#include "app/materials/browseitem.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/view/readimageinfo.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "common/pref/ucregkey.h"
#include "common/resource/ucstringresource.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/plugins/qvlpimodule.h"

namespace {

constexpr int kTitle = 7500;
constexpr int kLayerTitle = 7504;
constexpr int kShowPropertyCommand = 40815;

// A view that holds only the tool takes it without the modal mode.
bool holdsToolOnly(const PROPERTYTOOLREQUEST &request) { return request.toolOnly && request.useTool && request.tool; }

int contains(const UCTArray<int32_t> &a, int32_t v) {
  for (int i = 0; i < a.GetSize(); ++i)
    if (a[i] == v) return 1;
  return 0;
}

void addOnce(UCTArray<int32_t> &a, int32_t v) {
  if (!contains(a, v)) a.Add(v);
}

// An absent kind gives -1, which SyncTabs would read as standing before every listed kind; its
// removal pass therefore runs before the positions are worked out.
int indexOf(const UCTArray<int32_t> &a, int32_t v) {
  for (int i = 0; i < a.GetSize(); ++i)
    if (a[i] == v) return i;
  return -1;
}

// The ruler kinds a layer offers: frame lines first, then rulers.
void addRulerKinds(UCTArray<int32_t> &kinds, QVLayer *layer, QVPageDocument *page) {
  const uint32_t kind = layer->GetLayerType();
  if (kind == QVKIND_FRAME_FOLDER || kind == QVKIND_FRAME_LINE) {
    kinds.Add(PROPERTY_FRAMELINE);
    return;
  }
  // A folder's tabs come from the layers found under it: one frame line and one ruler anywhere
  // among them give both tabs. An empty folder still offers the ruler tab, but a folder whose
  // layers hold neither offers none.
  if (layer->IsBitmapFolderLayer()) {
    QVLayerPtrArray lower;
    page->GetLayerArray()->GetLowerIndentLayer(layer, 0, lower);
    if (lower.GetSize() == 0) {
      kinds.Add(PROPERTY_RULER);
      return;
    }
    int frames = 0, rulers = 0;
    for (int i = 0; i < lower.GetSize(); ++i) {
      frames = frames || lower[i]->IsFrameLineInLayer();
      rulers = rulers || lower[i]->IsRulerInLayer();
    }
    if (frames) kinds.Add(PROPERTY_FRAMELINE);
    if (rulers) kinds.Add(PROPERTY_RULER);
    return;
  }
  // Any other layer gets at most one of the two tabs, and frame lines win when it holds both.
  if (layer->IsFrameLineInLayer())
    kinds.Add(PROPERTY_FRAMELINE);
  else if (layer->IsRulerInLayer())
    kinds.Add(PROPERTY_RULER);
}

}  // namespace

// The buffer starts empty, so without a string table the caller gets an empty string and needs no
// check of its own.
UCString PropertyString(int id) {
  UCString out;
  char text[512] = "";
  if (UCStringResource *table = ucGetStringResource()) table->LoadStringA(text, sizeof text, id);
  out = text;
  return out;
}

// The two lists own the views created here; the named members are plain pointers to the same
// objects, and the destructor deletes through the lists. Both ruler tabs share one class and
// differ only in the flag passed.
CPropertyPalette::CPropertyPalette()
    : CPaletteWindow(PALETTE_PROPERTY, "PropertyPalette"), m_noticePanel(std::make_unique<CWPropertyDlg>()) {
  m_selectView = new CPropertySelectAreaView(this);
  m_materialView = new CPropertyMaterialView(this, 1);
  m_rulerView = new CPropertyRulerView(this, 0);
  m_frameLineView = new CPropertyRulerView(this, 1);
  m_layerView = new CPropertyLayerView(this);
  m_tombowView = new CPropertyTombowView(this);
  m_gridView = new CPropertyGridView(this);
  m_toneView = new CPropertyToneView(this);
  m_textView = new CPropertyTextView(this);
  m_streamView = new CPropertyStreamView(this);
  m_concentrateView = new CPropertyConcentrateView(this);
  m_vanishView = new CPropertyVanishView(this);
  m_plugInView = new CPropertyPlugInView(this);
  m_transformView = new CPropertyTransformView(this);
  m_templateView = new CPropertyTemplateView(this);
  m_upperList.Add(TABINFO{PROPERTY_SELECTAREA, m_selectView});
  m_upperList.Add(TABINFO{PROPERTY_MATERIAL, m_materialView});
  // This order sets the index stored in each tab, not the order on screen, which follows m_listed.
  // PROPERTY_RESERVED has no entry, so listing that kind makes no tab.
  const TABINFO lower[] = {
      {PROPERTY_LAYER, m_layerView},         {PROPERTY_RULER, m_rulerView},
      {PROPERTY_FRAMELINE, m_frameLineView}, {PROPERTY_TOMBOW, m_tombowView},
      {PROPERTY_GRID, m_gridView},           {PROPERTY_TONE, m_toneView},
      {PROPERTY_TEXT, m_textView},           {PROPERTY_STREAM, m_streamView},
      {PROPERTY_CONCENTRATE, m_concentrateView}, {PROPERTY_VANISH, m_vanishView},
      {PROPERTY_PLUGIN, m_plugInView},       {PROPERTY_TRANSFORM, m_transformView},
      {PROPERTY_TEMPLATE, m_templateView},
  };
  for (const TABINFO &t : lower) m_lowerList.Add(t);
  // Must follow the filling of both lists, because the settings of each view are read by walking
  // them.
  ReadSettings();
  if (CBaseApp *app = GetApp()) app->AddCommandHandler(this);
}

// The settings are written first, while the views that save their own part still exist.
CPropertyPalette::~CPropertyPalette() {
  WriteSettings();
  if (CBaseApp *app = GetApp()) app->RemoveCommandHandler(this);
  for (int i = 0; i < m_upperList.GetSize(); ++i) delete m_upperList[i].view;
  for (int i = 0; i < m_lowerList.GetSize(); ++i) delete m_lowerList[i].view;
}

// When the key cannot be opened, the palette and its views simply keep the values they were
// constructed with.
void CPropertyPalette::ReadSettings() {
  UCRegKey key;
  if (!OpenSettingsKey(key, UCRegKey::kRead)) return;
  key.GetValue(m_showImage, "ShowImage");
  key.GetValue(m_renderLevel, "RenderLevel");
  for (int i = 0; i < m_upperList.GetSize(); ++i) m_upperList[i].view->LoadSettings(key);
  for (int i = 0; i < m_lowerList.GetSize(); ++i) m_lowerList[i].view->LoadSettings(key);
}

void CPropertyPalette::WriteSettings() {
  UCRegKey key;
  if (!OpenSettingsKey(key, UCRegKey::kWrite)) return;
  key.SetValue(m_showImage, "ShowImage");
  key.SetValue(m_renderLevel, "RenderLevel");
  for (int i = 0; i < m_upperList.GetSize(); ++i) m_upperList[i].view->SaveSettings(key);
  for (int i = 0; i < m_lowerList.GetSize(); ++i) m_lowerList[i].view->SaveSettings(key);
}

CPropertyFilterView *CPropertyPalette::GetStreamView() const { return m_streamView; }
CPropertyFilterView *CPropertyPalette::GetConcentrateView() const { return m_concentrateView; }

CPropertyView *CPropertyPalette::GetView(int32_t kind) const {
  for (int i = 0; i < m_upperList.GetSize(); ++i)
    if (m_upperList[i].kind == kind) return m_upperList[i].view;
  for (int i = 0; i < m_lowerList.GetSize(); ++i)
    if (m_lowerList[i].kind == kind) return m_lowerList[i].view;
  return nullptr;
}

// Answers 0 when no view is shown, so 0 cannot serve as the kind of a view.
int32_t CPropertyPalette::GetCurrentViewKind() const {
  if (!m_current) return 0;
  for (int i = 0; i < m_upperList.GetSize(); ++i)
    if (m_upperList[i].view == m_current) return m_upperList[i].kind;
  for (int i = 0; i < m_lowerList.GetSize(); ++i)
    if (m_lowerList[i].view == m_current) return m_lowerList[i].kind;
  return 0;
}

// Answers a position in the strip, not an index into m_lowerList. With only the layer and grid
// tabs present, the grid is at position 1 although its list index, kept as the tab's data, is 4. A
// missing strip and an unlisted kind both give -1.
int CPropertyPalette::LowerIndexOfKind(int32_t kind) const {
  if (!m_lower) return -1;
  for (int i = 0; i < m_lower->GetTabCount(); ++i)
    if (m_lowerList[static_cast<int>(m_lower->GetTab(i).data)].kind == kind) return i;
  return -1;
}

int CPropertyPalette::UpperIndexOfKind(int32_t kind) const {
  if (!m_upper) return -1;
  for (int i = 0; i < m_upper->GetTabCount(); ++i)
    if (m_upperList[static_cast<int>(m_upper->GetTab(i).data)].kind == kind) return i;
  return -1;
}

// Refused while OnTabChanging is still settling the view being left. The answer 1 says that the
// tab was found and asked for; whether the selection went through is not checked here.
int CPropertyPalette::SelectViewByKind(int32_t kind) {
  if (m_busy) return 0;
  CTabCtrl *strip = m_lower;
  int index = LowerIndexOfKind(kind);
  if (index < 0) {
    strip = m_upper;
    index = UpperIndexOfKind(kind);
  }
  if (index < 0 || !strip) return 0;
  if (IsShaded()) SetShade(0);
  if (strip->GetCurSel() == index) {
    // The tab is already chosen: its view is shown as the notification would show it.
    OnTabSelected(strip == m_upper ? kUpperStrip : kLowerStrip);
    return 1;
  }
  strip->SetCurSel(index, 1);
  return 1;
}

// An explicit request to show the palette clears m_autoShown, so that OnTabSelected does not hide
// the window again when modal mode ends.
void CPropertyPalette::Show() {
  if (m_hWnd) {
    if (IsWindowVisible(m_hWnd))
      ::SetActiveWindow(m_hWnd);
    else
      ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
  }
  m_autoShown = 0;
}

// Appends to what the caller's array already holds, and the answer counts those earlier entries
// too.
int CPropertyPalette::GetListedKinds(UCTArray<int32_t> &out) const {
  for (int i = 0; i < m_listed.GetSize(); ++i) out.Add(m_listed[i]);
  return out.GetSize();
}

void CPropertyPalette::SetMaterialItem(const UCFilePath &path, int installed) {
  CBrowseItem item(path);
  m_materialView->SetItem(item, installed);
}

void CPropertyPalette::OnEvent(int type, intptr_t, void *) {
  if (type == 1) Update(0, nullptr);
}

// May run more than once for a window: strips are made only while their pointers are null, and
// OnDestroy nulls them so that a new window gets new ones. The lower strip starts without tabs,
// which UpdateTabs adds.
void CPropertyPalette::ResetControls() {
  m_noticePanel->CreateInPalette(m_hWnd);
  m_noticePanel->SetShown(0);
  for (int i = 0; i < m_upperList.GetSize(); ++i) m_upperList[i].view->CreateDialogs();
  for (int i = 0; i < m_lowerList.GetSize(); ++i) m_lowerList[i].view->CreateDialogs();
  if (!m_upper) {
    m_upper = new CTabCtrl(TABCTRL_LEFT);
    m_upper->Create(this, kUpperStrip, RECT{0, 0, 0, kStripHeight});
    m_upper->EnableToolTips(1);
    AddControl(m_upper);
    for (int i = 0; i < m_upperList.GetSize(); ++i) {
      UCString title;
      m_upperList[i].view->GetTitle(title);
      m_upper->AddTab(title, static_cast<uint32_t>(i));
    }
    m_upper->SetCurSel(-1, 0);
  }
  if (!m_lower) {
    m_lower = new CTabCtrl(0);
    m_lower->Create(this, kLowerStrip, RECT{0, 0, 0, kStripHeight});
    m_lower->EnableToolTips(1);
    AddControl(m_lower);
  }
  const UCString title = PropertyString(kTitle);
  if (m_hWnd) ::SetWindowTextA(m_hWnd, title);
  // Needs both strips, since SyncTabs returns without a lower one and LayoutTabs without either.
  // With no current view yet, this call also picks the first lower tab.
  UpdateTabs();
  CPaletteWindow::ResetControls();
}

// Sized for the layer view's dialog whatever view is shown, with a fixed fallback while there is
// no window or the dialog has no width.
SIZE CPropertyPalette::GetPreferredSize() const {
  const CWPropertyDlg *dialog = m_layerView ? m_layerView->GetDialog() : nullptr;
  const RECT inside = dialog ? dialog->GetSizeRect() : RECT{};
  if (!m_hWnd || inside.right <= 0) return SIZE{200, 180};
  RECT window, client;
  ::GetWindowRect(m_hWnd, &window);
  ::GetClientRect(m_hWnd, &client);
  // The frame is the window size less the client size: a window 208 wide with a client of 200 has
  // 8 of frame, so a dialog 220 wide asks for a window of 228.
  const int frameW = (window.right - window.left) - client.right, frameH = (window.bottom - window.top) - client.bottom;
  return SIZE{inside.right + frameW, inside.bottom + kStripHeight + frameH};
}

void CPropertyPalette::Update(int hint, void *param) {
  CPaletteWindow::Update(hint, param);
  NoteShownPage(GetPropertyTarget().window);
  // Comes before the view's own refresh because it can replace m_current; the test below then sees
  // the view that is really shown.
  UpdateTabs();
  // The layer and selection views read their object again on every refresh (another page, another
  // current layer); the snapshot views keep what they took when shown.
  if (m_current && (m_current == m_layerView || m_current == m_selectView)) m_current->Update();
}

void CPropertyPalette::UpdateTabs() {
  // A placement that ended elsewhere has to be let go of before the list is built, so that the
  // template view does not carry it into the choice of tabs.
  m_templateView->ForgetEndedPlacement();
  m_listed.SetSize(0);
  // CollectListedKinds only ever sets this flag, so it has to be cleared before each pass.
  m_placement = 0;
  CollectListedKinds(m_listed);
  SyncTabs();
}

// The layer kind goes in first and unconditionally, which gives SyncTabs a tab at position 0 to
// fall back on. The pass also sets the transform view's mode and the plug-in title, so it must run
// before SyncTabs reads the titles.
void CPropertyPalette::CollectListedKinds(UCTArray<int32_t> &kinds) {
  kinds.Add(PROPERTY_LAYER);
  const PROPERTYTARGET t = GetPropertyTarget();
  if (t.window && t.handler) {
    QVPageDocument *page = t.handler->GetPageDocument();
    if (CReadImageInfo *info = t.handler->GetReadImageInfo()) {
      // A running placement takes the place of all kinds the current layer would offer. Kinds 0
      // and 3 get a template tab beside the transform tab; the others get the transform tab alone,
      // as the reserved kind has no view.
      if (info->kind == 0 || info->kind == 3) {
        kinds.Add(PROPERTY_TEMPLATE);
        kinds.Add(PROPERTY_TRANSFORM);
        m_transformView->SetMode(3);
      } else {
        kinds.Add(PROPERTY_RESERVED);
        kinds.Add(PROPERTY_TRANSFORM);
        m_transformView->SetMode(0);
      }
      m_placement = 1;
    } else if (QVLayer *l = page ? page->GetCurrentLayer() : nullptr) {
      // The ruler tabs are withheld while this very layer is the one being edited in edit mode 1,
      // or while its settings are temporary.
      const int editTarget = t.handler->GetEditMode() == 1 && t.handler->GetEditModeLayer(0) == l;
      if (!l->IsSettingTemp() && !editTarget) addRulerKinds(kinds, l, page);
      const uint32_t kind = l->GetLayerType();
      // Keeps the check for a running transform further down from overwriting mode 2, just set for
      // a template layer, with mode 0.
      bool templateLayer = false;
      if (kind == QVKIND_TOMBOW) {
        kinds.Add(PROPERTY_TOMBOW);
      } else if (kind == QVKIND_GRID) {
        kinds.Add(PROPERTY_GRID);
      } else if (kind == QVKIND_TONE) {
        kinds.Add(PROPERTY_TONE);
      } else if (l->IsTextFunction()) {
        kinds.Add(PROPERTY_TEXT);
      } else if (kind == QVKIND_TEMPLATE) {
        m_transformView->SetMode(2);
        kinds.Add(PROPERTY_TRANSFORM);
        templateLayer = true;
      } else if (kind == QVKIND_FOLDER) {
        // Bit 0x10 must be set and bit 0x1 clear: flags of 0x10 list the reserved kind, flags of
        // 0x11 do not.
        const uint32_t flags = l->GetExtraDataType();
        if (!(flags & 0x1) && (flags & 0x10)) kinds.Add(PROPERTY_RESERVED);
      } else if (kind == QVKIND_RASTER_V3 && l->IsToneFunction()) {
        kinds.Add(PROPERTY_TONE);
      }
      if (!templateLayer && t.handler->GetTransform()) {
        m_transformView->SetMode(0);
        addOnce(kinds, PROPERTY_TRANSFORM);
      }
      if (auto *bitmap = dynamic_cast<QVBitmapLayer *>(l)) {
        // A filter takes precedence: the plug-in module is looked at only when the layer has no
        // filter, so a layer never lists both a filter's kind and the plug-in.
        if (QVFilter *filter = bitmap->GetFilter()) {
          const uint32_t type = filter->GetType();
          if (type == QVFILTER_FOCUS_LINE) kinds.Add(PROPERTY_CONCENTRATE);
          if (type == QVFILTER_VANISHING_POINT) kinds.Add(PROPERTY_VANISH);
          if (type == QVFILTER_SPEED_LINE) kinds.Add(PROPERTY_STREAM);
        } else if (QVLPIModule *module = bitmap->GetLPIModule()) {
          kinds.Add(PROPERTY_PLUGIN);
          m_plugInView->SetModuleTitle(module->GetFilterName());
        }
      }
    }
  }
}

// Works in passes: drop tabs no longer listed, insert new ones in list order, refresh the titles
// that vary, then repair the selection. Tabs that stay are left alone, so an unchanged list keeps
// the current view undisturbed.
void CPropertyPalette::SyncTabs() {
  if (!m_lower) return;
  // The lower strip follows the list.
  bool currentGone = false, changed = false;
  // Walks backwards so that removing a tab does not shift the ones still to be visited.
  for (int i = m_lower->GetTabCount() - 1; i >= 0; --i) {
    // Removing the selected tab selects another, whose showing syncs the strip again: fewer may be left.
    if (i >= m_lower->GetTabCount()) continue;
    const TABINFO &tab = m_lowerList[static_cast<int>(m_lower->GetTab(i).data)];
    if (contains(m_listed, tab.kind)) continue;
    if (tab.view == m_current) currentGone = true;
    // Read before the removal, after which position i belongs to another tab or to none.
    const int wasSelected = m_lower->GetCurSel() == i;
    m_lower->RemoveTab(i);
    if (wasSelected) m_lower->SetCurSel(-1, 0);
    changed = true;
  }
  for (int i = 0; i < m_listed.GetSize(); ++i) {
    const int32_t kind = m_listed[i];
    if (LowerIndexOfKind(kind) >= 0) continue;
    int listIndex = -1;
    for (int j = 0; j < m_lowerList.GetSize(); ++j)
      if (m_lowerList[j].kind == kind) listIndex = j;
    if (listIndex < 0) continue;
    // Its place: after the tabs of the kinds listed before it.
    int at = 0;
    // Example: the list is layer, ruler, grid and the strip shows layer and grid. For the ruler, i
    // is 1; the layer's 0 is below it and sets the place to 1, the grid's 2 is not, so the ruler
    // goes in between them.
    for (int j = 0; j < m_lower->GetTabCount(); ++j)
      if (indexOf(m_listed, m_lowerList[static_cast<int>(m_lower->GetTab(j).data)].kind) < i) at = j + 1;
    UCString title;
    m_lowerList[listIndex].view->GetTitle(title);
    const int selected = m_lower->GetCurSel();
    m_lower->InsertTab(title, at, static_cast<uint32_t>(listIndex));
    // The selection is a position, so a tab inserted at or before it pushes it one to the right:
    // selected 1 with an insertion at 1 becomes 2. With nothing selected the value is -1 and the
    // test fails.
    if (selected >= at) m_lower->SetCurSel(selected + 1, 0);
    changed = true;
  }
  // Only these titles vary while a tab stays: the layer's with a placement, the transform's and
  // the plug-in's with what their views were told during collection.
  for (int i = 0; i < m_lower->GetTabCount(); ++i) {
    const TABINFO &tab = m_lowerList[static_cast<int>(m_lower->GetTab(i).data)];
    UCString title;
    if (tab.kind == PROPERTY_LAYER)
      title = m_placement ? UCString("...") : PropertyString(kLayerTitle);
    else if (tab.kind == PROPERTY_TRANSFORM || tab.kind == PROPERTY_PLUGIN)
      tab.view->GetTitle(title);
    else
      continue;
    if (title != m_lower->GetTab(i).text) m_lower->SetTabText(i, title);
  }
  if (m_selecting) {
    // A tab selection is under way (showing the palette updates it): it chooses the view itself.
  } else if (!m_current || currentGone) {
    // Both strips are cleared first so that choosing tab 0 counts as a change and reaches
    // OnTabSelected, even if that tab was already marked as chosen.
    if (m_upper) m_upper->SetCurSel(-1, 0);
    m_lower->SetCurSel(-1, 0);
    m_lower->SetCurSel(0, 1);
  } else if (changed) {
    // The current view survived but its tab may have moved, so the mark is put back on it. A view
    // of the upper strip has no lower tab and leaves the lower strip unmarked.
    const int at = LowerIndexOfKind(GetCurrentViewKind());
    if (at >= 0 && m_lower->GetCurSel() != at && IsLowerView(m_current)) m_lower->SetCurSel(at, 0);
    ShowView(m_current, -1, 0);
  }
  LayoutTabs(1);
}

int CPropertyPalette::IsLowerView(const CPropertyView *view) const {
  for (int i = 0; i < m_lowerList.GetSize(); ++i)
    if (m_lowerList[i].view == view) return 1;
  return 0;
}

// Without an application or its preferences the answer is -1, the same as the automatic setting,
// in which the strip of the view decides the edge.
int32_t CPropertyPalette::AlignPreference() const {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs ? prefs->m_otherPropertyOpenAlign : -1;
}

// Tells which edge stays put when the width changes. In automatic mode upper-strip views keep the
// left edge and lower-strip views the right; otherwise the preference 1 means left for all of
// them.
int CPropertyPalette::KeepsLeftEdge(const CPropertyView *view) const {
  const int32_t align = AlignPreference();
  if (align == -1) return view && !IsLowerView(view);
  return align == 1;
}

// Takes back the shift made by ClearOfTools, so that repeated resizing does not drift. A window
// shifted by 40 to left 140 is reported at 100. If it no longer sits exactly where the shift put
// it, its present place counts instead.
RECT CPropertyPalette::PlacedRect() {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  if (m_slide && ::EqualRect(&window, &m_slidTo)) ::OffsetRect(&window, -m_slide, 0);
  return window;
}

// Grown over the tool palette, the palette would hide the buttons a person reaches for next (another
// tool while a text is open): it moves off them instead, as far as the screen lets it.
RECT CPropertyPalette::ClearOfTools(const RECT &was, RECT next) {
  // Reset before the early return, so that an unshifted result does not leave PlacedRect an old
  // shift to undo.
  m_slide = 0;
  CBaseApp *app = GetApp();
  CPaletteWindow *tools = app ? app->FindPalette(PALETTE_TOOL) : nullptr;
  RECT t{};
  if (!tools || tools == this || !tools->IsValid() || !::IsWindowVisible(*tools) || !::GetWindowRect(*tools, &t) ||
      t.bottom <= next.top || t.top >= next.bottom)
    return next;
  LONG dx = 0;
  // Shifts only when the old place was beside the tools and the new one runs over them. Tools
  // ending at 100 with a new left edge of 60 give +40; tools on the other side give a negative
  // shift. A palette that already overlapped them stays where it is.
  if (t.right <= was.left && t.right > next.left)
    dx = t.right - next.left;
  else if (t.left >= was.right && t.left < next.right)
    dx = t.left - next.right;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  // The work area of the screen limits the shift: 40 wanted with a right edge at 1900 and the work
  // area ending at 1920 leaves 20. If the rectangle is already past that edge, the clamp gives 0.
  if (dx && ::GetMonitorInfoA(::MonitorFromRect(&was, MONITOR_DEFAULTTONEAREST), &mi))
    dx = dx > 0 ? std::clamp<LONG>(mi.rcWork.right - next.right, 0, dx) : std::clamp<LONG>(mi.rcWork.left - next.left, dx, 0);
  ::OffsetRect(&next, dx, 0);
  m_slide = dx;
  m_slidTo = next;
  return next;
}

// Makes the view current and fits the window to it. The side tells where the choice came from: 1
// when a lower-strip view is left, 0 for an upper one or none, and -1 for a refresh in place,
// which leaves the base width out of it. Without a window only m_current is set.
void CPropertyPalette::ShowView(CPropertyView *view, int side, int forced) {
  const bool changes = view != m_current || forced;
  m_current = view;
  if (!view || !m_hWnd) return;
  const int keepLeft = KeepsLeftEdge(view);
  RECT window = PlacedRect(), client;
  ::GetClientRect(m_hWnd, &client);
  // Taken once, on the first call with a non-empty client after the palette has sized itself;
  // later views are measured against it.
  if (m_resizedOnce && m_baseWidth == 0 && client.right > 0) m_baseWidth = window.right - window.left;
  // A positive count gives that many refreshes and then stops, so a view that saves its starting
  // state reads it once and later tab changes do not overwrite it. A negative count refreshes on
  // every call, and 0 on none.
  if (m_refreshCounter != 0) {
    if (m_refreshCounter > 0) --m_refreshCounter;
    view->Update();
  }
  if (m_current != view) return;  // the view's Update moved the palette on
  RECT area = view->GetViewRect();
  ::OffsetRect(&area, 0, kStripHeight);
  const int frameW = (window.right - window.left) - client.right;
  const int frameH = (window.bottom - window.top) - client.bottom;
  const int width = (area.right - area.left) + frameW;
  const int height = area.bottom + frameH;
  // In automatic mode the window first returns to its base width, at the edge the left view had
  // kept. With a base of 200, a window from 100 to 400 left from the lower strip becomes 200 to
  // 400, and an upper view then grows from 200.
  if (AlignPreference() == -1 && side != -1 && m_baseWidth > 0) {
    if (side == 1)
      window.left = window.right - m_baseWidth;
    else
      window.right = window.left + m_baseWidth;
  }
  RECT next;
  if (keepLeft)
    next = RECT{window.left, window.top, window.left + width, window.top + height};
  else
    next = RECT{window.right - width, window.top, window.right, window.top + height};
  next = ClearOfTools(window, next);
  RECT now;
  ::GetWindowRect(m_hWnd, &now);
  // The same view at the same place and size is not shown again, so frequent updates cost no move
  // or repaint.
  if (!::EqualRect(&next, &now) || changes) {
    view->ShowAt(area);
    // A shaded window is not moved; only the rectangle it will unfold to takes the new size, with
    // its corner kept.
    if (IsShaded()) {
      m_unshaded = RECT{m_unshaded.left, m_unshaded.top, m_unshaded.left + width, m_unshaded.top + height};
    } else {
      POINT origin{next.left, next.top};
      // The rectangles are in screen coordinates, while MoveWindow expects the parent's client
      // coordinates for a child window.
      if (HWND parent = ::GetParent(m_hWnd); parent && (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD))
        ::ScreenToClient(parent, &origin);
      ::MoveWindow(m_hWnd, origin.x, origin.y, width, height, FALSE);
      m_resizedOnce = 1;
    }
    // The move does not repaint: the frame at the new size, what the last view's dialog left and what
    // the old size hid are painted anew.
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

// Fits the window when the rectangle of a view has changed while it is shown. Unlike ShowView it
// neither refreshes nor shows the view, and it leaves m_current and the base width alone.
void CPropertyPalette::ResizeToView(CPropertyView *view) {
  if (!view || !m_hWnd || IsShaded()) return;
  RECT window = PlacedRect(), client;
  ::GetClientRect(m_hWnd, &client);
  RECT area = view->GetViewRect();
  const int width = (area.right - area.left) + (window.right - window.left) - client.right;
  const int height = area.bottom + kStripHeight + (window.bottom - window.top) - client.bottom;
  const int left = KeepsLeftEdge(view) ? window.left : window.right - width;
  const RECT next = ClearOfTools(window, RECT{left, window.top, left + width, window.top + height});
  POINT origin{next.left, next.top};
  if (HWND parent = ::GetParent(m_hWnd); parent && (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD))
    ::ScreenToClient(parent, &origin);
  ::MoveWindow(m_hWnd, origin.x, origin.y, width, height, FALSE);
  m_resizedOnce = 1;
}

void CPropertyPalette::LayoutTabs(int redraw) {
  if (!m_upper || !m_lower || !m_hWnd) return;
  m_upper->ModifyTabStyle(0, 4, 0);
  m_lower->ModifyTabStyle(0, 4, 0);
  RECT window, client;
  ::GetWindowRect(m_hWnd, &window);
  ::GetClientRect(m_hWnd, &client);
  const int windowWidth = window.right - window.left;
  // The least width each strip is offered when room is short; a strip without tabs needs none.
  const int upperSmall = m_upper->GetTabCount() ? m_upper->CalcCompressedWidth() + 4 : 0;
  const int lowerSmall = m_lower->GetTabCount() ? m_lower->CalcCompressedWidth() + 4 : 0;
  // What each strip can give up: a selected tab keeps its whole width.
  const auto natural = [](CTabCtrl *strip, int &yielding) {
    const int width = strip->CalcNaturalWidth(), selected = strip->GetCurSel();
    yielding = width;
    if (selected >= 0 && selected < strip->GetTabCount())
      yielding -= strip->GetTab(selected).right - strip->GetTab(selected).left;
    return width;
  };
  int upperYielding = 0, lowerYielding = 0;
  const int upperNatural = natural(m_upper, upperYielding);
  const int lowerNatural = natural(m_lower, lowerYielding);
  int extra = std::max(0, windowWidth - (m_baseWidth ? m_baseWidth : windowWidth));
  // A view narrower than the one the base was taken from leaves the strips the client only: past its
  // edge a tab would be cut.
  int available = client.right - extra;
  // A palette grown past its base width for its view lends the strips the room their tabs lack there,
  // rather than cutting their titles beside empty room.
  const int lent = std::clamp(upperNatural + lowerNatural - available, 0, extra);
  // Example: a client of 292 in a window of 300 with a base of 200 gives extra 100 and 192
  // available. Strips of 80 and 140 lack 28, which is lent, leaving 220 available and 72 extra.
  available += lent;
  extra -= lent;
  int upperWidth = available - lowerNatural;
  if (const int both = upperNatural + lowerNatural; available < both) {
    // The tabs that can give up room do so alike, so that every title keeps as much of itself as the row
    // allows (the tool tips tell a cut one whole).
    const int yielding = std::max(1, upperYielding + lowerYielding);
    // Each strip gives up room in proportion to its unselected tabs. Strips of 80 (all yielding)
    // and 140 (60 yielding) in 180 lack 40: the upper loses 40 * 80 / 140 = 22 and gets 58, the
    // lower gets the other 122.
    upperWidth = upperNatural - (both - available) * upperYielding / yielding;
    // The lower strip's least width is reserved first, but the upper strip's own least width wins
    // when there is no room for both.
    upperWidth = std::max(std::min(upperWidth, available - lowerSmall), upperSmall);
  } else if (m_upper->GetCurSel() < 0) {
    // With room to spare, a selected upper strip takes the surplus; otherwise it keeps its natural
    // width and the lower strip gets the rest.
    upperWidth = upperNatural;
  }
  upperWidth = std::max(0, upperWidth);
  RECT upper, lower;
  // The unused width is put on the side away from the edge that stays, so the tabs hold their
  // place on screen while the window grows.
  if (KeepsLeftEdge(m_current)) {
    upper = RECT{0, 0, upperWidth, kStripHeight};
    lower = RECT{upperWidth, 0, std::max<int>(upperWidth, client.right - extra), kStripHeight};
  } else {
    upper = RECT{extra, 0, extra + upperWidth, kStripHeight};
    lower = RECT{extra + upperWidth, 0, std::max<int>(extra + upperWidth, client.right), kStripHeight};
  }
  m_upper->SetRect(upper, 0);
  m_lower->SetRect(lower, 0);
  if (redraw) {
    RECT row{0, 0, client.right, kStripHeight};
    ::InvalidateRect(m_hWnd, &row, FALSE);
    m_upper->Update();
    m_lower->Update();
  }
}

int CPropertyPalette::Ask(unsigned alertId) {
  UCAlert alert;
  alert.SetAlertID(alertId, 0);
  return alert.doAlert(m_hWnd, ucGetStringResource());
}

// Answers 1 to let the selection change and 0 to keep it. An unchanged view is cancelled silently,
// unless it shows a running placement; a changed one is applied or cancelled by the answer to the
// question.
int CPropertyPalette::OnTabChanging(int strip, int index) {
  if (!m_current) return 1;
  const PROPERTYTARGET t = GetPropertyTarget();
  // Stays -1 for the upper strip or a position out of range, which then matches none of the kinds
  // tested below.
  int32_t newKind = -1;
  if (strip == kLowerStrip && m_lower && index >= 0 && index < m_lower->GetTabCount())
    newKind = m_lowerList[static_cast<int>(m_lower->GetTab(index).data)].kind;
  if (strip == kLowerStrip) {
    // These two tabs act as buttons: they start the plug-in again or send the page command, and
    // answering 0 keeps the present view. The plug-in runs only for a drawable raster layer with
    // an open page window.
    if (newKind == PROPERTY_PLUGIN || newKind == PROPERTY_VANISH) {
      if (newKind == PROPERTY_PLUGIN) {
        QVLayer *l = t.handler && t.handler->GetPageDocument() ? t.handler->GetPageDocument()->GetCurrentLayer()
                                                                : nullptr;
        auto *bitmap = dynamic_cast<QVBitmapLayer *>(l);
        if (bitmap && l->CanDrawing() && l->GetLayerType() == QVKIND_RASTER_V3 && t.window)
          m_plugInView->Rerun(t.window->GetPageView(), bitmap);
      } else {
        SendPageCommand(40700);
      }
      return 0;
    }
    if (t.handler && t.handler->GetPageDocument() && t.handler->GetPageDocument()->IsSLToolSelect()) {
      t.handler->GetPageDocument()->ClearSLToolSelect();
      t.handler->UpdateAllViews(0x7ffffffe, 0x30000, nullptr);
    }
  }
  // Resets the flags on every return below. While m_busy is set, SelectViewByKind refuses, so
  // nothing opened by the question, Apply or Cancel can switch tabs midway. With m_autoShown
  // cleared, the tab change that follows does not hide the palette.
  struct Clear {
    CPropertyPalette *p;
    ~Clear() {
      p->m_busy = 0;
      p->m_autoShown = 0;
    }
  } clear{this};
  m_busy = 1;
  const int32_t currentKind = GetCurrentViewKind();
  auto placementKind = [](int32_t k) { return k == PROPERTY_TRANSFORM || k == PROPERTY_TEMPLATE || k == PROPERTY_RESERVED; };
  CReadImageInfo *info = t.handler ? t.handler->GetReadImageInfo() : nullptr;
  // Both tabs show the same running placement, so moving between them ends nothing and needs no
  // question.
  if (info && strip == kLowerStrip && placementKind(newKind) && placementKind(currentKind)) return 1;
  int ask = m_current->HasChanges();
  unsigned alert = PROPERTY_ALERT_APPLY;
  // Leaving a placement's view asks about the placement as a whole: its frame moved on the page (even
  // with its own tab never shown) or its options changed.
  const int placementShown = info && placementKind(currentKind);
  if (info && !ask) {
    if (!m_transformView->HasPlacementTarget()) {
      ask = 1;
      alert = PROPERTY_ALERT_PLACEMENT;
    } else if (placementShown) {
      // The template view is consulted only for the placement kinds that are given a template tab.
      ask = m_transformView->HasChanges() || ((info->kind == 0 || info->kind == 3) && m_templateView->HasChanges());
    }
  }
  // No in a placement's tab throws the picture away, which the question says.
  if (placementShown && alert == PROPERTY_ALERT_APPLY) alert = PROPERTY_ALERT_PLACEMENT_CHANGES;
  if (!ask) {
    // An unchanged placement runs on from the other tab: only a view of its own is ended.
    if (!placementShown) m_current->Cancel();
    return 1;
  }
  // Asked before the question appears, so a view that cannot be left now keeps its tab without
  // troubling the person.
  if (!m_current->CanLeave()) return 0;
  const int answer = Ask(alert);
  if (answer == IDYES) {
    m_current->Apply();
    return 1;
  }
  if (answer == IDNO) {
    m_current->Cancel();
    return 1;
  }
  // Any other answer counts as staying: the tab is refused and the edits remain pending.
  return 0;
}

// Carries out a selection already made in one strip. The tool or modal mode is settled first, then
// the old view is hidden and the new one shown, because the new view's refresh depends on the
// counter set with the mode.
void CPropertyPalette::OnTabSelected(int strip) {
  CTabCtrl *own = strip == kUpperStrip ? m_upper : m_lower;
  CTabCtrl *other = strip == kUpperStrip ? m_lower : m_upper;
  if (!own) return;
  // Only one strip may show a selection, since only one view is current.
  if (other && other->GetCurSel() >= 0) other->SetCurSel(-1, 0);
  LayoutTabs(1);
  CPropertyView *next = nullptr;
  if (own->GetCurSel() >= 0) {
    const UCTArray<TABINFO> &list = strip == kUpperStrip ? m_upperList : m_lowerList;
    next = list[static_cast<int>(own->GetTab(own->GetCurSel()).data)].view;
  }
  // A selection that merely marks the view already shown stops here, without touching its edits or
  // the mode.
  if (next == m_current) return;
  CPropertyView *old = m_current;
  if (!next) {
    ReleaseHeldTool();
    if (old) old->Hide();
    m_current = nullptr;
    return;
  }
  // Puts the earlier value back on every exit, so a nested selection does not clear the mark of
  // the outer one. While the flag is set, SyncTabs leaves the choice of view to this method.
  struct Selecting {
    int32_t &flag;
    int32_t kept;
    ~Selecting() { flag = kept; }
  } selecting{m_selecting, m_selecting};
  m_selecting = 1;
  CBaseApp *app = GetApp();
  PROPERTYTOOLREQUEST request;
  const int asks = next->GetToolRequest(request);
  // A view that holds only the tool takes it without the modal mode, which would close the program to the
  // person meanwhile; the person's tool comes back when such views are left, unless the person took another.
  const int holds = asks && holdsToolOnly(request);
  const int wants = asks && !holds;
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  // The person's tool comes back only if the tool taken for the view is still the current one. The
  // pointers are copied first because ReleaseHeldTool clears them.
  if (tools && !holds && m_toolHeld) {
    CTool *before = m_toolBefore, *taken = m_toolTaken;
    ReleaseHeldTool();
    if (before && tools->GetCurrentTool() == taken) tools->SelectTool(before);
  }
  if (app) {
    if (!m_modalBegun) {
      // A hidden palette is brought up only for a view that asks for a tool or mode, and
      // m_autoShown remembers to hide it when that mode ends.
      if (m_hWnd && next != m_layerView) {
        if (IsWindowVisible(m_hWnd)) {
          ::SetActiveWindow(m_hWnd);
        } else if (asks) {
          ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
          m_autoShown = 1;
        }
      }
      if (wants) BeginModalMode(request);
    } else if (wants) {
      // Modal mode is already running for the previous view, so it carries on and only the tool is
      // changed; the count of 1 lets the new view read its object once.
      if (request.useTool && request.tool)
        if (CToolManager *tools = app->GetToolManager())
          if (CTool *tool = tools->FindTool(request.tool)) tools->SelectTool(tool);
      m_refreshCounter = 1;
    } else {
      app->SetModalMode(0, nullptr);
      m_modalBegun = 0;
      m_refreshCounter = -1;
      if (m_autoShown && m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        m_autoShown = 0;
      }
    }
  }
  if (tools && holds && !m_toolHeld) {
    // The taken tool is read back from the manager, not from the request, so the later comparison
    // still holds when the requested tool was not found or not selected.
    m_toolBefore = tools->GetCurrentTool();
    if (CTool *tool = tools->FindTool(request.tool)) tools->SelectTool(tool);
    m_toolTaken = tools->GetCurrentTool();
    m_toolHeld = 1;
  }
  if (old) old->Hide();
  m_noticePanel->SetShown(0);
  ShowView(next, old && IsLowerView(old) ? 1 : 0, 0);
  // Put back before UpdateTabs, so that SyncTabs may again choose a view itself if the one just
  // shown has lost its tab.
  m_selecting = selecting.kept;
  UpdateTabs();
}

// Called before ShowView, which uses up the count of 1 set here for a single refresh. The page
// window, this palette and the navigator are handed over as the ones to keep.
void CPropertyPalette::BeginModalMode(const PROPERTYTOOLREQUEST &request) {
  CBaseApp *app = GetApp();
  if (!app) return;
  MODALREQUEST modal;
  // The two values differ in bit 4, which is set only when the request brings a tool.
  modal.flags = request.useTool ? 7u : 3u;
  modal.toolKind = request.tool;
  modal.keepDocument = GetPropertyTarget().window;
  modal.keepPalette1 = this;
  modal.keepPalette2 = app->FindPalette(PALETTE_NAVIGATOR);
  app->SetModalMode(1, &modal);
  m_modalBegun = 1;
  m_refreshCounter = 1;
}

// Sets its flag only when this palette's mode was running, so the matching resume does nothing in
// any other case.
void CPropertyPalette::EndModalModeForQuit() {
  CBaseApp *app = GetApp();
  if (!m_modalBegun || !app) return;
  app->SetModalMode(0, nullptr);
  m_modalBegun = 0;
  m_modalEndedForQuit = 1;
}

void CPropertyPalette::ResumeModalModeAfterQuit() {
  if (!m_modalEndedForQuit) return;
  m_modalEndedForQuit = 0;
  // The questions may have closed the page the view showed, or another mode may run now.
  CBaseApp *app = GetApp();
  PROPERTYTOOLREQUEST request;
  if (!app || app->GetModalDepth() > 0 || m_modalBegun || !m_current || !m_hWnd || !GetPropertyTarget().window) return;
  // The view is asked afresh, so the mode starts again only if it still wants one; views that
  // merely hold a tool do without it.
  if (m_current->GetToolRequest(request) && !holdsToolOnly(request)) BeginModalMode(request);
}

// Only forgets the held tool and selects nothing; a caller that wants the earlier tool back must
// copy the pointers beforehand.
void CPropertyPalette::ReleaseHeldTool() {
  m_toolHeld = 0;
  m_toolBefore = m_toolTaken = nullptr;
}

int CPropertyPalette::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  if (control && (control == m_upper || control == m_lower)) {
    const int strip = control == m_upper ? kUpperStrip : kLowerStrip;
    if (code == 1) {
      OnTabSelected(strip);
      return 1;
    }
    if (code == 2) {
      auto *r = static_cast<CONTROLNOTIFYRESULT *>(record);
      const int allow = OnTabChanging(strip, record ? record->value : -1);
      // The sense is reversed for the strip: 0 in the record lets the change go on and 1 stops it.
      if (r) r->result = allow ? 0 : 1;
      return 1;
    }
  }
  return CPaletteWindow::OnControlNotify(control, sent, code, record);
}

void CPropertyPalette::OnSize(int width, int height) {
  LayoutTabs(0);
  CPaletteWindow::OnSize(width, height);
}

// Ends a mode this palette began, since the application would otherwise stay modal without the
// window. The view objects live on until the destructor, so their dialogs can be created again for
// a new window.
void CPropertyPalette::OnDestroy() {
  if (m_modalBegun) {
    if (CBaseApp *app = GetApp()) app->SetModalMode(0, nullptr);
    m_modalBegun = 0;
  }
  for (int i = 0; i < m_upperList.GetSize(); ++i) m_upperList[i].view->DestroyDialogs();
  for (int i = 0; i < m_lowerList.GetSize(); ++i) m_lowerList[i].view->DestroyDialogs();
  m_noticePanel->DestroyInPalette();
  // Cleared before the base class runs, so that nothing reached from there uses a view whose
  // dialogs are gone.
  m_current = nullptr;
  CPaletteWindow::OnDestroy();
  // The window's controls went with it; the page still updates the palette.
  m_upper = nullptr;
  m_lower = nullptr;
}

int CPropertyPalette::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == WM_NCHITTEST && !(m_current && m_current->IsResizable())) {
    result = ::DefWindowProcA(m_hWnd, msg, wParam, lParam);
    // The codes 10 to 17 are the sizing edges and corners, HTLEFT to HTBOTTOMRIGHT. Reported as a
    // plain border, they cannot be dragged, because the shown view decides the size.
    if (result >= 10 && result <= 17) result = HTBORDER;
    return 1;
  }
  if (msg == QV_PROPERTY_WORD_ATTRIBUTES) {
    m_textView->RefreshWordAttributes();
    result = 0;
    return 1;
  }
  return CPaletteWindow::DefProc(msg, wParam, lParam, result);
}
