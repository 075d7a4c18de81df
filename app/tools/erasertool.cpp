/*
 * Turns a pen gesture into erasing. SetTarget decides between drawing the footprint into scratch
 * layers and cutting straight from the layer, and records it in m_target.drawingMode, which the
 * drag and the release both read. Each drag sends every symmetry copy's change through
 * RenderChange; in scratch mode the layer itself changes only at the release, when ApplyFootprint
 * merges the footprint into pixels or cuts vector lines with it. The parameter class adds the
 * vector erase mode and the trim option to the pen's settings.
 */
#include "app/tools/erasertool.h"

#include <algorithm>

#include "app/shell/apppreference.h"
#include "app/dialogs/penpanes.h"
#include "app/tools/snap.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/pageview.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucpreferencefile.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvselectarea.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4cut.h"

namespace {
constexpr uint32_t kVectorLayer = 0x80001;
}

CEraserToolParam::CEraserToolParam() : CPenToolParamBase(FindToolKindInfo(ToolFourCC("ERAS"))) {
  m_general.AddFlags(0x10000);
  m_sampling.SetFlags(0);
  m_shape.SetFlags(m_shape.GetFlags() & ~0x20u);
}

void CEraserToolParam::GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) {
  panes.SetSize(0);
  for (int i = 0; i < 4; ++i) {
    PANEINFO info;
    GetPaneInfo(info, i);
    PANEVIEWSTATE s;
    s.kind = info.kind;
    panes.Add(s);
  }
}

int CEraserToolParam::GetPaneInfo(PANEINFO &info, int index) {
  // The index also selects the pane in PenPaneTitle, CreatePenPane and AttachPenPane, so the order
  // matters. A new kind needs the bound below, the loop in GetDefaultPanes and GetPaneCount
  // changed with it.
  static const uint32_t kinds[] = {ToolFourCC("STNG"), ToolFourCC("BCMN"), ToolFourCC("ESGL"), ToolFourCC("BRSH")};
  if (index < 0 || index >= 4) return 0;
  info.kind = kinds[index];
  info.style = 3;
  PenPaneTitle(index, info.title);
  return 1;
}

UCWindow *CEraserToolParam::CreatePane(UCWindow *parent, int index) { return CreatePenPane(this, parent, index, 1); }

void CEraserToolParam::AttachPane(UCWindow *dialog, int index) { AttachPenPane(this, dialog, index, 1); }

// Returns 1 if the base class or either check changed something. An erase mode goes to the nearest
// valid one, so 7 becomes 2, while a bad trim option becomes 0.
int CEraserToolParam::CorrectWrongValue() {
  int n = CPenToolParamBase::CorrectWrongValue();
  if (m_vectorEraseLine < 0 || m_vectorEraseLine > 2) {
    m_vectorEraseLine = std::clamp<int32_t>(m_vectorEraseLine, 0, 2);
    n = 1;
  }
  if (m_trimReferAllLayer != 0 && m_trimReferAllLayer != 1) {
    m_trimReferAllLayer = 0;
    n = 1;
  }
  return n;
}

void CEraserToolParam::ReadValues(UCPreferenceFile &file) {
  CPenToolParamBase::ReadValues(file);
  // Unlike CorrectWrongValue, reading does not clamp: a stored 5 becomes 0, not 2.
  if (!file.GetPreferenceFile("VectorEraseLine", m_vectorEraseLine) || m_vectorEraseLine < 0 ||
      m_vectorEraseLine > 2)
    m_vectorEraseLine = 0;
  // A missing key gives 1, although a newly constructed object starts with 0.
  if (!file.GetPreferenceFile("TrimReferAllLayer", m_trimReferAllLayer)) m_trimReferAllLayer = 1;
}

void CEraserToolParam::WriteValues(UCPreferenceFile &file) {
  CPenToolParamBase::WriteValues(file);
  file.SetPreferenceFile("VectorEraseLine", m_vectorEraseLine);
  file.SetPreferenceFile("TrimReferAllLayer", m_trimReferAllLayer);
}

