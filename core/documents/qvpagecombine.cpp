#include "core/documents/qvpagecombine.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/documents/qvlegacyvector.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstoryinfo.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvunknownlayer.h"
#include "core/text/qvtextlayer.h"

namespace {

using Work = std::vector<QVLayer *>;

bool IsStoryKind(const QVLayer *l, uint32_t from, uint32_t to) {
  return l->GetLayerType() == QVKIND_TEXT && l->GetTextAttribute() >= from && l->GetTextAttribute() <= to;
}

bool RectEmpty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

bool Intersects(const UCRect &a, const RECT &b) {
  return !RectEmpty(b) && !a.IsRectEmpty() && a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}

bool HasRulerBelow(const QVLayerPtrArray &lowers) {
  for (int i = 0; i < lowers.GetSize(); ++i) {
    QVLayer *l = lowers.GetAt(i);
    if (l->IsRulerFunction() && l->GetRulerCount() >= 1) return true;
  }
  return false;
}

// A layer of an older kind takes part as the layers it converts to, which the pass owns in converted.
Work BuildWorkList(QVPageDocument &source, std::vector<std::unique_ptr<QVLayer>> &converted) {
  Work work;
  for (int i = 0; i < source.GetLayerCount(); ++i) {
    QVLayer *l = source.GetLayer(i);
    auto *older = l->GetLayerType() == QVKIND_UNKNOWN ? dynamic_cast<QVUnknownLayer *>(l) : nullptr;
    if (!older) {
      work.push_back(l);
      continue;
    }
    QVLayerPtrArray made;
    older->ConvertCurrentlyLayer(made);
    for (int k = 0; k < made.GetSize(); ++k) converted.emplace_back(made[k]);
    for (int k = made.GetSize() - 1; k >= 0; --k) work.push_back(made[k]);
  }
  return work;
}

void TakeOut(Work &work, QVLayer *layer) {
  auto it = std::find(work.begin(), work.end(), layer);
  if (it != work.end()) work.erase(it);
}

double OffsetResolutionOf(const QVLayer *l) {
  const double r = l->GetOffsetResolution();
  return r != 0.0 ? r : l->GetDocumentOffsetResolution();
}

QVRasterV3Layer *FrameRaster(QVLayer *l) {
  auto *raster = l->GetLayerType() == QVKIND_RASTER_V3 ? dynamic_cast<QVRasterV3Layer *>(l) : nullptr;
  return raster && raster->GetParentFrameLayer() ? raster : nullptr;
}

// The copies of a group, index by index with the layers they came from.
struct Copied {
  QVLayerPtrArray copies, sources;
  void Drop(QVLayer *copy) {
    for (int i = 0; i < copies.GetSize(); ++i)
      if (copies.GetAt(i) == copy) {
        copies.RemoveAt(i);
        sources.RemoveAt(i);
        return;
      }
  }
};

// adjust answers false when it took the copy out of the target again.
template <class Adjust>
Copied CopyGroup(QVPageDocument &target, int insertAt, const std::vector<QVLayer *> &group,
                 std::vector<QVRasterV3Layer *> &frameRasters, Adjust &&adjust) {
  Copied made;
  for (QVLayer *source : group) {
    QVLayer *copy = source->CopyLayer(1, &target, 0, 1);
    if (!copy) continue;
    if (FrameRaster(source))
      if (auto *raster = dynamic_cast<QVRasterV3Layer *>(copy)) frameRasters.push_back(raster);
    copy->SetPageDocument(&target);
    QVLayer::CopyLayerName(copy, source);
    target.InsertLayer(copy, insertAt, 0);
    made.copies.Add(copy);
    made.sources.Add(source);
    if (!adjust(copy)) made.Drop(copy);
  }
  // The copies of a layout or frame folder's members get identities of their own, linked to the copy.
  const uint32_t kind = group.front()->GetLayerType();
  if (QVFolderLayer::LayerTo3DLTLayer(group.front()) || kind == QVKIND_FRAME_FOLDER)
    QVFolderLayer::CopyLayerFinish(made.copies, made.sources);
  return made;
}

void AttachFrameRasters(const std::vector<QVRasterV3Layer *> &rasters) {
  for (QVRasterV3Layer *r : rasters) r->AttachFrameFolder();
}

// A moved or refilled ruler image is stale, and stale panel lines do not show.
void RefreshRulerImage(QVLayer *l) {
  if (auto *rulers = dynamic_cast<QVRulerFunction *>(l)) rulers->RefreshRulerImage();
}

void ToLeftKind(QVLayer *c) {
  if (IsStoryKind(c, 5, 8)) c->SetTextAttribute(c->GetTextAttribute() - 4);
}

}  // namespace

