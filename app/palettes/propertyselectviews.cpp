/*
 * Two property palette views and a helper that copies a template layer's facts into the read-image
 * state. The selection view holds no edit of its own: it asks the page handler whether an area is
 * selected and swaps its dialog for a notice when the answer changes. The transform view attaches
 * to the handler's running transform in Begin, which installs m_data as its property together with
 * a changed callback. Each callback passes through TransformChanged, which brings the shown totals
 * up to date, and then refreshes the dialog. End and TransformEnded both let the transform go and
 * set m_needsBegin, without which Update would not attach again.
 */
#include "app/palettes/propertyselectviews.h"

#include <algorithm>
#include <cmath>

#include "app/dialogs/propertydialogs.h"
#include "app/dialogs/propertyselectdlg.h"
#include "app/dialogs/transformdlgs.h"
#include "app/palettes/propertypageviews.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/readimageinfo.h"
#include "app/view/selectarea.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kNoSelection = 7551;
constexpr int kSelectionChanged = 27;

}  // namespace

// The pointer is stored before the checks, so null clears the target. A layer that is neither a
// template nor a folder still becomes the target, but the kind and the copied name, bit count and
// resolution keep their earlier values.
void CReadImageInfo::SetTemplateLayer(QVLayer *layer) {
  targetLayer = layer;
  if (!layer) return;
  const uint32_t k = layer->GetLayerType();
  if (k != QVKIND_TEMPLATE && k != QVKIND_FOLDER) return;
  kind = KIND_LAYOUT2;
  targetName = layer->GetName();
  targetBitCount = layer->GetBitCount();
  targetResolution = layer->GetResolution();
  targetKind = k;
}

// ---- the selection

CPropertySelectAreaView::CPropertySelectAreaView(CPropertyPalette *palette) : CPropertyView(palette) {}

// Defined here and not in the header, which only forward declares the dialog classes: unique_ptr
// needs the complete type to delete one. The same holds for the transform view's destructor.
CPropertySelectAreaView::~CPropertySelectAreaView() = default;

// No page handler or no select area counts as no selection, just as state 0 does.
int CPropertySelectAreaView::HasSelection() {
  const PROPERTYTARGET t = GetPropertyTarget();
  CSelectArea *area = t.handler ? t.handler->GetSelectArea() : nullptr;
  return area && area->GetState() != 0;
}

// Skipped while another view is current; ShowAt tests the selection again itself, so nothing is
// missed.
void CPropertySelectAreaView::OnEvent(int type, intptr_t, void *) {
  if (type == kSelectionChanged && m_palette && m_palette->GetCurrentViewKind() == PROPERTY_SELECTAREA) Update();
}

RECT CPropertySelectAreaView::GetViewRect() { return HasSelection() ? DialogRect(m_dialog.get()) : GetNoticeRect(); }

void CPropertySelectAreaView::CreateDialogs() {
  if (!m_dialog) m_dialog = std::make_unique<CWPropertySelectAreaDlg>(this);
  if (HWND palette = PaletteWindow()) m_dialog->CreateInPalette(palette);
}

void CPropertySelectAreaView::DestroyDialogs() { m_dialog.reset(); }

CWPropertyDlg *CPropertySelectAreaView::GetDialog() const { return m_dialog.get(); }

void CPropertySelectAreaView::Update() {
  // m_notice records which of the two faces is up. ShowView is called only when the face changes;
  // a selection that merely changes refreshes the dialog in place.
  if (HasSelection()) {
    if (m_notice) {
      HideNotice();
      if (m_palette) m_palette->ShowView(this, -1, 1);
      return;
    }
    m_target = GetPropertyTarget().handler;
    if (m_dialog) m_dialog->Refresh();
    return;
  }
  // With the notice already up there is nothing to switch. The flag is set before ShowView below,
  // so an Update arriving from within that call would stop here.
  if (m_notice) return;
  HideDialog(m_dialog.get(), 0);
  m_notice = 1;
  if (m_palette) m_palette->ShowView(this, -1, 1);
}

void CPropertySelectAreaView::ShowAt(const RECT &rect) {
  if (HasSelection()) {
    HideNotice();
    ShowDialog(m_dialog.get(), rect);
  } else {
    ShowNotice(kNoSelection, rect);
  }
}

void CPropertySelectAreaView::Hide() {
  HideDialog(m_dialog.get(), 0);
  HideNotice();
}

