/*
 * Runs the palette views that edit the grid, the crop marks, rulers and frame lines, and the
 * placement of a template image. Grid and crop marks share one edit: BeginOn keeps the target and
 * saves its state, ShowAt starts the edit with a pending undo item, and End either hands that item
 * to the history or restores the saved state. The ruler view only follows the current layer. The
 * template view keeps its own begun state, because a placement can run on while another tab is
 * shown. Both kinds of edit use the palette's image object to hide the other layers and must show
 * them again before they let go of their target.
 */
#include "app/palettes/propertypageviews.h"

#include "app/dialogs/propertydialogs.h"
#include "app/dialogs/propertygriddlg.h"
#include "app/dialogs/readimagedlgs.h"
#include "app/dialogs/rulerdrawdlgs.h"
#include "app/history/doitem.h"
#include "app/history/doitempageinfo.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/readimageinfo.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"

namespace {

constexpr int kLocked = 7554;

// Takes the match with the lowest index. A null page gives null, as does a page without such a
// layer.
QVLayer *firstOfKind(QVPageDocument *page, uint32_t kind) {
  for (int i = 0; page && i < page->GetLayerCount(); ++i)
    if (page->GetLayer(i)->GetLayerType() == kind) return page->GetLayer(i);
  return nullptr;
}

// Counts types 0 and 10 together. A layer that has only rulers of other types gives 0, which
// HasRulers treats as having none.
int guideRulerCount(const QVLayer *layer) {
  UCTArray<QVRulerObject *> rulers;
  layer->GetTypeRuler(rulers, 0);
  layer->GetTypeRuler(rulers, 10);
  return rulers.GetSize();
}

}  // namespace

void ReturnToLayerView(CPropertyPalette *palette) {
  if (!palette) return;
  if (palette->SelectViewByKind(PROPERTY_LAYER)) {
    palette->Update(0, nullptr);
    return;
  }
  // The layer view could not be selected at once, so the palette goes through the select-area
  // view, updates, and then tries the layer view a second time.
  palette->SelectViewByKind(PROPERTY_SELECTAREA);
  palette->Update(0, nullptr);
  palette->SelectViewByKind(PROPERTY_LAYER);
}

// ---- the shared edit

CPropertyPageEditView::CPropertyPageEditView(CPropertyPalette *palette, int titleId)
    : CPropertyView(palette), m_titleId(titleId) {}

CPropertyPageEditView::~CPropertyPageEditView() = default;

int CPropertyPageEditView::IsLocked() const {
  QVLayer *layer = GetLayer();
  return layer && layer->IsEssentialLocked();
}

// Uses the same lock test as ShowAt, so the space asked for fits what will be shown: the notice or
// the dialog.
RECT CPropertyPageEditView::GetViewRect() { return IsLocked() ? GetNoticeRect() : DialogRect(m_dialog.get()); }

int CPropertyPageEditView::GetToolRequest(PROPERTYTOOLREQUEST &request) {
  request.useTool = 1;
  request.tool = TOOL_REQUEST_HAND;
  return 1;
}

void CPropertyPageEditView::DestroyDialogs() { m_dialog.reset(); }

int CPropertyPageEditView::CanLeave() { return m_dialog ? m_dialog->CanLeave() : 1; }

// A locked layer gets the notice only. StartEdit is not reached, so no layers are hidden and no
// undo item is made.
void CPropertyPageEditView::ShowAt(const RECT &rect) {
  if (IsLocked()) {
    ShowNotice(kLocked, rect);
    return;
  }
  ShowDialog(m_dialog.get(), rect);
  StartEdit();
}

void CPropertyPageEditView::Hide() {
  if (IsLocked())
    HideNotice();
  else
    HideDialog(m_dialog.get(), 1);
}

// Begins on the first layer of the given kind, not on the current one. If the page has none, the
// target is kept with a null layer, and StartEdit then does nothing.
void CPropertyPageEditView::BeginOn(uint32_t layerKind) {
  const PROPERTYTARGET t = GetPropertyTarget();
  if (!t.window) {
    m_target.Clear();
    return;
  }
  m_target.Keep(t.window, t.handler, firstOfKind(t.handler->GetPageDocument(), layerKind));
  m_modified = 0;
  // Must follow Keep, because the overrides read their object through the kept target, and must
  // come before the dialog can change anything.
  SaveState();
  if (m_dialog) {
    if (!m_dialog->IsValid() && PaletteWindow()) m_dialog->CreateInPalette(PaletteWindow());
    m_dialog->Refresh();
  }
}

