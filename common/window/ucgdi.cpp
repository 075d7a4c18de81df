/*
 * Draws lines, shapes, text, bitmaps and off-screen images on the device context attached to the
 * object. Pens and brushes are selected for one call and then put back. Clip regions, fonts and
 * raster mixes have stacks, so pushes and pops must pair up; several invert calls push an XOR mix
 * around ordinary drawing. InitGDI loads the shared patterns that PolygonFrameSelect needs, and
 * ExitGDI frees them. UCAutoGDI obtains a context from a window or bitmap, locks it, and unlocks
 * and returns it in Release.
 */
#include "common/window/ucgdi.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/base/ucbasestrings.h"
#include "common/base/ucexception.h"
#include "common/bitmap/ucbitmap.h"
#include "common/offscreen/ucoffscreen.h"
#include "common/window/ucwindow.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulerror.h"

namespace {

int sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

template <class T>
void copyStack(UCTArray<T> &to, const UCTArray<T> &from) {
  to.SetSize(0);
  for (int i = 0; i < from.GetSize(); ++i) to.Add(from[i]);
}

// A pen or brush selected for one drawing call, deleted afterwards.
struct Selected {
  HDC dc;
  HGDIOBJ made, old;
  Selected(HDC d, HGDIOBJ o) : dc(d), made(o), old(SelectObject(d, o)) {}
  ~Selected() {
    // The old object goes back first, because a pen or brush still selected cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(made);
  }
};

enum { kRect, kRound, kEllipse };

// Records the outline as a path without drawing it; the caller strokes or fills it afterwards.
// CloseFigure joins the last point to the first, so the first need not be repeated. At least one
// point is required, and the callers refuse fewer than two.
void closedPath(HDC dc, const POINT *points, int count) {
  BeginPath(dc);
  MoveToEx(dc, points[0].x, points[0].y, nullptr);
  for (int i = 1; i < count; ++i) LineTo(dc, points[i].x, points[i].y);
  CloseFigure(dc);
  EndPath(dc);
}

}  // namespace

// The copy names the same context, bitmap, regions and fonts; nothing is duplicated in the window
// system.
UCGdi::UCGdi(const UCGdi &o)
    : m_attached(o.m_attached), m_hDC(o.m_hDC), m_hBitmap(o.m_hBitmap), m_lock(o.m_lock), m_bitmapFlag(o.m_bitmapFlag) {
  copyStack(m_rgnStack, o.m_rgnStack);
  copyStack(m_fontStack, o.m_fontStack);
  copyStack(m_ropStack, o.m_ropStack);
}

UCGdi &UCGdi::operator=(const UCGdi &o) {
  // Without this test a self-assignment would lose the stacks, since copyStack empties its target
  // before reading the source.
  if (this == &o) return *this;
  m_attached = o.m_attached;
  m_hDC = o.m_hDC;
  m_hBitmap = o.m_hBitmap;
  m_lock = o.m_lock;
  m_bitmapFlag = o.m_bitmapFlag;
  copyStack(m_rgnStack, o.m_rgnStack);
  copyStack(m_fontStack, o.m_fontStack);
  copyStack(m_ropStack, o.m_ropStack);
  return *this;
}

void UCGdi::Attach(HDC dc) {
  m_attached = 1;
  m_hDC = dc;
  // The bitmap handle is left as it was; the cleared flag marks that this attach brought none.
  m_bitmapFlag = 0;
}

void UCGdi::Attach(HDC dc, HBITMAP bitmap) {
  m_attached = 1;
  m_hDC = dc;
  m_hBitmap = bitmap;
  m_bitmapFlag = 1;
}

// The stacks are not unwound here, so pops belong before the detach: a later PopFont would select
// into a null context.
void UCGdi::Detach() {
  m_attached = 0;
  m_hDC = nullptr;
}

// A pushed region replaces the current clip and does not narrow it. The system clips with its own
// copy, but the stack keeps the caller's handle for PopRgn to select again, so a region must stay
// alive while it is on the stack.
void UCGdi::PushRgn(HRGN rgn) {
  if (!m_attached || !rgn) return;
  LockPort();
  SelectClipRgn(m_hDC, rgn);
  m_rgnStack.Add(rgn);
  UnlockPort();
}

void UCGdi::PopRgn() {
  int n = m_rgnStack.GetSize();
  if (n == 0) return;
  LockPort();
  // With A and B pushed, popping B selects A again. Popping the last one selects null, which
  // removes clipping altogether, even a clip that was set before the first push.
  SelectClipRgn(m_hDC, n >= 2 ? m_rgnStack[n - 2] : nullptr);
  m_rgnStack.RemoveAt(n - 1);
  UnlockPort();
}

