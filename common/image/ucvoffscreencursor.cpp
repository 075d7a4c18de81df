// The pixel cursor, the neutral reads of missing blocks, and the static colour and dither helpers.
#include <cstdlib>
#include <cstring>

#include "common/image/ucvoffscreen.h"

// Ordered-dither thresholds: the 16 x 16 Bayer matrix, and per level the 4 x 4 cells below, at and above it.
const unsigned char UCVOffscreen::cbDitherTable256[256] = {
    0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170,
    192, 64, 224, 96, 200, 72, 232, 104, 194, 66, 226, 98, 202, 74, 234, 106,
    48, 176, 16, 144, 56, 184, 24, 152, 50, 178, 18, 146, 58, 186, 26, 154,
    240, 112, 208, 80, 248, 120, 216, 88, 242, 114, 210, 82, 250, 122, 218, 90,
    12, 140, 44, 172, 4, 132, 36, 164, 14, 142, 46, 174, 6, 134, 38, 166,
    204, 76, 236, 108, 196, 68, 228, 100, 206, 78, 238, 110, 198, 70, 230, 102,
    60, 188, 28, 156, 52, 180, 20, 148, 62, 190, 30, 158, 54, 182, 22, 150,
    252, 124, 220, 92, 244, 116, 212, 84, 254, 126, 222, 94, 246, 118, 214, 86,
    3, 131, 35, 163, 11, 139, 43, 171, 1, 129, 33, 161, 9, 137, 41, 169,
    195, 67, 227, 99, 203, 75, 235, 107, 193, 65, 225, 97, 201, 73, 233, 105,
    51, 179, 19, 147, 59, 187, 27, 155, 49, 177, 17, 145, 57, 185, 25, 153,
    243, 115, 211, 83, 251, 123, 219, 91, 241, 113, 209, 81, 249, 121, 217, 89,
    15, 143, 47, 175, 7, 135, 39, 167, 13, 141, 45, 173, 5, 133, 37, 165,
    207, 79, 239, 111, 199, 71, 231, 103, 205, 77, 237, 109, 197, 69, 229, 101,
    63, 191, 31, 159, 55, 183, 23, 151, 61, 189, 29, 157, 53, 181, 21, 149,
    255, 127, 223, 95, 247, 119, 215, 87, 253, 125, 221, 93, 245, 117, 213, 85,
};
const unsigned char UCVOffscreen::cbDitherTable[17][4][4] = {
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}},
    {{1, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}},
    {{1, 0, 1, 0}, {0, 0, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}},
    {{1, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}},
    {{1, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 1}},
    {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 0, 0, 1}},
    {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}},
    {{1, 1, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}},
    {{1, 1, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 0, 1}},
    {{1, 1, 1, 1}, {0, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 0, 1}},
    {{1, 1, 1, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}},
    {{1, 1, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}},
    {{1, 1, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}},
    {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}},
    {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
};
const unsigned char UCVOffscreen::cbDitherTable2[17][4][4] = {
    {{0, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}},
    {{1, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 0, 2}, {2, 2, 2, 2}},
    {{1, 2, 0, 2}, {2, 2, 2, 2}, {2, 2, 1, 2}, {2, 2, 2, 2}},
    {{1, 2, 1, 2}, {2, 2, 2, 2}, {0, 2, 1, 2}, {2, 2, 2, 2}},
    {{1, 2, 1, 2}, {2, 0, 2, 2}, {1, 2, 1, 2}, {2, 2, 2, 2}},
    {{1, 2, 1, 2}, {2, 1, 2, 2}, {1, 2, 1, 2}, {2, 2, 2, 0}},
    {{1, 2, 1, 2}, {2, 1, 2, 0}, {1, 2, 1, 2}, {2, 2, 2, 1}},
    {{1, 2, 1, 2}, {2, 1, 2, 1}, {1, 2, 1, 2}, {2, 0, 2, 1}},
    {{1, 0, 1, 2}, {2, 1, 2, 1}, {1, 2, 1, 2}, {2, 1, 2, 1}},
    {{1, 1, 1, 2}, {2, 1, 2, 1}, {1, 2, 1, 0}, {2, 1, 2, 1}},
    {{1, 1, 1, 0}, {2, 1, 2, 1}, {1, 2, 1, 1}, {2, 1, 2, 1}},
    {{1, 1, 1, 1}, {2, 1, 2, 1}, {1, 0, 1, 1}, {2, 1, 2, 1}},
    {{1, 1, 1, 1}, {0, 1, 2, 1}, {1, 1, 1, 1}, {2, 1, 2, 1}},
    {{1, 1, 1, 1}, {1, 1, 2, 1}, {1, 1, 1, 1}, {2, 1, 0, 1}},
    {{1, 1, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}},
    {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}},
    {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
};

// ---- the cursor

