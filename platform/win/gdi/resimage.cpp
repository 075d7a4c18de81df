// Bitmaps, icons and cursors loaded from the resource library, and the system's own icons and cursors.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/res/qvres.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"
#include "platform/win/gdi/resimage_p.h"

namespace qvw {

namespace {

constexpr DWORD kErrorInvalidData = 13;
constexpr DWORD kErrorNotFound = 1814;
// The width is held to this, while the height is compared with twice as much, since an icon's
// header counts colour and mask rows together.
constexpr int kLargestSide = 1 << 15;

// Reads little-endian byte by byte, so p needs no alignment. The top byte is widened to unsigned
// first, because shifting a value of 0x80 or more by 24 would overflow an int.
uint32_t dword(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t word(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A packed bitmap read into aligned memory: the format block as the drawing calls take it, the rows as
// stored, and a view of them.
struct Dib {
  // Words rather than bytes, so that the casts to BITMAPINFO and to 32-bit pixels meet their
  // alignment. The view refers to these buffers, so they must not be resized or freed while it is
  // in use.
  std::vector<uint32_t> info;
  std::vector<uint32_t> bits;
  Bitmap view;
  size_t end = 0;  // offset of the first byte after the colour rows
  BITMAPINFO *format() { return reinterpret_cast<BITMAPINFO *>(info.data()); }
};

// halfHeight: an icon image, whose header counts the mask rows too.
bool readDib(const uint8_t *p, size_t size, bool halfHeight, Dib &d) {
  if (!p || size < 12) return false;
  const uint32_t headerSize = dword(p);
  // Whatever header the source has, the result is described by a plain BITMAPINFOHEADER, filled
  // from the fields below.
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 0, 0, 1, 0, BI_RGB, 0, 0, 0, 0, 0};
  size_t entry = sizeof(RGBQUAD), at = headerSize;
  uint32_t used = 0;
  // The core header has 16-bit sizes, no compression field and no colour count, and its palette
  // entries take three bytes instead of four. With used left at 0, the full palette is expected.
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    h.biWidth = word(p + 4);
    h.biHeight = static_cast<int16_t>(word(p + 6));
    h.biBitCount = word(p + 10);
    entry = sizeof(RGBTRIPLE);
  } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= size) {
    h.biWidth = static_cast<int32_t>(dword(p + 4));
    h.biHeight = static_cast<int32_t>(dword(p + 8));
    h.biBitCount = word(p + 14);
    h.biCompression = dword(p + 16);
    used = dword(p + 32);
  } else {
    return false;
  }
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return false;
  if (h.biWidth <= 0 || h.biWidth > kLargestSide || h.biHeight == 0 || std::abs(h.biHeight) > 2 * kLargestSide) return false;
  // Halving needs an even, positive height: a header saying 32 gives 16 colour rows, and 33 or a
  // top-down image is refused.
  if (halfHeight) {
    if (h.biHeight < 0 || h.biHeight % 2) return false;
    h.biHeight /= 2;
  }
  // The masks of a bit-field layout follow a plain header; longer headers hold them inside.
  std::vector<uint32_t> masks;
  if (h.biCompression == BI_BITFIELDS) {
    // Offset 40 is where a longer header keeps its masks. Only masks that follow a plain header
    // move the start of the palette or rows, by 12 bytes.
    const size_t m = headerSize == sizeof(BITMAPINFOHEADER) ? at : 40;
    if (m + 12 > size) return false;
    for (int i = 0; i < 3; ++i) masks.push_back(dword(p + m + 4 * i));
    if (headerSize == sizeof(BITMAPINFOHEADER)) at += 12;
  }
  // Palette entries to keep: for 4 bits a count of 0 means all 16, 10 means 10, and 300 is cut to
  // 16. Above 8 bits this stays 0, and a palette of up to 256 entries is merely stepped over.
  size_t colours = 0;
  if (bpp <= 8)
    colours = used ? std::min<size_t>(used, size_t{1} << bpp) : size_t{1} << bpp;
  else if (used <= 256)
    at += used * entry;  // an optional palette that true colour does not use
  else
    return false;
  if (at + colours * entry > size) return false;
  const size_t stride = static_cast<size_t>(dibStride(h.biWidth, bpp)), rows = static_cast<size_t>(std::abs(h.biHeight));
  const size_t bitsAt = at + colours * entry;
  if (bitsAt + stride * rows > size) return false;
  // Written back so that the header matches the palette actually copied, not the count the source
  // claimed.
  h.biClrUsed = static_cast<DWORD>(colours);
  h.biSizeImage = static_cast<DWORD>(stride * rows);