int QVPageCombineWork::IsExistNormalImageLayer(QVPageDocument &page) {
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    QVLayer *l = page.GetLayer(i);
    if (l->GetLayerClass() != 1) continue;
    if (l->GetLayerType() == QVKIND_TEXT && l->GetTextAttribute() != 0) continue;
    return 1;
  }
  return 0;
}

void QVPageCombineWork::OffsetVectorLayer(QVLayer *layer, const UCPoint &point) {
  if (!layer || layer->GetLayerType() != QVKIND_VECTOR) return;
  auto *data = dynamic_cast<QVLegacyVectorData *>(layer);
  if (!data) return;
  const double r = OffsetResolutionOf(layer);
  if (r <= 0) return;
  const int32_t x = static_cast<int32_t>(static_cast<int32_t>(point.x * 4800) / r);
  const int32_t y = static_cast<int32_t>(static_cast<int32_t>(point.y * 4800) / r);
  data->MoveDB(UCPoint(x, y));
}

void QVPageCombineWork::OffsetVectorLayerInGroup(QVLayerArray *layers, const UCPoint &point) {
  if (!layers) return;
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (l->IsGroupLayer()) {
      OffsetVectorLayerInGroup(l->GetLayerArray(), point);
    } else {
      OffsetVectorLayer(l, point);
    }
  }
}

void QVPageCombineWork::CombinePage(QVPageDocument &target, const QVPageInfo &info, const UCFilePath *leftPath,
                                    const UCFilePath *rightPath) {
  QVPageInfo spread(info);
  spread.SetStructure(0, 1);
  target.CreateNewPage(spread, 0);
  target.GetPageInfo()->SetLeftPage();
  const int n0 = target.GetLayerCount();
  const double baseRes = spread.GetBaseResolution();
  const int dx = spread.GetWidthAsPixel() / 2;
  std::vector<QVRasterV3Layer *> frameRasters;

  for (int side = 0; side < 2; ++side) {
    const UCFilePath *path = side == 0 ? leftPath : rightPath;
    if (!path || path->IsEmpty() || !path->IsExistence()) continue;
    auto source = std::make_unique<QVPageDocument>();
    source->ShowProgress(0);
    UCFilePath open(*path);
    source->OnOpenDocument(open);
    source->SetTextAttribute(side == 0 ? 1 : 0, 0);
    std::vector<std::unique_ptr<QVLayer>> converted;
    Work work = BuildWorkList(*source, converted);
    QVLayerArray *list = source->GetLayerArray();

    auto adjust = [&](QVLayer *c) {
      const uint32_t kind = c->GetLayerType();
      if (side == 0) {
        c->OffsetOffset(UCPoint(0, 0));
        if (kind == QVKIND_FRAME_LINE) {
          c->SetFillingHalf();
          RefreshRulerImage(c);
        }
        ToLeftKind(c);
        return true;
      }
      const double r = OffsetResolutionOf(c);
      const UCPoint move(baseRes > 0 ? static_cast<int32_t>(r * dx / baseRes) : 0, 0);
      c->OffsetOffset(move);
      if (kind == QVKIND_FRAME_LINE) c->SetFillingHalf();
      if (kind == QVKIND_FRAME_LINE || kind == QVKIND_RULER || kind == QVKIND_FRAME_FOLDER) RefreshRulerImage(c);
      if (c->IsGroupLayer()) {
        OffsetVectorLayerInGroup(c->GetLayerArray(), move);
      } else {
        OffsetVectorLayer(c, move);
      }
      if (IsStoryKind(c, 1, 4)) c->SetTextAttribute(c->GetTextAttribute() + 4);
      return true;
    };

    while (!work.empty()) {
      QVLayer *l = work.back();
      QVLayerPtrArray lowers;
      list->GetLowerIndentLayer(l, 0, lowers);
      const uint32_t kind = l->GetLayerType();
      bool copied = true, travel = false;
      if (kind == QVKIND_GRID || kind == QVKIND_TOMBOW) {
        copied = false;
      } else if (FrameRaster(l)) {
        travel = true;
      } else if (kind == QVKIND_BITMAP || kind == QVKIND_RASTER_V3) {
        RECT extent{0, 0, 0, 0};
        l->GetExtentRect(extent);
        if (!RectEmpty(extent) || l->IsFrameChild()) {
          travel = lowers.GetSize() > 0;
        } else {
          copied = travel = HasRulerBelow(lowers);
        }
      } else if (l->IsBitmapFolderLayer()) {
        travel = HasRulerBelow(lowers);
      } else {
        copied = !l->IsRulerInLayer();
      }
      // A 3D layout goes whole: its preview and rendering layers with it.
      if (QVFolderLayer::LayerTo3DLTLayer(l)) travel = true;
      if (copied) {
        std::vector<QVLayer *> group{l};
        if (travel)
          for (int i = 0; i < lowers.GetSize(); ++i) group.push_back(lowers.GetAt(i));
        CopyGroup(target, n0, group, frameRasters, adjust);
      }
      TakeOut(work, l);
      if (!copied || travel)
        for (int i = 0; i < lowers.GetSize(); ++i) TakeOut(work, lowers.GetAt(i));
    }
  }

  AttachFrameRasters(frameRasters);
  if (!IsExistNormalImageLayer(target)) target.AddDefaultImageLayer();
  target.GetLayerArray()->SetCurrentIndex(target.GetLayerCount() - 1, 0, 0);
  target.SetTextAttribute(1, 1);
}