void CPropertyPageEditView::StartEdit() {
  QVLayer *layer = GetLayer();
  if (!layer) return;
  if (m_palette) {
    // The visible layers are collected before any are hidden; collected afterwards, the list would
    // lack the very layers to be shown again.
    m_palette->GetImage().CollectVisibleLayers(m_target.GetWindow());
    if (m_palette->GetShowImage() == 0) m_palette->GetImage().SetOthersVisible(m_target.GetWindow(), layer, 0, 1);
  }
  // Made before the first change, so it can hold the old state. It may be null, for example when
  // the target is no grid layer, and it is owned here until End hands it on.
  m_pending.reset(MakePendingItem());
}

// Closes the edit. Applying moves the pending item into the history, where it becomes one undo
// step; cancelling puts the saved state back if something changed and drops the item. A target
// that has gone loses its item first, so neither way can record or restore it.
void CPropertyPageEditView::End(int applying) {
  int hint = 0;
  CPageDocHandler *handler = Handler();
  QVLayer *layer = GetLayer();
  const int gone = IsTargetGone();
  if (gone) m_pending.reset();
  if (handler && m_palette && m_palette->GetShowImage() == 0) {
    m_palette->GetImage().SetOthersVisible(m_target.GetWindow(), layer, 1, 0);
    hint = 0x30000;
  }
  if (handler) {
    if (applying) {
      // The history takes ownership through release; a plain get would leave two owners of the
      // item.
      if (m_pending) handler->GetDoManager()->AddItem(m_pending.release());
      if (!gone) handler->GetPageDocument()->PushModify();
    } else {
      if (!gone && HasChanges()) hint |= Restore();
      m_pending.reset();
    }
    // One redraw covers everything collected. Cancelling changed crop marks with the other layers
    // hidden gives 0x30000 | 0x50000 = 0x70000. Applying with the other layers shown leaves 0, and
    // no update is sent from here.
    if (hint) handler->UpdateAllViews(254, hint, nullptr);
  }
  if (m_palette) m_palette->SelectViewByKind(PROPERTY_LAYER);
  // Cleared last, because restoring crop marks goes through SetCropMarks, which sets it again.
  m_modified = 0;
}

// ---- the grid

CPropertyGridView::CPropertyGridView(CPropertyPalette *palette) : CPropertyPageEditView(palette, 7506) {}

void CPropertyGridView::CreateDialogs() {
  if (!m_dialog) m_dialog = std::make_unique<CWPropertyGridDlg>(this);
}

void CPropertyGridView::SaveState() {
  if (auto *grid = dynamic_cast<QVGridLayer *>(GetLayer())) grid->GetGridInfo(m_saved);
}

CDoItem *CPropertyGridView::MakePendingItem() {
  auto *grid = dynamic_cast<QVGridLayer *>(GetLayer());
  return grid ? new CDoItemGridLayer(Handler(), grid) : nullptr;
}

// Does not redraw by itself: the returned bits join the hint that End sends.
int CPropertyGridView::Restore() {
  if (auto *grid = dynamic_cast<QVGridLayer *>(GetLayer())) grid->SetGridInfo(m_saved);
  return 0x10000;
}

// With refresh 0 the grid changes without a redraw. The edit counts as modified either way, so a
// cancel still restores it.
int CPropertyGridView::SetGridSettings(const QVGridLayer::_GRIDINFO &settings, int refresh) {
  auto *grid = dynamic_cast<QVGridLayer *>(GetLayer());
  if (!grid) return 0;
  grid->SetGridInfo(settings);
  if (refresh) Handler()->UpdateAllViews(254, 0x50000, nullptr);
  m_modified = 1;
  return 0;
}

// ---- the crop marks

CPropertyTombowView::CPropertyTombowView(CPropertyPalette *palette) : CPropertyPageEditView(palette, 7505) {}

