// UCOffscreen: a contiguous raster of 1, 8, 24 or 32 bits per pixel whose rows lie top-down in one image
// block (ucimageblock.h), with its own drawing state. Pixel layouts: 1 bit packed, leftmost pixel in the
// most significant bit, a set bit black; 8 bits a density (0 white, 255 black); 24 bits R, G, B; 32 bits
// A, R, G, B. Colours pass in and out as 0xAABBGGRR words. Pixel members need the image locked.
//
// The members live in several files by family: ucoffscreen.cpp (object, state, pixels, stream),
// ucoffscreencopy.cpp, ucoffscreenfill.cpp, ucoffscreenpolygon.cpp, ucoffscreenseed.cpp,
// ucoffscreenresample.cpp, ucoffscreenrotate.cpp, ucoffscreensmooth.cpp, ucoffscreentext.cpp.
#pragma once

#include <cstdint>

#include "common/offscreen/ucimageblock.h"
#include "platform/ulw/ulwtypes.h"

class UCArchive;
class UCFont;
class UCHandle;
class UCOffscreenCursor;
struct tagULRGBCOLOR16;

// The colour record of the edge smoothing: channels as plain integers 0-255.
struct tagULRGBCOLOR {
  int32_t alpha;
  int32_t red;
  int32_t green;
  int32_t blue;
};

// One run of similar colour along a line of the smoothing: [start, end) and the run's colour.
struct _LData {
  int32_t start;
  int32_t end;
  int32_t alpha;
  int32_t red;
  int32_t green;
  int32_t blue;
};

class UCOffscreen {
 public:
  static const BYTE cbBitArray[8];
  static const BYTE cbXorBitArray[8];
  static const BYTE cbBlack1Bit;
  static const BYTE cbWhite1Bit;
  static const BYTE cbNotTransmit1Bit;
  static const BYTE cbTransmit1Bit;
  static const BYTE cbBlack8Bit;
  static const BYTE cbWhite8Bit;
  static const BYTE cbNotTransmit8Bit;
  static const BYTE cbTransmit8Bit;
  static const DWORD ccrBlack24Bit;
  static const DWORD ccrWhite24Bit;
  static const DWORD ccrNotTransmit24Bit;
  static const DWORD ccrTransmit24Bit;
  static const int cnMostLowLevelRes;
  static const int cnLowLevelRes;
  static const int cnHighLevelRes;

  UCOffscreen();
  // Copies the pixels deeply, as operator= does; the drawing state starts fresh.
  UCOffscreen(const UCOffscreen &src);
  virtual ~UCOffscreen();
  UCOffscreen &operator=(const UCOffscreen &src);

  // Both leave the object without an image when they fail, and pass the error on.
  void Create(int width, int height, int bitCount, DWORD color, int fill);
  void SetRTImage(ULHANDLE image);
  void Destroy();

  int IsValid() const { return m_image != nullptr; }
  int IsValidBuffer() const { return m_image != nullptr; }
  operator ULHANDLE() const;

  void Lock();
  void Unlock();
  int GetLockCount() const { return m_lockCount; }

  int GetWidth() const { return m_info.width; }
  int GetHeight() const { return m_info.height; }
  int GetBitCount() const { return m_info.bitCount; }
  int GetRowBytes() const { return m_info.rowBytes; }
  int GetPixelSize() const { return m_info.pixelSize; }
  int GetBufferSize() const { return m_info.rowBytes * m_info.height; }
  BYTE *GetBaseAddress() const { return m_info.base; }
  DWORD GetLayerKind() const { return m_info.kind; }
  int GetOffsetByteRed() const { return m_info.offsetRed; }
  int GetOffsetByteGreen() const { return m_info.offsetGreen; }
  int GetOffsetByteBlue() const { return m_info.offsetBlue; }
  int GetOffsetByteAlpha() const { return m_info.offsetAlpha; }

  DWORD GetForeColor() const { return m_foreColor; }
  void SetForeColor(const DWORD &color);
  void SetForeColor(const tagULRGBCOLOR16 &color);
  BYTE Get1BitForeColor() const { return m_fore1Bit; }
  BYTE Get8BitForeColor() const { return m_fore8Bit; }
  int GetTransparency() const { return m_transparency; }
  void SetTransparency(int transparency);
  int GetMode() const { return m_mode; }
  void SetMode(int mode) { m_mode = mode; }
  int GetClipMode() const { return m_clipMode; }
  RECT GetClipRect() const { return m_clipRect; }
  void GetRect(RECT &rect) const;
  int PointInOffscreen(int x, int y) const { return x >= 0 && x < GetWidth() && y >= 0 && y < GetHeight(); }

