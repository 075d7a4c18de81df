#include "core/layers/qvrulerops.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayer.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvrulervanish.h"

namespace {

std::map<int32_t, QVRULEROPSANSWERS> &table() {
  static std::map<int32_t, QVRULEROPSANSWERS> answers;
  return answers;
}

std::map<std::string, int> &calls() {
  static std::map<std::string, int> counts;
  return counts;
}

int counted(const char *operation, int answer) {
  ++calls()[operation];
  return answer;
}

template <class Count>
int sumOver(QVLayer *layer, Count count) {
  int n = 0;
  for (int i = 0; i < QVRulerOps::GetRulerCount(layer); ++i) n += count(*QVRulerOps::GetRulerObject(layer, i));
  return n;
}

}  // namespace

QVRULEROPSANSWERS &QVRulerOps::Answers(const QVLayer *layer) { return table()[layer ? layer->GetLayerID() : -1]; }

void QVRulerOps::Reset() {
  table().clear();
  calls().clear();
}

int QVRulerOps::CallCount(const char *operation) {
  auto it = calls().find(operation);
  return it == calls().end() ? 0 : it->second;
}

int QVRulerOps::GetRulerCount(QVLayer *layer) {
  QVRulerDataBase *data = layer ? layer->GetRulerData() : nullptr;
  return data ? data->GetObjectCount() : 0;
}

QVRulerObject *QVRulerOps::GetRulerObject(QVLayer *layer, int index) {
  if (index < 0 || index >= GetRulerCount(layer)) return nullptr;
  return layer->GetRulerData()->GetObjectA(index);
}

int QVRulerOps::GetSelectedRulerCount(QVLayer *layer) {
  return sumOver(layer, [](QVRulerObject &r) { return r.IsSelected() ? 1 : 0; });
}

int QVRulerOps::GetSelectedLineCount(QVLayer *layer) {
  return sumOver(layer, [](QVRulerObject &r) {
    const int lines = r.IsClosed() ? r.GetVertexCount() : std::max(0, r.GetVertexCount() - 1);
    int n = 0;
    for (int l = 0; l < lines; ++l) n += r.IsLineSelected(l) ? 1 : 0;
    return n;
  });
}

int QVRulerOps::GetSelectedVertexCount(QVLayer *layer) {
  return sumOver(layer, [](QVRulerObject &r) {
    int n = 0;
    for (int v = 0; v < r.GetVertexCount(); ++v) n += r.IsVertexSelected(v) ? 1 : 0;
    return n;
  });
}

int QVRulerOps::IsExistAllSelectedBoundHandle(QVLayer *layer) {
  return sumOver(layer, [](QVRulerObject &r) {
           if (!r.IsBoundHandle() || r.GetVertexCount() == 0) return 0;
           for (int v = 0; v < r.GetVertexCount(); ++v)
             if (!r.IsVertexSelected(v)) return 0;
           return 1;
         }) > 0;
}

QVRulerObject *QVRulerOps::Clone(const QVRulerObject *ruler) { return ruler ? ruler->Clone() : nullptr; }

int QVRulerOps::AddRulerObject(QVLayer *layer, QVRulerObject *ruler) {
  QVRulerDataBase *data = layer ? layer->GetRulerData() : nullptr;
  if (!data || !ruler) {
    delete ruler;
    return 0;
  }
  data->AddObject(ruler);
  return 1;
}

int QVRulerOps::DeleteRulerObject(QVLayer *layer, QVRulerObject *ruler) {
  for (int i = 0; i < GetRulerCount(layer); ++i)
    if (GetRulerObject(layer, i) == ruler) {
      layer->GetRulerData()->DeleteObject(i);
      return 1;
    }
  return 0;
}

int QVRulerOps::DeleteRulerPoint(QVLayer *layer, QVPageView *) {
  return counted("DeleteRulerPoint", Answers(layer).deletePoint);
}

int QVRulerOps::VertRulerLine(QVLayer *layer, QVPageView *) { return counted("VertRulerLine", Answers(layer).vertAlign); }

int QVRulerOps::HorzRulerLine(QVLayer *layer, QVPageView *) { return counted("HorzRulerLine", Answers(layer).horzAlign); }

int QVRulerOps::FrameLineMerge(QVLayer *layer) {
  ++calls()["FrameLineMerge"];
  std::vector<int> selected;
  for (int i = 0; i < GetRulerCount(layer); ++i)
    if (GetRulerObject(layer, i)->IsSelected()) selected.push_back(i);
  if (selected.size() != 2) return 0;
  QVRulerDataBase *data = layer->GetRulerData();
  std::unique_ptr<QVRulerObject> merged(
      FrameLineMergeMain(data->GetObjectA(selected[0]), data->GetObjectA(selected[1])));
  if (!merged) return 0;
  merged->SetSelectID(1);
  data->DeleteObject(selected[1]);
  data->DeleteObject(selected[0]);
  data->AddObject(merged.release());
  return 1;
}

QVRulerObject *QVRulerOps::FrameLineMergeMain(const QVRulerObject *a, const QVRulerObject *b) {
  for (const QVRulerObject *r : {a, b})
    if (!r || !r->IsClosed() || r->GetVertexCount() < 3) return nullptr;
  std::vector<UCPointD> corners;
  for (const QVRulerObject *r : {a, b})
    for (int v = 0; v < r->GetVertexCount(); ++v) corners.push_back(r->GetPoint(v));
  // Monotone chain: collinear corners drop out, so two panels side by side give four corners.
  std::sort(corners.begin(), corners.end(), [](const UCPointD &p, const UCPointD &q) {
    return p.x < q.x || (p.x == q.x && p.y < q.y);
  });
  corners.erase(std::unique(corners.begin(), corners.end(), [](const UCPointD &p, const UCPointD &q) {
                  return p.x == q.x && p.y == q.y;
                }),
                corners.end());
  auto cross = [](const UCPointD &o, const UCPointD &p, const UCPointD &q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  std::vector<UCPointD> hull(corners.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0) --k;
    hull[k++] = corners[i];
  }
  for (size_t i = corners.size() - 1, low = k + 1; i-- > 0;) {
    while (k >= low && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0) --k;
    hull[k++] = corners[i];
  }
  hull.resize(k > 0 ? k - 1 : 0);
  if (hull.size() < 3) return nullptr;
  auto merged = std::make_unique<QVRulerObject>(0);
  for (const UCPointD &p : hull) merged->AddVertex(p);
  merged->SetClosed(1);
  merged->SetLineDitch(a->IsDoubleLine(), a->GetLineDitch());
  merged->SetLineWidth(a->GetLineWidth());
  return merged.release();
}

int QVRulerOps::GetVanishPointInfo(QVRulerObject *ruler, QVVANISHPOINTINFO &out, int index) {
  out = QVVANISHPOINTINFO();
  const auto *vanish = dynamic_cast<const QVRulerVanishV3 *>(ruler);
  if (!vanish || index < 0 || index >= vanish->GetVanishCount()) return 0;
  const QVRulerVanishV3::_POINT *p = vanish->GetVanishPointInfoDirect(index);
  out.type = static_cast<int32_t>(p->vanishType);
  out.selected = p->selected;
  out.snap = p->snap;
  out.lock = p->lock;
  for (const auto &guide : p->guides)
    if (guide.pointSelected[0]) out.guideFirstSelected = 1;
  return 1;
}