int EraserUsesScratch(int hasView, int selection, int antiAlias, uint32_t layerKind, int snapOn) {
  // One condition is enough, but a selection counts only together with a view.
  return (hasView && selection) || antiAlias || layerKind == kVectorLayer || snapOn;
}

void EraserCutArguments(int eraseMode, int trimAllLayers, unsigned &mode, int &trim) {
  // Mode 0 gives (0, 0) and mode 1 gives (1, 0). Mode 2 gives (0, 1), or (0, 2) when all layers
  // are referred to; the trim option has no effect on the other modes.
  mode = eraseMode == 1 ? 1 : 0;
  trim = eraseMode == 2 ? (trimAllLayers ? 2 : 1) : 0;
}

CEraserTool::CEraserTool() : CPenToolBase(PenKind::eraser, ToolFourCC("ERAS")) {}

void CEraserTool::SetTarget(QVDummyLayerManager *scratch, CPageView *view, QVLayer *layer, QVSelectArea *selection,
                            int flag) {
  m_layer = layer;
  if (!layer) return;
  auto *param = dynamic_cast<CPenToolParamBase *>(m_param);
  const uint32_t kind = layer->GetLayerType();
  m_target = PEN_TARGET_RESULT();
  // Anti-aliasing is taken from the parameters only for layers that are not vector and have more
  // than 7 bits; otherwise it is 0 and does not by itself call for the scratch layers.
  m_target.antiAlias = kind != kVectorLayer && layer->GetBitCount() > 7 && param ? param->m_shape.m_antiAlias : 0;
  const int selected = qvEffectiveSelection(selection) != nullptr;
  const int useScratch = EraserUsesScratch(view != nullptr, selected, m_target.antiAlias, kind, view ? view->IsSnap() : 0);
  m_target.drawingMode = useScratch ? 2 : 0;
  m_target.mergeMode = useScratch ? 5 : 0;
  m_target.color = UCVOffscreen::ccrTransmit32Bit;
  m_target.alpha = 255;
  m_target.headKind = m_target.antiAlias ? 8 : 1;
  m_transparent = 1;

  CSnapSymmetry &symmetry = CSnapSymmetry::Get();
  // Updated before the count is read, because m_copies sets how many line layers the scratch gets
  // and how far the gesture loops run.
  symmetry.Update(view);
  m_copies = symmetry.GetCopyCount();
  if (!scratch) return;
  scratch->SetDrawColor(0xFF000000u);
  scratch->SetCurrentLayer(layer, m_copies, m_target.headKind, m_target.mergeMode, flag);
  // Slots beyond m_copies are cleared, so no layer pointer from an earlier gesture stays behind.
  for (int i = 0; i < CPenOp::kCopies; ++i)
    m_scratchLayers[i] = i < m_copies ? static_cast<QVLayer *>(scratch->GetLineLayer(i)) : nullptr;
  UCRect bounds;
  // The selection's image, origin and bounds go to the scratch manager, and ApplyFootprint masks
  // with them. Without a selection or its rectangle the old one is removed, or it would limit this
  // stroke too.
  if (selected && selection->GetRect(bounds, 0)) {
    UCPoint origin;
    selection->GetOffset(origin);
    scratch->SetSelectArea(selection->GetOffscreen(0), origin, bounds);
  } else {
    scratch->UnsetSelectArea();
  }
}

