/*
 * Restores single layer settings by swapping between a before state and an after state. Apart from
 * the two frame folder records, which just store a value to switch, the after state is read from
 * the layer at the first Undo unless it was supplied earlier, so Redo depends on that having
 * happened. The property, attribute, filter, frame area and grid records keep a pointer to their
 * layer; the others keep a layer ID and look it up again for each step, doing without the layer if
 * it is gone. Apply methods write the state and OR bits into the report's flags, which tell the
 * caller what to refresh.
 */
#include "app/history/doitemsetting.h"

#include "app/history/domanager.h"
#include "app/history/doowner_p.h"
#include "app/3d/c3dltcontrol.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/tones/qvtonelayer.h"
#include "platform/ulw/ulmath.h"

namespace {

// Answers null when the owner has no layer array or the ID is -1, the value the records here use
// for "no layer". Callers check for null before they use the result.
QVLayer *FindLayer(CPageDocHandler *owner, int32_t id) {
  QVLayerArray *layers = DoOwnerLayers(owner);
  return layers && id != -1 ? layers->FindLayerID(id) : nullptr;
}

// Guards the static_cast to QVToneLayer in the tone records: raster V3 layers pass as well as tone
// layers. Null answers 0.
int IsToneKind(const QVLayer *layer) {
  return layer && (layer->GetLayerType() == QVKIND_TONE || layer->GetLayerType() == QVKIND_RASTER_V3);
}

// Unlike IsToneKind this does not accept null.
int IsGrayRaster(const QVLayer *layer) { return layer->GetLayerType() == QVKIND_RASTER_V3 && layer->GetBitCount() == 8; }

// Creates a filter of the same type and then copies the contents into it. The caller owns the
// result; null stands for a layer without a filter and is passed through.
QVFilter *CopyFilter(const QVFilter *source) {
  if (!source) return nullptr;
  QVFilter *copy = QVFilter::CreateFilter(source->GetType());
  if (copy) copy->Copy(*source);
  return copy;
}

}  // namespace

// ---- properties

CDoItemLayerProperty::CDoItemLayerProperty(CPageDocHandler *owner, QVLayer *layer) : CDoItem(owner), m_target(layer) {
  // The layer is read right away, so the record must be constructed before the setting is changed.
  m_before = new _LAYER_PROP;
  layer->GetProperty(*m_before);
  SetNameById(5503);
}

// The qualified name states that this class's version runs; virtual dispatch in a destructor would
// not reach a derived override anyway.
CDoItemLayerProperty::~CDoItemLayerProperty() { CDoItemLayerProperty::ReleaseData(); }

// Setting the pointers to null lets the destructor run this again after an earlier release, and
// makes later Undo and Redo calls return without touching the layer.
void CDoItemLayerProperty::ReleaseData() {
  delete m_before;
  delete m_after;
  m_before = m_after = nullptr;
}

