// The tiled raster image: width x height pixels of one depth (1, 2, 8, 16, 24 or 32 bits) in blocks of
// 256 x 256 pixels that get memory from the virtual memory when first written. Pixels are reached
// through the one cursor of the image while the image is locked (ucvoffscreenlock.h).
//
// Sections of the class: creation and geometry; blocks and settings; the cursor and pixel access;
// locks, block areas and protection; extents and upkeep; the image stream.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "platform/ulw/ulmem.h"

class UCArchive;
class IUCAbort;
class UCSwapBlock;
class UCVirtualMemory;
class UCVOffscreenCache;
class UCVOffscreenBackup;
class UCFastPixelMixer;
class UCVOffPixelMixer;
class UCVOffPixelMask;

class UCVOffscreenBlock {
 public:
  UCVOffscreenBlock() = default;
  UCVOffscreenBlock(const UCRect &rect, UCSwapBlock *swap) : m_rect(rect), m_pSwapBlock(swap) {}
  UCVOffscreenBlock(const UCVOffscreenBlock &) = default;
  UCVOffscreenBlock &operator=(const UCVOffscreenBlock &) = default;
  virtual ~UCVOffscreenBlock() = default;

  const UCRect &GetRect() const { return m_rect; }
  UCSwapBlock *GetSwapBlock() const { return m_pSwapBlock; }
  void SetSwapBlock(UCSwapBlock *swap) { m_pSwapBlock = swap; }
  int IsInside(int x, int y) const { return IsInsideX(x) && IsInsideY(y); }
  int IsInsideX(int x) const { return x >= m_rect.left && x < m_rect.right; }
  int IsInsideY(int y) const { return y >= m_rect.top && y < m_rect.bottom; }
  // A block holding one pixel value over its first width x height pixels (its part inside the image
  // when the value was set) and the clear value beyond: it gets memory, filled so, when next reached.
  bool HoldsOneValue() const { return m_valueWidth != 0; }
  uint32_t GetOneValue() const { return m_value; }
  int GetOneValueWidth() const { return m_valueWidth; }
  int GetOneValueHeight() const { return m_valueHeight; }
  void SetOneValue(uint32_t value, int width, int height) {
    m_value = value;
    m_valueWidth = static_cast<uint16_t>(width);
    m_valueHeight = static_cast<uint16_t>(height);
  }
  void ForgetOneValue() { m_valueWidth = m_valueHeight = 0; }
  // The pixels of other, which a block table being rebuilt moves here.
  void TakeContent(const UCVOffscreenBlock &other) {
    m_pSwapBlock = other.m_pSwapBlock;
    m_value = other.m_value;
    m_valueWidth = other.m_valueWidth;
    m_valueHeight = other.m_valueHeight;
  }

 private:
  UCRect m_rect;
  UCSwapBlock *m_pSwapBlock = nullptr;
  uint32_t m_value = 0;
  uint16_t m_valueWidth = 0, m_valueHeight = 0;
};

class UCVOffscreenCursor {
 public:
  UCVOffscreenCursor() = default;
  virtual ~UCVOffscreenCursor() = default;

  int IsEnable() const { return m_nBlockIndex >= 0; }
  int GetBlockIndex() const { return m_nBlockIndex; }
  unsigned char *GetBaseAddress() const { return m_pBase; }
  unsigned char *GetCurAddress() const { return m_pCur; }
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }

 private:
  friend class UCVOffscreen;
  friend class UCVOffscreen1Bit;
  friend class UCVOffscreen2Bit;
  friend class UCVOffscreen8Bit;
  friend class UCVOffscreen16Bit;
  friend class UCVOffscreen24Bit;
  friend class UCVOffscreen32Bit;

  int m_nBlockIndex = -1;
  unsigned char *m_pBase = nullptr;
  unsigned char *m_pCur = nullptr;
  int m_x = 0;
  int m_y = 0;
  unsigned char m_bBitMask = 0;
  // The current block's top-left pixel, kept so that steps test the block's columns without a division.
  int m_nBlockLeft = 0;
  int m_nBlockTop = 0;
};

class UCVOffscreen {
 public:
  enum DEALLOCATE_BLOCK_TYPE { DEALLOCATE_LEFT = 0, DEALLOCATE_TOP = 1, DEALLOCATE_RIGHT = 2, DEALLOCATE_BOTTOM = 3 };
  enum AREA_TYPE { AREA_NONE = 0, AREA_EMPTY = 1, AREA_DATA = 2 };

  static constexpr int kBlockSize = 256;
  static constexpr int kBlockShift = 8;

