// A host for kit filterings in tests: page and layer suites over real offscreens of a 600 x 600 page
// at 600 ppi (layers map to it by a whole factor), a counting progress bar, an abort that answers yes
// after a set number of checks, and a plug-in process keeping its parameter files in memory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/memory/uchandle.h"
#include "core/plugins/qvfpfiltering.h"

namespace qvfptest {

// A page of 600 x 600 pixels at 600 ppi; layers at their own resolution map to it by a whole factor.
struct FakeLayer {
  QVFPOffscreen *image = nullptr;
  int32_t scale = 1;  // page pixels per layer pixel
};

struct FakePage {
  int32_t width = 600;
  int32_t height = 600;
  int32_t frameCloseup = 0;
  RECT frame{};
  int32_t validSelection = 0;
  int32_t rectangleSelection = 0;
  RECT selectRect{};  // in the selection layer's pixels
  FakeLayer selection;
};

inline FakePage *Page(void *p) { return static_cast<FakePage *>(p); }
inline FakeLayer *Layer(void *l) { return static_cast<FakeLayer *>(l); }
inline int32_t FloorDiv(int32_t a, int32_t n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }
inline int32_t CeilDiv(int32_t a, int32_t n) { return -FloorDiv(-a, n); }

inline int g_renders = 0;
// Renders paint the whole target one grey.
inline void FillRender(void *target) {
  ++g_renders;
  QVFPOffscreen image(target, 0);
  QVFPOffscreenLocker lock(&image, 1);
  for (int32_t y = 0; y < image.GetHeight(); ++y)
    for (int32_t x = 0; x < image.GetWidth(); ++x) {
      image.MoveCursor(x, y);
      image.Set32BitColor(0xFF404040u);
    }
}

inline int g_progressCreated = 0, g_progressSteps = 0, g_abortAfter = -1, g_abortChecks = 0;

struct Host {
  QVFilterRecord record;
  QVPageCallbacks pageSuite{};
  QVLayerCallbacks layerSuite{};
  QVProgressCallbacks progress{};
  QVAbortCallbacks abort{};
  FakePage page;
  FakeLayer layer;
  UCHandle settings;

  Host() {
    pageSuite.size = sizeof pageSuite;
    pageSuite.GetWidth = [](void *p) { return Page(p)->width; };
    pageSuite.GetHeight = [](void *p) { return Page(p)->height; };
    pageSuite.GetResolution = [](void *) { return 600.0; };
    pageSuite.PageToLayerPoint = [](void *, POINT *out, const POINT *p, void *l) {
      *out = {FloorDiv(p->x, Layer(l)->scale), FloorDiv(p->y, Layer(l)->scale)};
    };
    pageSuite.PageToLayerRect = [](void *, RECT *out, const RECT *r, void *l) {
      const int32_t s = Layer(l)->scale;
      *out = {FloorDiv(r->left, s), FloorDiv(r->top, s), CeilDiv(r->right, s), CeilDiv(r->bottom, s)};
    };
    pageSuite.LayerToPageRect = [](void *, RECT *out, const RECT *r, void *l) {
      const int32_t s = Layer(l)->scale;
      *out = {r->left * s, r->top * s, r->right * s, r->bottom * s};
    };
    pageSuite.IsFrameCloseup = [](void *p) { return Page(p)->frameCloseup; };
    pageSuite.GetFrameRect = [](void *p, RECT *out) { *out = Page(p)->frame; };
    pageSuite.IsValidSelectArea = [](void *p) { return Page(p)->validSelection; };
    pageSuite.GetSelectRect = [](void *p, RECT *out) {
      *out = Page(p)->selectRect;
      return int32_t(1);
    };
    pageSuite.GetSelectArea = [](void *p) { return static_cast<void *>(&Page(p)->selection); };
    pageSuite.IsRectangleSelectArea = [](void *p) { return Page(p)->rectangleSelection; };
    layerSuite.size = sizeof layerSuite;
    layerSuite.GetWidth = [](void *l) { return Layer(l)->image->GetWidth(); };
    layerSuite.GetHeight = [](void *l) { return Layer(l)->image->GetHeight(); };
    layerSuite.GetResolution = [](void *l) { return Layer(l)->image->GetResolution(); };
    layerSuite.Render2 = [](void *, void *target, const RECT *) { FillRender(target); };
    pageSuite.Render2 = [](void *, void *target, const RECT *) { FillRender(target); };
    layerSuite.GetOffscreen = [](void *l) {
      return Layer(l)->image ? static_cast<void *>(*Layer(l)->image) : nullptr;
    };
    progress = {sizeof progress, [](int32_t, const char *) { ++g_progressCreated; }, [] { ++g_progressSteps; }, [] {}};
    abort = {sizeof abort, [] { return int32_t(g_abortAfter >= 0 && ++g_abortChecks > g_abortAfter); }};
    _FILTERRECORD &r = *record.GetRecord();
    r.pageSuite = &pageSuite;
    r.layerSuite = &layerSuite;
    r.progress = &progress;
    r.abort = &abort;
    r.page = &page;
    r.layer = &layer;
    record.SetSettingParam(&settings);
    g_progressCreated = g_progressSteps = g_abortChecks = g_renders = 0;
    g_abortAfter = -1;
  }
};

// Parameter files in memory, and a built-in preset list.
class Process : public QVFPFilterProcess {
 public:
  explicit Process(int32_t type = 1) : QVFPFilterProcess("Test", "Filter", 777, type) {}
  int IsExistParamFile(const char *name) override { return files.count(name) ? 1 : 0; }
  void DeleteParamFile(const char *name) override { files.erase(name); }
  void WriteParamFile(const QVFPParam &block, const char *name) override {
    files[name].assign(block.GetData(), block.GetData() + block.GetSize());
  }
  int ReadParamFile(QVFPParam &block, const char *name) override {
    auto it = files.find(name);
    if (it == files.end()) return 0;
    block.SetBytes(it->second.data(), static_cast<int32_t>(it->second.size()));
    return 1;
  }
  void ReadParamResource(QVFPParam &block, const char *type) override {
    if (std::string(type) == "pst") block.SetBytes(resource.data(), static_cast<int32_t>(resource.size()));
  }
  std::map<std::string, std::vector<unsigned char>> files;
  std::vector<unsigned char> resource;
};

// Every pixel of a layer image, row by row, as its depth reads it.
inline std::vector<uint32_t> Pixels(QVFPOffscreen &image) {
  std::vector<uint32_t> out;
  QVFPOffscreenLocker lock(&image, 0);
  for (int32_t y = 0; y < image.GetHeight(); ++y)
    for (int32_t x = 0; x < image.GetWidth(); ++x) {
      image.MoveCursor(x, y);
      switch (image.GetBitCount()) {
        case 1: out.push_back(image.Get1BitColor()); break;
        case 2: out.push_back(image.Get2BitColor()); break;
        case 8: out.push_back(image.Get8BitColor()); break;
        default: out.push_back(image.Get32BitColor()); break;
      }
    }
  return out;
}

// A layer's pixels hashed, for golden results.
inline uint32_t Fnv(const std::vector<uint32_t> &v) {
  uint32_t h = 2166136261u;
  for (uint32_t x : v) h = (h ^ x) * 16777619u;
  return h;
}

}  // namespace qvfptest
