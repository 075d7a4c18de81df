#include "app/commands/editerase.h"

#include <vector>

#include "app/tools/fillinselectarea.h"
#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/history/doitemtone.h"
#include "app/history/doitemvector.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvvectorsetting.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4cut.h"

namespace {

bool isRasterKind(uint32_t kind) {
  switch (kind) {
    case QVKIND_BITMAP:
    case QVKIND_RASTER_V3:
    case QVKIND_TONE:
    case QVKIND_TEMPLATE:
    case QVKIND_MASK:
    case QVKIND_REVERSE:
    case QVKIND_SELECT_AREA:
      return true;
    default:
      return false;
  }
}

void optimise(QVLayer *layer, UCVOffscreen *image) {
  if (auto *bitmap = dynamic_cast<QVBitmapLayer *>(layer))
    bitmap->Optimize(0);
  else if (image)
    image->Optimize();
}

// 1 when the layer changed.
int eraseRaster(CPageDocHandler *handler, QVLayer *layer, CSelectArea *area, int whole, int outside,
                CDoItemMulti *group, int earlierChanged, UCRect &changed) {
  if (handler) handler->BackupLayer(layer, 0);
  UCVOffscreen *image = layer->GetOffscreenImage();
  if (!image) return 0;
  uint32_t clear = 0;
  image->GetClearColor(&clear);
  UCRect rect;
  if (whole) {
    image->DestroyAllBlock();
    rect = image->GetRect();
  } else if (!FillInSelectAreaChanging(layer, area, clear, outside, rect) && !earlierChanged) {
    return 0;
  }
  optimise(layer, image);
  changed |= layer->LayerToPage(rect);
  if (group) CDoItemBitmapLayer::RecordInto(group, layer, rect);
  auto *tone = layer->GetLayerType() == QVKIND_TONE ? dynamic_cast<QVToneLayer *>(layer) : nullptr;
  UCVOffscreen *map = tone ? tone->GetDistortionOffscreen() : nullptr;
  if (map) {
    if (group) group->AddChild(new CDoItemToneDistortion(handler, tone, map->GetRect(), 0, nullptr));
    // The map only moves the tone's pixels; erased pixels leave nothing for it to move.
    if (whole) map->DestroyAllBlock();
    map->Optimize();
  }
  return 1;
}

int eraseVector(CPageDocHandler *handler, QVVectorV4Layer *layer, CSelectArea *area, int whole, int byStrokeMark,
                int outside, CDoItemMulti *group, UCRect &changed) {
  if (group && handler) handler->BackupLayer(layer, 0);
  QVVec4Search *search = layer->GetSearch();
  QVVec4DataBase *store = layer->GetDataBase();
  if (!search || !store) return 0;
  int any = 0;
  if (whole || byStrokeMark) {
    for (QVVStroke *s = store->GetStroke().GetHead(); s; s = s->Next()) {
      const int marked = s->GetTypeFlag(QVV_SELECTED) ? 1 : 0;
      if (whole || marked != outside) {
        search->DeleteStroke(s);
        any = 1;
      }
    }
  } else {
    QVVec4Cut cut;
    area->SetupVectorIntersect(cut, layer);
    const UCRect bound = cut.GetBound();
    if (outside) {
      std::vector<QVVStroke *> all;
      for (QVVStroke *s = store->GetStroke().GetHead(); s; s = s->Next()) all.push_back(s);
      for (QVVStroke *s : all) {
        if (s->GetBound().IsIntersectRect(&bound) && cut.IsStrokeInArea(s, 0))
          cut.CutStrokeAtIntersect(s, search, nullptr, 1, nullptr);
        else
          search->DeleteStroke(s);
        any = 1;
      }
    } else {
      std::vector<QVVStroke *> hit;
      QVVStrokeIterator it;
      for (int more = it.BeginSearch(search, bound); more; more = it.NextStroke())
        if (cut.IsStrokeInArea(it.GetStroke(), 0)) hit.push_back(it.GetStroke());
      for (QVVStroke *s : hit) cut.CutStrokeAtIntersect(s, search, nullptr, 0, nullptr);
      any = !hit.empty();
    }
  }
  if (!any) {
    search->CancelEditStroke();
    return 0;
  }
  UCRect strokes(0, 0, 0, 0);
  search->ApplyEditStroke(strokes, 1, 1);
  const UCRect pixels = DivideRect16(strokes);
  layer->DrawOffscreen(pixels, nullptr);
  changed |= layer->LayerToPage(pixels);
  if (group) CDoItemVector::RecordInto(group, layer, strokes);
  return 1;
}

}  // namespace

UCRect DivideRect16(const UCRect &rect) {
  return UCRect(rect.left / 16 - 1, rect.top / 16 - 1, rect.right / 16 + 2, rect.bottom / 16 + 2);
}

int GetVectorSelectPreference() {
  QVMain *main = QVMain::GetMain();
  return main && main->m_vectorSetting && main->m_vectorSetting->GetSelectType() != 0 ? 1 : 0;
}

int32_t EraseSelectedArea(CPageDocHandler *handler, const QVLayerPtrArray &layers, int byStrokeMark, int outside,
                          CDoItemMulti *group, UCRect &changed, int *vectorTouched, CSelectArea *area) {
  if (!area && handler) area = handler->GetSelectArea();
  const uint32_t state = area ? area->GetState() : 0;
  int whole = 0;
  if (state == 0 || state == 1) {
    if (outside) return 3;
    whole = 1;
  }
  int result = 0;
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *layer = layers[i];
    if (!layer) continue;
    const uint32_t kind = layer->GetLayerType();
    if (isRasterKind(kind)) {
      if (eraseRaster(handler, layer, area, whole, outside, group, result, changed)) result = 1;
    } else if (kind == QVKIND_VECTOR_V4) {
      if (vectorTouched) *vectorTouched = 1;
      auto *v4 = dynamic_cast<QVVectorV4Layer *>(layer);
      if (v4 && eraseVector(handler, v4, area, whole, byStrokeMark, outside, group, changed)) result = 1;
    }
  }
  return result ? 1 : 3;
}