// ---- the transform

CPropertyTransformView::CPropertyTransformView(CPropertyPalette *palette) : CPropertyView(palette) { ResetValues(); }

CPropertyTransformView::~CPropertyTransformView() = default;

void CPropertyTransformView::GetTitle(UCString &out) {
  out = PropertyString(m_mode == 1 ? 7521 : m_mode == 2 ? 7522 : m_mode == 3 ? 7523 : 7515);
}

// The choice follows m_type, so changing the type changes which dialog every caller gets. The
// result is null before CreateDialogs and after DestroyDialogs.
CWPropertyDlg *CPropertyTransformView::GetShownDialog() const {
  return m_type == TRANSFORM_MODE_MESH ? static_cast<CWPropertyDlg *>(m_meshDialog.get()) : m_dialog.get();
}

RECT CPropertyTransformView::GetViewRect() { return m_transform ? DialogRect(GetShownDialog()) : GetNoticeRect(); }

int CPropertyTransformView::GetToolRequest(PROPERTYTOOLREQUEST &request) {
  request.useTool = 0;
  request.tool = 0;
  return 1;
}

// Makes only the dialog objects. Their windows come later, in Begin or RefreshTransformDialog,
// once the palette has a window.
void CPropertyTransformView::CreateDialogs() {
  if (!m_dialog) m_dialog = std::make_unique<CWPropertyTransformDlg>(this);
  if (!m_meshDialog) m_meshDialog = std::make_unique<CWPropertyTransformMeshDlg>(this);
}

void CPropertyTransformView::DestroyDialogs() {
  m_dialog.reset();
  m_meshDialog.reset();
}

int CPropertyTransformView::CanLeave() {
  CWPropertyDlg *d = GetShownDialog();
  return d ? d->CanLeave() : 1;
}

void CPropertyTransformView::ShowAt(const RECT &rect) { ShowDialog(GetShownDialog(), rect); }

void CPropertyTransformView::Hide() {
  CWPropertyDlg *d = GetShownDialog();
  const PROPERTYTARGET t = GetPropertyTarget();
  const int pending = t.handler && t.handler->GetReadImageInfo();
  HideDialog(d, pending ? 0 : 1);
}

// A key that cannot be opened leaves the members as they are. The three settings are held twice:
// m_data is the copy the transform is given, so it must follow the members after a load.
void CPropertyTransformView::LoadSettings(UCRegKey &key) {
  UCRegKey sub;
  if (!sub.Open(key, kTransformSettingsKey, UCRegKey::kRead)) return;
  sub.GetValue(m_fixRatio, "FixRatio");
  sub.GetValue(m_antiAlias, "AntiAlias");
  sub.GetValue(m_keepSource, "NotDeleteOrg");
  m_data.FixRatio = m_fixRatio;
  m_data.AntiAlias = m_antiAlias;
  m_data.NotDeleteOrg = m_keepSource;
}

// Written from the members, not from m_data: a change made in m_data alone would not be saved.
void CPropertyTransformView::SaveSettings(UCRegKey &key) {
  UCRegKey sub;
  if (!sub.Open(key, kTransformSettingsKey, UCRegKey::kWrite)) return;
  sub.SetValue(m_fixRatio, "FixRatio");
  sub.SetValue(m_antiAlias, "AntiAlias");
  sub.SetValue(m_keepSource, "NotDeleteOrg");
}

int CPropertyTransformView::HasChanges() {
  // A placement's frame is dragged on the page before its tab was ever shown, too.
  CTransform *transform = m_transform;
  if (!transform)
    if (CPageDocHandler *handler = GetPropertyTarget().handler; handler && handler->GetReadImageInfo())
      transform = handler->GetTransform();
  if (!transform) return 0;
  // Before Begin has run, m_type may still describe an earlier transform, so the transform is
  // asked for its own mode.
  if ((m_transform ? m_type : transform->GetMode()) == TRANSFORM_MODE_MESH) {
    CTransformMesh *mesh = transform->GetMesh();
    return mesh && mesh->IsModified();
  }
  // A placement's image derived again records a step of the frame as it stands: only a frame that
  // moved from where the transform began counts.
  const UCTArray<CTransform::TRANSFORM_ITEM> &history = transform->GetHistory();
  const int base = transform->GetHistoryBase();
  // The entry at the base is the starting frame, so a change needs at least one entry after it:
  // with base 0, one entry means unchanged, while two go on to the corner comparison.
  if (history.GetSize() <= base + 1) return 0;
  const UCPointD *now = transform->GetCorners();
  // The comparison is exact and looks only at where the frame is now: one dragged away and back to
  // the very same corners counts as unchanged.
  for (int i = 0; i < 4; ++i)
    if (now[i].x != history[base].corners[i].x || now[i].y != history[base].corners[i].y) return 1;
  return 0;
}