  // Leaves room for at least one colour, because BITMAPINFO itself ends in one. A 4-bit image
  // needs 40 + 16 * 4 = 104 bytes, or 26 words; a 24-bit one 44 bytes, or 11 words.
  const size_t infoBytes = sizeof(BITMAPINFOHEADER) + masks.size() * 4 + std::max<size_t>(colours, 1) * sizeof(RGBQUAD);
  d.info.assign((infoBytes + 3) / 4, 0);
  std::memcpy(d.info.data(), &h, sizeof h);
  auto *out = reinterpret_cast<uint8_t *>(d.info.data()) + sizeof(BITMAPINFOHEADER);
  // Masks and palette can both be written at the same place because they exclude each other: masks
  // need 16 or 32 bits, a palette at most 8.
  if (!masks.empty()) std::memcpy(out, masks.data(), masks.size() * 4);
  for (size_t i = 0; i < colours; ++i) {
    const uint8_t *e = p + at + i * entry;
    // Only three bytes are read, which suits both entry sizes; the fourth is set to 0 in the copy.
    RGBQUAD q{e[0], e[1], e[2], 0};
    std::memcpy(out + i * sizeof(RGBQUAD), &q, sizeof q);
  }
  d.bits.assign((stride * rows + 3) / 4, 0);
  std::memcpy(d.bits.data(), p + bitsAt, stride * rows);
  // For an icon image this is where the mask rows begin.
  d.end = bitsAt + stride * rows;
  return wrapDib(d.format(), d.bits.data(), d.view);
}

// Source index under the centre of target pixel i. Doubling 16 to 32, target 3 reads (7 * 16) / 64
// = 1; halving 32 to 16 it reads (7 * 32) / 32 = 7. For i below to, the result stays below from.
int nearest(int i, int to, int from) { return static_cast<int>((static_cast<int64_t>(2 * i + 1) * from) / (2 * to)); }

}  // namespace

// Decodes into a Dib, creates the target bitmap, then fills it by a plain copy when layout and
// size agree, or by StretchDIBits through a temporary DC. The caller owns the bitmap returned.
HBITMAP bitmapFromPackedDib(const uint8_t *bytes, size_t size, bool dibSection, int width, int height) {
  Dib d;
  if (!readDib(bytes, size, false, d)) {
    setLastError(kErrorInvalidData);
    return nullptr;
  }
  const int ow = d.view.width, oh = d.view.height;
  // Each side falls back by itself: an 8 by 8 source asked for 16 by 0 comes out 16 by 8.
  const int tw = width > 0 ? width : ow, th = height > 0 ? height : oh;
  const bool sameSize = tw == ow && th == oh;
  HBITMAP out;
  if (dibSection) {
    // Works on a copy, since StretchDIBits below still needs the source's own size in d.info. The
    // sign of the height is kept, so the rows run in the same order as the source and can be
    // copied whole.
    std::vector<uint32_t> info = d.info;
    auto *h = reinterpret_cast<BITMAPINFOHEADER *>(info.data());
    h->biWidth = tw;
    h->biHeight = d.view.topDown ? -th : th;
    void *bits = nullptr;
    out = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    // The same layout copies as it stands, alpha and palette indexes included.
    if (out && sameSize) {
      std::memcpy(bits, d.bits.data(), static_cast<size_t>(d.view.stride) * oh);
      return out;
    }
  } else {
    out = CreateBitmap(tw, th, 1, 32, nullptr);
  }
  if (!out) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, out);
  StretchDIBits(dc, 0, 0, tw, th, 0, 0, ow, oh, d.bits.data(), d.format(), DIB_RGB_COLORS, SRCCOPY);
  // The bitmap has to leave the DC before it is handed out, as GDI lets a bitmap be selected into
  // only one DC at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}