void CPropertyTombowView::CreateDialogs() {
  if (!m_dialog) m_dialog = std::make_unique<CWPropertyTombowDlg>(this);
}

void CPropertyTombowView::SaveState() {
  if (QVPageInfo *info = PageInfo()) m_saved = *info;
}

QVPageInfo *CPropertyTombowView::PageInfo() const {
  CPageDocHandler *handler = Handler();
  return handler ? handler->GetPageDocument()->GetPageInfo() : nullptr;
}

CDoItem *CPropertyTombowView::MakePendingItem() { return new CDoItemPageInfo(Handler()); }

// Refresh is 0 because End sends the redraw, using the bits returned here.
int CPropertyTombowView::Restore() {
  SetCropMarks(m_saved, 0);
  return 0x50000;
}

// Takes over two choices from the edited mode and leaves the document's other bits alone. Bits 0x1
// and 0x2 are only exchanged: a document with neither gets neither. Of 0x10, 0x20 and 0x40 exactly
// one is set afterwards. Document 0x12 with edited 0x21 becomes 0x11 by the exchange, then 0x01
// when 0x70 is cleared, then 0x21.
uint32_t CPropertyTombowView::MergePageMode(uint32_t document, uint32_t edited) {
  if ((edited & 0x1) && (document & 0x2)) document = (document & ~0x2u) | 0x1u;
  if ((edited & 0x2) && (document & 0x1)) document = (document & ~0x1u) | 0x2u;
  // 0x10 wins over 0x20, and an edited mode with neither falls back to 0x40.
  const uint32_t one = (edited & 0x10) ? 0x10u : (edited & 0x20) ? 0x20u : 0x40u;
  return (document & ~0x70u) | one;
}

// Copies field by field instead of assigning the whole object, so page information that is not
// handled here keeps the document's values. Returns 0 when there is no page to change.
int CPropertyTombowView::SetCropMarks(const QVPageInfo &edited, int refresh) {
  QVPageInfo *info = PageInfo();
  if (!info) return 0;
  QVPageInfo &d = *info;
  d.EnableDimension(edited.IsEnableDimension());
  d.SetTombowWidth(edited.GetTombowWidth());
  // Without dimensions the getters give the page's own height and no ditch.
  d.SetTombowHeight(edited.GetTombowHeight());
  d.SetTombowDitch(edited.GetTombowDitch());
  d.SetEdgeWidth(edited.GetEdgeWidth());
  d.SetEdgeHeight(edited.GetEdgeHeight());
  d.SetEdgeOffsetX(edited.GetEdgeOffsetX());
  d.SetEdgeOffsetY(edited.GetEdgeOffsetY());
  d.SetUnit(edited.GetUnit());
  d.SetTombowMerge(edited.GetTombowMergeSwitch(), edited.GetTombowMerge());
  d.SetPageMode(MergePageMode(d.GetPageMode(), edited.GetPageMode()));
  if (refresh) Handler()->UpdateAllViews(254, 0x50000, nullptr);
  m_modified = 1;
  return 1;
}

// ---- rulers and frame lines

CPropertyRulerView::CPropertyRulerView(CPropertyPalette *palette, int frameLines)
    : CPropertyView(palette), m_mode(frameLines ? 1 : 0) {}

CPropertyRulerView::~CPropertyRulerView() = default;

// The cast gives both branches one common type; the two dialog classes are otherwise unrelated
// pointers to the conditional operator.
CWPropertyDlg *CPropertyRulerView::ModeDialog() const {
  return m_mode ? static_cast<CWPropertyDlg *>(m_frameLineDialog.get()) : m_rulerDialog.get();
}

void CPropertyRulerView::CreateDialogs() {
  if (m_mode && !m_frameLineDialog) m_frameLineDialog = std::make_unique<CWPropertyFrameLineDlg>(this);
  if (!m_mode && !m_rulerDialog) m_rulerDialog = std::make_unique<CWPropertyRulerDlg>(this);
  if (CWPropertyDlg *d = ModeDialog(); d && PaletteWindow()) d->CreateInPalette(PaletteWindow());
}

void CPropertyRulerView::DestroyDialogs() {
  m_rulerDialog.reset();
  m_frameLineDialog.reset();
}

