// The material item list over a folder of 1000 files at 600 x 400: the whole back buffer rendered in the
// large-thumbnail mode and in the details mode, and one item redrawn as a finished thumbnail asks; beside
// memcpy of the same back-buffer bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/materialview.h"
#include "platform/win/windows.h"

namespace {

LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// Makes the files, a host window and the view inside it once for all benchmarks here.
struct Fixture {
  std::string folder;
  HWND host = nullptr;
  CMaterialView view;

  Fixture() {
    char name[] = "/tmp/qvbenchmaterialXXXXXX";
    // mkdtemp replaces the X's in place and returns the same pointer, so the name has to be a
    // writable array and not a literal.
    folder = mkdtemp(name);
    for (int i = 0; i < 1000; ++i) {
      char file[64];
      // Four digits make the names sort as text in number order, item0000.txt to item0999.txt.
      std::snprintf(file, sizeof file, "/item%04d.txt", i);
      std::FILE *f = std::fopen((folder + file).c_str(), "wb");
      std::fputs("material", f);
      std::fclose(f);
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "QvBenchMaterialHost";
    RegisterClassA(&wc);
    host = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 440, nullptr, nullptr, nullptr,
                           nullptr);
    // Smaller than the 640 x 440 host, so the view lies wholly inside its parent.
    const RECT r{0, 0, 600, 400};
    view.Create(host, &r);
    ShowWindow(view, SW_SHOW);
    UCFilePath path;
    path.SetNativePath(folder.c_str());
    CBrowseItem item(path);
    view.ShowFolder(&item);
  }
  ~Fixture() {
    // Order matters: thumbnail work stops before the window and the files go, the child window
    // goes before its host, and the folder is removed last.
    view.StopThumbnails();
    DestroyWindow(view);
    DestroyWindow(host);
    std::filesystem::remove_all(folder);
  }
};

Fixture &Shared() {
  static Fixture f;
  return f;
}

// Widened before multiplying, so the product is not limited to int. Row bytes include any padding,
// which the memcpy comparison then copies too.
int64_t BufferBytes(const UCBitmap &b) { return static_cast<int64_t>(b.GetRowBytes()) * b.GetHeight(); }

void BM_MaterialViewRender(benchmark::State &state) {
  Fixture &f = Shared();
  f.view.SetViewMode(static_cast<int>(state.range(0)));
  // Stopped after the mode is set and before the timing, so that thumbnail work does not run
  // beside the loop.
  f.view.StopThumbnails();
  state.counters["items"] = f.view.GetItemCount();
  for (auto _ : state) {
    f.view.Render();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * BufferBytes(f.view.GetBackBuffer()));
}
BENCHMARK(BM_MaterialViewRender)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_MaterialViewRedrawOneItem(benchmark::State &state) {
  Fixture &f = Shared();
  f.view.SetViewMode(0);
  f.view.StopThumbnails();
  // One full drawing in mode 0 first, so the loop redraws its item over a finished list.
  f.view.Render();
  for (auto _ : state) {
    f.view.RedrawItem(1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MaterialViewRedrawOneItem)->Unit(benchmark::kMicrosecond);

void BM_MemcpyBackBuffer(benchmark::State &state) {
  Fixture &f = Shared();
  // Taken from the live back buffer, so the copy has the same size as the one
  // BM_MaterialViewRender reports.
  const int64_t bytes = BufferBytes(f.view.GetBackBuffer());
  // Both vectors are written when constructed, so the first touch of their memory falls outside
  // the timed loop.
  std::vector<unsigned char> from(static_cast<size_t>(bytes), 0x5A), to(static_cast<size_t>(bytes));
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_MemcpyBackBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
