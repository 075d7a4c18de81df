// The layer questions a page view answers: what a change of a layer needs redrawn, where a layer lies,
// which frame a point falls in, the view's remembered selection, the tool hand-over and print settings.
#include <cstdint>

#include "app/materials/browseitem.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmapfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/tones/qvtonelayer.h"

namespace {

// Highlight bytes the core's frame-folder and crop-mark drawing reads.
enum : uint32_t {
  HIGHLIGHT_NONE = 0,
  // PickFrameAt marks a frame with this when one of its closed rulers holds the point, and with
  // HIGHLIGHT_AREA when its area alone decided. Crop marks take the area value or one of the page
  // halves.
  HIGHLIGHT_CLOSED_RULER = 1,
  HIGHLIGHT_AREA = 16,
  HIGHLIGHT_LEFT_PAGE = 17,
  HIGHLIGHT_RIGHT_PAGE = 18,
};

// The page-wide materials: ruler, frame-line and selection layer materials, and page materials.
bool IsWholePageMaterial(const MATERIALFOLDERINFO &info) {
  if (info.materialKind == MATERIAL_KIND_PAGE) return true;
  if (info.materialKind != MATERIAL_KIND_LAYER && info.materialKind != MATERIAL_KIND_LAYER_SET) return false;
  return info.layerKind == QVKIND_RULER || info.layerKind == QVKIND_FRAME_LINE || info.layerKind == QVKIND_SELECT_AREA;
}

// Layer kind is not looked at here, so a ruler layer material passes this test and
// IsWholePageMaterial both. PickFrameAt therefore asks for the page-wide case first.
bool IsFramedMaterial(const MATERIALFOLDERINFO &info) {
  const uint32_t k = info.materialKind;
  return k == MATERIAL_KIND_LAYER || k == MATERIAL_KIND_LAYER_SET || k == MATERIAL_KIND_IMAGE ||
         k == MATERIAL_KIND_TONE;
}

}  // namespace

// The layer's class decides first, and its type is a second chance for the classes not listed.
// This does not exclude IsOverlayLayer: frame lines, for one, get 1 from both, so a change can
// need both images redrawn.
int CPageView::IsRenderLayer(QVLayer *layer) {
  if (!layer) return 0;
  const uint32_t cls = layer->GetLayerClass();
  if (cls == QVCATEGORY_ORDINARY || cls == QVCATEGORY_MASK || cls == QVCATEGORY_SELECT_AREA) return 1;
  switch (layer->GetLayerType()) {
    case QVKIND_TEMPLATE:
    case QVKIND_FRAME_LINE:
    case QVKIND_TEXT_FRAME_V4:
    case QVKIND_UNKNOWN:
    case QVKIND_ALIAS:
      return 1;
    default:
      return 0;
  }
}

// The order of the tests matters. QVKIND_TEXT_FRAME_V4 is answered 1 by the first switch, before
// the balloon test that would make it depend on IsShowTextArea. Layers that no kind test settles
// are judged by what they carry: a frame area or, for folders, rulers inside.
int CPageView::IsOverlayLayer(QVLayer *layer) {
  if (!layer) return 0;
  switch (layer->GetLayerType()) {
    case QVKIND_TEXT:
    case QVKIND_TEXT_GROUP:
      return IsShowTextArea();
    case QVKIND_FRAME_GROUP:
      return showFrameArea;
    case QVKIND_RULER:
    case QVKIND_FRAME_LINE:
    case QVKIND_TEXT_FRAME_V4:
      return 1;
    default:
      break;
  }
  if (layer->IsBalloonLayer() == 1) return IsShowTextArea();
  if (layer->IsNormalFolderLayer() == 1) return 1;
  switch (layer->GetLayerType()) {
    case QVKIND_TOMBOW:
    case QVKIND_GUIDE:
    case QVKIND_GRID:
    case QVKIND_UNKNOWN:
    case QVKIND_ALIAS:
      return 1;
    default:
      break;
  }
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(layer);
  // A failed cast gives 0 here, and the folder walk below may still raise it to 1.
  int answer = bitmap && !bitmap->GetFrameArea().IsRectEmpty();
  QVLayerArray *layers = GetLayerArray();
  if (layers && dynamic_cast<QVBitmapFolderLayer *>(layer)) {
    // The cursor carries the walk's position from the first call to the next ones, so both must be
    // given the same variable. The walk stops at the first layer below that has a ruler.
    int cursor = 0;
    for (QVLayer *l = layers->GetFirstLowerIndentLayer(layer, cursor); l && !answer;
         l = layers->GetNextLowerIndentLayer(layer, cursor))
      if (l->IsRulerInLayer() == 1 && l->GetRulerCount() > 0) answer = 1;
  }
  return answer;
}