// An image from a file or a layered file counts even without a target layer; other kinds need one.
int CPropertyTransformView::HasPlacementTarget() const {
  const PROPERTYTARGET t = GetPropertyTarget();
  CReadImageInfo *info = t.handler ? t.handler->GetReadImageInfo() : nullptr;
  return info && (info->targetLayer || info->kind == CReadImageInfo::KIND_IMAGE_FILE ||
                  info->kind == CReadImageInfo::KIND_LAYERED_FILE);
}

void CPropertyTransformView::SetTransformType(int32_t type) {
  m_type = type;
  if (m_transform) m_transform->SetMode(type);
}

void CPropertyTransformView::RefreshTransformDialog() {
  CWPropertyDlg *d = GetShownDialog();
  if (!d) return;
  if (!d->IsValid() && PaletteWindow()) d->CreateInPalette(PaletteWindow());
  d->Refresh();
}

// 100 percent, no move and no rotation form the neutral step: folding it into the totals changes
// nothing.
void CPropertyTransformView::ResetValues() {
  m_stepWidth = m_totalWidth = m_stepHeight = m_totalHeight = 100;
  m_stepMoveX = m_stepMoveY = m_positionX = m_positionY = UCLength(0, 2);
  m_stepRotation = m_totalRotation = 0;
  m_spare = 1;
  m_isRectangle = 1;
}