// Reads the colour rows with readDib, finds the mask right behind them, and samples both at the
// same source pixel for each target pixel, so that picture and transparency stay aligned at any
// size. The two bitmaps and the scaled hot spot then go to makeIcon.
HICON iconFromImage(const uint8_t *bytes, size_t size, bool isIcon, POINT hotspot, int width, int height, bool shared) {
  Dib d;
  if (!readDib(bytes, size, true, d)) {
    setLastError(kErrorInvalidData);
    return nullptr;
  }
  const int ow = d.view.width, oh = d.view.height;
  const size_t maskStride = static_cast<size_t>(dibStride(ow, 1));
  // readDib has checked only the colour part, so the mask needs its own test: at 16 by 16 it takes
  // 16 rows of 4 bytes, 64 in all.
  if (d.end + maskStride * oh > size) {
    setLastError(kErrorInvalidData);
    return nullptr;
  }
  const uint8_t *maskRows = bytes + d.end;
  // Mask rows are bottom-up, so y = 0 reads the last one. The leftmost pixel of a byte is its
  // highest bit: x = 10 is bit 5 of the second byte.
  auto transparent = [&](int x, int y) {
    return (maskRows[static_cast<size_t>(oh - 1 - y) * maskStride + (x >> 3)] >> (7 - (x & 7))) & 1;
  };
  const int tw = width > 0 ? width : ow, th = height > 0 ? height : oh;
  HBITMAP colour = CreateBitmap(tw, th, 1, 32, nullptr), mask = CreateBitmap(tw, th, 1, 1, nullptr);
  Bitmap *c = objectAs<Bitmap>(colour, ObjKind::Bitmap), *m = objectAs<Bitmap>(mask, ObjKind::Bitmap);
  if (!c || !m) {
    DeleteObject(colour);
    DeleteObject(mask);
    return nullptr;
  }
  for (int y = 0; y < th; ++y) {
    const int sy = nearest(y, th, oh);
    auto *crow = reinterpret_cast<uint32_t *>(c->row(y));
    uint8_t *mrow = m->row(y);
    for (int x = 0; x < tw; ++x) {
      const int sx = nearest(x, tw, ow);
      // A 32-bit source is read as stored, which carries its alpha byte over; the other depths go
      // through readPixel.
      uint32_t p = d.view.bpp == 32 ? reinterpret_cast<const uint32_t *>(d.view.row(sy))[sx] : readPixel(d.view, sx, sy);
      if (transparent(sx, sy)) {
        mrow[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        // Where the mask keeps the destination, the image must not change it either.
        if (!(p >> 24)) p = 0;
      }
      crow[x] = p;
    }
  }
  // Scaled like the picture: 7 in a 16 pixel cursor made at 32 becomes 7 * 32 / 16 = 14.
  POINT hot{static_cast<LONG>(static_cast<int64_t>(hotspot.x) * tw / ow), static_cast<LONG>(static_cast<int64_t>(hotspot.y) * th / oh)};
  return makeIcon(colour, mask, isIcon, hot, shared);
}

// Walks the directory once and keeps the best entry so far. *out is written only when an entry is
// taken, so on false it holds what the caller put there.
bool pickGroupEntry(const uint8_t *bytes, size_t size, bool cursor, int width, int height, GroupEntry *out) {
  if (!bytes || size < 6 || word(bytes) != 0 || word(bytes + 2) != (cursor ? 2 : 1)) return false;
  const size_t count = word(bytes + 4);
  // The directory is 6 bytes of head and 14 per entry; two entries need 34 bytes.
  if (count == 0 || 6 + 14 * count > size) return false;
  bool found = false;
  int bestDistance = 0, bestArea = 0, bestBits = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t *e = bytes + 6 + 14 * i;
    int w, h;
    if (cursor) {
      w = word(e);
      // A cursor entry counts the mask rows in its height, so 16 by 32 stands for a 16 by 16
      // picture.
      h = word(e + 2) / 2;
    } else {
      // An icon entry has one byte per side, in which 256 is stored as 0.
      w = e[0] ? e[0] : 256;
      h = e[1] ? e[1] : 256;
    }
    const int bits = word(e + 6), distance = std::abs(w - width) + std::abs(h - height), area = w * h;
    // Asked for 24, sizes 16 and 32 are both 16 away, and 32 wins by area. The comparisons are
    // strict, so of two equal entries the earlier one stays.
    const bool better = !found || distance < bestDistance ||
                        (distance == bestDistance && (area > bestArea || (area == bestArea && bits > bestBits)));
    if (!better) continue;
    found = true;
    bestDistance = distance;
    bestArea = area;
    bestBits = bits;
    *out = GroupEntry{word(e + 12), w, h};
  }
  return found;
}

