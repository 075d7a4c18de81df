// The shell's file information: the small icon images of folders and files, from one built-in list.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ulw/ulfile.h"
#include "platform/win/controls/controls_p.h"
#include "platform/win/windows.h"

namespace {

// The first five values are both cell positions in the strip and image indexes in the list, so the
// drawing and the lookups rely on the same order. kImages is their count and sets the strip's
// width: 5 * 16 = 80 pixels.
enum : int { kFolder = 0, kOpenFolder = 1, kFile = 2, kSharedMark = 3, kShortcutMark = 4, kImages = 5 };
constexpr int kSize = 16;
// Must stay the same colour as the RGB value given to ImageList_AddMasked, or the surroundings of
// each image would be drawn instead of left out.
constexpr uint32_t kKey = 0xFF00FF;

// Folder, open folder, file and the shared and shortcut marks drawn over them, in a strip with the
// magenta key around them.
HBITMAP drawStrip() {
  BITMAPINFO bi = qvw::topDown32(kImages * kSize, kSize);
  void *bits = nullptr;
  HBITMAP strip = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!strip) return nullptr;
  auto *px = static_cast<uint32_t *>(bits);
  // Right and bottom edges are exclusive and nothing is clipped: an x past 15 lands in the next
  // cell. For kFile, x = 3 and y = 1 give pixel 1 * 80 + 2 * 16 + 3 = 115.
  auto fill = [&](int image, int l, int t, int r, int b, uint32_t c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) px[y * kImages * kSize + image * kSize + x] = c;
  };
  // Starting at cell 0 with the whole strip's width as the right edge, one call covers all five
  // cells. It has to come first, as the later fills paint over it.
  fill(0, 0, 0, kImages * kSize, kSize, kKey);
  const uint32_t edge = 0x806020, body = 0xF0C850, light = 0xFFE8A0, paper = 0xFFFFFF, line = 0x606060;
  fill(kFolder, 1, 3, 7, 5, edge);
  fill(kFolder, 1, 4, 15, 14, edge);
  fill(kFolder, 2, 5, 14, 13, body);
  fill(kOpenFolder, 1, 3, 7, 5, edge);
  fill(kOpenFolder, 1, 4, 15, 14, edge);
  fill(kOpenFolder, 2, 5, 14, 13, body);
  fill(kOpenFolder, 4, 8, 16, 14, edge);
  fill(kOpenFolder, 5, 9, 15, 13, light);
  fill(kFile, 3, 1, 13, 15, line);
  fill(kFile, 4, 2, 12, 14, paper);
  for (int y = 5; y < 13; y += 2) fill(kFile, 5, y, 11, y + 1, line);
  // Shared: a blue hand-like block at the lower left; shortcut: a white box with a black arrow.
  const uint32_t hand = 0x2050C0, ink = 0x000000;
  fill(kSharedMark, 0, 10, 7, 16, ink);
  fill(kSharedMark, 1, 11, 6, 15, hand);
  fill(kShortcutMark, 0, 9, 7, 16, ink);
  fill(kShortcutMark, 1, 10, 6, 15, paper);
  fill(kShortcutMark, 2, 11, 5, 12, ink);
  fill(kShortcutMark, 4, 11, 5, 14, ink);
  fill(kShortcutMark, 2, 13, 3, 14, ink);
  return strip;
}

HIMAGELIST smallList() {
  // Concurrent first callers wait here until the list is complete; later calls return the same
  // handle.
  static std::once_flag once;
  static HIMAGELIST list = nullptr;
  std::call_once(once, [] {
    list = ImageList_Create(kSize, kSize, ILC_COLOR32 | ILC_MASK, kImages, 0);
    if (HBITMAP strip = drawStrip()) {
      // The list takes its own copy of the pixels, so the strip can be deleted right after.
      ImageList_AddMasked(list, strip, RGB(0xFF, 0x00, 0xFF));
      DeleteObject(strip);
    }
    // Overlay numbers count from 1 and are separate from image indexes: image 3 becomes overlay 1
    // and image 4 overlay 2.
    ImageList_SetOverlayImage(list, kSharedMark, 1);
    ImageList_SetOverlayImage(list, kShortcutMark, 2);
  });
  return list;
}

struct TypeName {
  const char *extension, *name;
};
constexpr TypeName kTypeNames[] = {
    {"qst", "Quillvessel Story"}, {"qpg", "Quillvessel Page"}, {"tne", "Quillvessel Tone"},
    {"jpg", "JPEG Image"},        {"jpeg", "JPEG Image"},      {"png", "PNG Image"},
    {"bmp", "Bitmap Image"},      {"gif", "GIF Image"},        {"tif", "TIFF Image"},
    {"tiff", "TIFF Image"},       {"txt", "Text Document"},    {"pdf", "PDF Document"},
    {"zip", "Compressed Folder"}, {"lnk", "Shortcut"},
};

std::string typeNameOf(const std::string &path, bool folder) {
  if (folder) return "File Folder";
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder's name: in "v1.2/readme" the dot is at 2 and
  // the slash at 4, so the result is "File". A name ending in a dot gives the same.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) return "File";
  std::string extension = path.substr(dot + 1);
  // The table is in lower case, so "TIF" matches "tif". The cast matters because tolower is
  // undefined for negative char values.
  for (char &c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const TypeName &t : kTypeNames)
    if (extension == t.extension) return t.name;
  // An extension outside the table is shown in capitals: "x.Abc" gives "ABC File".
  for (char &c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension + " File";
}

}  // namespace

// Returns 0 on failure, otherwise 1 or the image list's handle. info may be null, and its size is
// checked only when it is given.
DWORD_PTR SHGetFileInfoA(LPCSTR path, DWORD attributes, SHFILEINFOA *info, UINT size, UINT flags) {
  if (!path || (info && size < sizeof(SHFILEINFOA))) return 0;
  // Declared outside the block below because path may point into it until the function returns.
  char fromList[MAX_PATH];
  if (flags & SHGFI_PIDL) {
    if (!SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(path), fromList)) return 0;
    path = fromList;
  }
  bool folder = false;
  if (flags & SHGFI_USEFILEATTRIBUTES) {
    // Here the caller's attributes decide and the disk is not asked, so the path need not exist.
    folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  } else {
    std::string native;
    struct stat st{};
    // stat follows symbolic links: a link to a folder counts as a folder, and a dangling one
    // fails.
    if (!ulPathToNative(path, native) || stat(native.c_str(), &st) != 0) return 0;
    folder = S_ISDIR(st.st_mode);
  }
  if (info) {
    // Fields that no flag asks for stay zero, and the strncpy below relies on this for its
    // terminator.
    std::memset(info, 0, sizeof *info);
    info->iIcon = folder ? ((flags & SHGFI_OPENICON) ? kOpenFolder : kFolder) : kFile;
    if (flags & SHGFI_DISPLAYNAME) {
      // Trailing slashes go first, so "/a/b//" yields "b", while a lone "/" is kept as the name.
      std::string name = path;
      while (name.size() > 1 && name.back() == '/') name.pop_back();
      const size_t slash = name.rfind('/');
      if (slash != std::string::npos && name.size() > 1) name = name.substr(slash + 1);
      std::strncpy(info->szDisplayName, name.c_str(), sizeof info->szDisplayName - 1);
    }
    if (flags & SHGFI_TYPENAME)
      std::snprintf(info->szTypeName, sizeof info->szTypeName, "%s", typeNameOf(path, folder).c_str());
  }
  if (flags & SHGFI_SYSICONINDEX) return reinterpret_cast<DWORD_PTR>(smallList());
  return 1;
}