void UCGdi::PushFont(HFONT font) {
  if (!m_attached || !font) return;
  // Unlike the region stack, this one holds the font that was replaced, so PopFont just selects
  // the top entry. A push refused above adds no entry, and a pop made for it would undo an outer
  // push.
  m_fontStack.Add(static_cast<HFONT>(SelectObject(m_hDC, font)));
}

void UCGdi::PopFont() {
  int n = m_fontStack.GetSize();
  if (n == 0) return;
  SelectObject(m_hDC, m_fontStack[n - 1]);
  m_fontStack.RemoveAt(n - 1);
}

// Codes 0 to 7 are table positions and other values pass through as raw mixes. A raw mix below 8
// therefore cannot be given: R2_NOT is 6 and would come out as R2_XORPEN, so invertShape and
// InvertRgn call SetROP2 themselves.
int UCGdi::MixOf(int code) {
  static const int mixes[8] = {R2_COPYPEN, R2_NOTCOPYPEN, R2_MERGEPEN, R2_MERGENOTPEN,
                               R2_MASKPEN, R2_MASKNOTPEN, R2_XORPEN,   R2_NOTXORPEN};
  return code >= 0 && code < 8 ? mixes[code] : code;
}

// The entry is added even without a context, so a push and its pop stay balanced for callers that
// do not test first.
void UCGdi::PushROP(int code) { m_ropStack.Add(SetROP2(m_hDC, MixOf(code))); }

void UCGdi::PopROP() {
  int n = m_ropStack.GetSize();
  if (n == 0) return;
  SetROP2(m_hDC, m_ropStack[n - 1]);
  m_ropStack.RemoveAt(n - 1);
}

void UCGdi::DrawLine(int x1, int y1, int x2, int y2, int width, COLORREF colour, int) {
  if (!IsValid()) return;
  // The mask clears the top byte, which the system would otherwise read as a sign of a palette
  // colour.
  Selected pen(m_hDC, CreatePen(PS_SOLID, width, colour & 0xFFFFFF));
  MoveToEx(m_hDC, x1, y1, nullptr);
  // LineTo leaves out its end point, so the end is moved one step further: a line from (0,0) to
  // (10,0) is drawn to (11,0) and includes pixel 10.
  LineTo(m_hDC, x2 + sign(x2 - x1), y2 + sign(y2 - y1));
}

void UCGdi::DrawLine(const POINT *points, int count, int width, COLORREF colour, int) {
  if (!IsValid() || !points || count < 2) return;
  Selected pen(m_hDC, CreatePen(PS_SOLID, width, colour & 0xFFFFFF));
  MoveToEx(m_hDC, points[0].x, points[0].y, nullptr);
  // The extensions add up, so each segment starts where the one before ended.
  POINT off{0, 0};
  // For (0,0), (10,0), (10,10) the first segment runs to (11,0), leaving an offset of (1,0), and
  // the second runs to (11,11).
  for (int i = 1; i < count; ++i) {
    off.x += sign(points[i].x - points[i - 1].x);
    off.y += sign(points[i].y - points[i - 1].y);
    LineTo(m_hDC, points[i].x + off.x, points[i].y + off.y);
  }
}

// The end is passed on unchanged, so a one-pixel line stops just before (x2, y2), unlike DrawLine.
void UCGdi::DrawLine2(int x1, int y1, int x2, int y2, int width, COLORREF colour, int) {
  if (!IsValid()) return;
  Selected pen(m_hDC, CreatePen(PS_SOLID, width, colour & 0xFFFFFF));
  MoveToEx(m_hDC, x1, y1, nullptr);
  LineTo(m_hDC, x2, y2);
}

void UCGdi::RectFill(int l, int t, int r, int b, COLORREF colour, int) {
  if (!IsValid()) return;
  RECT rc{l, t, r, b};
  // The opaque text call below fills with the background colour, which stays set on the context
  // afterwards.
  SetBkColor(m_hDC, colour & 0xFFFFFF);
  ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, &rc, "", 0, nullptr);
}

void UCGdi::InvertRect(int l, int t, int r, int b) {
  if (!IsValid()) return;
  LockPort();
  RECT rc{l, t, r, b};
  ::InvertRect(m_hDC, &rc);
  UnlockPort();
}