void CEraserTool::FillStroke(const CPenToolParamBase &param, const CAppPreference *pref) {
  // The base fills the stroke first; the assignments below then overwrite what the eraser does
  // differently, so the order must stay.
  CPenToolBase::FillStroke(param, pref);
  const auto *eraser = dynamic_cast<const CEraserToolParam *>(&param);
  m_eraseMode = eraser ? eraser->m_vectorEraseLine : 0;
  m_trim = eraser ? eraser->m_trimReferAllLayer : 0;
  m_stroke.magnetDistance = param.GetMagnetDistance();
  // Snapping is switched off only by an existing preference set to 0; without preferences it stays
  // on.
  m_stroke.noSnap = pref && pref->m_rulerSnapEraser == 0;
  m_stroke.samplingLevel = 0;
  m_stroke.flickerStrength = 0;
  m_stroke.inLength = m_stroke.outLength = 0;
  m_stroke.sharpCorner = 0;
  m_connectDistance = 0;
  m_removeOverlap = 0;

  const CBrushControlParam &size = param.m_general.m_sizeControl;
  // The size control counts only if one of its upper 16 flag bits is set: 0x00010000 turns it on,
  // 0x00000003 does not. The selector points into param, which must therefore outlive the stroke.
  const bool sizeSet = (size.m_flags & 0xFFFF0000u) != 0;
  m_stroke.widthSelector = sizeSet ? &size : nullptr;
  m_stroke.pressureWidth = sizeSet;
  // The eraser's footprint is never tinted: no low-bit colour bits and no sharp corners.
  m_stroke.headFlags = PenHeadFlags(m_stroke.widthSelector, m_stroke.rateSelector, m_stroke.angleSelector, 0, 8, 0,
                                    pref ? pref->m_toolScratchy : 0);
}

void CEraserTool::ApplyFootprint(int copy) {
  if (m_dirty.IsRectEmpty() || !m_manager || !m_layer) return;
  // The dirty rectangle may reach past the layer, so it is clipped to the layer's pixels first.
  const UCRect rect(std::max(m_dirty.left, 0), std::max(m_dirty.top, 0), std::min(m_dirty.right, m_layer->GetWidth()),
                    std::min(m_dirty.bottom, m_layer->GetHeight()));
  if (rect.IsRectEmpty()) return;
  if (m_layer->GetLayerType() == kVectorLayer) {
    auto *vector = dynamic_cast<QVVectorV4Layer *>(m_layer);
    QVLayer *line = m_manager->GetLineLayer(copy);
    if (!vector || !line) return;
    UCVOffscreen *area = line->GetOffscreenImage();
    // With a selection the cut area is the masked copy of the footprint, so lines outside the
    // selection are not touched.
    if (m_manager->IsUseSelectArea() && m_manager->GetMaskedLayer()) {
      m_manager->MaskOffscreen(rect, copy);
      area = m_manager->GetMaskedLayer()->GetOffscreenImage();
    }
    QVVec4Cut cut;
    cut.SetIntersectAreaByOffscr(area, m_layer->GetResolution(), &rect, nullptr);
    unsigned mode = 0;
    int trim = 0;
    EraserCutArguments(m_eraseMode, m_trim, mode, trim);
    UCTArray<QVVec4Cut::TRIM_LAYER> others;
    QVPageDocument *page = m_layer->GetPageDocument();
    // Collects the lines that may also end a trim: those of the page's other visible vector
    // layers. Their offsets relative to this layer are scaled to 1/16 pixel, so a layer 6 pixels
    // further right gets 96.
    if (trim == 2 && page && page->GetLayerArray()) {
      QVLayerArray &layers = *page->GetLayerArray();
      for (int i = 0; i < layers.GetCount(); ++i) {
        auto *v = dynamic_cast<QVVectorV4Layer *>(layers.GetLayer(i));
        if (!v || v == vector || !v->IsVisibility()) continue;
        const UCPoint d = v->GetOffset() - vector->GetOffset();
        others.Add(QVVec4Cut::TRIM_LAYER{v->GetSearch(), UCPoint(d.x * 16, d.y * 16)});
      }
    }
    UCRect changed;
    if (cut.CutLineInOffscreen(vector->GetSearch(), mode, changed, nullptr, nullptr, trim,
                               trim == 2 ? &others : nullptr)) {
      // Whole lines and trims can reach far beyond the eraser, so the redraw covers the footprint
      // and the cut's own change together. m_dirty grows with it, and the next copy's call starts
      // from that larger rectangle.
      const UCRect px = PenRectToPixels(changed);
      const UCRect all(std::min(rect.left, px.left), std::min(rect.top, px.top), std::max(rect.right, px.right),
                       std::max(rect.bottom, px.bottom));
      const int aa = 0;
      vector->DrawOffscreen(all, &aa);
      m_dirty = all;
      m_changed = all;
    }
  } else {
    UCVOffscreen *base = m_layer->GetOffscreenImage();
    // The merge result is read from the manager's merged image, and only the clipped rectangle is
    // copied back to the layer.
    m_manager->MergeOffscreen(base, rect, 5, copy, 0);
    if (UCVOffscreen *merged = m_manager->GetMergedOffscreen())
      base->Copy(rect.left, rect.top, rect.Width(), rect.Height(), merged, rect.left, rect.top, 0);
    m_changed = rect;
  }
}