namespace {

// The bytes of a resource; null with the resource library's error when it is not there.
const uint8_t *resourceBytes(HINSTANCE module, LPCSTR name, WORD type, size_t *size) {
  HRSRC r = qvResFind(module, name, qvResIntResource(type));
  if (!r) return nullptr;
  *size = qvResSize(module, r);
  return static_cast<const uint8_t *>(qvResLock(qvResLoad(module, r)));
}

// A bitmap is one resource. An icon or cursor takes two lookups: the group by name, then the image
// by the id of the entry that pickGroupEntry chose.
HANDLE loadModuleImage(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  size_t size = 0;
  if (type == IMAGE_BITMAP) {
    const uint8_t *b = resourceBytes(module, name, QVRES_TYPE_BITMAP, &size);
    return b ? bitmapFromPackedDib(b, size, flags & LR_CREATEDIBSECTION, cx, cy) : nullptr;
  }
  const bool cursor = type == IMAGE_CURSOR;
  const uint8_t *group = resourceBytes(module, name, cursor ? QVRES_TYPE_GROUP_CURSOR : QVRES_TYPE_GROUP_ICON, &size);
  if (!group) return nullptr;
  const int defW = metric(cursor ? SM_CXCURSOR : SM_CXICON), defH = metric(cursor ? SM_CYCURSOR : SM_CYICON);
  GroupEntry e;
  // The default size guides the choice even when the image will keep its own size. With a default
  // of 48 and images of 16 and 32, the 32 one is picked and, without LR_DEFAULTSIZE, stays 32.
  if (!pickGroupEntry(group, size, cursor, cx ? cx : defW, cy ? cy : defH, &e)) {
    setLastError(kErrorInvalidData);
    return nullptr;
  }
  const uint8_t *image = resourceBytes(module, qvResIntResource(e.id), cursor ? QVRES_TYPE_CURSOR : QVRES_TYPE_ICON, &size);
  if (!image) return nullptr;
  POINT hot{0, 0};
  if (cursor) {
    // A cursor image begins with its hot spot, two 16-bit values. They must be taken off before
    // the rest can be read as a bitmap header.
    if (size < 4) {
      setLastError(kErrorInvalidData);
      return nullptr;
    }
    hot = POINT{word(image), word(image + 2)};
    image += 4;
    size -= 4;
  }
  // Without a size and without the default-size flag an image keeps its own size.
  const bool sized = cx || cy || (flags & LR_DEFAULTSIZE);
  // Zero tells iconFromImage to keep the image's own side. Once one side is given, the other falls
  // back to the default metric, not to the image.
  const int w = sized ? (cx ? cx : defW) : 0, h = sized ? (cy ? cy : defH) : 0;
  return iconFromImage(image, size, !cursor, hot, w, h, flags & LR_SHARED);
}

// The system's icons: a plain mark of the kind's colour and shape, as an icon image.
HICON systemIcon(uintptr_t id, int size) {
  COLORREF colour;
  bool triangle = false, square = false;
  switch (id) {
    case 32513: colour = RGB(200, 30, 30); break;   // hand, error
    case 32514:                                     // question
    case 32516: colour = RGB(30, 90, 200); break;   // asterisk, information
    case 32515: colour = RGB(240, 190, 20), triangle = true; break;  // exclamation, warning
    case 32512:
    case 32517:
    case 32518: colour = RGB(128, 128, 128), square = true; break;  // application, logo, shield
    default: return nullptr;
  }
  const size_t stride = static_cast<size_t>(size) * 4, maskStride = static_cast<size_t>(dibStride(size, 1));
  // Header, colour rows, mask rows: for size 32 that is 40 + (128 + 4) * 32 = 4264 bytes. Zero
  // filling leaves pixels outside the mark with alpha 0 and those inside with a clear mask bit.
  std::vector<uint8_t> b(40 + (stride + maskStride) * size, 0);
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), size, 2 * size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(b.data(), &h, sizeof h);
  // The middle between pixel centres, 15.5 for size 32.
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool inside;
      // At size 32 the square covers 4..27 on both axes. The triangle widens downwards: row 28
      // allows a distance of 14 from 15.5, so columns 2..29.
      if (square)
        inside = x >= size / 8 && x < size - size / 8 && y >= size / 8 && y < size - size / 8;
      else if (triangle)
        inside = y >= 1 && std::abs(x - c) <= (y - 1) / 2.0 + 0.5;
      else
        inside = (x - c) * (x - c) + (y - c) * (y - c) <= c * c;
      const size_t row = static_cast<size_t>(size - 1 - y);  // bottom-up
      if (inside) {
        uint32_t p = 0xFF000000u | toPixel(colour);
        std::memcpy(&b[40 + row * stride + 4 * static_cast<size_t>(x)], &p, 4);
      } else {
        b[40 + stride * size + row * maskStride + static_cast<size_t>(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
    }
  // Takes the same path as an icon from a resource, so the layout built here must satisfy the
  // checks in readDib and iconFromImage.
  return iconFromImage(b.data(), b.size(), true, POINT{0, 0}, 0, 0, true);
}

// Shared images are made once per module, name, kind, size and colour flags.
struct SharedImages {
  // Guards images. LoadImageA holds it from the lookup until the new handle is stored.
  std::mutex lock;
  std::map<std::tuple<HINSTANCE, std::string, UINT, int, int, UINT>, HANDLE> images;
};

SharedImages &shared() {
  static SharedImages s;
  return s;
}

// Ids become text such as "#101", and letters a to z are raised, so "fixture" and "FIXTURE" share
// one entry.
std::string nameKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string s(name);
  for (char &ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return s;
}

}  // namespace

}  // namespace qvw