void UCGdi::FrameRect(int l, int t, int r, int b, int width, COLORREF colour, int) {
  if (!IsValid() || width <= 0) return;
  // A box of bands the width thick, inside the rectangle.
  HBRUSH br = CreateSolidBrush(colour & 0xFFFFFF);
  // Top and bottom take the full width and the sides only the gap between them, so corners are
  // painted once. For 0,0,10,8 and width 2, the sides run from 2 to 6; when the bands meet, the
  // sides are empty and are skipped.
  RECT bands[4] = {{l, t, r, t + width}, {l, b - width, r, b}, {l, t + width, l + width, b - width},
                   {r - width, t + width, r, b - width}};
  for (const RECT &band : bands)
    if (!IsRectEmpty(&band)) FillRect(m_hDC, &band, br);
  DeleteObject(br);
}

// Draws the outline with a pen of the given width, and the inside with a brush of the same colour
// or, for frames, the hollow stock brush, which leaves the inside untouched. The right and bottom
// coordinates are exclusive: in the default graphics mode a right of 10 reaches pixel 9.
void UCGdi::shape(int kind, int l, int t, int r, int b, int cw, int ch, int width, COLORREF colour, bool filled) {
  if (!IsValid()) return;
  Selected pen(m_hDC, CreatePen(PS_SOLID, width, colour & 0xFFFFFF));
  HGDIOBJ oldBrush = nullptr;
  HBRUSH made = nullptr;
  if (filled)
    oldBrush = SelectObject(m_hDC, made = CreateSolidBrush(colour & 0xFFFFFF));
  else
    oldBrush = SelectObject(m_hDC, GetStockObject(HOLLOW_BRUSH));
  if (kind == kRound)
    RoundRect(m_hDC, l, t, r, b, cw, ch);
  else if (kind == kEllipse)
    Ellipse(m_hDC, l, t, r, b);
  else
    Rectangle(m_hDC, l, t, r, b);
  SelectObject(m_hDC, oldBrush);
  // Only a brush made here is deleted; the stock one belongs to the system.
  if (made) DeleteObject(made);
}

void UCGdi::invertShape(int kind, int l, int t, int r, int b, int cw, int ch) {
  if (!IsValid()) return;
  // R2_NOT flips the target whatever the colours of the pen and brush, so those already selected
  // serve. A hollow brush left in the context would limit the inversion to the outline.
  int old = SetROP2(m_hDC, R2_NOT);
  if (kind == kRound)
    RoundRect(m_hDC, l, t, r, b, cw, ch);
  else
    Ellipse(m_hDC, l, t, r, b);
  SetROP2(m_hDC, old);
}

void UCGdi::RoundFill(int l, int t, int r, int b, int cw, int ch, COLORREF c, int) { shape(kRound, l, t, r, b, cw, ch, 1, c, true); }
void UCGdi::FrameRound(int l, int t, int r, int b, int cw, int ch, int w, COLORREF c, int) { shape(kRound, l, t, r, b, cw, ch, w, c, false); }
void UCGdi::InvertRound(int l, int t, int r, int b, int cw, int ch) { invertShape(kRound, l, t, r, b, cw, ch); }
void UCGdi::CircleFill(int l, int t, int r, int b, COLORREF c, int) { shape(kEllipse, l, t, r, b, 0, 0, 1, c, true); }
void UCGdi::FrameCircle(int l, int t, int r, int b, int w, COLORREF c, int) { shape(kEllipse, l, t, r, b, 0, 0, w, c, false); }
void UCGdi::InvertCircle(int l, int t, int r, int b) { invertShape(kEllipse, l, t, r, b, 0, 0); }

void UCGdi::RgnFill(HRGN rgn, COLORREF colour, int) {
  if (!IsValid()) return;
  HBRUSH br = CreateSolidBrush(colour & 0xFFFFFF);
  FillRgn(m_hDC, rgn, br);
  DeleteObject(br);
}

void UCGdi::FrameRgn(HRGN rgn, int width, COLORREF colour, int) {
  if (!IsValid()) return;
  HBRUSH br = CreateSolidBrush(colour & 0xFFFFFF);
  ::FrameRgn(m_hDC, rgn, br, width, width);
  DeleteObject(br);
}

void UCGdi::InvertRgn(HRGN rgn) {
  if (!IsValid()) return;
  int old = SetROP2(m_hDC, R2_NOT);
  PaintRgn(m_hDC, rgn);
  SetROP2(m_hDC, old);
}

void UCGdi::PolygonFill(const POINT *points, int count, int penWidth, COLORREF pen, COLORREF fill, int filled, int, int) {
  if (!IsValid() || !points || count < 2) return;
  Selected p(m_hDC, CreatePen(PS_INSIDEFRAME, penWidth, pen & 0xFFFFFF));
  HBRUSH made = filled ? CreateSolidBrush(fill & 0xFFFFFF) : nullptr;
  HGDIOBJ oldBrush = SelectObject(m_hDC, made ? made : GetStockObject(HOLLOW_BRUSH));
  closedPath(m_hDC, points, count);
  // Strokes and fills in one call and uses up the path; with the hollow brush only the outline
  // appears.
  StrokeAndFillPath(m_hDC);
  SelectObject(m_hDC, oldBrush);
  if (made) DeleteObject(made);
}

