// Image lists: every image kept as premultiplied 32-bit pixels of the list's size, so that drawing is one
// alpha blend whatever the source's transparency was.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win/controls/controls_p.h"
#include "platform/win/windows.h"

namespace {

// One list. A position in images is the index callers use, and each image holds exactly cx * cy
// words, which the copies into DIB sections rely on.
struct List {
  int cx = 0, cy = 0;
  UINT flags = 0;
  std::vector<std::vector<uint32_t>> images;  // top-down rows, premultiplied
  // Slot n holds the image index for overlay n + 1, and -1 means that no image is set.
  int overlays[4] = {-1, -1, -1, -1};
};

// Guards the table and the id counter. It is not recursive, so a function holding it must not call
// another that takes it, such as drawImage.
std::mutex g_lock;
std::unordered_map<uintptr_t, List> g_lists;
// Handles are numbers looked up in the table, not pointers. The counter only goes up, so the
// handle of a destroyed list finds nothing instead of another list.
uintptr_t g_next = 0x10000;

// The caller holds g_lock, and the pointer is good only until the list is erased. An unknown or
// null handle gives null.
List *find(HIMAGELIST h) {
  auto it = g_lists.find(reinterpret_cast<uintptr_t>(h));
  return it == g_lists.end() ? nullptr : &it->second;
}

// The bitmap's pixels as top-down 32-bit words (0x00RRGGBB plus whatever alpha it held).
bool pixelsOf(HBITMAP bitmap, int &width, int &height, std::vector<uint32_t> &out) {
  // Fails for a null handle, for one that is not a bitmap and when not all rows could be read.
  // GetDIBits converts other depths to 32 bits, so a one-bit mask arrives as black and white
  // words.
  BITMAP bm{};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return false;
  width = bm.bmWidth;
  height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  BITMAPINFO bi = qvw::topDown32(width, height);
  out.assign(static_cast<size_t>(width) * height, 0);
  HDC dc = GetDC(nullptr);
  const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return lines == height;
}

uint32_t premultiply(uint32_t rgb, uint32_t a) {
  // Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives 25727 / 255
  // = 100. Alpha 255 leaves a channel unchanged and alpha 0 clears the pixel.
  auto ch = [&](int shift) { return (((rgb >> shift) & 0xFF) * a + 127) / 255 << shift; };
  return (a << 24) | ch(16) | ch(8) | ch(0);
}

// Cuts the strip into images; transparent(x, y, pixel) says which pixels are left out.
template <class Transparent>
int addStrip(List &l, const std::vector<uint32_t> &px, int width, int height, Transparent transparent) {
  // The result is the index of the first new image, or -1 with nothing added when the strip is
  // smaller than one image.
  if (height < l.cy || width < l.cx) return -1;
  // Alpha bytes count only in an ILC_COLOR32 list and only if at least one is non-zero. A bitmap
  // whose alpha is zero throughout is taken as opaque, as it would otherwise vanish.
  bool alpha = false;
  if (l.flags & ILC_COLOR32)
    for (uint32_t p : px) alpha |= (p >> 24) != 0;
  const int first = static_cast<int>(l.images.size());
  // Columns that do not fill an image are dropped: a strip 50 wide in a list 16 wide gives three
  // images and leaves two columns out. Rows below the list's height are ignored too.
  for (int left = 0; left + l.cx <= width; left += l.cx) {
    std::vector<uint32_t> image(static_cast<size_t>(l.cx) * l.cy);
    for (int y = 0; y < l.cy; ++y)
      for (int x = 0; x < l.cx; ++x) {
        const uint32_t p = px[static_cast<size_t>(y) * width + left + x];
        uint32_t a = alpha ? p >> 24 : 255;
        // Transparency by mask or key overrides the pixel's own alpha, and premultiplying with 0
        // clears its colour as well.
        if (transparent(left + x, y, p)) a = 0;
        image[static_cast<size_t>(y) * l.cx + x] = premultiply(p & 0xFFFFFF, a);
      }
    l.images.push_back(std::move(image));
  }
  return first;
}

// Moves red from the low byte of a COLORREF to the place it has in the pixels, so 0x0000FF becomes
// 0xFF0000.
uint32_t rgbOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

// The last two parameters are ignored, since the vector of images grows as needed.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  const uintptr_t id = g_next++;
  g_lists[id] = List{cx, cy, flags, {}};
  return reinterpret_cast<HIMAGELIST>(id);
}

