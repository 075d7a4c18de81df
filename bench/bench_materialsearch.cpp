// A name and keyword search over 5000 tones in 50 folders and over 1000 material folders, run on the
// search worker to its end, beside a readdir and stat walk of the same trees that only tells folders
// from files, the least a search must do to visit them.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialfolders.h"
#include "app/materials/materialsearch.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/tones/qvtone.h"

namespace {

// With the next constant this puts 5000 / 50 = 100 tones in each folder.
constexpr int kTones = 5000;
constexpr int kToneFolders = 50;
constexpr int kMaterials = 1000;

// Writes both trees once and publishes their two roots through SetMaterialFolders. The table is a
// member handed over by address, so the destructor clears the pointer before the member is gone.
struct Trees {
  UCTestFolder root;
  MaterialFolders folders;
  Trees() {
    // Done before the first tone is made and saved; the size, 64u << 20, is 67,108,864.
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    for (int i = 0; i < kTones; ++i) {
      // Tones are dealt round the folders: number 123 goes to f23 as t123.tne. From number 50 on
      // the folder already exists, and create_directories then does nothing.
      const std::string folder = root.Native("tones/f" + std::to_string(i % kToneFolders));
      std::filesystem::create_directories(folder);
      QVTone tone;
      tone.SetName(("Dots " + std::to_string(i)).c_str());
      // Multiples of 7, from 0 to 4998, get "round sky": 715 descriptions hold the keyword that
      // Search asks for, and the other 4285 do not.
      tone.SetDescription(i % 7 ? "round grey" : "round sky");
      tone.SetLine(40.0 + i % 40);
      UCFilePath path((folder + "/t" + std::to_string(i) + ".tne").c_str());
      tone.OnSaveDocument(&path);
    }
    for (int i = 0; i < kMaterials; ++i) {
      const std::string folder = root.Native("materials/m" + std::to_string(i));
      std::filesystem::create_directories(folder);
      MATERIALFOLDERINFO info;
      info.materialKind = i % 2 ? MATERIAL_KIND_IMAGE : MATERIAL_KIND_LAYER_SET;
      info.name = ("Night " + std::to_string(i)).c_str();
      // Multiples of 5 carry "sky", so 200 of the 1000 folders hold the keyword. The kind
      // alternates separately, 500 images and 500 layer sets.
      info.keywords = i % 5 ? "city, night" : "sky, sea";
      info.descriptorPath = UCFilePath((folder + "/info.mfd").c_str());
      info.mainFilePath = UCFilePath((folder + "/main.bin").c_str());
      info.Write();
    }
    folders.userTone = root.PathOf("tones");
    folders.userMaterial = root.PathOf("materials");
    SetMaterialFolders(&folders);
  }
  ~Trees() { SetMaterialFolders(nullptr); }
};

Trees &Shared() {
  static Trees trees;
  return trees;
}

// Runs one whole search on a fresh worker and returns the number of results. Mode 0 looks for
// "dots", any other mode for "night", so the mode and the folder must be passed as a matching
// pair.
int Search(int32_t mode, const UCFilePath &folder) {
  SEARCHCONDITION c;
  c.name = mode ? "night" : "dots";
  c.useKeyword = 1;
  c.keyword = "sky";
  CSearchMaterialThread search;
  // The condition and the folders are both given before Start, so the worker has its whole task
  // when it begins.
  search.SetCondition(nullptr, mode, c);
  UCTPtrArray<UCFilePath *> folders;
  folders.Add(new UCFilePath(folder));
  search.SetFolders(mode, folders);
  search.Start();
  // The results belong to the search object and are filled by its thread, so their size is read
  // only after this wait.
  search.WaitForSignal();
  return search.GetResults().GetSize();
}

void BM_SearchTones(benchmark::State &state) {
  Trees &t = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(Search(CSearchMaterialThread::MODE_TONES, t.folders.userTone));
  // The rate counts the tones in the tree, not the matches, which keeps it comparable with
  // BM_WalkTones.
  state.SetItemsProcessed(state.iterations() * kTones);
}
BENCHMARK(BM_SearchTones)->Unit(benchmark::kMillisecond);

void BM_SearchMaterials(benchmark::State &state) {
  Trees &t = Shared();
  for (auto _ : state)
    benchmark::DoNotOptimize(Search(CSearchMaterialThread::MODE_MATERIALS, t.folders.userMaterial));
  state.SetItemsProcessed(state.iterations() * kMaterials);
}
BENCHMARK(BM_SearchMaterials)->Unit(benchmark::kMillisecond);

// Counts everything that is not a directory, going down depth first with one directory handle open
// per level. A folder that cannot be opened counts as 0; the tone tree gives 50 x 100 = 5000.
int Walk(const std::string &folder) {
  int files = 0;
  DIR *dir = opendir(folder.c_str());
  if (!dir) return 0;
  while (dirent *e = readdir(dir)) {
    // Without this test "." would send the walk into the same folder again without end, and ".."
    // would lead it out of the tree.
    if (e->d_name[0] == '.') continue;
    const std::string path = folder + "/" + e->d_name;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) continue;
    files += S_ISDIR(st.st_mode) ? Walk(path) : 1;
  }
  closedir(dir);
  return files;
}

void BM_WalkTones(benchmark::State &state) {
  Trees &t = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(Walk(t.root.Native("tones")));
  state.SetItemsProcessed(state.iterations() * kTones);
}
BENCHMARK(BM_WalkTones)->Unit(benchmark::kMillisecond);

void BM_WalkMaterials(benchmark::State &state) {
  Trees &t = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(Walk(t.root.Native("materials")));
  // Items here are material folders, not the files counted by Walk, so the rate compares with
  // BM_SearchMaterials.
  state.SetItemsProcessed(state.iterations() * kMaterials);
}
BENCHMARK(BM_WalkMaterials)->Unit(benchmark::kMillisecond);

}  // namespace