// Compares field by field and writes just the differences, so the flags describe what really
// changed. If opacity and main colour both differ, 0x30002 and 0x230002 combine to 0x230002.
void CDoItemLayerProperty::Apply(UNDO_REPORT &report, const _LAYER_PROP &p) {
  QVLayer *l = m_target;
  if (!(l->GetName() == p.name)) {
    l->SetName(p.name);
    report.flags |= 0x30000;
  }
  // The stored value is a percentage, and GetTransparency(1) reads on that scale, but the setter
  // without a second argument takes the 256 scale: 50 becomes 50 * 256 / 100 = 128. The mask
  // opacity below works the same way.
  if (p.opacity != l->GetTransparency(1)) {
    l->SetTransparency(ulMulDiv(p.opacity, 256, 100));
    report.flags |= 0x30002;
  }
  if (p.maskOpacity != l->GetMaskTransparency(1)) {
    l->SetMaskTransparency(ulMulDiv(p.maskOpacity, 256, 100));
    report.flags |= 0x30002;
  }
  if (p.lock != l->IsLocked()) {
    l->Lock(p.lock);
    // Comes after Lock, so the refresh works with the new lock value.
    if (QVLayerArray *layers = DoOwnerLayers(m_owner)) layers->RefreshLowerStatus(l);
    report.flags |= 0x30000;
  }
  if (p.printability != l->GetPrintability()) {
    l->SetPrintability(p.printability);
    report.flags |= 0x20000;
  }
  if (p.colorize != l->IsColorize()) {
    l->Colorize(p.colorize);
    report.flags |= 0x230002;
  }
  if (p.mainColor != l->GetMainColor()) {
    l->SetMainColor(p.mainColor);
    report.flags |= 0x230002;
  }
  if (p.subColor != l->GetSubColor()) {
    l->SetSubColor(p.subColor);
    report.flags |= 0x230002;
  }
  if (p.maskColor != l->GetMaskColor()) {
    l->SetMaskColor(p.maskColor);
    report.flags |= 0x230002;
  }
  if (p.paletteColor != l->GetPaletteColor()) {
    l->SetPaletteColor(p.paletteColor);
    report.flags |= 0x30000;
  }
  int type = 0, threshold = 0;
  // Read before the trace type is written below: the mask area test needs the type the layer has
  // now, not the one being restored.
  l->GetMonoTraceType(type, threshold);
  const int gray = IsGrayRaster(l);
  // When a gray raster goes from trace type 3 back to 0, type is still 3 here, so the mask area is
  // restored before the layer leaves that type.
  if ((l->GetLayerType() == QVKIND_TONE || (gray && type == 3)) && p.visibleMaskArea != l->IsVisibleMaskArea()) {
    l->SetVisibleMaskArea(p.visibleMaskArea);
    report.flags |= 0x20002;
  }
  // The two ruler settings are compared and written just for bitmap folder layers.
  if (l->IsBitmapFolderLayer()) {
    if (p.layerizeRuler != l->GetLayerizeRuler()) {
      l->SetLayerizeRuler(p.layerizeRuler);
      report.flags |= 0x30000;
    }
    if (p.invisibleRuler != l->GetInvisibleRuler()) {
      l->SetInvisibleRuler(p.invisibleRuler);
      report.flags |= 0x30002;
    }
  }
  // The trace type setter turns type 3 into a gray tone and keeps the tone type when it leaves it.
  if (gray && (static_cast<int>(p.monoTraceType) != type || p.threshold != threshold)) {
    l->SetMonoTraceType(static_cast<int>(p.monoTraceType), p.threshold);
    report.flags |= 0x20002;
  }
  if (p.blendMode != l->GetBlendMode()) {
    l->SetBlendMode(p.blendMode);
    report.flags |= 0x10002;
  }
}

void CDoItemLayerProperty::Undo(UNDO_REPORT &report) {
  if (!m_before) return;
  // Taken once, before Apply overwrites the layer. It holds the whole property set at this moment,
  // including fields that were changed after the recorded step, and Redo brings those back too.
  if (!m_after) {
    m_after = new _LAYER_PROP;
    m_target->GetProperty(*m_after);
  }
  Apply(report, *m_before);
  // Undo takes back one modification and Redo adds it again with PushModify, so a pair leaves the
  // count balanced.
  m_target->PopModify();
}

void CDoItemLayerProperty::Redo(UNDO_REPORT &report) {
  // Without an earlier Undo there is no after state, and the layer already has the newer settings.
  if (!m_after) return;
  Apply(report, *m_after);
  m_target->PushModify();
}

// ---- attribute words

CDoItemLayerAttribute::CDoItemLayerAttribute(CPageDocHandler *owner, QVLayer *layer)
    : CDoItem(owner),
      m_target(layer),
      m_beforeAttribute(layer->GetSpecialAttribute()),
      m_beforeRefer(layer->IsReferLayer()) {}

void CDoItemLayerAttribute::Undo(UNDO_REPORT &report) {
  // The all-ones word marks the after values as not taken. The refer flag has no marker of its own
  // and is always read together with the attribute.
  if (m_afterAttribute == 0xFFFFFFFFu) {
    m_afterAttribute = m_target->GetSpecialAttribute();
    m_afterRefer = m_target->IsReferLayer();
  }
  m_target->SetSpecialAttribute(m_beforeAttribute);
  m_target->SetReferLayer(m_beforeRefer);
  m_target->PopModify();
  report.flags |= 0x10000;
}

void CDoItemLayerAttribute::Redo(UNDO_REPORT &report) {
  m_target->SetSpecialAttribute(m_afterAttribute);
  m_target->SetReferLayer(m_afterRefer);
  m_target->PushModify();
  report.flags |= 0x10000;
}

