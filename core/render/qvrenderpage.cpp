// The page renderer's caches: the page image, the background tile and their protection.
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/render/qvrender.h"
#include "core/render/qvrenderpool.h"

// ---- the caches ------------------------------------------------------------------------------------------

QVRender::QVRender() = default;

QVRender::~QVRender() {
  DropBaseCache();
  UCVOffscreen::DeleteOffscreenCache(m_pageCache);
  UCVOffscreen::DeleteOffscreenCache(m_backgroundCache);
  m_pageCache = m_backgroundCache = nullptr;
}

// Can be called again: the old caches go first, and the pointers are cleared before anything new
// is made, so a throw halfway never leaves one pointing at a deleted cache. Both caches get the
// same depth, 16 or 32 bits.
void QVRender::Initialize(int use16) {
  DropBaseCache();
  UCVOffscreen::DeleteOffscreenCache(m_pageCache);
  UCVOffscreen::DeleteOffscreenCache(m_backgroundCache);
  m_pageCache = m_backgroundCache = nullptr;
  try {
    m_pageCache = UCVOffscreen::CreateOffscreenCache(use16 ? 16 : 32);
    m_backgroundCache = UCVOffscreen::CreateOffscreenCache(use16 ? 16 : 32);
    m_backgroundCache->Create(ucGetVirtualMemory(), UCVOffscreen::kBlockSize, UCVOffscreen::kBlockSize, 600.0);
  } catch (...) {
    Destroy();
    throw;
  }
  m_backColor1 = m_backColor2 = 0;
}

// Needs Initialize first; without both caches it returns silently and makes no page image. The
// tile keeps its size and only takes the new resolution.
void QVRender::Create(int width, int height, double resolution) {
  DropBaseCache();
  if (!m_pageCache || !m_backgroundCache) return;
  try {
    m_pageCache->Destroy();
    m_pageCache->Create(ucGetVirtualMemory(), width, height, resolution);
    m_backgroundCache->GetThisOffscreen()->SetResolution(resolution);
    m_pageCache->GetThisOffscreen()->SetClearColor(0x00FFFFFFu);
  } catch (...) {
    Destroy();
    throw;
  }
}

// Gives up the page image but keeps both cache objects, so Create can follow without another
// Initialize.
void QVRender::Destroy() {
  DropBaseCache();
  if (m_pageCache) m_pageCache->Destroy();
}

void QVRender::OnChangeCurrentLayer() {
  if (!m_pageCache) return;
  const UCRect all = m_pageCache->GetThisOffscreen()->GetRect();
  // Clears bits 0x10, 0x20 and 0x40 over the whole page and leaves the kCached mark alone.
  m_pageCache->SetFlag(&all, 0x70, 0);
}

void QVRender::LockArea(const UCRect &area) {
  if (m_pageCache) m_pageCache->GetThisOffscreen()->SetProtectArea(area);
  if (m_backgroundCache) m_backgroundCache->GetThisOffscreen()->SetProtectArea(m_backgroundCache->GetThisOffscreen()->GetRect());
}

// Hands on just the top-left pixel: for (300, 10, 900, 700) that is (300, 10, 301, 11). An empty
// area lifts the protection instead.
void QVRender::LockBlockArea(const UCRect &area) {
  if (area.IsRectEmpty()) return UnlockArea();
  if (m_pageCache) m_pageCache->GetThisOffscreen()->SetProtectBlockArea(UCRect(area.left, area.top, area.left + 1, area.top + 1));
  if (m_backgroundCache) m_backgroundCache->GetThisOffscreen()->SetProtectArea(m_backgroundCache->GetThisOffscreen()->GetRect());
}

void QVRender::UnlockArea() {
  if (m_pageCache) m_pageCache->GetThisOffscreen()->ClearProtectArea();
  if (m_backgroundCache) m_backgroundCache->GetThisOffscreen()->ClearProtectArea();
}

UCVOffscreen *QVRender::RenderBkMask(uint32_t colour1, uint32_t colour2) {
  if (!m_backgroundCache) return nullptr;
  UCVOffscreen *tile = m_backgroundCache->GetThisOffscreen();
  // Equal colours don't prove there are pixels: Initialize sets both to 0, so a first request for
  // 0, 0 would match. The area type at 0, 0 is what tells a drawn tile from an emptied one.
  if (colour1 != m_backColor1 || colour2 != m_backColor2 || tile->CheckAreaType(0, 0) != UCVOffscreen::AREA_DATA) {
    m_backColor1 = colour1;
    m_backColor2 = colour2;
    tile->DestroyAllBlock();
    tile->RenderBackground(tile->GetRect(), colour1, colour2, 1);
  }
  return tile;
}