void UCGdi::InvertLine(int x1, int y1, int x2, int y2, int width) {
  // Code 6 is R2_XORPEN. XOR with white flips the colour bits, so drawing the same line again
  // restores the picture.
  PushROP(6);
  DrawLine(x1, y1, x2, y2, width, RGB(255, 255, 255));
  PopROP();
}

void UCGdi::InvertFrameRect(int l, int t, int r, int b, int width) {
  PushROP(6);
  // The box is filled band by band, so the XOR goes through the pen rather than a fill.
  if (IsValid() && width > 0) {
    // An inside-frame pen keeps a thick line within the rectangle, where a solid one would
    // straddle its edge.
    Selected pen(m_hDC, CreatePen(PS_INSIDEFRAME, width, RGB(255, 255, 255)));
    HGDIOBJ oldBrush = SelectObject(m_hDC, GetStockObject(HOLLOW_BRUSH));
    Rectangle(m_hDC, l, t, r, b);
    SelectObject(m_hDC, oldBrush);
  }
  // The pop stands outside the test, so the push is undone even when nothing was drawn.
  PopROP();
}

void UCGdi::InvertFrameRound(int l, int t, int r, int b, int cw, int ch, int width) {
  PushROP(6);
  FrameRound(l, t, r, b, cw, ch, width, RGB(255, 255, 255));
  PopROP();
}

void UCGdi::InvertFrameCircle(int l, int t, int r, int b, int width) {
  PushROP(6);
  FrameCircle(l, t, r, b, width, RGB(255, 255, 255));
  PopROP();
}

void UCGdi::InvertFrameRgn(HRGN rgn, int width) {
  if (!IsValid()) return;
  // Region frames fill with a brush, which ignores the mix: the frame is made a region and inverted.
  HRGN inner = CreateRectRgn(0, 0, 0, 0), frame = CreateRectRgn(0, 0, 0, 0);
  // CombineRgn writes into a region that must already exist, hence the empty ones; working on
  // copies leaves the caller's region unchanged.
  CombineRgn(inner, rgn, nullptr, RGN_COPY);
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  // The inner part is what the region still covers when shifted by the width in all four
  // directions. For a square from 0 to 10 and width 2, that is 2 to 8 both ways, and taking it
  // away leaves a two-pixel frame.
  for (POINT d : {POINT{width, 0}, POINT{-width, 0}, POINT{0, width}, POINT{0, -width}}) {
    CombineRgn(probe, rgn, nullptr, RGN_COPY);
    OffsetRgn(probe, d.x, d.y);
    CombineRgn(inner, inner, probe, RGN_AND);
  }
  CombineRgn(frame, rgn, inner, RGN_DIFF);
  PushROP(6);
  HGDIOBJ oldBrush = SelectObject(m_hDC, GetStockObject(WHITE_BRUSH));
  PaintRgn(m_hDC, frame);
  SelectObject(m_hDC, oldBrush);
  PopROP();
  for (HRGN h : {inner, frame, probe}) DeleteObject(h);
}

void UCGdi::DrawString(int x, int y, const char *text, COLORREF colour, int) {
  if (!IsValid() || !text || !*text) return;
  int mode = SetBkMode(m_hDC, TRANSPARENT);
  COLORREF old = SetTextColor(m_hDC, colour & 0xFFFFFF);
  TextOutA(m_hDC, x, y, text, static_cast<int>(std::char_traits<char>::length(text)));
  SetTextColor(m_hDC, old);
  SetBkMode(m_hDC, mode);
}