// ---- filter

CDoItemLayerFilter::CDoItemLayerFilter(CPageDocHandler *owner, QVBitmapLayer *layer)
    : CDoItem(owner), m_target(layer), m_before(CopyFilter(layer->GetFilter())) {}

CDoItemLayerFilter::~CDoItemLayerFilter() { CDoItemLayerFilter::ReleaseData(); }

void CDoItemLayerFilter::ReleaseData() {
  delete m_before;
  delete m_after;
  m_before = m_after = nullptr;
}

// Installs a fresh copy instead of the stored filter, because the stored one must survive further
// undo and redo steps and is deleted by ReleaseData. A null stored filter removes the layer's
// filter.
void CDoItemLayerFilter::Apply(UNDO_REPORT &report, const QVFilter *stored) {
  QVFilter *copy = CopyFilter(stored);
  // The copy has to be tied to this layer before it is installed.
  if (copy) copy->SetLayer(dynamic_cast<QVBitmapLayer *>(m_target));
  m_target->SetFilter(copy);
  // The reduced images show the drawing of the filter that was: made again at the next save.
  m_target->GetLowOffscreen().Destroy();
  report.flags |= 0x10002;
}

void CDoItemLayerFilter::Undo(UNDO_REPORT &report) {
  // Null means both "not taken" and "the layer had no filter". For a removed filter, each undo
  // therefore looks again and finds none again, which gives the same result.
  if (!m_after) m_after = CopyFilter(m_target->GetFilter());
  Apply(report, m_before);
  m_target->PopModify();
}

void CDoItemLayerFilter::Redo(UNDO_REPORT &report) {
  Apply(report, m_after);
  m_target->PushModify();
}

// ---- frame area

namespace {

// Null for layers that are not bitmap layers; the frame area code uses that as its type test.
QVBitmapLayer *AsBitmap(QVLayer *layer) { return dynamic_cast<QVBitmapLayer *>(layer); }

// The area is kept in page coordinates and turned back with PageToLayer when it is applied, so it
// is tied to the page and not to the layer's own coordinates.
UCRect PageFrameArea(QVLayer *layer) { return layer->LayerToPage(layer->GetFrameArea()); }

}  // namespace

CDoItemLayerFrameArea::CDoItemLayerFrameArea(CPageDocHandler *owner, QVLayer *layer) : CDoItem(owner), m_target(layer) {
  // CanMerge compares this kind, so it must be set before the record is offered to the history.
  m_kind = DOITEM_KIND_LAYERFRAMEAREA;
  if (AsBitmap(layer)) m_before = PageFrameArea(layer);
  SetNameById(5262);
}

// The kind is checked first because it is what makes the static_cast valid. Merging loses nothing:
// the first record has the oldest area, and the newest is read from the layer at undo. Areas
// starting at 10, then 20, then 30 become one step from 10 to 30.
int32_t CDoItemLayerFrameArea::CanMerge(CDoItem *next) {
  return next && next->GetKind() == m_kind && static_cast<CDoItemLayerFrameArea *>(next)->m_target == m_target;
}

void CDoItemLayerFrameArea::Apply(UNDO_REPORT &report, const UCRect &pageArea) {
  QVBitmapLayer *bitmap = AsBitmap(m_target);
  if (!bitmap) return;
  const UCRect area = m_target->PageToLayer(pageArea);
  bitmap->SetFrameArea(area);
  // A folder with a 3D layout keeps a second copy of the frame rectangle, which must follow the
  // frame area, and its control is refreshed after both are set.
  if (QVFolderLayer *folder = QVFolderLayer::LayerTo3DLTLayer(m_target)) {
    folder->Set3DLTFrameRect(area);
    Refresh3DLTControl(report.view, folder, 0);
  }
  // The refresh is queued in the history instead of being done here; it stays queued until the
  // history handles it.
  if (CDoManager *history = DoOwnerHistory(m_owner)) history->AddDelayedRefresh(m_target, DOITEM_KIND_LAYERFRAMEAREA);
  report.flags |= 0x3;
}

void CDoItemLayerFrameArea::Undo(UNDO_REPORT &report) {
  // An empty rectangle means the after area was not taken yet, so an area that is really empty is
  // simply read again.
  if (m_after.IsRectEmpty() && AsBitmap(m_target)) m_after = PageFrameArea(m_target);
  Apply(report, m_before);
  m_target->PushModify();
}