  // Pixel constants.
  static const unsigned char cbTransmit, cbNotTransmit, cbBlack, cbWhite;
  static const unsigned char cbTransmit1Bit, cbNotTransmit1Bit, cbTransmit1BitFill, cbNotTransmit1BitFill;
  static const unsigned char cbTransmit2Bit, cbNotDefine2Bit, cbWhite2Bit, cbBlack2Bit, cbNotTransmit2Bit;
  static const unsigned char cbTransmitMask2Bit;
  static const unsigned char cbTransmit2BitFill, cbWhite2BitFill, cbBlack2BitFill, cbNotTransmit2BitFill;
  static const uint32_t cdwTransmitMask2Bit;
  static const unsigned char cbTransmit8Bit, cbNotTransmit8Bit;
  static const uint32_t ccrTransmit16Bit, ccrNotTransmit16Bit, ccrBlack16Bit, ccrWhite16Bit;
  static const uint32_t ccrBlack24Bit, ccrWhite24Bit;
  static const uint32_t ccrTransmit32Bit, ccrNotTransmit32Bit, ccrBlack32Bit, ccrWhite32Bit;
  static const uint32_t ccrSelect32Bit, ccrNotSelect32Bit;
  static const unsigned char cb1BitMask[8], cb1BitShift[8], cb2BitMask[4], cb2BitShift[4];
  static const unsigned char cbDitherTable256[256];
  static const unsigned char cbDitherTable[17][4][4];
  static const unsigned char cbDitherTable2[17][4][4];

  virtual ~UCVOffscreen();
  UCVOffscreen(const UCVOffscreen &) = delete;
  UCVOffscreen &operator=(const UCVOffscreen &) = delete;

  // ---- creation and geometry

  // A new, empty image of that depth (null for another bit count); it has no size until Create.
  static UCVOffscreen *CreateOffscreen(int bitCount);
  static void DeleteOffscreen(UCVOffscreen *image);
  static UCVOffscreenCache *CreateOffscreenCache(int bitCount);
  static UCVOffscreenBackup *CreateOffscreenBackup(int bitCount);
  static void DeleteOffscreenCache(UCVOffscreenCache *cache);
  static void DeleteOffscreenBackup(UCVOffscreenBackup *backup);

  virtual void Create(UCVirtualMemory *memory, int width, int height, double resolution);
  virtual void Destroy();
  // Grows the image by whole blocks so that it covers area; out (when given) receives where the old
  // pixel (0, 0) now lies as its left and top. 0 on failure, with the image as it was.
  virtual int AllocateRect(const UCRect &area, UCRect *out);
  virtual int DeallocateBlock(DEALLOCATE_BLOCK_TYPE type);
  virtual int DeallocateRect(UCRect area, UCPoint &shift);
  // Fills a block's memory (null: the cursor's current block) as a new block of this kind.
  virtual void ClearBlock(unsigned char *block) = 0;

  UCVOffscreen *CreateSameSizeOffscr();
  // The same, holding a copy of every pixel of this image.
  UCVOffscreen *CreateAndCopyAll();

  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetBitCount() const { return m_nBitCount; }
  UCRect GetRect() const { return UCRect(0, 0, m_nWidth, m_nHeight); }
  void GetRect(UCRect &r) const { r = GetRect(); }
  double GetResolution() const { return m_dResolution; }
  void SetResolution(double r) { m_dResolution = r; }
  const UCPoint &GetOffset() const { return m_ptOffset; }
  void SetOffset(const UCPoint &p) { m_ptOffset = p; }
  int GetBlockRowBytes() const { return m_nBlockRowBytes; }
  int GetBlockBytes() const { return m_nBlockRowBytes * kBlockSize; }
  int GetBlockCount(int *across, int *down) const;
  UCVirtualMemory *GetVirtualMemory() const { return m_pVirtualMemory; }

  // ---- blocks and settings

  int GetBlockIndex(int x, int y) const;
  int GetBlockIndexFast(int x, int y) const { return (y >> kBlockShift) * m_nBlocksAcross + (x >> kBlockShift); }
  UCRect GetBlockRect(int index) const;
  int GetBlockExist(int x, int y) const;
  int GetBlockExist(int index) const;
  int IsBlockExist() const;
  int IsCreatedBlockByIndex(int column, int row) const;
  int CheckBlockLock(int index) const;
  UCSwapBlock *GetSwapBlock(int index) const;
  // Makes every pixel of the block's part inside the image pixel (a pixel's bytes as stored, the first
  // in bits 0-7; 8 bits or more a pixel) without writing them: the block gets its memory only when next
  // reached. A block in memory that is held is filled at once. 0 for another depth or index.
  int SetBlockOneValue(int index, uint32_t pixel);