using namespace qvw;

// Checks the arguments, answers system cursors at once, then looks a shared image up before making
// it. Images come from systemIcon when there is no instance and from loadModuleImage otherwise.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name || type > IMAGE_CURSOR || cx < 0 || cy < 0) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // System cursors are their ids; the drawing layer has no pictures of its own for them.
  if (!instance && type == IMAGE_CURSOR && IS_INTRESOURCE(name))
    return reinterpret_cast<HANDLE>(reinterpret_cast<uintptr_t>(name));
  const bool system = !instance && type == IMAGE_ICON && IS_INTRESOURCE(name);
  if (!instance && !system) {
    setLastError(kErrorNotFound);
    return nullptr;
  }
  // System icons are shared whether or not the caller asks, so repeated loads give the same
  // handle.
  if (system) flags |= LR_SHARED;
  // Locked only for shared loads, and then until return; otherwise two threads asking for the same
  // image could each make one.
  std::unique_lock<std::mutex> guard(shared().lock, std::defer_lock);
  // Every flag but LR_SHARED counts: the same icon loaded with and without LR_DEFAULTSIZE has two
  // entries, as the sizes may differ.
  decltype(SharedImages::images)::key_type key{instance, nameKey(name), type, cx, cy, flags & ~LR_SHARED};
  if (flags & LR_SHARED) {
    guard.lock();
    auto it = shared().images.find(key);
    // A stored handle that findObject no longer knows is passed over; the image is made again and
    // replaces the entry.
    if (it != shared().images.end() && findObject(static_cast<HGDIOBJ>(it->second))) return it->second;
  }
  HANDLE made;
  if (system) {
    made = systemIcon(reinterpret_cast<uintptr_t>(name), cx ? cx : metric(SM_CXICON));
    if (!made) setLastError(kErrorNotFound);
  } else {
    made = loadModuleImage(instance, name, type, cx, cy, flags);
  }
  // Failures are not stored, so a later call tries again.
  if (made && (flags & LR_SHARED)) shared().images[key] = made;
  return made;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  return static_cast<HICON>(LoadImageA(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  return static_cast<HCURSOR>(LoadImageA(instance, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

// Not shared: each call makes a new 32-bit bitmap, which the caller deletes.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  return static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}