void CDoItemLayerFrameArea::Redo(UNDO_REPORT &report) {
  Apply(report, m_after);
  m_target->PushModify();
}

// ---- tone layer settings

CDoItemToneLayerSetting::CDoItemToneLayerSetting(CPageDocHandler *owner, QVLayer *layer) : CDoItem(owner) {
  // For other layer kinds the ID stays -1, so the lookups find nothing and both Undo and Redo
  // leave the document alone.
  if (IsToneKind(layer)) {
    m_layerId = layer->GetLayerID();
    CaptureBefore(layer);
  }
}

namespace {

// Answers null for layers of another kind, which the capture methods use to keep what they already
// hold. The State is built with braces first because make_unique passes its arguments in
// parentheses.
std::unique_ptr<CDoItemToneLayerSetting::State> ToneState(QVLayer *layer) {
  if (!IsToneKind(layer)) return nullptr;
  auto *tone = static_cast<QVToneLayer *>(layer);
  return std::make_unique<CDoItemToneLayerSetting::State>(
      CDoItemToneLayerSetting::State{static_cast<uint32_t>(tone->GetTone().GetViewType()), tone->IsVisibleMaskArea()});
}

}  // namespace

void CDoItemToneLayerSetting::CaptureBefore(QVLayer *layer) {
  if (auto s = ToneState(layer)) m_before = std::move(s);
}

void CDoItemToneLayerSetting::CaptureAfter(QVLayer *layer) {
  if (auto s = ToneState(layer)) m_after = std::move(s);
}

// Answers 1 when the state was written, and 0 without setting flags when the layer is gone, has
// another kind, or no state was saved.
int CDoItemToneLayerSetting::Apply(UNDO_REPORT &report, const State *state) {
  QVLayer *layer = FindLayer(m_owner, m_layerId);
  if (!IsToneKind(layer) || !state) return 0;
  auto *tone = static_cast<QVToneLayer *>(layer);
  // Changing the view type discards work data and draws the thumbnail again, so it is skipped when
  // the type is already right. The new type is set first so that the thumbnail shows it.
  if (state->renderMode != static_cast<uint32_t>(tone->GetTone().GetViewType())) {
    tone->GetTone().SetViewType(static_cast<int32_t>(state->renderMode));
    tone->DisposeWorkData();
    layer->RenderThumbnail();
  }
  tone->SetVisibleMaskArea(state->visibleMaskArea);
  tone->PushModify();
  report.flags |= 0x30002;
  return 1;
}

void CDoItemToneLayerSetting::Undo(UNDO_REPORT &report) {
  // The lookup can fail if the layer is gone; then nothing is captured, and Apply returns early
  // for the same reason.
  if (!m_after)
    if (QVLayer *layer = FindLayer(m_owner, m_layerId)) CaptureAfter(layer);
  Apply(report, m_before.get());
}

void CDoItemToneLayerSetting::Redo(UNDO_REPORT &report) { Apply(report, m_after.get()); }

// ---- text layer settings

CDoItemTextLayerSetting::CDoItemTextLayerSetting(CPageDocHandler *owner, QVLayer *layer)
    : CDoItem(owner), m_layerId(layer ? layer->GetLayerID() : -1) {}

namespace {

// Text and offset are taken together, so a restored text also returns to its old place. Null for
// other layer kinds.
std::unique_ptr<CDoItemTextLayerSetting::State> TextState(QVLayer *layer) {
  if (!layer || layer->GetLayerType() != QVKIND_TEXT) return nullptr;
  return std::make_unique<CDoItemTextLayerSetting::State>(
      CDoItemTextLayerSetting::State{static_cast<QVTextLayer *>(layer)->GetText(), layer->GetOffset()});
}

}  // namespace

// The constructor stores just the ID, so this or SetStates must run before the edit; otherwise
// Undo has no state to apply.
void CDoItemTextLayerSetting::SaveBefore(QVLayer *layer) {
  if (auto s = TextState(layer)) m_before = std::move(s);
}

void CDoItemTextLayerSetting::SaveAfter(QVLayer *layer) {
  if (auto s = TextState(layer)) m_after = std::move(s);
}