  void GetClearColor(unsigned char *c) const { *c = m_bClearColor; }
  void GetClearColor(uint32_t *c) const { *c = m_crClearColor; }
  void SetClearColor(unsigned char c) { m_bClearColor = c; }
  void SetClearColor(uint32_t c) { m_crClearColor = c; }
  int IsEnableClear() const { return m_bEnableClear; }
  void EnableClear(int on) { m_bEnableClear = on; }
  int GetTransparency() const { return m_nTransparency; }
  void SetTransparency(int t) { m_nTransparency = t; }
  int GetSpecialtyOffscr() const { return m_bSpecialty; }
  void SetSpecialtyOffscr(int on) { m_bSpecialty = on; }
  void AllowBreak(int on) { m_bAllowBreak = on; }
  int IsAllowBreak() const { return m_bAllowBreak; }
  int GetIndexColor(int index) const { return static_cast<int>(m_crIndex[index & 0xFF]); }
  void SetIndexColor(int index, uint32_t colour) { m_crIndex[index & 0xFF] = colour; }
  int GetEditLockChecker() const { return m_bEditLockChecker; }
  void SetEditLockChecker() { m_bEditLockChecker = 1; }
  void ResetEditLockChecker() { m_bEditLockChecker = 0; }
  void SetLoadImage(int on) { m_bLoadImage = on; }
  int IsLoadImage() const { return m_bLoadImage; }

  int GetMonoBWThreshold() const { return m_nMonoBWThreshold; }
  void SetMonoBWThreshold(int v) { m_nMonoBWThreshold = v; }
  int GetMonoTransThreshold() const { return m_nMonoTransThreshold; }
  void SetMonoTransThreshold(int v) { m_nMonoTransThreshold = v; }
  int IsMonoBlack(int v) const { return v < m_nMonoBWThreshold; }
  int IsMonoNotTrans(int v) const { return v > m_nMonoTransThreshold; }
  static int IsMonoBlackDef(int v) { return v < 128; }
  static int IsMonoNotTransDef(int v) { return v >= 128; }

  int ConvertPointX(const UCVOffscreen *other, int x) const;
  int ConvertPointY(const UCVOffscreen *other, int y) const;
  void ConvertPoint(UCPoint &out, const UCVOffscreen *other, const UCPoint &point) const;

  // ---- the cursor and pixel access

  void MoveCursor(int x, int y);
  void MoveCursorFast(int x, int y);
  void MoveCursorFastest(int x, int y) {
    SetCurrentCursorAddress(x, y);
    m_cursor.m_x = x;
    m_cursor.m_y = y;
  }
  void MoveCursorX(int x) { MoveCursor(x, m_cursor.m_y); }
  void MoveCursorY(int y) { MoveCursor(m_cursor.m_x, y); }
  void MoveCursorXFast(int x) { MoveCursorFast(x, m_cursor.m_y); }
  void MoveCursorYFast(int y) { MoveCursorFast(m_cursor.m_x, y); }
  void MoveCursorXFastest(int x) { MoveCursorFastest(x, m_cursor.m_y); }
  void MoveCursorYFastest(int y) { MoveCursorFastest(m_cursor.m_x, y); }
  void OffsetCursor(int dx, int dy) { MoveCursor(m_cursor.m_x + dx, m_cursor.m_y + dy); }
  void OffsetCursorX(int dx) { MoveCursor(m_cursor.m_x + dx, m_cursor.m_y); }
  void OffsetCursorY(int dy) { MoveCursor(m_cursor.m_x, m_cursor.m_y + dy); }
  void OffsetCursorFast(int dx, int dy) { MoveCursorFast(m_cursor.m_x + dx, m_cursor.m_y + dy); }
  void OffsetCursorXFast(int dx) { MoveCursorFast(m_cursor.m_x + dx, m_cursor.m_y); }
  void OffsetCursorYFast(int dy) { MoveCursorFast(m_cursor.m_x, m_cursor.m_y + dy); }
  void OffsetCursorFastest(int dx, int dy) { MoveCursorFastest(m_cursor.m_x + dx, m_cursor.m_y + dy); }
  void OffsetCursorXFastest(int dx) { MoveCursorFastest(m_cursor.m_x + dx, m_cursor.m_y); }
  void OffsetCursorYFastest(int dy) { MoveCursorFastest(m_cursor.m_x, m_cursor.m_y + dy); }
  virtual void NextCursorX();
  virtual void NextCursorXFastest();
  virtual void PrevCursorX();
  virtual void PrevCursorXFastest();
  void NextCursorY();
  void PrevCursorY();
  void NextCursorYFastest() {
    ++m_cursor.m_y;
    m_cursor.m_pCur += m_nBlockRowBytes;
  }
  void PrevCursorYFastest() {
    --m_cursor.m_y;
    m_cursor.m_pCur -= m_nBlockRowBytes;
  }
  void SetCurrentBlock();
  unsigned char *MoveCursorFake32(int x, int y);
  unsigned char *SetCurrentCursorAddressFake32(int x, int y);
  void GetCursorPos(int &x, int &y) const {
    x = m_cursor.m_x;
    y = m_cursor.m_y;
  }
  int GetCursorPosX() const { return m_cursor.m_x; }
  int GetCursorPosY() const { return m_cursor.m_y; }
  unsigned char *GetCurrentAddress() const { return m_cursor.m_pCur; }
  unsigned char *GetBaseAddress() const { return m_cursor.m_pBase; }
  int GetCurrentBlock(UCRect &rect, unsigned char *&base) const;
  const UCVOffscreenCursor &GetCursor() const { return m_cursor; }
  // For the library's own pixel loops on a locked image: the address of the byte holding pixel (x, y)
  // (null where there is no pixel data) and in count the pixels from x to the end of its block row,
  // cut at the image's right edge (0 outside the image). The cursor moves there and holds the block.
  unsigned char *GetSpan(int x, int y, int &count) {
    MoveCursor(x, y);
    count = (x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight)
                ? 0
                : ((m_nWidth < ((x | (kBlockSize - 1)) + 1)) ? m_nWidth : ((x | (kBlockSize - 1)) + 1)) - x;
    return m_cursor.m_pCur;
  }
  uint32_t Get8BitColorOnlyQuad() const;
  void Set8BitColorOnlyQuad(uint32_t v);