void UCGdi::DrawString(int x, int y, const WCHAR *text, COLORREF colour, int) {
  if (!IsValid() || !text || !*text) return;
  int mode = SetBkMode(m_hDC, TRANSPARENT);
  COLORREF old = SetTextColor(m_hDC, colour & 0xFFFFFF);
  // The 10 by 10 box only anchors the text: DT_NOCLIP lets it run past the edges, and DT_NOPREFIX
  // draws an ampersand as itself.
  RECT r{x, y, x + 10, y + 10};
  DrawTextW(m_hDC, text, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  SetTextColor(m_hDC, old);
  SetBkMode(m_hDC, mode);
}

namespace {
UINT alignFlags(int align) { return align == 1 ? DT_RIGHT : align == 2 ? DT_CENTER : DT_LEFT; }
}  // namespace

void UCGdi::DrawStringEx(int left, int top, int right, const char *text, COLORREF colour, int align, int, short ellipsis) {
  if (!IsValid() || !text || !*text) return;
  SIZE s = GetTextSize(text);
  // The box is as tall as the text in the selected font, but its width is the caller's, so long
  // text may not fit.
  RECT r{left, top, right, top + s.cy};
  UINT f = DT_SINGLELINE | DT_NOPREFIX | alignFlags(align);
  // Zero shortens the end of text that is too long and 0x4000 the middle of a path; with other
  // values the text is simply clipped at the right.
  if (ellipsis == 0) f |= DT_END_ELLIPSIS;
  if (static_cast<unsigned short>(ellipsis) == 0x4000) f |= DT_PATH_ELLIPSIS;
  int mode = SetBkMode(m_hDC, TRANSPARENT);
  COLORREF old = SetTextColor(m_hDC, colour & 0xFFFFFF);
  DrawTextA(m_hDC, text, -1, &r, f);
  SetTextColor(m_hDC, old);
  SetBkMode(m_hDC, mode);
}

void UCGdi::DrawStringEx(const UCRect &rect, const char *text, COLORREF colour, int align, int) {
  if (!IsValid() || !text || !*text) return;
  RECT r = rect;
  int mode = SetBkMode(m_hDC, TRANSPARENT);
  COLORREF old = SetTextColor(m_hDC, colour & 0xFFFFFF);
  // Lines break at words to fit the width, and what falls below the bottom is clipped.
  DrawTextA(m_hDC, text, -1, &r, DT_WORDBREAK | DT_NOPREFIX | alignFlags(align));
  SetTextColor(m_hDC, old);
  SetBkMode(m_hDC, mode);
}

void UCGdi::DrawStringEx(const UCRect &rect, const WCHAR *text, COLORREF colour, int align, int) {
  if (!IsValid() || !text || !*text) return;
  RECT r = rect;
  int mode = SetBkMode(m_hDC, TRANSPARENT);
  COLORREF old = SetTextColor(m_hDC, colour & 0xFFFFFF);
  DrawTextW(m_hDC, text, -1, &r, DT_WORDBREAK | DT_NOPREFIX | alignFlags(align));
  SetTextColor(m_hDC, old);
  SetBkMode(m_hDC, mode);
}

// Measures with the font selected at the time, so a font has to be pushed before measuring for it.
// Null text or an invalid object gives 0 by 0.
SIZE UCGdi::GetTextSize(const char *text) {
  SIZE s{0, 0};
  if (!IsValid() || !text) return s;
  LockPort();
  GetTextExtentPoint32A(m_hDC, text, static_cast<int>(std::char_traits<char>::length(text)), &s);
  UnlockPort();
  return s;
}

SIZE UCGdi::GetTextSize(const WCHAR *text) {
  SIZE s{0, 0};
  if (!IsValid() || !text) return s;
  LockPort();
  // The length is in 16-bit units, as the call expects, so a surrogate pair counts as two.
  GetTextExtentPoint32W(m_hDC, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &s);
  UnlockPort();
  return s;
}

namespace {
// Modes 0 to 3 are short names. Other values are used as raw raster codes only when passOthers is
// set, as in DrawGDI; elsewhere they become a plain copy.
DWORD blitCode(int mode, bool passOthers) {
  switch (mode) {
    case 0: return SRCCOPY;
    case 1: return SRCPAINT;
    case 2: return SRCAND;
    case 3: return SRCINVERT;
  }
  return passOthers ? static_cast<DWORD>(mode) : SRCCOPY;
}
}  // namespace

void UCGdi::DrawGDI(int x, int y, int w, int h, UCGdi *src, int sx, int sy, int mode) {
  if (!IsValid() || !src) return;
  BitBlt(m_hDC, x, y, w, h, src->m_hDC, sx, sy, blitCode(mode, true));
}

void UCGdi::StretchDrawGDI(int x, int y, int w, int h, UCGdi *src, int sx, int sy, int sw, int sh, int mode) {
  if (!IsValid() || !src) return;
  StretchBlt(m_hDC, x, y, w, h, src->m_hDC, sx, sy, sw, sh, blitCode(mode, false));
}

void UCGdi::TransparentDrawGDI(int x, int y, int w, int h, UCGdi *image, UCGdi *mask, int sx, int sy) {
  if (!IsValid() || !image || !mask) return;
  // The mask comes first: its white pixels keep the target and its black ones clear it. The image
  // is then added, so it must be black where the mask is white, or its colours would mix with the
  // kept background.
  BitBlt(m_hDC, x, y, w, h, mask->m_hDC, sx, sy, SRCAND);
  BitBlt(m_hDC, x, y, w, h, image->m_hDC, sx, sy, SRCPAINT);
}

void UCGdi::TransparentDrawPicture(int x, int y, int w, int h, HBITMAP image, HBITMAP mask) {
  if (!IsValid()) return;
  HDC mdc = CreateCompatibleDC(m_hDC), idc = CreateCompatibleDC(m_hDC);
  // A bitmap can be selected in only one context at a time, so neither may be in use elsewhere
  // during this call.
  HGDIOBJ om = SelectObject(mdc, mask), oi = SelectObject(idc, image);
  BitBlt(m_hDC, x, y, w, h, mdc, 0, 0, SRCAND);
  BitBlt(m_hDC, x, y, w, h, idc, 0, 0, SRCPAINT);
  SelectObject(mdc, om);
  SelectObject(idc, oi);
  DeleteDC(mdc);
  DeleteDC(idc);
}

// The source area has the target's size, so nothing is scaled; pixels of the transparent colour
// are left out.
void UCGdi::TransparentDrawGDIColor(int x, int y, int w, int h, UCGdi *src, int sx, int sy, COLORREF transparent) {
  if (!IsValid() || !src) return;
  ::TransparentBlt(m_hDC, x, y, w, h, src->m_hDC, sx, sy, w, h, transparent);
}

void UCGdi::TransparentDrawPicture(int x, int y, int w, int h, HBITMAP image, COLORREF transparent) {
  if (!IsValid()) return;
  HDC idc = CreateCompatibleDC(m_hDC);
  HGDIOBJ old = SelectObject(idc, image);
  ::TransparentBlt(m_hDC, x, y, w, h, idc, 0, 0, w, h, transparent);
  SelectObject(idc, old);
  DeleteDC(idc);
}

void UCGdi::DrawIcon(int x, int y, int w, int h, HICON icon) {
  if (!IsValid()) return;
  DrawIconEx(m_hDC, x, y, icon, w, h, 0, nullptr, DI_NORMAL);
}

void UCGdi::DrawPicture(int x, int y, int w, int h, HBITMAP picture) {
  if (!IsValid() || !picture) return;
  HDC pdc = CreateCompatibleDC(m_hDC);
  HGDIOBJ old = SelectObject(pdc, picture);
  BitBlt(m_hDC, x, y, w, h, pdc, 0, 0, SRCCOPY);
  SelectObject(pdc, old);
  DeleteDC(pdc);
}

namespace {

// The rectangle of an image as rows the window system draws: 1-bit and 8-bit rows as they stand with a
// palette (a set bit and a full density are black), 24 and 32 bits as blue, green, red words.
struct OffscreenRows {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  // The bits pointer may point into this storage, so the object has to live until the drawing call
  // returns.
  std::vector<uint32_t> converted;
  const void *bits = nullptr;
  int x0 = 0, y0 = 0;  // where the source rectangle starts in the rows handed over

  // Prepares the header, the bits and the origin for one source rectangle. It returns false when
  // there are no pixels, the depth is not handled, or a 24-bit or 32-bit rectangle misses the
  // image. For 1 and 8 bits the pointer leads into the image itself.
  bool Take(UCOffscreen &image, int sx, int sy, int sw, int sh) {
    const int bpp = image.GetBitCount(), width = image.GetWidth(), height = image.GetHeight();
    const BYTE *base = image.GetBaseAddress();
    if (!base || width <= 0 || height <= 0) return false;
    // The negative height marks the first row as the top one; a positive height would turn the
    // picture upside down.
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
    if (bpp == 1) {
      info.colours[0] = RGBQUAD{255, 255, 255, 0};
      info.colours[1] = RGBQUAD{0, 0, 0, 0};
      info.header.biClrUsed = 2;
    } else if (bpp == 8) {
      for (int i = 0; i < 256; ++i) {
        // A density of 64 becomes the grey 191.
        const BYTE v = static_cast<BYTE>(255 - i);
        info.colours[i] = RGBQUAD{v, v, v, 0};
      }
      info.header.biClrUsed = 256;
    }
    if (bpp == 1 || bpp == 8) {
      // These rows are handed over without a row length, and the system assumes rows padded to
      // four bytes, so the image must be laid out that way.
      bits = base;
      x0 = sx;
      y0 = sy;
      return true;
    }
    if (bpp != 24 && bpp != 32) return false;
    // Only the source rectangle, clipped to the image, is converted.
    const int left = std::max(sx, 0), top = std::max(sy, 0);
    const int right = std::min(sx + sw, width), bottom = std::min(sy + sh, height);
    if (right <= left || bottom <= top) return false;
    const int cw = right - left, ch = bottom - top, pixel = bpp / 8;
    // The image says where its channels lie, so different byte orders end up in the same word.
    const int r = image.GetOffsetByteRed(), g = image.GetOffsetByteGreen(), b = image.GetOffsetByteBlue();
    converted.assign(static_cast<size_t>(cw) * ch, 0);
    for (int y = 0; y < ch; ++y) {
      // Rows are stepped by the image's own row length, which may include padding.
      const BYTE *row = base + static_cast<ptrdiff_t>(top + y) * image.GetRowBytes() + static_cast<ptrdiff_t>(left) * pixel;
      for (int x = 0; x < cw; ++x, row += pixel)
        converted[static_cast<size_t>(y) * cw + x] = (static_cast<uint32_t>(row[r]) << 16) | (row[g] << 8) | row[b];
    }
    info.header.biWidth = cw;
    info.header.biHeight = -ch;
    // Source pixels of 24 bits have been widened too, so the header must say 32 for both depths.
    info.header.biBitCount = 32;
    bits = converted.data();
    // The origin makes up for the clipping: an sx of -5 is clipped to left 0 and gives x0 = -5, so
    // the picture keeps its place and scale.
    x0 = sx - left;
    y0 = sy - top;
    return true;
  }
};

}  // namespace

void UCGdi::DrawOffscreen(int x, int y, int w, int h, UCOffscreen *image, int sx, int sy, int sw, int sh, int mode) {
  if (!IsValid() || !image || !image->IsValid() || sw <= 0 || sh <= 0) return;
  // The rows may point straight into the image, so the lock has to cover the drawing call as well.
  image->Lock();
  OffscreenRows rows;
  if (rows.Take(*image, sx, sy, sw, sh))
    StretchDIBits(m_hDC, x, y, w, h, rows.x0, rows.y0, sw, sh, rows.bits, reinterpret_cast<BITMAPINFO *>(&rows.info),
                  DIB_RGB_COLORS, blitCode(mode, false));
  image->Unlock();
}

void UCGdi::SetPixel(int x, int y, COLORREF colour) {
  if (!IsValid()) return;
  ::SetPixel(m_hDC, x, y, colour);
}

HBITMAP UCGdi::s_hbmpDotLine = nullptr;
HGLOBAL UCGdi::s_rthDotLine[4] = {};

namespace {

// A copy of one of the library's packed bitmaps in global memory, as pattern brushes take them.
HGLOBAL patternResource(HMODULE module, int id) {
  HRSRC r = qvResFind(module, qvResIntResource(static_cast<WORD>(id)), qvResIntResource(QVRES_TYPE_BITMAP));
  const void *bytes = r ? qvResLock(qvResLoad(module, r)) : nullptr;
  if (!bytes) ucThrowError(ulGetLastError(), 0xFFFFFFFFu);
  const DWORD size = qvResSize(module, r);
  // The caller receives its own copy and must free it, as ExitGDI does for the shared patterns.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) ucThrowError(ERROR_NOT_ENOUGH_MEMORY, 0xFFFFFFFFu);
  std::memcpy(GlobalLock(h), bytes, size);
  GlobalUnlock(h);
  return h;
}

}  // namespace

void UCGdi::InitGDI() {
  // The index is the phase that PolygonFrameSelect takes. The ids are not in numeric order: phase
  // 0 uses 104 and phase 3 uses 101.
  static const int phases[4] = {104, 102, 103, 101};
  const HMODULE module = ucGetLibraryInstance();
  // A repeated call loads only what is missing. If a load throws, everything is freed, including
  // what an earlier call loaded, so no partial set remains.
  try {
    for (int i = 0; i < 4; ++i)
      if (!s_rthDotLine[i]) s_rthDotLine[i] = patternResource(module, phases[i]);
    if (!s_hbmpDotLine) {
      s_hbmpDotLine = static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(105), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
      if (!s_hbmpDotLine) ucThrowError(ulGetLastError(), 0xFFFFFFFFu);
    }
  } catch (...) {
    ExitGDI();
    throw;
  }
}

void UCGdi::ExitGDI() {
  if (s_hbmpDotLine) DeleteObject(s_hbmpDotLine);
  // Clearing the handles lets a second call do nothing and InitGDI load afresh.
  s_hbmpDotLine = nullptr;
  for (HGLOBAL &h : s_rthDotLine) {
    if (h) GlobalFree(h);
    h = nullptr;
  }
}

void UCGdi::PolygonFrameSelect(const POINT *points, int count, int phase) {
  if (!IsValid() || !points || count < 2 || phase < 0 || phase > 3 || !s_rthDotLine[phase]) return;
  // The outline is stroked with a one-pixel geometric pen whose brush is the phase's pattern.
  LOGBRUSH lb{BS_DIBPATTERNPT, 0, reinterpret_cast<ULONG_PTR>(GlobalLock(s_rthDotLine[phase]))};
  // The brush holds the address of the locked pattern, so the lock must last until the pen is
  // made.
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 1, &lb, 0, nullptr);
  GlobalUnlock(s_rthDotLine[phase]);
  if (!pen) return;
  HGDIOBJ oldPen = SelectObject(m_hDC, pen);
  HGDIOBJ oldBrush = SelectObject(m_hDC, GetStockObject(HOLLOW_BRUSH));
  closedPath(m_hDC, points, count);
  StrokePath(m_hDC);
  SelectObject(m_hDC, oldBrush);
  SelectObject(m_hDC, oldPen);
  DeleteObject(pen);
}