// Supplies both sides at once. Undo then finds m_after filled and does not read it from the layer.
// The parameters run offset then text, while State is filled text first.
void CDoItemTextLayerSetting::SetStates(const UCPoint &beforeOffset, const QVText &beforeText, const UCPoint &afterOffset,
                                        const QVText &afterText) {
  m_before = std::make_unique<State>(State{beforeText, beforeOffset});
  m_after = std::make_unique<State>(State{afterText, afterOffset});
}

void CDoItemTextLayerSetting::Apply(UNDO_REPORT &report, const State *state) {
  QVLayer *layer = FindLayer(m_owner, m_layerId);
  if (!layer || layer->GetLayerType() != QVKIND_TEXT || !state) return;
  auto *text = static_cast<QVTextLayer *>(layer);
  text->SetText(state->text);
  text->SetOffset(state->offset);
  // The bitmap is drawn from the text, so it is refreshed after the new text and offset are in
  // place.
  text->RefreshTextBitmap();
  text->PushModify();
  report.flags |= 0x3;
}

void CDoItemTextLayerSetting::Undo(UNDO_REPORT &report) {
  if (!m_after)
    if (QVLayer *layer = FindLayer(m_owner, m_layerId)) SaveAfter(layer);
  Apply(report, m_before.get());
}

void CDoItemTextLayerSetting::Redo(UNDO_REPORT &report) { Apply(report, m_after.get()); }

// ---- separate and invisible frames

CDoItemFrameSeparate::CDoItemFrameSeparate(CPageDocHandler *owner, int32_t value) : CDoItem(owner), m_value(value) {}

// Stores IDs, with -1 for a missing layer, and marks both pairs valid. Until this has been called,
// Apply does nothing.
void CDoItemFrameSeparate::SetLayers(QVLayer *frameFolder, QVLayer *layer) {
  const Pair pair{frameFolder ? frameFolder->GetLayerID() : -1, layer ? layer->GetLayerID() : -1};
  m_beforePair = m_afterPair = pair;
  m_beforeValid = m_afterValid = 1;
}

// Switching on needs the layer, since its alias ID is what the folder refers to; if it is gone the
// folder stays as it is. Switching off needs the folder alone.
void CDoItemFrameSeparate::Apply(const Pair &pair, int32_t on) {
  if (m_beforeValid != 1 || m_afterValid != 1) return;
  QVLayer *found = FindLayer(m_owner, pair.folderId);
  if (!found || found->GetLayerType() != QVKIND_FRAME_FOLDER) return;
  auto *folder = static_cast<QVFrameFolderLayer *>(found);
  QVLayer *layer = FindLayer(m_owner, pair.layerId);
  if (on == 1 && layer) {
    // The alias ID must exist before it is copied into the folder's reference.
    layer->CreateAliasID();
    folder->GetFrameLayerID() = layer->GetAliasID();
    folder->SetSeparateFrame(1);
  } else if (on == 0) {
    folder->GetFrameLayerID().ClearID();
    folder->SetSeparateFrame(0);
  }
}

void CDoItemFrameSeparate::Undo(UNDO_REPORT &report) {
  // A record made with value 1 switches off here and on in Redo; with value 0 it is the reverse.
  // The flags are set even if Apply found nothing to change.
  Apply(m_beforePair, !m_value);
  report.flags |= 0x10003;
}

void CDoItemFrameSeparate::Redo(UNDO_REPORT &report) {
  Apply(m_afterPair, m_value);
  report.flags |= 0x10003;
}

CDoItemFrameInvisible::CDoItemFrameInvisible(CPageDocHandler *owner, QVLayer *frameFolder, int32_t value)
    : CDoItem(owner), m_value(value), m_folderId(frameFolder ? frameFolder->GetLayerID() : -1) {}

// Sets the flags whether or not the folder still exists.
void CDoItemFrameInvisible::Apply(UNDO_REPORT &report, int32_t value) {
  QVLayer *found = FindLayer(m_owner, m_folderId);
  if (found && found->GetLayerType() == QVKIND_FRAME_FOLDER) static_cast<QVFrameFolderLayer *>(found)->SetInvisibleFrame(value);
  report.flags |= 0x10003;
}