  // Colour accessors: the Fast forms need a current address; the plain forms read neutral values where
  // there is none.
  virtual uint32_t GetColor() const = 0;
  virtual unsigned char Get1BitColorFast() const { return 0; }
  virtual unsigned char Get1BitColor() const;
  virtual unsigned char Get2BitColorFast() const { return 0; }
  virtual unsigned char Get2BitColor() const;
  virtual unsigned char Get8BitColorFast() const { return 0; }
  virtual unsigned char Get8BitColor() const;
  virtual uint32_t Get16BitColorFast() const { return 0; }
  virtual uint32_t Get16BitColor() const;
  virtual uint32_t Get24BitColorFast() const { return 0; }
  virtual uint32_t Get24BitColor() const;
  virtual uint32_t Get24BitColorAddress(unsigned char *pixel) const;
  virtual uint32_t Get32BitColorFast() const { return 0; }
  virtual uint32_t Get32BitColor() const;
  virtual void SetColor(uint32_t c) = 0;
  virtual void Set1BitColor(unsigned char) {}
  virtual void Set2BitColor(unsigned char) {}
  virtual void Set8BitColor(unsigned char) {}
  virtual void Set16BitColor(uint32_t) {}
  virtual void Set24BitColor(uint32_t) {}
  virtual void Set32BitColor(uint32_t) {}
  virtual void CopyCurrentColor(UCVOffscreen *) {}
  virtual void CopyCurrentColorFast(UCVOffscreen *) {}
  virtual uint32_t MakeNativeColor(uint32_t) const { return 0; }
  virtual unsigned char Get8BitImageFast() const { return 0; }
  virtual unsigned char Get8BitImage() const;
  virtual uint32_t Get24BitImageFast() const { return 0; }
  virtual uint32_t Get24BitImage() const;
  virtual unsigned char Get8BitMaskFast() const { return 0; }
  virtual unsigned char Get8BitMask() const;

  static unsigned char ULCOLORREFtoBYTE1(uint32_t c);
  static unsigned char ULCOLORREFtoBYTE2(uint32_t c);
  static unsigned char ULCOLORREFtoBYTE8(uint32_t c);
  static uint32_t BYTE1toULCOLORREF(unsigned char x);
  static uint32_t BYTE8toULCOLORREF(unsigned char x);
  static int IsEqualB(unsigned char a, unsigned char b, int margin);
  static int IsEqualRGB(uint32_t a, uint32_t b, int margin);
  static int IsEqualRGBA(uint32_t a, uint32_t b, int margin);
  static int IsEqualRGBANoMargin(uint32_t a, uint32_t b);
  static int GetDitherValue16(int level, int x, int y);
  static int GetDitherValue255(int value, int x, int y);
  static const unsigned char *GetDitherTable256() { return cbDitherTable256; }
  int GetDitherValue16(int level) const { return GetDitherValue16(level, m_cursor.m_x, m_cursor.m_y); }
  int GetDitherValue255(int value) const { return GetDitherValue255(value, m_cursor.m_x, m_cursor.m_y); }
  int GetDitherValue(int value) const;

  // ---- locks, block areas and protection

  // Counted: the first lock places the cursor at (x, y). A write lock gives missing blocks memory.
  void Lock(int x, int y, int write);
  void Unlock();
  int GetLockCount() const { return m_nLockCount; }
  int IsWriteMode() const { return m_bWriteMode; }
  void SetWriteMode(int on) {
    m_bWriteMode = on;
    if (on) TouchWriteStamp();
  }
  // A value that changes whenever the pixels may have changed (a write lock or write mode, blocks freed,
  // a new size) and is never shared by two images, so that whoever keeps what it drew from an image
  // sees both an edit and a replaced image.
  uint64_t GetWriteStamp() const { return m_writeStamp; }
  void TouchWriteStamp() { m_writeStamp = NextWriteStamp(); }
  static uint64_t NextWriteStamp();