UCAutoGDI::UCAutoGDI(UCWindow *window) : m_pWindow(window) {
  m_pGdi = window ? window->GetGDI() : nullptr;
  m_release = 1;
  if (m_pGdi)
    m_pGdi->LockPort();
  else
    m_pWindow = nullptr, m_release = 0;
}

// Only a context fetched here from the window sets m_release. One that was passed in is locked
// here and unlocked by Release.
UCAutoGDI::UCAutoGDI(UCWindow *window, UCGdi *gdi) : m_pWindow(window), m_pGdi(gdi) {
  if (!m_pGdi && window) {
    m_pGdi = window->GetGDI();
    m_release = 1;
  }
  if (m_pGdi)
    m_pGdi->LockPort();
  else
    m_pWindow = nullptr, m_release = 0;
}

UCAutoGDI::UCAutoGDI(UCWindow *window, UCBitmap &bitmap) : m_pWindow(window), m_pBitmap(&bitmap) {
  // Without a window the bitmap is asked for a context with a null owner.
  m_pGdi = bitmap.GetGDI(window ? static_cast<HWND>(*window) : nullptr);
  m_release = 1;
  if (m_pGdi)
    m_pGdi->LockPort();
  else
    m_pWindow = nullptr, m_pBitmap = nullptr, m_release = 0;
}