// The old state is not stored but derived as the opposite of the value, so the record fits real
// switches, where the folder had the other value before.
void CDoItemFrameInvisible::Undo(UNDO_REPORT &report) { Apply(report, !m_value); }
void CDoItemFrameInvisible::Redo(UNDO_REPORT &report) { Apply(report, m_value); }

// ---- grid

CDoItemGridLayer::CDoItemGridLayer(CPageDocHandler *owner, QVGridLayer *layer) : CDoItem(owner), m_target(layer) {
  m_before = new QVGridLayer::_GRIDINFO;
  layer->GetGridInfo(*m_before);
  SetNameById(5514);
}

CDoItemGridLayer::~CDoItemGridLayer() { CDoItemGridLayer::ReleaseData(); }

void CDoItemGridLayer::ReleaseData() {
  delete m_before;
  delete m_after;
  m_before = m_after = nullptr;
}

void CDoItemGridLayer::Undo(UNDO_REPORT &report) {
  if (!m_before) return;
  // The grid settings are read once, before they are overwritten; later undo steps reuse them.
  if (!m_after) {
    m_after = new QVGridLayer::_GRIDINFO;
    m_target->GetGridInfo(*m_after);
  }
  m_target->SetGridInfo(*m_before);
  m_target->PopModify();
  report.flags |= 0x1;
}

void CDoItemGridLayer::Redo(UNDO_REPORT &report) {
  if (!m_after) return;
  m_target->SetGridInfo(*m_after);
  m_target->PushModify();
  report.flags |= 0x1;
}

// ---- guides

namespace {

// Empties the target first, so a list that already holds guides is replaced and not extended.
void CopyGuides(const QVGuideLayer *layer, CDoItemGuide::Guides &out) {
  out.SetSize(0);
  for (int i = 0; i < layer->GetGuideCount(); ++i) {
    QVGuideLayer::_tagGUIDEDATA g;
    layer->GetGuideData(g, i);
    out.Add(g);
  }
}

QVGuideLayer *AsGuide(QVLayer *layer) {
  return layer && layer->GetLayerType() == QVKIND_GUIDE ? static_cast<QVGuideLayer *>(layer) : nullptr;
}

}  // namespace

CDoItemGuide::CDoItemGuide(CPageDocHandler *owner, QVGuideLayer *layer) : CDoItem(owner), m_layerId(layer->GetLayerID()) {
  m_kind = DOITEM_KIND_GUIDE;
  CopyGuides(layer, m_before);
}

// Takes the guides once. A separate flag is needed because an empty list is a valid after state,
// and it stays 0 when the layer is not found, so a later call tries again.
void CDoItemGuide::CaptureAfter() {
  if (m_afterTaken) return;
  if (QVGuideLayer *layer = AsGuide(FindLayer(m_owner, m_layerId))) {
    CopyGuides(layer, m_after);
    m_afterTaken = 1;
  }
}

// Call this after the edit is finished: it fixes the after state, which Undo and Redo then use.
// The size check comes first so that the loop can index both lists. Order matters, so two
// different guides that swapped places count as a change.
int32_t CDoItemGuide::IsChanged() {
  CaptureAfter();
  if (m_before.GetSize() != m_after.GetSize()) return 1;
  for (int i = 0; i < m_before.GetSize(); ++i) {
    const QVGuideLayer::_tagGUIDEDATA &a = m_before[i], &b = m_after[i];
    if (!(a.position == b.position) || a.orientation != b.orientation || a.selected != b.selected) return 1;
  }
  return 0;
}

void CDoItemGuide::Apply(UNDO_REPORT &report, const Guides &guides) {
  QVGuideLayer *layer = AsGuide(FindLayer(m_owner, m_layerId));
  if (!layer) return;
  // Deleting from the back keeps the remaining indices valid. Adding the stored guides in order
  // then gives them their old indices.
  for (int i = layer->GetGuideCount() - 1; i >= 0; --i) layer->DeleteGuide(i);
  for (int i = 0; i < guides.GetSize(); ++i) layer->AddGuide(guides[i]);
  report.flags |= 0x10001;
}

void CDoItemGuide::Undo(UNDO_REPORT &report) {
  CaptureAfter();
  Apply(report, m_before);
}

// Relies on Undo or IsChanged having filled m_after; applying an empty list removes the layer's
// guides.
void CDoItemGuide::Redo(UNDO_REPORT &report) { Apply(report, m_after); }