void QVPageCombineWork::SplitPage(QVPageDocument &left, QVPageDocument &right, const QVPageInfo &info,
                                  const UCFilePath &path) {
  auto source = std::make_unique<QVPageDocument>();
  source->ShowProgress(0);
  UCFilePath open(path);
  source->OnOpenDocument(open);
  const QVPageInfo *si = source->GetPageInfo();
  int on1 = 0, on2 = 0;
  UCRect fl, fr, unused;
  si->GetFinishPos(100, 0, 1, 1, on1, fl, on2, unused);
  si->GetFinishPos(100, 1, 1, 1, on1, unused, on2, fr);

  left.CreateNewPage(info, 0);
  right.CreateNewPage(info, 0);
  left.GetPageInfo()->SetLeftPage();
  right.GetPageInfo()->SetRightPage();
  const int nl = left.GetLayerCount(), nr = right.GetLayerCount();
  const int w = info.GetWidthAsPixel();
  const double offRes = info.GetOffsetResolution(), baseRes = info.GetBaseResolution();
  std::vector<QVRasterV3Layer *> frameRasters;

  std::vector<std::unique_ptr<QVLayer>> converted;
  Work work = BuildWorkList(*source, converted);
  QVLayerArray *list = source->GetLayerArray();
  while (!work.empty()) {
    QVLayer *l = work.back();
    const uint32_t kind = l->GetLayerType();
    if (kind == QVKIND_GRID || kind == QVKIND_TOMBOW) {
      TakeOut(work, l);
      continue;
    }
    QVLayerPtrArray lowers;
    list->GetLowerIndentLayer(l, 0, lowers);
    QVFolderLayer *layout = QVFolderLayer::LayerTo3DLTLayer(l);
    const bool travel = l->IsBitmapFolderLayer() || layout || kind == QVKIND_FRAME_FOLDER;

    bool toLeft = false, toRight = false;
    if (layout) {
      UCRect frame;
      layout->Get3DLTFrameRect(frame, nullptr);
      const RECT r{frame.left, frame.top, frame.right, frame.bottom};
      toLeft = Intersects(fl, r);
      toRight = Intersects(fr, r);
      if (!toLeft && !toRight) toLeft = toRight = true;
    } else if (kind == QVKIND_FRAME_FOLDER) {
      const UCRect area = l->LayerToPage(l->GetFrameArea());
      const RECT r{area.left, area.top, area.right, area.bottom};
      toLeft = Intersects(fl, r);
      toRight = Intersects(fr, r);
      if (!toLeft && !toRight) toLeft = toRight = true;
    } else if (l->IsNormalFolderLayer()) {
      toLeft = toRight = true;
    } else if (kind == QVKIND_GUIDE || kind == QVKIND_FRAME_LINE || kind == QVKIND_RULER) {
      toLeft = toRight = true;
    } else if (IsStoryKind(l, 1, 4)) {
      toLeft = true;
    } else if (IsStoryKind(l, 5, 8)) {
      toRight = true;
    } else {
      RECT e{0, 0, 0, 0};
      l->GetExtentRect(e);
      if (l->IsBitmapFolderLayer()) {
        for (int i = 0; i < lowers.GetSize(); ++i) {
          RECT x{0, 0, 0, 0};
          lowers.GetAt(i)->GetExtentRect(x);
          if (RectEmpty(x)) continue;
          if (RectEmpty(e)) {
            e = x;
          } else {
            e.left = std::min(e.left, x.left);
            e.top = std::min(e.top, x.top);
            e.right = std::max(e.right, x.right);
            e.bottom = std::max(e.bottom, x.bottom);
          }
        }
      }
      toLeft = Intersects(fl, e);
      toRight = Intersects(fr, e);
      if (!toLeft && !toRight) {
        if (e.right < w) {
          toLeft = true;
        } else if (e.left > w) {
          toRight = true;
        } else {
          toLeft = toRight = true;
        }
      }
    }

    std::vector<QVLayer *> group{l};
    if (travel)
      for (int i = 0; i < lowers.GetSize(); ++i) group.push_back(lowers.GetAt(i));
    for (int side = 0; side < 2; ++side) {
      if (side == 0 ? !toLeft : !toRight) continue;
      QVPageDocument &target = side == 0 ? left : right;
      auto adjust = [&](QVLayer *c) {
        ToLeftKind(c);
        // Guides and rulers that lie on the other page stay there; a layer left with none goes.
        const uint32_t otherPage = side == 0 ? 4 : 8;
        int emptied = 0;
        if (auto *guides = dynamic_cast<QVGuideLayer *>(c)) {
          emptied = guides->DeleteFlew(static_cast<int>(otherPage), w);
        } else if (auto *ruler = dynamic_cast<QVRulerLayer *>(c)) {
          emptied = ruler->DeleteFlew(static_cast<int>(otherPage), w);
          if (!emptied && c->GetLayerType() == QVKIND_FRAME_LINE) c->SetFillingNormal();
        }
        if (emptied == 1) {
          target.DeleteLayer(c, 1);
          return false;
        }
        return true;
      };
      const Copied made = CopyGroup(target, side == 0 ? nl : nr, group, frameRasters, adjust);
      const UCPoint move(side == 0 || baseRes <= 0 ? 0 : static_cast<int32_t>(offRes * -w / baseRes), 0);
      for (int i = 0; i < made.copies.GetSize(); ++i) {
        QVLayer *c = made.copies.GetAt(i);
        c->OffsetOffset(move);
        if (move.x != 0 || move.y != 0) {
          if (c->IsGroupLayer()) {
            OffsetVectorLayerInGroup(c->GetLayerArray(), move);
          } else {
            OffsetVectorLayer(c, move);
          }
        }
        if (c->IsRulerFunction()) RefreshRulerImage(c);
      }
    }
    TakeOut(work, l);
    if (travel)
      for (int i = 0; i < lowers.GetSize(); ++i) TakeOut(work, lowers.GetAt(i));
  }

  for (QVPageDocument *t : {&left, &right}) {
    for (int i = 0; i < t->GetLayerCount();) {
      QVLayer *l = t->GetLayer(i);
      if (l->IsNormalFolderLayer() && l->GetLayerType() != QVKIND_FRAME_FOLDER &&
          t->GetLayerArray()->GetLowerIndentLayer(l, 0) == 0) {
        t->DeleteLayer(l, 1);
        continue;
      }
      ++i;
    }
  }
  for (QVPageDocument *t : {&left, &right}) {
    if (!IsExistNormalImageLayer(*t)) t->AddDefaultImageLayer();
    t->AddRulerInLayer();
  }
  AttachFrameRasters(frameRasters);
  for (QVPageDocument *t : {&left, &right}) {
    t->GetLayerArray()->SetCurrentIndex(t->GetLayerCount() - 1, 0, 0);
    t->SetTextAttribute(1, 0);
    t->SetTextAttribute(1, 1);
  }
}
