// A folder of 5000 entries (tone files, story and page files, image files, plain folders and material
// folders) listed through the material items and each child resolved, beside a readdir and stat walk of
// the same folder that only tells folders from files, the least a listing costs.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/materials/browseitem.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialfolders.h"
#include "common/file/testsupport/uctestfolder.h"

namespace {

// Divisible by the five kinds the constructor cycles through, so each kind gets exactly 1000
// entries. Both benchmarks multiply by it for their item rate, so it must stay the number of
// entries directly in "list".
constexpr int kEntries = 5000;

// Builds the tree on disk once and holds the folder table whose address SetMaterialFolders is
// given. The destructor takes that pointer back before the table goes.
struct Folder {
  UCTestFolder root;
  MaterialFolders folders;
  Folder() {
    const std::string base = root.Native("list");
    std::filesystem::create_directories(base);
    for (int i = 0; i < kEntries; ++i) {
      const std::string name = base + "/e" + std::to_string(i);
      // For example i = 7 gives 7 % 5 = 2 and the file e7.txt, while i = 9 gives 4 and the
      // directory e9 with a descriptor in it.
      switch (i % 5) {
        case 0: std::ofstream(name + ".qst") << "s"; break;
        case 1: std::ofstream(name + ".jpg") << "j"; break;
        case 2: std::ofstream(name + ".txt") << "t"; break;
        case 3: std::filesystem::create_directory(name); break;
        default: {
          std::filesystem::create_directory(name);
          MATERIALFOLDERINFO info;
          info.materialKind = MATERIAL_KIND_OTHER;
          info.name = "m";
          info.descriptorPath = UCFilePath((name + "/info.mfd").c_str());
          info.mainFilePath = UCFilePath((name + "/main.bin").c_str());
          info.Write();
        }
      }
    }
    folders.userMaterial = root.PathOf("User");
    SetMaterialFolders(&folders);
  }
  ~Folder() { SetMaterialFolders(nullptr); }
};

// Built at the first call, which both benchmarks make before their timed loop, so the 5000 entries
// are never part of a measurement.
Folder &Shared() {
  static Folder folder;
  return folder;
}

void BM_ItemsListAndResolve(benchmark::State &state) {
  Folder &f = Shared();
  for (auto _ : state) {
    CBrowseItem folder(f.root.PathOf("list"));
    int kinds = 0;
    for (CBrowseItem *child = folder.FindFirstChild(); child; child = folder.FindNextChild()) {
      // The caller owns each child; it is freed at the end of the body, before FindNextChild moves
      // on, so one child is alive at a time.
      std::unique_ptr<CBrowseItem> owned(child);
      kinds += owned->GetItemKind();
    }
    benchmark::DoNotOptimize(kinds);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ItemsListAndResolve)->Unit(benchmark::kMillisecond);

void BM_ReaddirAndStat(benchmark::State &state) {
  Folder &f = Shared();
  const std::string base = f.root.Native("list");
  for (auto _ : state) {
    int folders = 0;
    DIR *dir = opendir(base.c_str());
    while (dirent *e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      struct stat st{};
      // readdir gives bare names, so the folder is put in front for stat. Kinds 3 and 4 are
      // directories, which makes 2000 per pass.
      if (stat((base + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ++folders;
    }
    closedir(dir);
    benchmark::DoNotOptimize(folders);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReaddirAndStat)->Unit(benchmark::kMillisecond);

}  // namespace