// The cursor moves call this one directly, not through the table: no kind has its own.
void UCVOffscreen::SetCurrentCursorAddress(int x, int y) {
  unsigned char *base = m_cursor.m_pBase;
  if (!base) {
    m_cursor.m_pCur = nullptr;
    return;
  }
  const int dx = x - m_cursor.m_nBlockLeft;
  unsigned char *row = base + ptrdiff_t(y - m_cursor.m_nBlockTop) * m_nBlockRowBytes;
  switch (m_nBitCount) {
    case 1:
      m_cursor.m_pCur = row + (dx >> 3);
      m_cursor.m_bBitMask = static_cast<unsigned char>(0x80 >> (dx & 7));
      break;
    case 2:
      m_cursor.m_pCur = row + (dx >> 2);
      m_cursor.m_bBitMask = static_cast<unsigned char>(0xC0 >> ((2 * dx) & 7));
      break;
    default:
      m_cursor.m_pCur = row + ptrdiff_t(dx) * (m_nBitCount >> 3);
      break;
  }
}

// Leaves the cursor holding the block of index (which must be valid), or no block when locking throws.
void UCVOffscreen::SetCurrentBlock() {
  const int x = m_cursor.m_x, y = m_cursor.m_y;
  const int index = GetBlockIndex(x, y);
  m_cursor.m_nBlockIndex = -1;
  m_cursor.m_pBase = m_cursor.m_pCur = nullptr;
  if (index < 0) return;
  m_cursor.m_nBlockLeft = (x >> kBlockShift) << kBlockShift;
  m_cursor.m_nBlockTop = (y >> kBlockShift) << kBlockShift;
  m_cursor.m_pBase = static_cast<unsigned char *>(LockBlock(index));
  m_cursor.m_nBlockIndex = index;
  UCVOffscreen::SetCurrentCursorAddress(x, y);
}

void UCVOffscreen::ChangeBlockAfterStep() {
  if (m_cursor.m_nBlockIndex >= 0) UnlockBlock(m_cursor.m_nBlockIndex);
  m_cursor.m_nBlockIndex = -1;
  SetCurrentBlock();
}

void UCVOffscreen::MoveCursor(int x, int y) {
  const int index = (x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight) ? -1 : GetBlockIndexFast(x, y);
  if (index == m_cursor.m_nBlockIndex) {
    m_cursor.m_x = x;
    m_cursor.m_y = y;
    if (index >= 0)
      UCVOffscreen::SetCurrentCursorAddress(x, y);
    else
      m_cursor.m_pBase = m_cursor.m_pCur = nullptr;
    return;
  }
  if (m_cursor.m_nBlockIndex >= 0) UnlockBlock(m_cursor.m_nBlockIndex);
  m_cursor.m_nBlockIndex = -1;
  m_cursor.m_x = x;
  m_cursor.m_y = y;
  if (index >= 0)
    SetCurrentBlock();
  else
    m_cursor.m_pBase = m_cursor.m_pCur = nullptr;
}

void UCVOffscreen::MoveCursorFast(int x, int y) {
  const int index = GetBlockIndexFast(x, y);
  m_cursor.m_x = x;
  m_cursor.m_y = y;
  if (index == m_cursor.m_nBlockIndex) {
    UCVOffscreen::SetCurrentCursorAddress(x, y);
    return;
  }
  if (m_cursor.m_nBlockIndex >= 0) UnlockBlock(m_cursor.m_nBlockIndex);
  m_cursor.m_nBlockIndex = -1;
  SetCurrentBlock();
}

void UCVOffscreen::NextCursorX() {}
void UCVOffscreen::NextCursorXFastest() {}
void UCVOffscreen::PrevCursorX() {}
void UCVOffscreen::PrevCursorXFastest() {}

void UCVOffscreen::NextCursorY() {
  ++m_cursor.m_y;
  if (m_cursor.m_nBlockIndex >= 0 && m_cursor.m_y < m_cursor.m_nBlockTop + kBlockSize) {
    if (m_cursor.m_pCur) m_cursor.m_pCur += m_nBlockRowBytes;
  } else {
    ChangeBlockAfterStep();
  }
}

void UCVOffscreen::PrevCursorY() {
  --m_cursor.m_y;
  if (m_cursor.m_nBlockIndex >= 0 && m_cursor.m_y >= m_cursor.m_nBlockTop) {
    if (m_cursor.m_pCur) m_cursor.m_pCur -= m_nBlockRowBytes;
  } else {
    ChangeBlockAfterStep();
  }
}

unsigned char *UCVOffscreen::SetCurrentCursorAddressFake32(int x, int y) {
  if (!m_cursor.m_pBase) return nullptr;
  return m_cursor.m_pBase + ptrdiff_t(y - m_cursor.m_nBlockTop) * m_nBlockRowBytes +
         ptrdiff_t(x - m_cursor.m_nBlockLeft) * 4;
}

unsigned char *UCVOffscreen::MoveCursorFake32(int x, int y) {
  if (m_cursor.m_nBlockIndex >= 0 && x >= m_cursor.m_nBlockLeft && x < m_cursor.m_nBlockLeft + kBlockSize &&
      y >= m_cursor.m_nBlockTop && y < m_cursor.m_nBlockTop + kBlockSize)
    return SetCurrentCursorAddressFake32(x, y);
  MoveCursor(x, y);
  return m_cursor.m_pCur;
}

