/*
 * Treats an item list as packed bytes: each item starts with a 16-bit size that counts itself, and
 * a size of zero ends the list. The builders measure the items, allocate two bytes more for the
 * terminator and copy. The remaining functions ask shell folders for names, renames and path
 * lists, converting between the ANSI code page and wide text in buffers of 260 elements.
 */
#include "app/shell/shellitemlist.h"

#include <cstring>

#include "common/string/ucmbstring.h"
#include "common/window/ucwenv.h"

namespace {

// Copied out byte by byte, because an item of odd size puts the next one at an odd address.
USHORT itemSize(const BYTE *p) {
  USHORT cb;
  std::memcpy(&cb, p, sizeof cb);
  return cb;
}

// The bytes of a list's items, without the terminator.
UINT itemsSize(LPCITEMIDLIST list) {
  if (!list) return 0;
  auto *p = reinterpret_cast<const BYTE *>(list);
  UINT size = 0;
  for (USHORT cb; (cb = itemSize(p + size)) != 0;) size += cb;
  return size;
}

constexpr UINT kTextBytes = 260;

}  // namespace

LPITEMIDLIST PidlLastItem(LPCITEMIDLIST list) {
  auto *p = reinterpret_cast<const BYTE *>(list);
  const BYTE *last = p;
  for (USHORT cb; (cb = itemSize(p)) != 0; p += cb) last = p;
  return reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE *>(last));
}

// PidlCopyParent and PidlConcat copy item bytes only and rely on the zero fill for their
// terminator.
LPITEMIDLIST PidlAlloc(UINT size) {
  IMalloc *m = nullptr;
  if (FAILED(SHGetMalloc(&m)) || !m) return nullptr;
  void *p = m->Alloc(size);
  m->Release();
  if (p) std::memset(p, 0, size);
  return static_cast<LPITEMIDLIST>(p);
}

LPITEMIDLIST PidlCopyParent(LPCITEMIDLIST list) {
  const UINT all = itemsSize(list);
  // The last item's offset is the size of all before it: items of 4 and 5 bytes give all = 9 and
  // parent = 4, so 6 bytes are allocated. The test of all also keeps a null list away from
  // PidlLastItem.
  const UINT parent = all ? static_cast<UINT>(reinterpret_cast<const BYTE *>(PidlLastItem(list)) - reinterpret_cast<const BYTE *>(list)) : 0;
  LPITEMIDLIST out = PidlAlloc(parent + 2);
  if (out && parent) std::memcpy(out, list, parent);
  return out;
}

LPITEMIDLIST PidlConcat(LPCITEMIDLIST first, LPCITEMIDLIST second) {
  const UINT a = itemsSize(first), b = itemsSize(second);
  LPITEMIDLIST out = PidlAlloc(a + b + 2);
  if (!out) return nullptr;
  if (a) std::memcpy(out, first, a);
  if (b) std::memcpy(reinterpret_cast<BYTE *>(out) + a, second, b);
  return out;
}

LPITEMIDLIST PidlCopyItem(IMalloc *allocator, LPCITEMIDLIST item) {
  if (!allocator || !item) return nullptr;
  const USHORT cb = itemSize(reinterpret_cast<const BYTE *>(item));
  auto *out = static_cast<BYTE *>(allocator->Alloc(static_cast<size_t>(cb) + 2));
  if (!out) return nullptr;
  std::memcpy(out, item, cb);
  // Written by hand, since the caller's allocator need not return zeroed memory.
  out[cb] = out[cb + 1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(out);
}

LPITEMIDLIST PidlCopy(IMalloc *allocator, LPCITEMIDLIST list) {
  if (!allocator || !list) return nullptr;
  const UINT size = itemsSize(list) + 2;
  void *out = allocator->Alloc(size);
  if (out) std::memcpy(out, list, size);
  return static_cast<LPITEMIDLIST>(out);
}

// The text buffer must hold 260 bytes. It is emptied before the folder is asked, so a failed call
// leaves an empty string.
int StrRetToText(IShellFolder *folder, LPCITEMIDLIST item, DWORD flags, char *text) {
  if (!folder || !text) return 0;
  text[0] = 0;
  STRRET r{};
  if (FAILED(folder->GetDisplayNameOf(item, flags, &r))) return 0;
  switch (r.uType) {
    case STRRET_WSTR: {
      if (!r.pOleStr) return 0;
      // The length -1 includes the NUL. A name that does not fit makes the conversion return 0,
      // which is judged after the shell's string has been freed, so that path frees it too.
      const int n = WideCharToMultiByte(CP_ACP, 0, r.pOleStr, -1, text, static_cast<int>(kTextBytes), nullptr, nullptr);
      IMalloc *m = nullptr;
      if (SUCCEEDED(SHGetMalloc(&m)) && m) {
        m->Free(r.pOleStr);
        m->Release();
      }
      if (n <= 0) {
        text[0] = 0;
        return 0;
      }
      return 1;
    }
    case STRRET_OFFSET:
      // The name lies inside the item itself, at an offset counted from the item's first byte.
      ucMbsNbCpy(text, reinterpret_cast<const char *>(item) + r.uOffset, kTextBytes - 1);
      text[kTextBytes - 1] = 0;
      return 1;
    case STRRET_CSTR:
      ucMbsNbCpy(text, r.cStr, kTextBytes - 1);
      text[kTextBytes - 1] = 0;
      return 1;
  }
  return 0;
}

int RenameShellItem(const char *name, IShellFolder *folder, LPCITEMIDLIST item, LPITEMIDLIST *newItem) {
  if (!name || !folder) return 0;
  WCHAR wide[kTextBytes];
  // A name too long for the buffer fails here, before the folder is touched.
  if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, name, -1, wide, static_cast<int>(kTextBytes)) <= 0) return 0;
  return SUCCEEDED(folder->SetNameOf(ucwGetMainWnd(), item, wide, 0x60, newItem)) ? 1 : 0;
}

LPITEMIDLIST PathToPidl(const char *path) {
  if (!PathFileExistsA(path)) return nullptr;
  IShellFolder *desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return nullptr;
  WCHAR wide[kTextBytes];
  LPITEMIDLIST list = nullptr;
  // The desktop is the root of the shell's names, so its list is absolute. If conversion or
  // parsing fails, list is null and the desktop is still released.
  if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, path, -1, wide, static_cast<int>(kTextBytes)) > 0 &&
      FAILED(desktop->ParseDisplayName(nullptr, nullptr, wide, nullptr, &list, nullptr)))
    list = nullptr;
  desktop->Release();
  return list;
}

void ShowWindowNoActivate(HWND window, int show) {
  if (!show) {
    ShowWindow(window, SW_HIDE);
    return;
  }
  ShowWindow(window, SW_SHOWNA);
  UpdateWindow(window);
}
