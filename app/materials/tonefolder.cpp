/*
 * Stores a tone folder's icon index and kind in a small descriptor file and draws the matching
 * icon. A CToneFolder gets its descriptor from SetDescriptorPath, from FindDescriptor, which also
 * reads it, or from Create, which makes the folder and writes it. Read takes the index as it
 * stands, so the functions that use an index check its range themselves. They share one
 * process-wide table of bitmaps, loaded on first use.
 */
#include "app/materials/tonefolder.h"

#include "app/materials/materialpictures.h"

#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/window/ucpict.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvmain.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulfile.h"

namespace {

// The position in this list is the index kept in descriptors: 0 gives 20380 and 3 gives 20370.
// Reordering it would change the icons of folders already on disk.
constexpr int kIconIDs[TONEFOLDER_ICON_COUNT] = {20380, 20382, 20384, 20370, 20371, 20372, 20373, 20374,
                                                 20375, 20376, 20377, 20378, 20379, 20385, 20383, 20387,
                                                 20381, 20386, 20388, 20402, 20403, 20404};
constexpr int kLockMarkID = 716;
// The name given to new descriptors; FindDescriptor accepts any file with the extension.
constexpr const char *kDescriptorName = "tzw.fif";

// The table keeps the handles; drawing code borrows them and must not delete them.
struct IconTable {
  HBITMAP icons[TONEFOLDER_ICON_COUNT] = {};
  HBITMAP lock = nullptr;
  bool loaded = false;
};

IconTable &Icons() {
  static IconTable table;
  return table;
}

uint32_t ProductCode() {
  QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}

}  // namespace

void CToneFolder::SetDescriptorPath(const UCFilePath &path) {
  m_descriptorPath = path;
  path.GetFolderPath(m_folderPath);
}