  int GetBlockArea(const UCRect &area, UCTArray<tagRECT> &pieces, int clip) const;
  int GetBlockArea(const UCRect &area, int index, tagRECT *piece, int clip) const;
  int GetBlockAreaIndex(const UCRect &area, int &firstColumn, int &lastColumn, int &firstRow, int &lastRow) const;
  AREA_TYPE CheckAreaType(int x, int y) const;
  AREA_TYPE CheckAreaType(int index) const;
  int IsBlockOnMemory(int x, int y) const;
  int IsBlockOnMemory(int index) const;
  int IsBlockAbsoluteProtect(int x, int y) const;
  int IsBlockAbsoluteProtect(int index) const;
  int IsCurrentBlockEmpty(const UCRect &area);
  int IsCurrentBlockEmpty();
  int DestroyBlock(int index);
  int DestroyBlock(int x, int y);
  int DestroyBlockByIndex(int column, int row);
  int DestroyAllBlock();
  void UnloadAllBlock();
  void SetProtectArea(const UCRect &area);
  void SetProtectBlockArea(const UCRect &area);
  void ClearProtectArea();
  const UCRect &GetProtectArea() const { return m_rcProtect; }

  // ---- extents and upkeep

  int GetExtentBlock(tagRECT &out);
  virtual int GetExtentRect(tagRECT &out, tagRECT *limit);
  int IsExtentEmpty(const UCRect &area);
  int IsExtentEmpty();
  int CheckClearBlock(int index);
  int CheckClearBlock(UCRect area);
  virtual void Optimize();
  virtual void OptimizeBlock(tagRECT area);
  uint64_t GetUsedMemory(int inMemoryOnly) const;
  void ClearAlpha(uint32_t colour);
  int GetUseColorCount();
  void ReplaceColor(uint32_t newColour, uint32_t oldColour);
  void RenderBackground(const UCRect &area, uint32_t colour1, uint32_t colour2, int allBlocks);
  static int IsEqual(UCVOffscreen *a, UCVOffscreen *b);

  // ---- the image stream

  static void Write(UCArchive &ar, UCVOffscreen *image, int compress);
  // Null when cancelled through abort.
  static UCVOffscreen *Read(UCArchive &ar, IUCAbort *abort);
  // The blocks stay as stored bytes until the image is first locked.
  static UCVOffscreen *ReadHeader(UCArchive &ar);
  static int ReadHeader(int *width, int *height, int *bitCount, double *resolution, UCArchive &ar);
  void LoadImageA(int decode);

  // Drawing and copying
  // Row primitives, fills, lines, copies and tones; the kernels are in the files that
  // ucvoffscreendraw_p.h names. Spans are inclusive, rectangles half-open; all is cut to the image.

  // Fill with one colour; clear writes the depth's clear value; behind composites under the pixels.
  virtual void RectFill(const UCRect &rect, int clear, uint32_t colour);
  virtual void RectFill(const UCRect &rect, int clear, uint32_t colour, int behind);
  // A whole column (direction 1) or row, or a run of one, in the depth's own value of colour.
  virtual void DrawSimpleLine(int direction, int position, uint32_t colour);
  virtual void DrawSimpleSegment(int direction, int position, int start, int length, uint32_t colour);
  // A square pen of side width from (x0, y0) to (x1, y1); the second form centres the pen on the line.
  virtual void DrawSegment(int x0, int y0, int x1, int y1, int width, uint32_t colour, int behind, int angle);
  virtual void DrawSegment2(int x0, int y0, int x1, int y1, int width, uint32_t colour, int behind, int angle);
  // 1 every pixel of the row range set, 0 none, -1 mixed (the range possibly narrowed).
  virtual int CheckLinePixel(int row, int &x0, int &x1);
  // On the cursor's row: mode 0 replace, 1 darken only, 2 blend, 3 erase; mask and dither optional.
  virtual void FillLineRowForPolygon(int x0, int x1, uint32_t colour, int mode, UCVOffscreen *mask, int maskOffsetX,
                                     const unsigned char *ditherRow, int level);
  // The same, except that on 2-bit images white never covers what is drawn.
  virtual void FillLineRowForPolygonClipBlack(int x0, int x1, uint32_t colour, int mode, UCVOffscreen *mask,
                                              int maskOffsetX, const unsigned char *ditherRow, int level);
  virtual void FillLineRow(int x0, int x1, int row, uint32_t colour, const tagRECT *clip);
  // How strongly anything is drawn on the span of the cursor's row, 0-255.
  virtual int SearchLineRowForPolygon(int x0, int x1);
  // Same-depth copy that leaves missing source blocks missing; mode 1 clears where they are missing.
  virtual void Copy(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy, int mode);