int UCVOffscreen::GetCurrentBlock(UCRect &rect, unsigned char *&base) const {
  if (m_cursor.m_nBlockIndex < 0) return 0;
  rect = m_blocks[size_t(m_cursor.m_nBlockIndex)].GetRect();
  base = m_cursor.m_pBase;
  return 1;
}

uint32_t UCVOffscreen::Get8BitColorOnlyQuad() const {
  const unsigned char *p = m_cursor.m_pCur;
  if (!p) return 0;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void UCVOffscreen::Set8BitColorOnlyQuad(uint32_t v) {
  unsigned char *p = m_cursor.m_pCur;
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// ---- reads where there may be no pixel data

unsigned char UCVOffscreen::Get1BitColor() const { return m_cursor.m_pCur ? Get1BitColorFast() : 0; }
unsigned char UCVOffscreen::Get2BitColor() const {
  if (m_cursor.m_pCur) return Get2BitColorFast();
  return m_nBitCount == 24 ? 2 : 0;
}
unsigned char UCVOffscreen::Get8BitColor() const { return m_cursor.m_pCur ? Get8BitColorFast() : 0; }
uint32_t UCVOffscreen::Get16BitColor() const {
  if (m_cursor.m_pCur) return Get16BitColorFast();
  return m_nBitCount == 32 ? 0xFFFFFFFFu : 0u;
}
uint32_t UCVOffscreen::Get24BitColor() const { return m_cursor.m_pCur ? Get24BitColorFast() : 0x00FFFFFFu; }
uint32_t UCVOffscreen::Get24BitColorAddress(unsigned char *) const { return 0; }
uint32_t UCVOffscreen::Get32BitColor() const { return m_cursor.m_pCur ? Get32BitColorFast() : 0u; }
unsigned char UCVOffscreen::Get8BitImage() const { return m_cursor.m_pCur ? Get8BitImageFast() : 0; }
uint32_t UCVOffscreen::Get24BitImage() const { return m_cursor.m_pCur ? Get24BitImageFast() : 0x00FFFFFFu; }
unsigned char UCVOffscreen::Get8BitMask() const {
  if (m_cursor.m_pCur) return Get8BitMaskFast();
  return (m_nBitCount == 1 || m_nBitCount == 8 || m_nBitCount == 24) ? 255 : 0;
}

// ---- static conversions

unsigned char UCVOffscreen::ULCOLORREFtoBYTE1(uint32_t c) { return (c & 0x80808080u) ? 1 : 0; }

unsigned char UCVOffscreen::ULCOLORREFtoBYTE2(uint32_t c) {
  if ((c >> 24) > 127) return (c & 0x00808080u) ? 2 : 3;
  return 0;
}

unsigned char UCVOffscreen::ULCOLORREFtoBYTE8(uint32_t c) { return static_cast<unsigned char>(255 - (c & 0xFF)); }

uint32_t UCVOffscreen::BYTE1toULCOLORREF(unsigned char x) { return x == 0 ? 0x00FFFFFFu : 0u; }

uint32_t UCVOffscreen::BYTE8toULCOLORREF(unsigned char x) { return 0xFF000000u | uint32_t(255 - x) * 0x010101u; }

int UCVOffscreen::IsEqualB(unsigned char a, unsigned char b, int margin) { return std::abs(int(a) - int(b)) <= margin; }

int UCVOffscreen::IsEqualRGB(uint32_t a, uint32_t b, int margin) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > margin) return 0;
  return 1;
}

int UCVOffscreen::IsEqualRGBA(uint32_t a, uint32_t b, int margin) {
  const int aa = int(a >> 24), ba = int(b >> 24);
  if (std::abs(aa - ba) > margin) return 0;
  if (aa == 0 || ba == 0) return 1;
  return IsEqualRGB(a, b, margin);
}

int UCVOffscreen::IsEqualRGBANoMargin(uint32_t a, uint32_t b) {
  if ((a >> 24) == 0 && (b >> 24) == 0) return 1;
  if (a == 0) a = 0x00FFFFFF;
  if (b == 0) b = 0x00FFFFFF;
  return a == b;
}

int UCVOffscreen::GetDitherValue16(int level, int x, int y) { return cbDitherTable[level][y & 3][x & 3]; }

int UCVOffscreen::GetDitherValue255(int value, int x, int y) {
  if (value >= 255) return 1;
  if (value <= 0) return 0;
  return cbDitherTable256[(y & 15) * 16 + (x & 15)] <= value ? 1 : 0;
}

int UCVOffscreen::GetDitherValue(int value) const {
  const int x = m_cursor.m_x, y = m_cursor.m_y;
  const unsigned char c = cbDitherTable2[(value >> 4) & 0x1F][(x >> 2) & 3][(y >> 2) & 3];
  if (c == 1) return 1;
  if (c == 2) return 0;
  return cbDitherTable[value & 15][x & 3][y & 3];
}