void CToneFolder::Read() {
  UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
  ar.FileOpen(m_descriptorPath, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  // Read into locals first, so an exception while reading leaves the members as they were.
  int32_t icon = 0, kind = 0;
  ar >> icon >> kind;
  ar.FileClose();
  m_iconIndex = icon;
  m_folderKind = kind;
}

void CToneFolder::Write() {
  UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
  // CREATE_ALWAYS replaces an existing descriptor. The hidden attribute matters beyond looks:
  // Windows refuses to overwrite a hidden file this way unless the attribute is given again.
  ar.FileCreate(m_descriptorPath, ProductCode(), 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS,
                FILE_ATTRIBUTE_HIDDEN);
  // The order and the 32-bit sizes must match those in Read.
  ar << m_iconIndex << m_folderKind;
  ar.DoFlush();
  ar.FileClose();
}

// Takes the first "fif" file the search meets, hides it and reads it. False means that there is no
// folder or no such file; an exception from Read goes on to the caller.
bool CToneFolder::FindDescriptor() {
  if (m_folderPath.IsEmpty() || !m_folderPath.IsExistence()) return false;
  UCFindFile find;
  if (!find.First(m_folderPath)) return false;
  do {
    // In a do-while loop continue goes to the condition, so a skipped entry still moves the search
    // on.
    if (find.IsParentFolder() || find.IsFolder()) continue;
    const UCFilePath found = find.GetFilePath();
    if (!found.IsExtensionFile("fif")) continue;
    find.Close();
    found.SetHidden(1);
    m_descriptorPath = found;
    Read();
    return true;
  } while (find.Next());
  return false;
}

// An existing path is refused with false and left untouched; other failures arrive as exceptions.
bool CToneFolder::Create(const UCFilePath &path, int32_t iconIndex) {
  if (path.IsExistence()) return false;
  try {
    path.CreateFolder();
    m_folderPath = path;
    m_iconIndex = iconIndex;
    m_descriptorPath = path;
    m_descriptorPath.CatSubPath(kDescriptorName);
    Write();
  } catch (...) {
    // The path did not exist when the call began, so this removes only what the call made. A
    // failure of the clean-up is swallowed so that the original exception is the one rethrown.
    try {
      if (path.IsExistence()) path.Delete(0);
    } catch (...) {
    }
    throw;
  }
  return true;
}

void CToneFolder::Draw(HDC dc, const RECT &rect) const { DrawToneFolderIcon(dc, rect, m_iconIndex, IsLocked()); }

int ToneFolderIconID(int index) { return index >= 0 && index < TONEFOLDER_ICON_COUNT ? kIconIDs[index] : 0; }

void LoadToneFolderIcons() {
  IconTable &table = Icons();
  if (table.loaded) return;
  // Set before loading, so the load is tried once; an icon that did not load stays null and is not
  // drawn.
  table.loaded = true;
  HINSTANCE module = qvResGetModuleHandle("qvwRes");
  for (int i = 0; i < TONEFOLDER_ICON_COUNT; ++i) table.icons[i] = ucwCreateBitmapFromIconResource(module, kIconIDs[i]);
  table.lock = ulLoadPictResource(module, kLockMarkID);
}

void DrawToneFolderIcon(HDC dc, const RECT &rect, int index, int locked) {
  if (!dc || index < 0 || index >= TONEFOLDER_ICON_COUNT) return;
  LoadToneFolderIcons();
  HBITMAP icon = Icons().icons[index];
  if (!icon) return;
  const SIZE s = MaterialBitmapSize(icon);
  // Centres the icon: in a rectangle from 0 to 50 a 32 pixel icon starts at 25 - 16 = 9. An icon
  // larger than the rectangle starts outside it.
  const int x = rect.left + (rect.right - rect.left) / 2 - s.cx / 2;
  const int y = rect.top + (rect.bottom - rect.top) / 2 - s.cy / 2;
  BlendMaterialIcon(dc, icon, x, y);
  HBITMAP lock = Icons().lock;
  if (!locked || !lock) return;
  const SIZE l = MaterialBitmapSize(lock);
  HDC from = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(from, lock);
  // Puts the mark in the icon's lower left corner: with the icon at y 9, 32 high, and a mark 12
  // high, it starts at 9 + 32 - 12 = 29. SRCCOPY covers what lies beneath.
  BitBlt(dc, x, y + s.cy - l.cy, l.cx, l.cy, from, 0, 0, SRCCOPY);
  // A bitmap can be selected into only one device context at a time, so the shared mark must be
  // let go for the next drawing.
  SelectObject(from, old);
  DeleteDC(from);
}

// Returns a new bitmap of the icon's size with the icon blended over the colour; the caller must
// delete it. An index out of range or a missing icon gives null, while a failure to make the
// bitmap or device context throws.
HBITMAP CreateToneFolderIconBitmap(int index, COLORREF color) {
  if (index < 0 || index >= TONEFOLDER_ICON_COUNT) return nullptr;
  LoadToneFolderIcons();
  HBITMAP icon = Icons().icons[index];
  const SIZE s = MaterialBitmapSize(icon);
  if (!icon || s.cx <= 0 || s.cy <= 0) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = s.cx;
  info.bmiHeader.biHeight = s.cy;
  info.bmiHeader.biPlanes = 1;
  // 24 bits leave no room for transparency, which is why the whole area is filled with the colour
  // before the icon is blended in.
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  HBITMAP out = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!out) ucThrowError(static_cast<int>(GetLastError()), static_cast<unsigned>(-1));
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    // Saved before DeleteObject, which may overwrite the thread's last error.
    const DWORD code = GetLastError();
    DeleteObject(out);
    ucThrowError(static_cast<int>(code), static_cast<unsigned>(-1));
  }
  HGDIOBJ old = SelectObject(dc, out);
  HBRUSH brush = CreateSolidBrush(color);
  RECT all{0, 0, s.cx, s.cy};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  BlendMaterialIcon(dc, icon, 0, 0);
  // Deselected before it is returned, so that the caller can select it into a context of its own.
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}