  void ResetClip();
  void SetClipRect(const RECT &rect);
  void SetClipMask(UCOffscreen *mask, int originX, int originY, int scale);

  // No bounds checks: the point lies inside a locked image.
  BYTE Get1BitPixel(const int &x, const int &y) const;
  BYTE Get8BitPixel(const int &x, const int &y) const;
  DWORD Get24BitPixel(const int &x, const int &y) const;
  DWORD Get32BitPixel(const int &x, const int &y) const;
  void Set1BitPixel(const BYTE &value, const int &x, const int &y);
  void Set8BitPixel(const BYTE &value, const int &x, const int &y);
  void Set24BitPixel(const DWORD &color, const int &x, const int &y);
  void Set32BitPixel(const DWORD &color, const int &x, const int &y);

  static int Align32Bit(int v) { return (v + 31) & ~31; }
  static int Align64Bit(int v) { return (v + 63) & ~63; }
  // Throws 0x20010008 for a bit count other than 1, 8, 24 or 32.
  static int CalcRowLineBufferSize(int width, int bitCount);
  static int CalcBufferSize(int width, int height, int bitCount);
  static void CalcAlign8BitRect(RECT &rect, int bitCount);
  // Clips one width x height window placed at points[i] to rects[i] for every i, moving all points
  // together; 0 (and a 0 x 0 window) when nothing remains.
  static int CalcSafetyArea(const RECT *rects, POINT *points, int count, int &width, int &height);

  void Serialize(UCArchive &ar, int invert);

  // Copies and masks; this image is the destination.
  void Copy(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, int mode = 0);
  void CopyEx(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, int forwardX, int forwardY);
  void CopyScamp(int x, int y, int width, int height, UCOffscreen *src);
  void CopyAlign8Bit(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy);
  void CopyMask(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, UCOffscreen *mask, int mx,
                int my);
  void CopyMaskColor(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, DWORD color);
  void CopyMaskColorEx(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, DWORD color);
  void Reverse();
  int GetExtentRect(RECT &rect);

  // Fills and lines in the fore colour.
  void RectFill(const RECT &rect);
  void RectFillScamp(const RECT &rect);
  void Fill();
  void FillLineRow(int count, UCOffscreenCursor &cursor);
  void FillLineRow(int x0, int x1, int y);
  void TransrateFillLineRow(int x0, int x1, int y, int over);
  void TransparentPlot(int x, int y);
  void Line(int x1, int y1, int x2, int y2, int penSize);
  void RectFrame(const RECT &rect, int penSize);
  // One line of text, top-aligned in the rectangle; alignment 1 right, 2 centred, else left. Pixels that
  // rendered exactly black take the fore colour. Throws 8 when the rendering bitmap cannot be had.
  void DrawString(const char *text, const RECT &rect, UCFont &font, int alignment);

  // Area fills; the polygon fills and TrueArcFill honour mode, transparency and clip.
  void FillPolygon(const POINT *points, int count);
  void FillPolygonConvex(const POINT *points, int count);
  void ArcFill(int left, int top, int right, int bottom);
  void TrueArcFill(int left, int top, int right, int bottom);

  // Seed fills of the 4-connected region of the seed's value.
  void SeedScanFill(const POINT &seed, RECT *rect);
  void SeedScanFill1BitMask(UCOffscreen *mask, const POINT &seed, RECT *rect);

  void CreateFlipImage(int vertical);
  void FlipImage(UCOffscreen *src, int vertical, int x, int y, int width, int height);
  void ChangeResolution(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, int sw, int sh,
                        int level);

  // Rotation into this object, and new images made from this one (owned by the caller).
  void CreateRotationImage(UCOffscreen &src, int angle, int mode);
  void RotationImage(UCOffscreen &src, int angle, int x, int y, int width, int height, DWORD background);
  UCOffscreen *ExtractionColor(const tagULRGBCOLOR16 *sought, const tagULRGBCOLOR16 *written);
  UCOffscreen *CreateMask();
  UCOffscreen *ExtractionColorMask(const tagULRGBCOLOR16 *color);
  UCOffscreen *ExtractionColorMaskEx(const tagULRGBCOLOR16 *color);

  // lineBuffer and positions hold max(width, height) rows of three; null ones are made for the call.
  void DoSmoothing(const RECT *rect, UCOffscreen *work1, UCOffscreen *work2, _LData (*lineBuffer)[3],
                   int (*positions)[3]);

 protected:
  static const tagULRGBCOLOR crtclTransparencyColor;