// A second call with the same handle returns FALSE, as the entry is already gone.
BOOL ImageList_Destroy(HIMAGELIST list) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_lists.erase(reinterpret_cast<uintptr_t>(list)) ? TRUE : FALSE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  int w = 0, h = 0, mw = 0, mh = 0;
  std::vector<uint32_t> px, mpx;
  if (!pixelsOf(image, w, h, px)) return -1;
  if (mask && !pixelsOf(mask, mw, mh, mpx)) return -1;
  // The lock is taken after the bitmaps are read, which keeps GDI work outside it.
  std::lock_guard<std::mutex> hold(g_lock);
  List *l = find(list);
  if (!l) return -1;
  return addStrip(*l, px, w, h, [&](int x, int y, uint32_t) {
    // A non-black mask pixel makes the image transparent there. Where the mask is smaller than the
    // strip, the uncovered part stays opaque.
    return mask && x < mw && y < mh && (mpx[static_cast<size_t>(y) * mw + x] & 0xFFFFFF) != 0;
  });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF key) {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  if (!pixelsOf(image, w, h, px)) return -1;
  std::lock_guard<std::mutex> hold(g_lock);
  List *l = find(list);
  if (!l) return -1;
  const uint32_t k = rgbOf(key);
  // The key is compared on colour alone, with the alpha byte masked off.
  return addStrip(*l, px, w, h, [&](int, int, uint32_t p) { return (p & 0xFFFFFF) == k; });
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return -1;
  int w = 0, h = 0, mw = 0, mh = 0;
  std::vector<uint32_t> px, mpx;
  const bool ok = pixelsOf(info.hbmColor, w, h, px) && (!info.hbmMask || pixelsOf(info.hbmMask, mw, mh, mpx));
  // GetIconInfo hands over copies of both bitmaps, which belong to the caller, so they are deleted
  // before the first return that follows.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (!ok) return -1;
  std::lock_guard<std::mutex> hold(g_lock);
  List *l = find(list);
  // An index of -1 appends, and one from 0 up to the last image replaces; an index equal to the
  // count is refused.
  if (!l || index < -1 || index >= static_cast<int>(l->images.size())) return -1;
  // The icon is cut in a temporary list that always has ILC_COLOR32, so its alpha is honoured even
  // when the target list lacks the flag, and a failure leaves the target untouched.
  List one{l->cx, l->cy, l->flags | ILC_COLOR32, {}};
  if (addStrip(one, px, std::min(w, l->cx), h, [&](int x, int y, uint32_t) {
        return !mpx.empty() && x < mw && y < mh && (mpx[static_cast<size_t>(y) * mw + x] & 0xFFFFFF) != 0;
      }) < 0)
    return -1;
  if (index == -1) {
    l->images.push_back(std::move(one.images[0]));
    return static_cast<int>(l->images.size()) - 1;
  }
  l->images[index] = std::move(one.images[0]);
  return index;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  std::lock_guard<std::mutex> hold(g_lock);
  List *l = find(list);
  // An unknown handle gives 0, the same answer as an empty list.
  return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int *cx, int *cy) {
  std::lock_guard<std::mutex> hold(g_lock);
  List *l = find(list);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

namespace {

// Draws one image at its own size; a width or height of 0, or one not below the image's, means all
// of it.
BOOL drawImage(HIMAGELIST list, int index, HDC dc, int x, int y, int width, int height, UINT style) {
  std::vector<uint32_t> image;
  int cx = 0, cy = 0;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    List *l = find(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    // Drawing works on a copy, so the lock is not held during GDI calls and the list may change or
    // go away meanwhile.
    image = l->images[index];
    cx = l->cx;
    cy = l->cy;
  }
  // A part of the image: the rest is left transparent rather than stretched.
  if (width > 0 && width < cx)
    for (int row = 0; row < cy; ++row) std::fill(image.begin() + row * cx + width, image.begin() + (row + 1) * cx, 0u);
  // Rows are stored top-down, so clearing from height * cx to the end blanks all rows below the
  // wanted part.
  if (height > 0 && height < cy) std::fill(image.begin() + static_cast<size_t>(height) * cx, image.end(), 0u);
  BITMAPINFO bi = qvw::topDown32(cx, cy);
  void *bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return FALSE;
  std::memcpy(bits, image.data(), image.size() * sizeof(uint32_t));
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, section);
  // AC_SRC_ALPHA expects premultiplied colours, which is the form the list stores. ILD_BLEND50
  // scales the whole image by 128 / 255, about half, on top of its own alpha.
  const BOOL done = AlphaBlend(dc, x, y, cx, cy, mem, 0, 0, cx, cy, BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>((style & ILD_BLEND50) ? 128 : 255), AC_SRC_ALPHA});
  // The section must be out of the DC before it can be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(section);
  return done;
}

}  // namespace

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  return drawImage(list, index, dc, x, y, 0, 0, style);
}

BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay) {
  std::lock_guard<std::mutex> hold(g_lock);
  List *l = find(list);
  // Overlays are numbered from 1 to 4; an image of -1 is accepted and empties the slot.
  if (!l || overlay < 1 || overlay > 4 || image < -1 || image >= static_cast<int>(l->images.size())) return FALSE;
  l->overlays[overlay - 1] = image;
  return TRUE;
}

BOOL ImageList_DrawIndirect(IMAGELISTDRAWPARAMS *p) {
  if (!p || p->cbSize < sizeof(IMAGELISTDRAWPARAMS)) return FALSE;
  const UINT style = p->fStyle & ~ILD_OVERLAYMASK;
  if (!drawImage(p->himl, p->i, p->hdcDst, p->x, p->y, p->cx, p->cy, style)) return FALSE;
  // The overlay number sits from bit 8 upwards, so 0x200 in the style means overlay 2. With 0 or a
  // number above 4 the plain image is the whole result.
  const int overlay = static_cast<int>((p->fStyle & ILD_OVERLAYMASK) >> 8);
  if (overlay < 1 || overlay > 4) return TRUE;
  int image = -1;
  {
    // The inner scope releases the lock before drawImage takes it again.
    std::lock_guard<std::mutex> hold(g_lock);
    if (List *l = find(p->himl)) image = l->overlays[overlay - 1];
  }
  // An overlay without an image leaves the image drawn.
  return image < 0 || drawImage(p->himl, image, p->hdcDst, p->x, p->y, p->cx, p->cy, style);
}

HIMAGELIST ImageList_Merge(HIMAGELIST first, int firstIndex, HIMAGELIST second, int secondIndex, int dx, int dy) {
  std::lock_guard<std::mutex> hold(g_lock);
  List *a = find(first), *b = find(second);
  if (!a || !b || firstIndex < 0 || firstIndex >= static_cast<int>(a->images.size()) || secondIndex < 0 ||
      secondIndex >= static_cast<int>(b->images.size()))
    return nullptr;
  // The new image is the box around both, shifted so that no offset is negative. With two 16 by 16
  // images, dx -4 and dy 2, left is -4 and top 0, the result is 20 by 18, the first lands at (4,
  // 0) and the second at (0, 2).
  const int left = std::min(0, dx), top = std::min(0, dy);
  const int cx = std::max(a->cx, dx + b->cx) - left, cy = std::max(a->cy, dy + b->cy) - top;
  std::vector<uint32_t> out(static_cast<size_t>(cx) * cy, 0);
  // Premultiplied "over": the second image on top of the first.
  auto place = [&](const std::vector<uint32_t> &image, int w, int h, int ox, int oy) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t src = image[static_cast<size_t>(y) * w + x];
        uint32_t &dst = out[static_cast<size_t>(y + oy) * cx + x + ox];
        const uint32_t keep = 255 - (src >> 24);
        uint32_t r = 0;
        // All four bytes, alpha included, follow the same formula: source plus destination scaled
        // by what the source lets through, capped at 255 so that a sum cannot spill into the next
        // channel.
        for (int shift = 0; shift < 32; shift += 8)
          r |= std::min<uint32_t>(255, ((src >> shift) & 0xFF) + (((dst >> shift) & 0xFF) * keep + 127) / 255) << shift;
        dst = r;
      }
  };
  place(a->images[firstIndex], a->cx, a->cy, -left, -top);
  place(b->images[secondIndex], b->cx, b->cy, dx - left, dy - top);
  const uintptr_t id = g_next++;
  // The merged image becomes the only one of a new list, which the caller destroys; both source
  // lists stay as they were.
  g_lists[id] = List{cx, cy, ILC_COLOR32 | ILC_MASK, {std::move(out)}};
  return reinterpret_cast<HIMAGELIST>(id);
}

