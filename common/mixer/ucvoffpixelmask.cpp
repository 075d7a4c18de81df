/*
 * Answers how free a destination pixel is by moving the cursor of entry 0's image to the matching
 * point and reading one value there. The offset is subtracted first, then ConvertPointX and
 * ConvertPointY turn the result into a mask coordinate. The X variants move only the column, so
 * MoveCursorY must have set the row beforehand.
 */
#include "common/mixer/ucvoffpixelmask.h"

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"

void UCVOffPixelMask::Initialize() {
  for (MaskInfo &m : m_info) m = MaskInfo();
  // Entry 0 starts as a non-zero kind, so an image stored without changing the kind acts as a
  // 1-bit mask.
  m_info[0].m_nKind = 80;
}

int UCVOffPixelMask::IsMaskCompare(int type, uint32_t a, uint32_t b) {
  switch (type) {
    case 1: return a != b;
    case 2: return a == b;
    case 3: return (a >> 24) != (b >> 24);
    case 4: return (a >> 24) == (b >> 24);
    default: return 0;
  }
}

void UCVOffPixelMask::MoveMask(UCVOffscreen *dst, int x, int y) const {
  const MaskInfo &m = m_info[0];
  m.m_pImage->MoveCursor(m.m_pImage->ConvertPointX(dst, x - m.m_ptOffset.x),
                         m.m_pImage->ConvertPointY(dst, y - m.m_ptOffset.y));
}

void UCVOffPixelMask::MoveMaskX(UCVOffscreen *dst, int x) const {
  const MaskInfo &m = m_info[0];
  m.m_pImage->MoveCursorX(m.m_pImage->ConvertPointX(dst, x - m.m_ptOffset.x));
}

int UCVOffPixelMask::IsMaskFreeEx(UCVOffscreen *dst, int x, int y) const {
  if (!m_info[0].m_pImage) return 1;
  MoveMask(dst, x, y);
  return m_info[0].m_pImage->Get1BitColor() != 0;
}

unsigned char UCVOffPixelMask::GetMaskFreeValue(UCVOffscreen *dst, int x, int y) const {
  // No image gives 0 here but 1 in IsMaskFreeEx, so callers check IsNormalMask before using the
  // value as a weight.
  if (!m_info[0].m_pImage) return 0;
  MoveMask(dst, x, y);
  return m_info[0].m_pImage->Get8BitColor();
}

int UCVOffPixelMask::IsMaskFreeXEx(UCVOffscreen *dst, int x) const {
  if (!m_info[0].m_pImage) return 1;
  MoveMaskX(dst, x);
  return m_info[0].m_pImage->Get1BitColor() != 0;
}

unsigned char UCVOffPixelMask::GetMaskFreeValueX(UCVOffscreen *dst, int x) const {
  if (!m_info[0].m_pImage) return 0;
  MoveMaskX(dst, x);
  return m_info[0].m_pImage->Get8BitColor();
}

// Each entry keeps its own column and subtracts its own offset.
void UCVOffPixelMask::MoveCursorY(UCVOffscreen *dst, int y) const {
  for (const MaskInfo &m : m_info)
    if (m.m_pImage) m.m_pImage->MoveCursor(m.m_pImage->GetCursorPosX(), m.m_pImage->ConvertPointY(dst, y - m.m_ptOffset.y));
}

UCVOffscreen *UCVOffPixelMask::CreateMask(UCVOffscreen *image, double resolution) {
  if (!image || image->GetResolution() <= 0 || resolution <= 0) return nullptr;
  const double scale = resolution / image->GetResolution();
  // Sizes are truncated: 100 x 50 at 600 resampled to 300 has scale 0.5 and gives 50 x 25.
  const int width = int(image->GetWidth() * scale), height = int(image->GetHeight() * scale);
  UCVOffscreen *mask = UCVOffscreen::CreateOffscreen(image->GetBitCount());
  if (!mask) return nullptr;
  try {
    mask->Create(ucGetVirtualMemory(), width, height, resolution);
    mask->ChangeResolution2(0, 0, width, height, image, 0, 0, image->GetWidth(), image->GetHeight(),
                            UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
  } catch (...) {
    // The caller has no pointer yet, so the new image is released here before the exception goes
    // on.
    UCVOffscreen::DeleteOffscreen(mask);
    throw;
  }
  return mask;
}