int CEraserTool::Waiting(int copy) const {
  // Only the vanishing point snap has this waiting phase, in its sub-states 2 and 3.
  const int sub = m_pens[copy]->GetSnap().GetSubState();
  return m_pens[copy]->GetSnapMode() == CSnap::kVanish && (sub == 2 || sub == 3);
}

void CEraserTool::RenderChange(int copy, const UCRect &rect, int init) {
  QVVec4Sampling &s = m_pens[copy]->GetSampler();
  // The provisional strokes are passed only in scratch mode, where init can start the footprint
  // afresh.
  if (m_target.drawingMode == 2)
    Render(copy, rect, 1, init, s.GetSampledStroke(), s.GetConnectStroke(), s.GetPreSampleStroke(),
           s.GetStraightStroke());
  else  // never a fresh start on the layer itself: that would clear it
    Render(copy, rect, 0, 0, s.GetSampledStroke(), nullptr, nullptr, nullptr);
}

void CEraserTool::OnLButtonDrag(const TOOL_EVENT &e) {
  if (m_drawing) {
    try {
      CPageViewRefresh refresh(m_view);
      refresh.BeginMode(1, 0);
      for (int i = 0; i < m_copies && m_pens[i]; ++i) {
        // Read before Track, which can settle the direction. Waiting before and no longer waiting
        // after makes init 1; still waiting leaves it 0 unless the stroke restarted.
        const int waited = Waiting(i);
        int restarted = 0;
        TOOL_EVENT copy = e;
        UCRect a, b, c;
        if (!m_pens[i]->Track(copy, a, b, c, i, 1, 0, &restarted)) continue;
        // Once the direction is chosen, or the stroke starts again, the provisional piece goes.
        a.UnionRect(&b);
        a.UnionRect(&c);
        RenderChange(i, a, restarted || (waited && !Waiting(i)));
      }
      // m_changed is in layer coordinates and the refresh takes page ones. It is emptied
      // afterwards, so the next drag reports only its own change.
      if (!m_changed.IsRectEmpty()) refresh.AddRect(m_layer->LayerToPage(m_changed));
      m_changed = UCRect();
    } catch (...) {
      AbortCleanUp();
      FinishGesture();
    }
  }
  CTool::OnLButtonDrag(e);
}

void CEraserTool::OnLButtonUp(const TOOL_EVENT &e) {
  if (m_drawing) {
    try {
      for (int i = 0; i < m_copies && m_pens[i]; ++i) {
        const int waited = Waiting(i);
        TOOL_EVENT copy = e;
        UCRect a, b;
        if (!m_pens[i]->Finish(copy, a, b, i)) continue;
        a.UnionRect(&b);
        // If the copy was still waiting at the release, its footprint is drawn afresh, as no later
        // drag will do it.
        RenderChange(i, a, waited);
      }
      // Runs after every copy has finished. In direct mode the layer was already cut during the
      // gesture, so nothing is left to apply.
      if (m_target.drawingMode == 2)
        for (int i = 0; i < m_copies && m_pens[i]; ++i) ApplyFootprint(i);
    } catch (...) {
    }
    // Reached after success and after an exception alike, so a failed commit still ends the
    // gesture.
    AbortCleanUp();
    FinishGesture();
  }
  CTool::OnLButtonUp(e);
}