// The drag image: a copy of one image shown in a layered popup that lets the pointer through.
namespace {

// The one drag in progress. It holds its own copy of the pixels, so the source list may be
// destroyed during the drag. The window can exist while shown is false, namely after a leave.
struct Drag {
  bool active = false;
  std::vector<uint32_t> image;
  int cx = 0, cy = 0;
  POINT hotspot{};
  HWND lock = nullptr;
  POINT at{};
  HWND window = nullptr;
  bool shown = false;
};
Drag g_drag;

// The position counts from the upper left corner of the lock window, frame included, or from the
// screen's origin without one. With the window at (100, 50), the position (20, 30) and the hotspot
// (8, 8), the image goes to (112, 72).
POINT screenCorner() {
  POINT origin{0, 0};
  if (g_drag.lock) {
    RECT r;
    GetWindowRect(g_drag.lock, &r);
    origin = POINT{r.left, r.top};
  }
  return POINT{origin.x + g_drag.at.x - g_drag.hotspot.x, origin.y + g_drag.at.y - g_drag.hotspot.y};
}

void showDragWindow() {
  // The window is built and filled on the first show of a drag; later calls skip this and only
  // move and show it.
  if (!g_drag.window) {
    // The static runs the registration once per process and also remembers a failure.
    static const bool registered = [] {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = DefWindowProcA;
      wc.lpszClassName = "QvDragImage";
      return RegisterClassExA(&wc) != 0;
    }();
    if (!registered) return;
    g_drag.window = CreateWindowExA(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "QvDragImage",
                                    "", WS_POPUP, 0, 0, g_drag.cx, g_drag.cy, nullptr, nullptr, nullptr, nullptr);
    if (!g_drag.window) return;
    BITMAPINFO bi = qvw::topDown32(g_drag.cx, g_drag.cy);
    void *bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP section = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section) {
      std::memcpy(bits, g_drag.image.data(), g_drag.image.size() * sizeof(uint32_t));
      HDC mem = CreateCompatibleDC(screen);
      HGDIOBJ old = SelectObject(mem, section);
      POINT corner = screenCorner(), zero{0, 0};
      SIZE size{g_drag.cx, g_drag.cy};
      BLENDFUNCTION blend{AC_SRC_OVER, 0, 160, AC_SRC_ALPHA};
      // Hands over pixels, size and position in one call. The constant 160 of 255 makes the whole
      // image see-through on top of its own alpha.
      UpdateLayeredWindow(g_drag.window, screen, &corner, &size, mem, &zero, 0, &blend, ULW_ALPHA);
      SelectObject(mem, old);
      DeleteDC(mem);
      DeleteObject(section);
    }
    ReleaseDC(nullptr, screen);
  }
  const POINT corner = screenCorner();
  // Puts the window on top again at each enter, without activating it, so the focus stays where it
  // is.
  SetWindowPos(g_drag.window, HWND_TOPMOST, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  g_drag.shown = true;
}

}  // namespace

BOOL ImageList_BeginDrag(HIMAGELIST track, int index, int dxHotspot, int dyHotspot) {
  // An earlier drag ends even if the new one then fails on a bad handle or index. Nothing is shown
  // until ImageList_DragEnter.
  ImageList_EndDrag();
  std::lock_guard<std::mutex> hold(g_lock);
  List *l = find(track);
  if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
  g_drag.active = true;
  g_drag.image = l->images[index];
  g_drag.cx = l->cx;
  g_drag.cy = l->cy;
  g_drag.hotspot = POINT{dxHotspot, dyHotspot};
  return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y) {
  if (!g_drag.active) return FALSE;
  g_drag.lock = lock;
  g_drag.at = POINT{x, y};
  showDragWindow();
  return g_drag.window != nullptr;
}

BOOL ImageList_DragMove(int x, int y) {
  if (!g_drag.active) return FALSE;
  g_drag.at = POINT{x, y};
  // While the image is hidden only the position is noted.
  if (g_drag.shown) {
    const POINT corner = screenCorner();
    SetWindowPos(g_drag.window, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

BOOL ImageList_DragLeave(HWND) {
  if (!g_drag.active) return FALSE;
  // The window is hidden and kept, so the next enter shows it without building it again. The
  // window argument is not used.
  if (g_drag.window) ShowWindow(g_drag.window, SW_HIDE);
  g_drag.shown = false;
  return TRUE;
}

void ImageList_EndDrag() {
  if (g_drag.window) DestroyWindow(g_drag.window);
  // Resets all drag state, which also makes a call without a drag harmless.
  g_drag = Drag{};
}

// Null while the image is hidden, even though the window still exists.
HWND ImageList_GetDragWindow() { return g_drag.shown ? g_drag.window : nullptr; }