// Fills out and returns that same object. It stays empty for no layer, for a ruler layer and for a
// frame line without page info, so a caller has to expect an empty rectangle.
UCRect &CPageView::GetLayerDisplayRect(UCRect &out, QVLayer *layer) {
  out.SetRectEmpty();
  if (!layer) return out;
  const uint32_t kind = layer->GetLayerType();
  switch (kind) {
    case QVKIND_TEXT:
      LayerToPageRect(out, UCRect(0, 0, layer->GetWidth(), layer->GetHeight()), layer);
      return out;
    case QVKIND_FRAME_GROUP:
    case QVKIND_FRAME_FOLDER:
      LayerToPageRect(out, layer->GetFrameArea(), layer);
      return out;
    case QVKIND_TEXT_GROUP: {
      auto *group = dynamic_cast<QVTextGroupLayer *>(layer);
      // If the layer reports the group kind but is not a QVTextGroupLayer, its own frame area
      // stands in for the union.
      LayerToPageRect(out, group ? group->GetUnionFrameArea() : layer->GetFrameArea(), layer);
      return out;
    }
    case QVKIND_RULER:
      return out;
    case QVKIND_FRAME_LINE:
      // A frame line has no extent of its own here: the whole page in pixels is its area.
      if (QVPageInfo *info = layer->GetPageInfo()) out.SetRect(0, 0, info->GetWidthAsPixel(), info->GetHeightAsPixel());
      return out;
    default:
      break;
  }
  if (layer->IsBalloonLayer() == 1) {
    RECT extent{0, 0, 0, 0};
    layer->GetExtentRect(extent);
    // The balloon's rectangles are used as they come, without LayerToPageRect, unlike those of the
    // other kinds.
    out = extent;
    if (auto *balloon = dynamic_cast<QVTextFrameV4Layer *>(layer)) {
      RECT frame{0, 0, 0, 0};
      balloon->GetFrameExtent(frame);
      const UCRect f(frame);
      // The frame can reach past the extent, so both are joined: 10 to 50 with 0 to 30 gives 0 to
      // 50.
      out.UnionRect(&f);
    }
    return out;
  }
  // The extent block is read on the next line, so a vector layer has to refresh it first.
  if (kind == QVKIND_VECTOR_V4) layer->RefreshExtentBlock();
  LayerToPageRect(out, layer->GetExtentBlock(), layer);
  return out;
}