  void RectFill(const UCRect &rect, UCFastPixelMixer *mixer, const tagRECT *clip);
  // Even-odd fill sampled at integer rows, both span ends included (less one with endFlag 1); a level
  // below 255 dithers. Errors reach the caller.
  void FillPolygon(const UCPoint *points, int count, const tagRECT *clip, uint32_t colour, int endFlag, int level);
  void ArcFill(int left, int top, int right, int bottom, uint32_t colour, const tagRECT *clip);
  int SearchPolygon(const UCPoint *points, int count);
  int SearchPolygon(const UCPoint *points, int count, int threshold);
  void CircleFill(double cx, double cy, double r, UCFastPixelMixer *mixer, const tagRECT *clip);
  void CircleFillAA(double cx, double cy, double r, UCFastPixelMixer *mixer, const tagRECT *clip);
  void CircleFill(int left, int top, int diameter, const uint32_t &colour, int mode, UCVOffscreen *mask,
                  const tagPOINT &maskOffset, const tagRECT *clip, const unsigned char *dither, int level);
  void Circle(int cx, int cy, int r, int unused, UCVOffPixelMixer *mixer, UCVOffPixelMask *mask, const tagRECT *clip,
              unsigned char *unused2);
  // Clears the rectangle, giving blocks that it covers whole back to memory.
  void ClrRect(const tagRECT &rect);

  // mode 0 passes over missing source blocks, 1 clears there; merge puts the source under this image.
  void CommonCopy(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy, int mode, int merge,
                  int skip);
  void CommonCopy2(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy, int mode, int merge);
  void CommonCopy3(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy,
                   UCVOffPixelMixer *mixer, uint32_t colour, int mode);
  void CompositAlpha(int dx, int dy, int width, int height, UCVOffscreen *colourSource, UCVOffscreen *alphaSource,
                     int sx, int sy, UCVOffPixelMixer *mixer);
  void CopyAll(UCVOffscreen *source);
  // Records of three channels and an alpha; the source goes under the destination.
  void AlphaMergePixelCore(unsigned char *source, unsigned char *destination);
  void AlphaMergePixel(uint32_t source, uint32_t destination);
  void AlphaMergePixel(uint32_t source, uint32_t destination, int x, int y);
  void AlphaMergeColorPixel(uint32_t bottom, uint32_t top);

  void Monochromic(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy, int reverse,
                   int plainDither);
  void Grayish(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy, int grey);
  void ReverseImage(UCVOffscreen *mask, int left, int top, int width, int height);
  // Inverts an 8-bit image; other depths are left.
  void ReversePixel();

  // Resampling and transforms
  // The image called on is the destination. Kernels and resamplers lock both images themselves.

  // 0 maps each destination pixel to a box of source pixels; 1 weights source cells by covered area.
  enum CHANGE_RESOLUTION_MODE { CHANGE_RESOLUTION_BOX = 0, CHANGE_RESOLUTION_AREA = 1 };
  // The source cells that one destination interval covers: middle cells weigh 1.
  struct _UCRESOLUTIONTABLE {
    int first;
    int last;
    int span;
    double firstWeight;
    double lastWeight;
  };

  // Fixed ratios: the source rectangle starts at (sx, sy) and is the destination's size times (or over)
  // the factor. Empty source blocks leave their destination pixels as they were.
  virtual void ChangeResolutionHalf(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int merge);
  virtual void ChangeResolutionQuarter(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int merge);
  virtual void ChangeResolutionOctantal(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                                        int merge);
  virtual void ChangeResolutionDouble(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int merge);
  virtual void ChangeResolutionFourfold(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                                        int merge);
  // Whole images; this image has the source's size over (or times) the factor.
  virtual void ChangeResolutionHalfAll(UCVOffscreen *source);
  virtual void ChangeResolutionQuarterAll(UCVOffscreen *source);
  virtual void ChangeResolutionOctantalAll(UCVOffscreen *source);
  virtual void ChangeResolutionDoubleAll(UCVOffscreen *source);
  virtual void ChangeResolutionFourfoldAll(UCVOffscreen *source);

  void ChangeResolution(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int sw, int sh,
                        CHANGE_RESOLUTION_MODE mode, int merge);
  // As ChangeResolution, but ratios near 2, 4 and 8 go to the fixed-ratio kernels.
  void ChangeResolution2(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int sw, int sh,
                         CHANGE_RESOLUTION_MODE mode, int merge);
  virtual void ChangeResolutionLow(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int sw,
                                   int sh, int merge);
  // The area-weighted colour of this (source) image over one destination cell; the source is locked.
  virtual void CalcPixelValue(const _UCRESOLUTIONTABLE *column, const _UCRESOLUTIONTABLE *row, int left, int top,
                              double scale, uint32_t &result);
  static void SetResolutionTable(_UCRESOLUTIONTABLE *record, const double &start, const double &end);
  // Rows of 1, 8, 24 or 32 bits; a negative bitmap height means bottom-up rows.
  void CopyBitmap(int dx, int dy, int dw, int dh, unsigned char *bits, int bitsPerPixel, int stride, int redOffset,
                  int greenOffset, int blueOffset, int alphaOffset, int bitmapLeft, int bitmapTop, int bitmapWidth,
                  int bitmapHeight, CHANGE_RESOLUTION_MODE mode);

