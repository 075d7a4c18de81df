/*
 * Loads the material library's pictures on demand from the resource library, keeps them in a cache
 * shared by the process, and draws them into device contexts. Lookups by number go through one
 * mutex, so they may come from several threads. Two tables turn virtual folder kinds and layer
 * kinds into picture numbers, which callers then pass to the loaders.
 */
#include "app/materials/materialpictures.h"

#include <map>
#include <mutex>

#include "common/window/ucpict.h"
#include "common/window/ucwenv.h"
#include "core/layers/qvlayerutility.h"
#include "platform/res/qvres.h"

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);

struct Pictures {
  std::mutex lock;
  // The maps own the handles and give the same one to each caller, so a caller must not delete it.
  std::map<int, HBITMAP> bitmaps;
  std::map<int, HBITMAP> icons;
};

Pictures &All() {
  static Pictures pictures;
  return pictures;
}

struct VirtualPicture {
  int icon;
  int bitmap;
};
// Indexed by kind minus one: kind 1 is {20292, 1033}, kind 13 is {20288, 1051}. The order must not
// change.
constexpr VirtualPicture kVirtual[] = {{20292, 1033}, {20284, 1043}, {20289, 1053}, {20281, 1037}, {20291, 1057},
                                       {20283, 1041}, {20290, 1055}, {20282, 1039}, {20280, 1035}, {20285, 1045},
                                       {20286, 1047}, {20287, 1049}, {20288, 1051}};

struct KindPicture {
  int kind;
  int bitmap;
};
constexpr KindPicture kLayerKinds[] = {
    {0x101, 696},  {0x10D, 696}, {0x102, 674}, {0x103, 713}, {0x104, 707}, {0x105, 791}, {0x106, 680},
    {0x107, 714},  {0x112, 714}, {0x108, 711}, {0x307, 711}, {0x10A, 1107}, {0x10B, 677}, {0x10C, 708},
    {0x110, 698},  {0x111, 790}, {0x113, 703}, {0x201, 703}, {0x301, 699}, {0x302, 681}, {0x303, 702},
    {0x304, 700},  {0x305, 701}, {0x401, 685}, {0x501, 683}, {0x502, 712}, {0x503, 706}, {0x601, 689},
    {0x1001, 720}, {0x1002, 720},
};

}  // namespace

SIZE MaterialBitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  // A null or unreadable bitmap measures 0 x 0, which makes both drawing functions return before
  // they create a device context.
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

HBITMAP MaterialBitmap(int id) {
  Pictures &p = All();
  std::lock_guard<std::mutex> hold(p.lock);
  auto found = p.bitmaps.find(id);
  if (found != p.bitmaps.end()) return found->second;
  // A failed load is stored as null too, so it is not tried again.
  return p.bitmaps[id] = ulLoadPictResource(qvResGetModuleHandle("qvwRes"), id);
}

HBITMAP MaterialIcon(int id) {
  Pictures &p = All();
  std::lock_guard<std::mutex> hold(p.lock);
  auto found = p.icons.find(id);
  if (found != p.icons.end()) return found->second;
  return p.icons[id] = ucwCreateBitmapFromIconResource(qvResGetModuleHandle("qvwRes"), id);
}

void BlendMaterialIcon(HDC dc, HBITMAP icon, int x, int y) {
  const SIZE s = MaterialBitmapSize(icon);
  if (!s.cx || !s.cy) return;
  HDC from = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(from, icon);
  AlphaBlend(dc, x, y, s.cx, s.cy, from, 0, 0, s.cx, s.cy, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  // The bitmap has to be selected out before the context goes, since the cache keeps using it.
  SelectObject(from, old);
  DeleteDC(from);
}

void DrawMaskedBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
  const SIZE s = MaterialBitmapSize(bitmap);
  if (!s.cx || !s.cy) return;
  HDC from = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(from, bitmap);
  TransparentBlt(dc, x, y, s.cx, s.cy, from, 0, 0, s.cx, s.cy, kTransparent);
  SelectObject(from, old);
  DeleteDC(from);
}

int VirtualFolderIconID(int32_t kind) { return kind >= 1 && kind <= 13 ? kVirtual[kind - 1].icon : 0; }

int VirtualFolderBitmapID(int32_t kind) { return kind >= 1 && kind <= 13 ? kVirtual[kind - 1].bitmap : 0; }

int LayerKindBitmapID(uint32_t layerKindWord) {
  const int kind = QVLayerUtility::GetLayerTypeToKind(layerKindWord, 0, nullptr);
  for (const KindPicture &k : kLayerKinds)
    if (k.kind == kind) return k.bitmap;
  return 0;
}
