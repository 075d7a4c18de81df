/*
 * Checks both caches through a QVRender set up at 32 bits: the tile is redrawn when a colour
 * changes or its pixels are gone, and Create sizes the page while the tile stays 256 wide. A pixel
 * planted in the tile shows whether a redraw took place, and flags set by hand show which ones a
 * layer change clears.
 */
#include <gtest/gtest.h>

#include "common/image/ucvoffscreencache.h"
#include "core/render/qvrender.h"
#include "core/render/testsupport/rendertestimage.h"

namespace {

using rendertest::Raw;
using rendertest::SetRaw;

TEST(PageRenderCaches, BackgroundTileIsDrawnOncePerColourPair) {
  rendertest::EnsureMemory();
  QVRender render;
  render.Initialize(0);
  UCVOffscreen *tile = render.RenderBkMask(0x00C0C0C0, 0x00FFFFFF);
  ASSERT_NE(nullptr, tile);
  ASSERT_NE(nullptr, render.GetOffscreenBkMask());
  EXPECT_EQ(tile, render.GetOffscreenBkMask()->GetThisOffscreen());
  EXPECT_EQ(256, tile->GetWidth());
  EXPECT_EQ(255u, Raw(tile, 0, 0) >> 24);
  SetRaw(tile, 3, 3, 0xFF123456);  // a mark a redraw would wipe
  EXPECT_EQ(tile, render.RenderBkMask(0x00C0C0C0, 0x00FFFFFF));
  EXPECT_EQ(0xFF123456u, Raw(tile, 3, 3));
  // One changed colour of the two is enough for a redraw.
  render.RenderBkMask(0x00808080, 0x00FFFFFF);
  EXPECT_NE(0xFF123456u, Raw(tile, 3, 3));
  SetRaw(tile, 3, 3, 0xFF123456);
  tile->DestroyAllBlock();  // pixels gone: drawn again even with the same colours
  render.RenderBkMask(0x00808080, 0x00FFFFFF);
  EXPECT_EQ(255u, Raw(tile, 0, 0) >> 24);
  EXPECT_NE(0xFF123456u, Raw(tile, 3, 3));
}

TEST(PageRenderCaches, CreateSizesThePageAndKeepsTheTile) {
  rendertest::EnsureMemory();
  QVRender render;
  render.Initialize(0);
  render.Create(600, 300, 150);
  UCVOffscreen *page = render.m_pageCache->GetThisOffscreen();
  EXPECT_EQ(600, page->GetWidth());
  EXPECT_EQ(32, page->GetBitCount());
  EXPECT_EQ(150, render.m_backgroundCache->GetThisOffscreen()->GetResolution());
  EXPECT_EQ(256, render.m_backgroundCache->GetThisOffscreen()->GetWidth());
  // The valid mark and all three bits of 0x70 are set first, so the checks below can tell a
  // selective clear from one that wipes everything.
  render.m_pageCache->SetCached(0, 1);
  render.m_pageCache->SetFlag(0, 0x70, 1);
  render.OnChangeCurrentLayer();
  EXPECT_NE(0, render.m_pageCache->IsFlag(0, UCVOffscreenCache::kCached));  // the valid mark stays
  EXPECT_EQ(0, render.m_pageCache->IsFlag(0, 0x10));
  EXPECT_EQ(0, render.m_pageCache->IsFlag(0, 0x40));
}

}  // namespace
