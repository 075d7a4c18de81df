// A small layer kind for the layer tests: it holds an image, makes its mip levels, keeps the category
// its file carries and registers itself for the raster kind words.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayer.h"

class QVTestLayer : public QVLayer {
 public:
  QVTestLayer() = default;
  void Create(int width, int height, int bitCount, double resolution, UCString name) override {
    UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bitCount);
    image->Create(ucGetVirtualMemory(), width, height, resolution);
    Destroy();
    SetOffscreenImage(image);
    SetWidth(width);
    SetHeight(height);
    SetBitCount(bitCount);
    SetResolution(resolution);
    SetName(name);
  }
  uint32_t GetLayerCategory() const override { return keepCategory ? m_category : QVLayer::GetLayerCategory(); }
  void SetLayerCategory(uint32_t category) override { m_category = category; }
  void CreateMipmap() override {
    ++mipmapsMade;
    GetLowOffscreen().CreateMipmap(GetOffscreenImage(), GetPageInfo());
  }
  void RenderThumbnail(UCVOffscreen *, int) override { ++thumbnailsRendered; }
  uint32_t StoredCategory() const { return m_category; }

  int keepCategory = 0;
  int mipmapsMade = 0;
  int thumbnailsRendered = 0;
};

// Registers the test kind for the given kind words while in scope.
class QVTestKinds {
 public:
  explicit QVTestKinds(std::initializer_list<uint32_t> kinds) {
    for (uint32_t k : kinds) m_saved.push_back({k, qvRegisterLayerClass(k, Make)});
  }
  ~QVTestKinds() {
    for (auto &[k, maker] : m_saved) qvRegisterLayerClass(k, maker);
  }
  static QVLayer *Make() { return new QVTestLayer; }

 private:
  std::vector<std::pair<uint32_t, QVLayerMaker>> m_saved;
};