  void Write(UCArchive &ar, int invert);
  void Read(UCArchive &ar, int invert);
  void FillRowLineBuffer();
  void FillLineRowForPolygon(int &x0, int &x1, UCOffscreenCursor &cursor, UCOffscreenCursor &maskCursor,
                             const RECT &, const RECT &);

  int OffscreenToClipMask(int v) const { return m_clipScale > 0 ? v * m_clipScale : v / -m_clipScale; }
  int OffscreenToClipMaskX(int x) const { return OffscreenToClipMask(x - m_clipOriginX); }
  int OffscreenToClipMaskY(int y) const { return OffscreenToClipMask(y - m_clipOriginY); }
  int ClipMaskToOffscreen(int v) const { return m_clipScale > 0 ? v / m_clipScale : v * -m_clipScale; }
  int ClipMaskToOffscreenX(int x) const { return ClipMaskToOffscreen(x) + m_clipOriginX; }
  int ClipMaskToOffscreenY(int y) const { return ClipMaskToOffscreen(y) + m_clipOriginY; }

  void ChangeResolutionMostLow(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, int sw, int sh);
  void ChangeResolutionLow(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, int sw, int sh);
  void CalcPixelValue(UCOffscreen *src, int sx, int sy, double x0, double x1, double y0, double y1, DWORD &color);
  void CalcPixValueHalf(UCOffscreen *src, int x, int y, DWORD &color);

  void ReadyLineData(_LData (*lineBuffer)[3], int (*positions)[3], int column, int line, int slot, int first,
                     int end);
  void ExeSmoothing(UCOffscreen *work1, UCOffscreen *work2, _LData (*lineBuffer)[3], int (*positions)[3], int column,
                    int first, int firstLine, int end, int endLine);
  void FinishSmoothing(UCOffscreen *work1, UCOffscreen *work2, int x0, int y0, int x1, int y1);
  int FindBorder(const tagULRGBCOLOR &a, const tagULRGBCOLOR &b, int threshold) const;
  tagULRGBCOLOR GetPixelValue(UCOffscreen *image, int x, int y) const;
  void PutPixelValue(UCOffscreen *image, int x, int y, const tagULRGBCOLOR &color) const;
  tagULRGBCOLOR AveragePixel(const tagULRGBCOLOR &a, const tagULRGBCOLOR &b) const;
  tagULRGBCOLOR CalcRGBValue(const tagULRGBCOLOR &a, const tagULRGBCOLOR &b, double p, double q) const;

  int m_smoothPixelThreshold;
  int m_smoothRunThreshold;

 private:
  friend class UCOffscreenCursor;

  struct Info {
    DWORD size;
    BYTE *base;
    int width;
    int height;
    int bitCount;
    int rowBytes;
    int pixelSize;
    DWORD kind;
    int offsetAlpha;
    int offsetRed;
    int offsetGreen;
    int offsetBlue;
    tagUCIMAGELOCK lock;
  };

  void ClearInfo();
  void SetRCImageInfo();
  void AttachImage(ULHANDLE image, int bitCount);
  void CopyImageFrom(const UCOffscreen &src);
  int PolygonWindow(RECT &window);
  void PolygonSpan(const RECT &window, int y, int x0, int x1);
  void PolygonHorizontalEdges(const POINT *points, int count, const RECT &window);

  UCHandle *m_image;
  UCHandle *m_rowBuffer;
  Info m_info;
  BYTE *m_rowBufferAddress;
  int m_lockCount;
  DWORD m_foreColor;
  BYTE m_fore1Bit;
  BYTE m_fore8Bit;
  int m_rowBufferStale;
  int m_transparency;
  double m_foreWeight;
  double m_backWeight;
  int m_mode;
  int m_clipMode;
  RECT m_clipRect;
  UCOffscreen *m_clipMask;
  int m_clipOriginX;
  int m_clipOriginY;
  int m_clipScale;
};

// Holds one lock level on an image for a scope.
class UCStLockOff {
 public:
  UCStLockOff() : m_offscreen(nullptr) {}
  explicit UCStLockOff(UCOffscreen *offscreen) : m_offscreen(nullptr) { Lock(offscreen); }
  // A copy would give back a level it never took.
  UCStLockOff(const UCStLockOff &) = delete;
  UCStLockOff &operator=(const UCStLockOff &) = delete;
  virtual ~UCStLockOff() { Unlock(); }

  // Gives back a level still held on another image first.
  void Lock(UCOffscreen *offscreen);
  void Unlock();

 private:
  UCOffscreen *m_offscreen;
};