// Returns the frame under p, the target for page-wide cases, or null, and moves the highlight
// along the way. An item that is a material but has no info, or is of an unsuitable kind, ends the
// call before any highlight changes. An item that is no material is treated like none at all.
QVLayer *CPageView::PickFrameAt(const UCPoint &p, CBrowseItem *item, int noHighlight) {
  QVPageDocument *page = GetPageDocument();
  if (!page) return nullptr;
  QVLayerArray *layers = page->GetLayerArray();
  const MATERIALFOLDERINFO *info = item && item->IsMaterial() ? item->GetMaterialInfo() : nullptr;
  if (item && item->IsMaterial() && (!info || (!IsWholePageMaterial(*info) && !IsFramedMaterial(*info))))
    return nullptr;
  QVLayer *crop = layers->GetTypeLayer(QVKIND_TOMBOW, 0);

  // Here the point does not choose the layer: the target is returned wherever p lies.
  if (IsTargetLayer() || (info && IsWholePageMaterial(*info))) {
    if (crop) {
      uint32_t mark = noHighlight ? HIGHLIGHT_NONE : HIGHLIGHT_AREA;
      const QVPageInfo *pageInfo = page->GetPageInfo();
      // Which half is marked depends on p.x alone: on a page 1000 pixels wide, 499 marks the left
      // and 500 the right.
      if (!noHighlight && info && info->materialKind == MATERIAL_KIND_PAGE && pageInfo->GetStructure() == 0)
        mark = p.x < pageInfo->GetWidthAsPixel() / 2.0 ? HIGHLIGHT_LEFT_PAGE : HIGHLIGHT_RIGHT_PAGE;
      crop->SetHighlightFlags(mark);
    }
    Update(PAGEVIEW_OVERLAY, nullptr);
    return Target();
  }

  const double base = page->GetPageInfo()->GetBaseResolution();
  // The ruler test takes its point in other units than the frame area. At a base resolution of 600
  // a pixel position of 100 becomes 100 * 9600 / 600 = 1600, with fractions cut off.
  const UCPoint rulerPoint(static_cast<int32_t>(p.x * 9600.0 / base), static_cast<int32_t>(p.y * 9600.0 / base));
  QVLayer *found = nullptr;
  // First a frame whose closed ruler holds the point; then one without closed rulers, or an invisible
  // frame, whose area holds it.
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (int i = 0; i < layers->GetCount(); ++i) {
      QVLayer *l = layers->GetLayer(i);
      if (l->GetLayerType() != QVKIND_FRAME_FOLDER || l->IsEssentialVisibility() != 1 || l->IsEssentialLocked())
        continue;
      // The old mark is cleared before the test, so with noHighlight set a picked frame ends up
      // unmarked.
      l->SetHighlightFlags(HIGHLIGHT_NONE);
      auto *frame = dynamic_cast<QVFrameFolderLayer *>(l);
      // After a hit the loop runs on to clear the marks of the remaining frames. Leaving it early
      // could keep a second frame highlighted. The first hit in layer order wins.
      if (found || !frame) continue;
      const bool inArea = l->LayerToPage(l->GetFrameArea()).PtInRect(p);
      if (pass == 0) {
        // The area test guards the ruler test, so a ruler reaching outside its frame's area cannot
        // pick the frame there.
        if (!frame->IsInvisibleFrame() && inArea && frame->IsInsideClosedRuler(rulerPoint)) {
          found = l;
          if (!noHighlight) l->SetHighlightFlags(HIGHLIGHT_CLOSED_RULER);
        }
      } else if ((frame->GetCloseRulerCount() == 0 || frame->IsInvisibleFrame()) && inArea) {
        found = l;
        if (!noHighlight) l->SetHighlightFlags(HIGHLIGHT_AREA);
      }
    }
  }
  // With no frame found the crop marks are lit in its place. In the other cases they are cleared,
  // so frame and page are not lit together.
  if (crop) crop->SetHighlightFlags(!found && !noHighlight ? HIGHLIGHT_AREA : HIGHLIGHT_NONE);
  Update(PAGEVIEW_OVERLAY, nullptr);
  return found;
}

// Gives the last index of the unbroken run of selected layers sharing the reference's category. If
// 3 to 5 match and 6 does not, start 3 gives 5. A start that does not match itself is still
// returned, so the result does not prove that a run exists.
int CPageView::FindSelectedRunEnd(QVLayerArray *array, QVLayer *reference, int start) {
  int result = start;
  if (!array || !reference) return result;
  for (int i = start; i < array->GetCount(); ++i) {
    QVLayer *l = array->GetLayer(i);
    if (l->GetLayerCategory() != reference->GetLayerCategory() || !l->IsEssentialSelected()) break;
    result = i;
  }
  return result;
}

