// The ruler control manager over a ruler layer of 1000 rulers, 100 of them selected: rebuilding its
// controls (Sync, which keeps every control that still stands for the same rulers) and one hover pass
// that finds no handle; beside them a flat loop comparing the same vertex arrays with copies of them.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/canvas/rulercontrol.h"
#include "app/canvas/testsupport/rulerpage.h"
#include "app/controls/resourceid.h"

namespace {

constexpr int kRulers = 1000;

struct Scene {
  rulerpage::RulerPage page{4000, 4000};
  CRulerControlMng manager{page.t.page};
  std::vector<std::vector<UCPointD>> copies;

  Scene() {
    page.t.view.SetShowRulerControl(1, 0);
    for (int i = 0; i < kRulers; ++i) {
      const double x = 40 + (i % 40) * 95, y = 40 + (i / 40) * 150;
      QVRulerObject *r = page.Add({{x, y}, {x + 60, y + 20}, {x + 30, y + 90}});
      if (i % 10 == 0) r->SetSelectID(1 + i / 10);
    }
    manager.Sync(page.view());
    QVRulerFunction *f = page.Rulers();
    for (int i = 0; i < f->GetRulerCount(); ++i) {
      std::vector<UCPointD> v;
      for (int k = 0; k < f->GetRulerObject(i)->GetVertexCount(); ++k) v.push_back(f->GetRulerObject(i)->GetPoint(k));
      copies.push_back(v);
    }
  }
};

Scene &scene() {
  static Scene s;
  return s;
}

void BM_ManagerSync(benchmark::State &state) {
  Scene &s = scene();
  for (auto _ : state) {
    s.manager.Sync(s.page.view());
    benchmark::DoNotOptimize(s.manager.GetControlCount());
  }
  state.SetItemsProcessed(state.iterations() * kRulers);
}
BENCHMARK(BM_ManagerSync)->Unit(benchmark::kMicrosecond);

void BM_ManagerHover(benchmark::State &state) {
  Scene &s = scene();
  CResourceID cursor;
  for (auto _ : state) benchmark::DoNotOptimize(s.manager.OnHover(UCPoint(3990, 3990), 0, &cursor, s.page.view()));
  state.SetItemsProcessed(state.iterations() * kRulers);
}
BENCHMARK(BM_ManagerHover)->Unit(benchmark::kMicrosecond);

// The reference: every vertex of every ruler compared with a copy, the least a change test can do.
void BM_FlatVertexCompare(benchmark::State &state) {
  Scene &s = scene();
  QVRulerFunction *f = s.page.Rulers();
  for (auto _ : state) {
    int same = 0;
    for (int i = 0; i < f->GetRulerCount(); ++i) {
      const QVRulerObject *r = f->GetRulerObject(i);
      const std::vector<UCPointD> &c = s.copies[static_cast<size_t>(i)];
      bool equal = static_cast<int>(c.size()) == r->GetVertexCount();
      for (size_t k = 0; equal && k < c.size(); ++k) equal = r->GetVertex(static_cast<int>(k)).point == c[k];
      same += equal;
    }
    benchmark::DoNotOptimize(same);
  }
  state.SetItemsProcessed(state.iterations() * kRulers);
}
BENCHMARK(BM_FlatVertexCompare)->Unit(benchmark::kMicrosecond);

}  // namespace