  // Nearest-pixel scaling: native values between images of one depth, else colours (opaque in 32 bits).
  virtual void StretchCopy(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int sw, int sh);
  // Takes the rectangle's pixels out of source into this image at the same place, clearing them there.
  void Move(int left, int top, int width, int height, UCVOffscreen *source);
  // Move that also takes half-transparent pixels back off white.
  void MoveAndRevision(int left, int top, int width, int height, UCVOffscreen *source);
  // A new image holding the polygon's inside (mode 0) or this image with it cut out (mode 1).
  UCVOffscreen *CopyPolygon(const UCPoint *points, int count, const tagRECT *clip, int mode, int exclusive);

  // Re-creates this image as source turned by angle degrees (counter-clockwise on screen).
  void CreateRotationImage(UCVOffscreen &source, int angle, int interpolate);
  // A new image turned a quarter counter-clockwise; null on failure.
  UCVOffscreen *CreateAndRotate90();

  // Fills the 4-connected region about seed whose reference pixels match the seed's. 1 when filled.
  int FloodFill(UCRect &result, const UCPoint &seed, uint32_t colour, UCVOffscreen *reference,
                UCVOffscreen *reference2, const UCPoint &offset, const UCRect &bounds, int margin, int *count,
                int abort);
  static int FloodFillFrom1Bit(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                               UCVOffscreen *reference, UCVOffscreen *reference2, const UCPoint &offset,
                               const UCRect &bounds, int *count, int abort);
  static int FloodFillFrom2Bit(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                               UCVOffscreen *reference, const UCPoint &offset, const UCRect &bounds, int *count,
                               int abort);
  static int FloodFillFrom8Bit(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                               UCVOffscreen *reference, const UCPoint &offset, const UCRect &bounds, int margin,
                               int *count, int abort);
  static int FloodFillFrom16Bit(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                UCVOffscreen *reference, const UCPoint &offset, const UCRect &bounds, int margin,
                                int *count, int abort);
  static int FloodFillFrom32Bit(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                UCVOffscreen *reference, const UCPoint &offset, const UCRect &bounds, int margin,
                                int *count, int abort);
  static int FloodFillFrom8BitNoMargin(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                       UCVOffscreen *reference, const UCPoint &offset, const UCRect &bounds,
                                       int *count, int abort);
  static int FloodFillFrom16BitNoMargin(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                        UCVOffscreen *reference, const UCPoint &offset, const UCRect &bounds,
                                        int *count, int abort);
  static int FloodFillFrom32BitNoMargin(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                        UCVOffscreen *reference, const UCPoint &offset, const UCRect &bounds,
                                        int *count, int abort);
  static int FloodFillFromGeneric(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                  UCVOffscreen *reference, UCVOffscreen *reference2, const UCPoint &offset,
                                  int margin, int *count, int abort);

  // One line of text as solid pixels of one colour. Horizontal alignment 1 right, 2 centre, else left;
  // vertical 3 top, 2 centre, else bottom. A text larger than the rectangle draws nothing.
  void DrawString(const char *text, tagRECT rect, class UCFont &font, uint32_t colour, int hAlign, int vAlign);
  // The same within a memory budget in bytes for the rendering (0 or less: none).
  void DrawString2(const char *text, tagRECT rect, class UCFont &font, uint32_t colour, int hAlign, int vAlign,
                   int budget);

 protected:
  friend class UCVOffscreenBlockPins;
  UCVOffscreen();
  virtual void Initialize();
  // Resets what a kind's own initialisation resets.
  void InitializeKind(int bitCount, uint32_t clearColour);
  virtual void SetCurrentCursorAddress(int x, int y);
  void *LockBlock(int index);
  void UnlockBlock(int index);
  // A one-value block's memory as the block holds it.
  void FillOneValue(unsigned char *block, const UCVOffscreenBlock &entry);
  int IsProtected(int index) const;
  // A new block of a breakable image may be dropped under memory pressure unless it lies in the
  // protected rectangle.
  void MarkNewBlock(int index, UCSwapBlock *swap) const;
  // Makes the raw stream data real blocks before the block table changes.
  void DecodeRawBeforeResize();
  void FreeRawData();
  // Content test of one block's part inside area (the image-clipped block rectangle for extents).
  bool IsBlockAreaClear(const unsigned char *base, const UCRect &blockRect, const UCRect &area) const;
  bool PixelHasContent(const unsigned char *base, int dx, int dy) const;