// Flag 0 folds the entered step into the totals, and flag 1 works the totals out again from the
// frame's corners. A mesh has no such values and is left out.
void CPropertyTransformView::TransformChanged(int flag, int type) {
  if (!m_transform || m_type == TRANSFORM_MODE_MESH) return;
  CPageDocHandler *handler = GetHandler();
  const double resolution = handler && handler->GetPageDocument() ? handler->GetPageDocument()->GetBaseResolution() : 600.0;
  // The position is the smallest x and y of all four corners, so a turned frame reports its
  // bounding box: (10,20), (5,60), (50,70), (55,30) gives 5 and 20. The result keeps the unit the
  // position already had.
  auto cornerBox = [&] {
    const UCPointD *c = m_transform->GetCorners();
    double left = c[0].x, top = c[0].y;
    for (int i = 1; i < 4; ++i) {
      left = std::min(left, c[i].x);
      top = std::min(top, c[i].y);
    }
    m_positionX = UCLength(UCLength(left, 0, resolution).GetAs(m_positionX.GetUnit()), m_positionX.GetUnit(), resolution);
    m_positionY = UCLength(UCLength(top, 0, resolution).GetAs(m_positionY.GetUnit()), m_positionY.GetUnit(), resolution);
  };
  if (flag == 0) {
    // Percentages multiply: a total of 50 with a step of 200 becomes 50 * 200 / 100 = 100.
    m_totalWidth *= m_stepWidth / 100;
    m_totalHeight *= m_stepHeight / 100;
    if (type == 2 || type == 3) {
      cornerBox();
    } else {
      m_positionX = UCLength(m_positionX.GetAs(m_positionX.GetUnit()) + m_stepMoveX.GetAs(m_positionX.GetUnit()),
                             m_positionX.GetUnit(), resolution);
      m_positionY = UCLength(m_positionY.GetAs(m_positionY.GetUnit()) + m_stepMoveY.GetAs(m_positionY.GetUnit()),
                             m_positionY.GetUnit(), resolution);
    }
    m_totalRotation += m_stepRotation;
    // Brings the sum back by one turn: 350 + 20 = 370 becomes 10, while exactly 360 stays 360.
    if (m_totalRotation > 360) m_totalRotation -= 360;
    if (m_totalRotation < -360) m_totalRotation += 360;
    // The step returns to neutral only after it was folded in; left standing, it would be applied
    // again with the next change.
    m_stepWidth = m_stepHeight = 100;
    m_stepMoveX = m_stepMoveY = UCLength(0, m_stepMoveX.GetUnit());
    m_stepRotation = 0;
  } else if (flag == 1) {
    cornerBox();
    // Sizes against the begin frame, the angle from the middles of the left and right sides.
    const UCPointD *c = m_transform->GetCorners(), *b = m_transform->GetBeginCorners();
    auto len = [](const UCPointD &p, const UCPointD &q) { return std::hypot(q.x - p.x, q.y - p.y); };
    // Corners run top left, bottom left, bottom right, top right, so 0 to 3 is the top side and 0
    // to 1 the left.
    const double w0 = len(b[0], b[3]), h0 = len(b[0], b[1]);
    const double top = len(c[0], c[3]), bottom = len(c[1], c[2]), left = len(c[0], c[1]), right = len(c[3], c[2]);
    const double ratio = ReadImageRatio();
    // Opposite sides are averaged: top 90 and bottom 110 against a begin width of 200 give 50
    // percent at ratio 1. A begin side of length zero keeps the last total and avoids a division
    // by zero.
    if (w0 > 0) m_totalWidth = ratio * 100 * (top + bottom) / 2 / w0;
    if (h0 > 0) m_totalHeight = ratio * 100 * (left + right) / 2 / h0;
    const double dot = (c[3].x - c[0].x) * (c[1].x - c[0].x) + (c[3].y - c[0].y) * (c[1].y - c[0].y);
    const double near = 0.01;
    // Opposite sides may differ by one percent (100 and 99 pass, 100 and 98 do not). The dot
    // product of the two sides at the first corner is zero at a right angle; one percent of their
    // product allows roughly half a degree. The floor of 1.0 keeps that margin from vanishing on
    // tiny frames.
    m_isRectangle = std::fabs(top - bottom) <= near * std::max(top, bottom) &&
                    std::fabs(left - right) <= near * std::max(left, right) &&
                    std::fabs(dot) <= near * std::max(1.0, top * left);
    const UCPointD ml((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2), mr((c[3].x + c[2].x) / 2, (c[3].y + c[2].y) / 2);
    // The sign is turned because y grows towards the bottom side: a right middle 10 across and 10
    // down from the left one gives -45. Tiny angles, negative zero among them, become a plain 0.
    double angle = -std::atan2(mr.y - ml.y, mr.x - ml.x) * 180 / 3.14159265358979323846;
    if (std::fabs(angle) < 0.001) angle = 0;
    m_totalRotation = angle;
  }
}

// A ratio of zero or less also counts as 1, which keeps the totals from collapsing.
double CPropertyTransformView::ReadImageRatio() const {
  CPageDocHandler *handler = GetHandler();
  CReadImageInfo *info = handler ? handler->GetReadImageInfo() : nullptr;
  return info && info->ratio > 0 ? info->ratio : 1.0;
}

// Answers 0 for a transform the view does not hold, including one End has already let go. The
// property is taken off only if it is this view's, and the callback is dropped because it captures
// the view.
int CPropertyTransformView::TransformEnded(CTransform *transform) {
  if (!transform || transform != m_transform) return 0;
  if (transform->GetProperty() == &m_data) transform->SetProperty(nullptr);
  m_data.changed = nullptr;
  m_transform = nullptr;
  m_needsBegin = 1;
  return 1;
}

int CPropertyTransformView::Begin() {
  if (m_needsBegin != 1) {
    if (CWPropertyDlg *d = GetShownDialog()) d->SetShown(d->IsValid() ? 1 : 0);
    return 0;
  }
  const PROPERTYTARGET t = GetPropertyTarget();
  if (!t.window) return 0;
  // Kept before anything else, as GetHandler, which TransformChanged relies on, answers from
  // m_page.
  m_page.Keep(t.window, t.handler, nullptr);
  m_transform = t.handler->GetTransform();
  if (!m_transform && t.layer && t.layer->GetLayerType() == QVKIND_TEMPLATE && !t.handler->GetReadImageInfo()) {
    // The template is placed again from its source on its own corners; a placement that cannot start
    // leaves nothing behind that would hold up the next import.
    CPageView *view = t.window->GetPageView();
    if (view && t.handler->EditTemplateLayer(view, t.layer)) m_transform = t.handler->GetTransform();
  }
  // Leaves m_needsBegin at 1, so the next Update tries again.
  if (!m_transform) return 0;
  m_type = m_transform->GetMode();
  m_placementPending = m_interpolation = m_newLayer = 0;
  if (m_type == TRANSFORM_MODE_MESH) {
    m_showKeepSource = !m_transform->GetFilter();
    // A property set by someone else stays; End and TransformEnded likewise remove only m_data.
    if (m_transform->GetProperty() == nullptr) m_transform->SetProperty(&m_data);
    m_data.changed = [this](int, int) {
      if (m_transform) RefreshTransformDialog();
    };
    m_newLayer = m_transform->GetTargets().GetSize() == 0;
    if (CTransformMesh *mesh = m_transform->GetMesh(); mesh && mesh->GetColumns() == 0)
      mesh->SetGrid(mesh->GetColumns(), mesh->GetRows());
    RefreshTransformDialog();
    m_needsBegin = 0;
    return 1;
  }
  CReadImageInfo *info = t.handler->GetReadImageInfo();
  if (info) {
    m_placementPending = 1;
    m_interpolation = info->kind != 1 && info->kind != 2;
  } else {
    m_newLayer = m_transform->GetTargets().GetSize() == 0;
    // One target with 8 bits or more that is not QVKIND_VECTOR_V4 is enough.
    for (int i = 0; i < m_transform->GetTargets().GetSize(); ++i) {
      QVLayer *l = m_transform->GetTargets()[i];
      if (l->GetBitCount() > 7 && l->GetLayerType() != QVKIND_VECTOR_V4) m_interpolation = 1;
    }
  }
  // The totals survive only for a placement with a target layer and more than one history entry,
  // that is, one already worked on. With a single entry they start afresh.
  if (!info || !info->targetLayer || m_transform->GetHistory().GetSize() <= 1) ResetValues();
  const double resolution = t.handler->GetPageDocument()->GetBaseResolution();
  if (info && info->targetLayer) {
    m_stepMoveX = m_stepMoveY = UCLength(0, 0, resolution);
  } else {
    const UCPointD *c = m_transform->GetCorners();
    m_positionX = UCLength(c[0].x, 0, resolution);
    m_positionY = UCLength(c[0].y, 0, resolution);
    m_stepMoveX = m_stepMoveY = UCLength(0, 0, resolution);
  }
  m_showKeepSource = !info && !m_transform->GetFilter();
  // Must follow the choices above, since a filter overrides whatever they set.
  if (m_transform->GetFilter()) m_interpolation = 0;
  if (m_transform->GetProperty() == nullptr) m_transform->SetProperty(&m_data);
  // Each step of the frame folds into the shown values, which the dialog then shows.
  m_data.changed = [this](int recorded, int kind) {
    if (!m_transform) return;
    // Recorded 1 with kind 2 folds the step (flag 0); recorded 0, or kind 10, reads the corners
    // instead (flag 1).
    TransformChanged(recorded && kind != 10 ? 0 : 1, kind);
    RefreshTransformDialog();
  };
  if (m_dialog) {
    if (!m_dialog->IsValid() && PaletteWindow()) m_dialog->CreateInPalette(PaletteWindow());
    // A placement's form shows where its frame stands from the start, not blank until the first move.
    if (info) TransformChanged(1, m_type);
    m_dialog->Refresh();
  }
  m_needsBegin = 0;
  return 1;
}

void CPropertyTransformView::End(int applying) {
  CPageDocHandler *handler = GetHandler();
  if (handler && (m_transform || handler->GetReadImageInfo())) {
    // Detached before the placement ends, so that the transform cannot call back into this view
    // while it is being ended.
    if (m_transform && m_transform->GetProperty() == &m_data) m_transform->SetProperty(nullptr);
    m_data.changed = nullptr;
    // Let go first: the handler tells the view of every transform it ends.
    m_transform = nullptr;
    handler->EndPlacement(applying);
    // A placement without a running transform has nothing that would end it.
    if (!handler->GetTransform()) handler->SetReadImageInfo(nullptr);
    m_transform = nullptr;
    handler->UpdateAllViews(8, 0x30000, nullptr);
  }
  m_transform = nullptr;
  // Set only after the handler is done: for a view that had begun, an Update arriving during
  // EndPlacement returns early from Begin and does not attach to the transform being ended.
  m_needsBegin = 1;
  ReturnToLayerView(m_palette);
  // Only the value 1 is cleared; any other state is left alone.
  if (CBaseApp *app = GetApp(); app && app->placingImage == 1) app->placingImage = 0;
}
