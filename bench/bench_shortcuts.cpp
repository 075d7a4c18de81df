// The menu bar's item states (states, dynamic texts and key texts of every item, as when the menus open)
// and the stored form of a 92-entry shortcut set, beside building the three menu maps alone, the work
// that writing a set starts with, in the same program.
#include <benchmark/benchmark.h>

#include "app/controls/menu.h"
#include "app/shell/accelerator.h"
#include "app/shell/appmenumap.h"
#include "app/shell/shellhooks.h"
#include "common/archive/ucarchivemem.h"

namespace {

// Every command of the application's tree with a key of its own, 92 of them.
void FillSet(CAccelerator &set) {
  CAppMenuMap map;
  int n = 0;
  auto walk = [&](auto &self, const CMenuItem *node) -> void {
    for (int i = 0; i < node->GetChildCount() && n < 92; ++i) {
      const CMenuItem *child = node->GetChild(i);
      if ((child->GetKind() & CMenuItem::COMMAND) && child->GetCommandId()) {
        set.AddItem(0, child->GetCommandId(), static_cast<uint16_t>('A' + n % 26), static_cast<uint16_t>(1 + n / 26));
        ++n;
      }
      self(self, child);
    }
  };
  walk(walk, map.GetRoot());
}

struct Hooks : CShellHooks {
  CAccelerator *GetShortcuts() override { return set; }
  CAccelerator *set = nullptr;
};

void BM_UpdateItemStatesMenuBar(benchmark::State &state) {
  CAccelerator set;
  FillSet(set);
  Hooks hooks;
  hooks.set = &set;
  SetShellHooks(&hooks);
  CAppMenuMap map;
  CMenu bar(map.CreateMenuBar());
  for (auto _ : state) benchmark::DoNotOptimize(bar.UpdateItemStates());
  SetShellHooks(nullptr);
  DestroyMenu(bar.GetHandle());
}
BENCHMARK(BM_UpdateItemStatesMenuBar)->Unit(benchmark::kMicrosecond);

void BM_WriteShortcutSet92(benchmark::State &state) {
  CAccelerator set;
  FillSet(set);
  for (auto _ : state) {
    UCArchiveMem out(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
    set.Serialize(out);
    benchmark::DoNotOptimize(out.GetDataSize());
  }
  state.counters["entries"] = set.GetItemCount();
}
BENCHMARK(BM_WriteShortcutSet92)->Unit(benchmark::kMicrosecond);

// Reference: the three maps alone.
void BM_BuildThreeMenuMaps(benchmark::State &state) {
  for (auto _ : state) {
    CAppMenuMap app;
    CShortcutMenuMap shortcut;
    CMaterialMenuMap material;
    benchmark::DoNotOptimize(app.GetRoot());
    benchmark::DoNotOptimize(shortcut.GetRoot());
    benchmark::DoNotOptimize(material.GetRoot());
  }
}
BENCHMARK(BM_BuildThreeMenuMaps)->Unit(benchmark::kMicrosecond);

}  // namespace
