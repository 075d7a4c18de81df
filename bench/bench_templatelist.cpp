// Filling the page template list from a folder of 200 templates (reading each folder, its page
// information and putting the entries into a list view that asks for its texts), against opening the
// same page files and reading their first 4 KiB.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/controls/listviewctrl.h"
#include "app/dialogs/pagetemplatelist.h"
#include "app/dialogs/pagetemplatestore.h"
#include "bench/benchimage.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTemplates = 200;

struct Fixture {
  Fixture() {
    qvBenchMemory();
    QVMAININITIALIZE init{};
    init.productCode = 0x51564243;  // 'QVBC'
    QVMain::Initialize(init);
    const char *tmp = std::getenv("TMPDIR");
    folder = fs::path(tmp && *tmp ? tmp : "/tmp") / ("qvbenchtemplates-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // One small B4-shaped page written once; the others are its copies under their own names.
    QVPageInfo info;
    info.SetBaseResolution(72);
    info.SetPaperType(QVPAPER_B4, 0);
    const UCFilePath root(folder.string().c_str());
    const std::string first = static_cast<const char *>(CPageTemplateStore::CreateTemplate(root, info));
    for (int i = 0; i < kTemplates; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "page%04d", i + 1);
      const fs::path at = folder / name;
      if (i > 0) fs::copy(first, at, fs::copy_options::recursive);
      const std::string file = (at / "page.qpg").string();
      info.SetName(UCString(("template " + std::to_string(i)).c_str()));
      QVPageDocument::WritePageInfo(info, UCFilePath(file.c_str()));
      files.push_back(file);
    }
    parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    list.Create(parent, 0, 0, 600, 400, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 1133);
    for (int c = 0; c < 6; ++c) list.InsertColumn(-1, "", 120);
  }
  ~Fixture() {
    DestroyWindow(parent);
    fs::remove_all(folder);
    QVMain::Terminate();
  }
  fs::path folder;
  std::vector<std::string> files;
  HWND parent = nullptr;
  UCWListViewCtrl list;
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

void BM_FillTemplateList(benchmark::State &state) {
  Fixture &f = fixture();
  const UCFilePath root(f.folder.string().c_str());
  PageTemplateItems items;
  for (auto _ : state) {
    f.list.DeleteAllItems();
    CPageTemplateStore::ListFolder(root, 0, items);
    for (size_t i = 0; i < items.size(); ++i)
      f.list.InsertItem(-1, LPSTR_TEXTCALLBACKA, 0, reinterpret_cast<LPARAM>(items[i].get()));
    // The texts a report view shows, as it would ask for them.
    UCString text;
    for (auto &item : items)
      for (int c = 0; c < 6; ++c) PageTemplateColumnText(*item, c, text);
    benchmark::DoNotOptimize(f.list.GetItemCount());
  }
  state.SetItemsProcessed(state.iterations() * kTemplates);
}

void BM_RefReadFirstBytes(benchmark::State &state) {
  Fixture &f = fixture();
  std::vector<char> buffer(4096);
  for (auto _ : state) {
    size_t total = 0;
    for (const std::string &file : f.files) {
      std::FILE *in = std::fopen(file.c_str(), "rb");
      if (!in) continue;
      total += std::fread(buffer.data(), 1, buffer.size(), in);
      std::fclose(in);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kTemplates);
}

}  // namespace

BENCHMARK(BM_FillTemplateList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefReadFirstBytes)->Unit(benchmark::kMillisecond);