// Unlocks before handing the context back. A bitmap is tested first because its constructor stores
// the window too, and the context must return to the bitmap that gave it. The cleared members make
// a second call do nothing.
void UCAutoGDI::Release() {
  if (m_pGdi) {
    m_pGdi->UnlockPort();
    if (m_pBitmap)
      m_pBitmap->ReleaseGDI(m_pGdi);
    else if (m_release && m_pWindow)
      m_pWindow->ReleaseGDI(m_pGdi);
  }
  m_pWindow = nullptr;
  m_pGdi = nullptr;
  m_pBitmap = nullptr;
  m_release = 0;
}

// Paints an item in memory and copies it over in one step, so half-drawn states do not show. The
// callback draws from the origin: an item from (20,40) to (120,60) gets the box 0,0,100,20. It has
// to fill the whole box and select its own font, because the new bitmap is not cleared and the
// memory context starts with default settings.
void UCPaintItemBuffered(const DRAWITEMSTRUCT &item, const std::function<void(HDC memory, const RECT &box)> &paint) {
  const RECT &r = item.rcItem;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  HDC memory = ::CreateCompatibleDC(item.hDC);
  // Made from the item's context, because a new memory context is monochrome and would give a
  // black and white bitmap.
  HBITMAP picture = ::CreateCompatibleBitmap(item.hDC, w, h);
  HGDIOBJ old = ::SelectObject(memory, picture);
  paint(memory, RECT{0, 0, w, h});
  ::BitBlt(item.hDC, r.left, r.top, w, h, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(picture);
  ::DeleteDC(memory);
}

// Draws the left and top from the inner edge style and the right and bottom from the outer one,
// giving a single line per side. BF_ADJUST is not passed, so the first call leaves the rectangle
// as it was for the second.
void UCDrawSunkenFrame(HDC dc, const RECT &box, bool soft) {
  RECT edge = box;
  const UINT extra = soft ? static_cast<UINT>(BF_SOFT) : 0u;
  ::DrawEdge(dc, &edge, BDR_SUNKENINNER, BF_LEFT | BF_TOP | extra);
  ::DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RIGHT | BF_BOTTOM | extra);
}