// Decides whether the view has something to edit. An ordinary layer must suit the mode, be visible
// and have at least one counted ruler. A bitmap folder is judged by the layers below it instead,
// with hidden ones left out, and one counted ruler among them is enough.
int CPropertyRulerView::HasRulers(QVLayer *layer) const {
  if (!layer) return 0;
  QVPageDocument *page = layer->GetPageDocument();
  if (!layer->IsBitmapFolderLayer()) {
    const uint32_t kind = layer->GetLayerType();
    // In frame-line mode the two frame kinds qualify by kind alone; the ruler count at the end
    // still has to be above zero.
    const int qualifies = m_mode ? layer->IsFrameLineInLayer() || kind == QVKIND_FRAME_LINE || kind == QVKIND_FRAME_FOLDER
                                 : layer->IsRulerInLayer();
    if (!qualifies || !layer->IsEssentialVisibility()) return 0;
    if (kind == QVKIND_FRAME_FOLDER && layer->IsInvisibleFrame()) return 0;
    return guideRulerCount(layer) > 0;
  }
  if (!page) return 0;
  QVLayerPtrArray lower;
  page->GetLayerArray()->GetLowerIndentLayer(layer, 0, lower);
  int sum = 0;
  for (int i = 0; i < lower.GetSize(); ++i) {
    QVLayer *l = lower[i];
    if (!l->IsEssentialVisibility()) continue;
    if (m_mode ? l->IsFrameLineInLayer() : l->IsRulerInLayer()) sum += guideRulerCount(l);
  }
  return sum > 0;
}

void CPropertyRulerView::Update() {
  const PROPERTYTARGET t = GetPropertyTarget();
  // Cleared first, so a layer without rulers, or a page in another edit mode, leaves no old
  // target. The dialog is refreshed in either case and so shows that there is none.
  m_target.Clear();
  if (t.window && t.handler->GetEditMode() == 0 && HasRulers(t.layer)) m_target.Keep(t.window, t.handler, t.layer);
  if (CWPropertyDlg *d = ModeDialog()) d->Refresh();
}

void CPropertyRulerView::ShowAt(const RECT &rect) { ShowDialog(ModeDialog(), rect); }

void CPropertyRulerView::Hide() {
  HideDialog(m_rulerDialog.get(), 0);
  HideDialog(m_frameLineDialog.get(), 0);
  HideNotice();
}

// ---- template placement

CPropertyTemplateView::CPropertyTemplateView(CPropertyPalette *palette) : CPropertyView(palette) {}

CPropertyTemplateView::~CPropertyTemplateView() = default;

RECT CPropertyTemplateView::GetViewRect() {
  QVLayer *target = GetTarget();
  return target && target->IsEssentialLocked() ? GetNoticeRect() : DialogRect(m_dialog.get());
}

int CPropertyTemplateView::GetToolRequest(PROPERTYTOOLREQUEST &request) {
  request.useTool = 1;
  request.tool = TOOL_REQUEST_HAND;
  return 1;
}

void CPropertyTemplateView::CreateDialogs() {
  if (!m_dialog) m_dialog = std::make_unique<CWPropertyTemplateDlg>(this);
}

void CPropertyTemplateView::DestroyDialogs() { m_dialog.reset(); }

int CPropertyTemplateView::CanLeave() { return m_dialog ? m_dialog->CanLeave() : 1; }

// Depends on the handler's image information as well as on the view's own flag, so a placement
// that was ended elsewhere no longer counts as begun and the next Update starts over.
int CPropertyTemplateView::IsBegun() const {
  CPageDocHandler *handler = m_target.GetHandler();
  return !m_needsBegin && handler && handler->GetReadImageInfo() && m_target.GetLayer();
}

// The other layers are shown again before the target is cleared, because the call needs its
// window. With m_needsBegin set there is nothing to show again, so repeated calls do no harm.
void CPropertyTemplateView::Forget() {
  if (!m_needsBegin && m_palette && m_palette->GetShowImage() == 0)
    m_palette->GetImage().SetOthersVisible(m_target.GetWindow(), nullptr, 1, 1);
  m_target.Clear();
  m_changes = 0;
  m_othersShown = 0;
  m_needsBegin = 1;
}

