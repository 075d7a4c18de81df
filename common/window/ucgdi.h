// A drawing surface on a device context: restore stacks for clip regions, fonts and mix modes, and one
// call per drawing job. Each call makes the pens and brushes it needs and leaves the context as it
// found it, except where a call says otherwise. Colours are 0x00BBGGRR values.
#pragma once

#include <functional>

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "platform/win/windows.h"

class UCBitmap;
class UCOffscreen;
class UCWindow;

class UCGdi {
 public:
  UCGdi() = default;
  explicit UCGdi(HDC dc) { Attach(dc); }
  UCGdi(HDC dc, HBITMAP bitmap) { Attach(dc, bitmap); }
  UCGdi(const UCGdi &other);
  UCGdi &operator=(const UCGdi &other);
  virtual ~UCGdi() { Detach(); }

  void Attach(HDC dc);
  void Attach(HDC dc, HBITMAP bitmap);
  void Detach();
  int IsValid() const { return m_hDC != nullptr || m_hBitmap != nullptr; }
  int GetOfStudy() const { return m_bitmapFlag; }
  operator HDC() const { return m_hDC; }
  void LockPort() { ++m_lock; }
  void UnlockPort() { --m_lock; }
  int LockCount() const { return m_lock; }

  // The clip region pushed last is selected; popping the last one leaves no clipping.
  void PushRgn(HRGN rgn);
  void PopRgn();
  void PushFont(HFONT font);
  void PopFont();
  // Codes 0-7 are the library's mixes (copy, inverted copy, or, or inverted, and, and inverted, xor,
  // inverted xor); any other value is a system mix code.
  void PushROP(int code);
  void PopROP();
  static int MixOf(int code);

  // Draws the end pixel too: the end point moves one further along each axis the line advances on.
  void DrawLine(int x1, int y1, int x2, int y2, int width, COLORREF colour, int = 0);
  void DrawLine(const POINT *points, int count, int width, COLORREF colour, int = 0);
  void DrawLine2(int x1, int y1, int x2, int y2, int width, COLORREF colour, int = 0);
  // Leaves the background colour set to the colour.
  void RectFill(int l, int t, int r, int b, COLORREF colour, int = 0);
  void RectFill(const RECT &r, COLORREF colour, int = 0) { RectFill(r.left, r.top, r.right, r.bottom, colour); }
  void InvertRect(int l, int t, int r, int b);
  void FrameRect(int l, int t, int r, int b, int width, COLORREF colour, int = 0);
  void RoundFill(int l, int t, int r, int b, int cw, int ch, COLORREF colour, int = 0);
  void FrameRound(int l, int t, int r, int b, int cw, int ch, int width, COLORREF colour, int = 0);
  void InvertRound(int l, int t, int r, int b, int cw, int ch);
  void CircleFill(int l, int t, int r, int b, COLORREF colour, int = 0);
  void FrameCircle(int l, int t, int r, int b, int width, COLORREF colour, int = 0);
  void InvertCircle(int l, int t, int r, int b);
  void RgnFill(HRGN rgn, COLORREF colour, int = 0);
  void FrameRgn(HRGN rgn, int width, COLORREF colour, int = 0);
  void InvertRgn(HRGN rgn);
  void PolygonFill(const POINT *points, int count, int penWidth, COLORREF pen, COLORREF fill, int filled, int = 0,
                   int = 0);
  // The same figures in white through the XOR mix.
  void InvertLine(int x1, int y1, int x2, int y2, int width);
  void InvertFrameRect(int l, int t, int r, int b, int width);
  void InvertFrameRound(int l, int t, int r, int b, int cw, int ch, int width);
  void InvertFrameCircle(int l, int t, int r, int b, int width);
  void InvertFrameRgn(HRGN rgn, int width);