  // The fill of a new 16-, 24- or 32-bit block (null: the cursor's block) from the clear colour.
  void FillBlockWithClearColour(unsigned char *block, int pixelBytes);

  // Cursor helpers of the kinds. The bit forms address the pixel under the cursor inside its byte.
  void ChangeBlockAfterStep();
  unsigned char Bit1() const { return (*m_cursor.m_pCur & m_cursor.m_bBitMask) ? 1 : 0; }
  void PutBit1(bool on) {
    if (on)
      *m_cursor.m_pCur |= m_cursor.m_bBitMask;
    else
      *m_cursor.m_pCur &= static_cast<unsigned char>(~m_cursor.m_bBitMask);
  }
  unsigned char Bit2() const { return (*m_cursor.m_pCur >> cb2BitShift[m_cursor.m_x & 3]) & 3; }
  void PutBit2(unsigned char v) {
    const int n = m_cursor.m_x & 3;
    *m_cursor.m_pCur = static_cast<unsigned char>((*m_cursor.m_pCur & cb2BitMask[n]) | (v << cb2BitShift[n]));
  }
  void Put16(unsigned a, unsigned g) {
    m_cursor.m_pCur[0] = static_cast<unsigned char>(a);
    m_cursor.m_pCur[1] = static_cast<unsigned char>(g);
  }
  // One pixel right (dir 1) or left (-1) inside the current block, without tests; the bit count is the
  // kind's own.
  template <int Bits>
  void AdvanceCursorXT(int dir) {
    m_cursor.m_x += dir;
    AdvanceAddressXT<Bits>(dir);
  }
  // One pixel right or left, changing blocks when the step leaves the current block's columns.
  template <int Bits>
  void StepCursorXT(int dir) {
    m_cursor.m_x += dir;
    if (m_cursor.m_nBlockIndex >= 0 && unsigned(m_cursor.m_x - m_cursor.m_nBlockLeft) < unsigned(kBlockSize)) {
      if (m_cursor.m_pCur) AdvanceAddressXT<Bits>(dir);
    } else {
      ChangeBlockAfterStep();
    }
  }
  template <int Bits>
  void AdvanceAddressXT(int dir) {
    if constexpr (Bits >= 8) {
      m_cursor.m_pCur += dir * (Bits >> 3);
    } else {
      // Bit masks: the leftmost pixel of a byte is in its high bits.
      constexpr unsigned char first = Bits == 1 ? 0x80 : 0xC0, last = Bits == 1 ? 0x01 : 0x03;
      if (dir > 0) {
        if (m_cursor.m_bBitMask == last) {
          ++m_cursor.m_pCur;
          m_cursor.m_bBitMask = first;
        } else {
          m_cursor.m_bBitMask = static_cast<unsigned char>(m_cursor.m_bBitMask >> Bits);
        }
      } else if (m_cursor.m_bBitMask == first) {
        --m_cursor.m_pCur;
        m_cursor.m_bBitMask = last;
      } else {
        m_cursor.m_bBitMask = static_cast<unsigned char>(m_cursor.m_bBitMask << Bits);
      }
    }
  }

  UCVirtualMemory *m_pVirtualMemory = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nBitCount = 0;
  double m_dResolution = 0;
  UCPoint m_ptOffset;
  int m_nBlockRowBytes = 0;
  int m_nBlocksAcross = 0;
  int m_nBlocksDown = 0;
  std::vector<UCVOffscreenBlock> m_blocks;
  int m_nLockCount = 0;
  int m_bWriteMode = 0;
  int m_bAllowBreak = 0;
  UCRect m_rcProtect;
  UCVOffscreenCursor m_cursor;
  unsigned char m_bClearColor = 0;
  uint32_t m_crClearColor = 0x00FFFFFF;
  int m_bEnableClear = 1;
  int m_nTransparency = 256;
  int m_bSpecialty = 0;
  int m_nMonoBWThreshold = 128;
  int m_nMonoTransThreshold = 127;
  uint32_t m_crIndex[256] = {};
  int m_bLoadImage = 1;
  ULHANDLE m_hRawData = nullptr;
  uint32_t m_nRawSize = 0;
  int m_nRawWidth = -1;
  int m_nRawHeight = -1;
  UCRect m_rcRawExtent;
  int m_nRawBlockCount = 0;
  unsigned char m_bRawCompressed = 0;
  unsigned char m_bRawChannelOrder = 0;
  int m_nRawEndianMode = 0;
  int m_bEditLockChecker = 0;
  uint64_t m_writeStamp = NextWriteStamp();

 private:
  static void BuildBlockTable(int across, int down, std::vector<UCVOffscreenBlock> &table);
};