int CPageView::GetUniqueLayerName(UCString &name) {
  QVLayerArray *layers = GetLayerArray();
  return layers ? layers->GetUniqueLayerName(name, Target()) : 0;
}

int CPageView::KeepLayerStatus(QVLayer *layer) {
  QVLayerArray *layers = GetLayerArray();
  if (!layers) return 0;
  const int mode = docHandler->GetEditMode();
  // The snapshot is taken anew just in edit mode 0. In other modes the one already kept stays and
  // is merely re-marked below.
  if (mode == 0) {
    statusKeeper.Clear();
    statusKeeper.KeepSelectStatus(layers);
  }
  // The meaning of the result depends on the argument: the edit mode without a layer, the number
  // of kept entries with one.
  if (!layer) return mode;
  for (int i = 0; i < statusKeeper.GetCount(); ++i) {
    _LAYERSTATUS *s = statusKeeper.GetAtDirect(i);
    // The entry with this layer's ID becomes the single current and selected one. If the snapshot
    // lacks the layer, every entry ends up unmarked.
    const int32_t mine = s->layerId == layer->GetLayerID();
    s->isCurrent = mine;
    s->selected = mine;
  }
  return statusKeeper.GetCount();
}

void CPageView::UpdateToolState(QVLayer *layer) {
  QVPageDocument *page = GetPageDocument();
  // Without a given layer the page's current one is used. It can still be null, and is then handed
  // to the tool as null.
  if (!layer && page) layer = page->GetCurrentLayer();
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  CTool *tool = tools ? tools->GetCurrentTool() : nullptr;
  if (!tool) return;
  QVMain *main = QVMain::GetMain();
  tool->SetTarget(main ? main->m_dummyLayerManager : nullptr, this, layer, GetSelectArea(), 0);
}

int CPageView::SyncCoreTool(CTool *tool) {
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  // While a forced tool is active the core's tool is left as it is, and 0 is returned.
  if (!tool || (tools && tools->GetForcedTool())) return 0;
  return SetCurrentTool(tool->GetKindInfo().id);
}

QVLayer *CPageView::GetPreviewLayer() { return docHandler ? docHandler->GetPreviewLayer() : nullptr; }

QVLayer *CPageView::GetEditTextLayer() {
  QVLayer *layer = GetPreviewLayer();
  // Null means either no preview layer or one that is neither text nor a balloon.
  return layer && (layer->GetLayerType() == QVKIND_TEXT || layer->IsBalloonLayer() == 1) ? layer : nullptr;
}

// A panel's own window prints with the panel's settings once it has some, else with the page's.
int CPageView::GetPrintSettings(QVPrintSettings &out) {
  QVPageDocument *page = GetPageDocument();
  if (!page) return 0;
  // A frame without settings of its own falls through to the page's. If the page has none either,
  // the result is 0 and out is not written.
  if (auto *frame = dynamic_cast<QVFrameFolderLayer *>(Target()); frame && frame->IsRegistPrintSettings())
    return frame->GetPrintSettings(out);
  if (!page->IsRegistPrintSettings()) return 0;
  return page->GetPrintSettings(out);
}

// Unlike GetPrintSettings, this does not ask whether the frame already has settings: a frame
// target takes them in any case. The page is returned just when its own settings were set, so null
// stands for a frame as well as for no page.
QVPageDocument *CPageView::SetPrintSettings(const QVPrintSettings &settings) {
  QVPageDocument *page = GetPageDocument();
  if (!page) return nullptr;
  if (auto *frame = dynamic_cast<QVFrameFolderLayer *>(Target())) {
    frame->SetPrintSettings(settings);
    return nullptr;
  }
  page->SetPrintSettings(settings);
  return page;
}