  void DrawString(int x, int y, const char *text, COLORREF colour, int = 0);
  void DrawString(int x, int y, const WCHAR *text, COLORREF colour, int = 0);
  // Alignment 1 right, 2 centred, else left; ellipsis 0 at the end, 0x4000 inside a path, else none.
  void DrawStringEx(int left, int top, int right, const char *text, COLORREF colour, int align, int, short ellipsis);
  void DrawStringEx(const UCRect &rect, const char *text, COLORREF colour, int align, int = 0);
  void DrawStringEx(const UCRect &rect, const WCHAR *text, COLORREF colour, int align, int = 0);
  SIZE GetTextSize(const char *text);
  SIZE GetTextSize(const WCHAR *text);

  // Modes 0 copy, 1 or, 2 and, 3 xor; DrawGDI passes other values on as ternary codes, StretchDrawGDI copies.
  void DrawGDI(int x, int y, int w, int h, UCGdi *src, int sx, int sy, int mode);
  void StretchDrawGDI(int x, int y, int w, int h, UCGdi *src, int sx, int sy, int sw, int sh, int mode);
  void TransparentDrawGDI(int x, int y, int w, int h, UCGdi *image, UCGdi *mask, int sx, int sy);
  void TransparentDrawPicture(int x, int y, int w, int h, HBITMAP image, HBITMAP mask);
  // Every pixel but those of the transparent colour (0x00BBGGRR), at the source's own size.
  void TransparentDrawGDIColor(int x, int y, int w, int h, UCGdi *src, int sx, int sy, COLORREF transparent);
  void TransparentDrawPicture(int x, int y, int w, int h, HBITMAP image, COLORREF transparent);
  void DrawIcon(int x, int y, int w, int h, HICON icon);
  // The bitmap from its top-left corner, unstretched.
  void DrawPicture(int x, int y, int w, int h, HBITMAP picture);
  // The image's rectangle (sx, sy, sw, sh) stretched onto (x, y, w, h); modes as StretchDrawGDI.
  void DrawOffscreen(int x, int y, int w, int h, UCOffscreen *image, int sx, int sy, int sw, int sh, int mode);
  // The marching-ants outline; phase 0 to 3 picks one of four dash patterns.
  void PolygonFrameSelect(const POINT *points, int count, int phase);
  // The class-wide patterns of the outline: made once before the first outline, freed at the end.
  static void InitGDI();
  static void ExitGDI();
  void SetPixel(int x, int y, COLORREF colour);

 private:
  void shape(int kind, int l, int t, int r, int b, int cw, int ch, int width, COLORREF pen, bool filled);
  void invertShape(int kind, int l, int t, int r, int b, int cw, int ch);

  static HBITMAP s_hbmpDotLine;
  static HGLOBAL s_rthDotLine[4];

  int32_t m_attached = 0;
  HDC m_hDC = nullptr;
  HBITMAP m_hBitmap = nullptr;
  int32_t m_lock = 0;
  int32_t m_bitmapFlag = 0;
  UCTArray<HRGN> m_rgnStack;
  UCTArray<HFONT> m_fontStack;
  UCTArray<int> m_ropStack;
};

// Holds a window's or a bitmap's surface for a scope and gives it back at the end.
class UCAutoGDI {
 public:
  explicit UCAutoGDI(UCWindow *window);
  UCAutoGDI(UCWindow *window, UCGdi *gdi);
  // The bitmap's surface, on a context compatible with the window's (the screen's without a window).
  UCAutoGDI(UCWindow *window, UCBitmap &bitmap);
  ~UCAutoGDI() { Release(); }
  void Release();
  operator UCGdi *() const { return m_pGdi; }
  UCGdi *operator->() const { return m_pGdi; }

 private:
  UCWindow *m_pWindow = nullptr;
  UCGdi *m_pGdi = nullptr;
  UCBitmap *m_pBitmap = nullptr;  // set for a bitmap's surface
  int32_t m_release = 0;
};

// Paints an owner-drawn item through a picture of its size, so it never flickers: `paint` draws into a
// memory context whose box starts at 0, 0, and the picture then goes to the item in one copy.
void UCPaintItemBuffered(const DRAWITEMSTRUCT &item, const std::function<void(HDC memory, const RECT &box)> &paint);
// The sunken frame of the preview boxes; `soft` adds BF_SOFT.
void UCDrawSunkenFrame(HDC dc, const RECT &box, bool soft);