void CPropertyTemplateView::Update() {
  // A running placement is left alone; starting again would collect the visible layers while the
  // others are hidden.
  if (IsBegun()) return;
  Forget();
  const PROPERTYTARGET t = GetPropertyTarget();
  if (!t.window || !t.layer) return;
  const uint32_t kind = t.layer->GetLayerType();
  // While an image is placed its work layer is current, whatever kind the page made it.
  const bool placing = t.handler && t.handler->GetReadImageInfo();
  if (kind != QVKIND_TEMPLATE && kind != QVKIND_BITMAP && !placing) return;
  m_target.Keep(t.window, t.handler, t.layer);
  if (m_dialog) {
    if (!m_dialog->IsValid() && PaletteWindow()) m_dialog->CreateInPalette(PaletteWindow());
    m_dialog->Refresh();
  }
  m_changes = 0;
  if (m_palette) {
    m_palette->GetImage().CollectVisibleLayers(t.window);
    if (m_palette->GetShowImage() == 0) m_palette->GetImage().SetOthersVisible(t.window, t.layer, 0, 1);
  }
  m_othersShown = 0;
  // Set last, once everything is in place. For a template layer without image information IsBegun
  // stays false even now, so each Update passes through Forget and starts afresh.
  m_needsBegin = 0;
}

void CPropertyTemplateView::ShowAt(const RECT &rect) {
  QVLayer *target = GetTarget();
  if (target && target->IsEssentialLocked()) {
    ShowNotice(kLocked, rect);
    return;
  }
  // Back on a placement that ran on from another tab: its image shows alone again.
  if (m_othersShown && IsBegun() && m_palette && m_palette->GetShowImage() == 0)
    m_palette->GetImage().SetOthersVisible(m_target.GetWindow(), m_target.GetLayer(), 0, 1);
  m_othersShown = 0;
  ShowDialog(m_dialog.get(), rect);
}

void CPropertyTemplateView::Hide() {
  HideDialog(m_dialog.get(), 0);
  HideNotice();
  // Left while its placement runs on: the page shows its other layers meanwhile.
  if (!m_othersShown && IsBegun() && m_palette && m_palette->GetShowImage() == 0) {
    // The flag below records that this view showed the layers, so ShowAt knows to hide them again
    // and a second Hide does not repeat the call.
    m_palette->GetImage().SetOthersVisible(m_target.GetWindow(), m_target.GetLayer(), 1, 1);
    m_othersShown = 1;
  }
}

// The layers change only while a placement is begun, but the palette keeps the setting in any
// case, and the next Update that begins uses it.
void CPropertyTemplateView::SetShowImage(int flag) {
  if (!m_palette) return;
  if (IsBegun()) m_palette->GetImage().SetOthersVisible(m_target.GetWindow(), m_target.GetLayer(), flag, 1);
  m_palette->SetShowImage(flag);
}

void CPropertyTemplateView::End(int applying) {
  CPageDocHandler *handler = m_target.GetHandler();
  // Without a kept target the handler comes from the current page, so a placement this view never
  // began can still be ended.
  if (!handler) handler = GetPropertyTarget().handler;
  // Has to run before the target is cleared, since IsBegun and the call itself read it.
  if (IsBegun() && m_palette && m_palette->GetShowImage() == 0)
    m_palette->GetImage().SetOthersVisible(m_target.GetWindow(), m_target.GetLayer(), 1, 0);
  m_target.Clear();
  if (handler && handler->GetReadImageInfo()) {
    handler->EndPlacement(applying);
    // A placement without a running transform has nothing that would end it.
    if (!handler->GetTransform()) handler->SetReadImageInfo(nullptr);
    handler->UpdateAllViews(8, 0x30000, nullptr);
  }
  m_changes = 0;
  m_othersShown = 0;
  m_needsBegin = 1;
  // Called only after the state is reset, so a Hide or Update during the switch finds no placement
  // begun and leaves the layers' visibility alone.
  ReturnToLayerView(m_palette);
  // Only the value 1 is reset; another value stays as it is.
  if (CBaseApp *app = GetApp(); app && app->placingImage == 1) app->placingImage = 0;
  if (HWND main = ucwGetMainWnd()) ::SetFocus(main);
}
