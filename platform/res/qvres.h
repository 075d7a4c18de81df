// The resource library: the text tables, dialog templates, bitmaps, icons and cursors of the program and
// of the libraries that carry resources, compiled into this library at build time and looked up by
// (module, type, id or name, language) in the shapes of the system's resource calls.
#pragma once

#include "platform/ulw/ulwtypes.h"

// A found resource. Stays valid for the life of the process.
QV_DECLARE_HANDLE(HRSRC);
using HGLOBAL = HANDLE;

// Resource types by number. A type or a name is passed as a pointer whose value is a number below 0x10000
// (the MAKEINTRESOURCE form), a text naming it, or a text "#123" for the number 123.
enum : WORD {
  QVRES_TYPE_CURSOR = 1,
  QVRES_TYPE_BITMAP = 2,
  QVRES_TYPE_ICON = 3,
  QVRES_TYPE_DIALOG = 5,
  QVRES_TYPE_GROUP_CURSOR = 12,
  QVRES_TYPE_GROUP_ICON = 14,
};
// The named type of the program's text tables; id 1 is the program's, id 2 the core library's.
inline constexpr const char *QVRES_TYPE_TEXT = "TEXT";
inline LPCSTR qvResIntResource(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }

// The module handle of this library, which carries the program's own resources.
HMODULE qvResGetModule();

// Other libraries and programs carry resources under a module name ("qvwCmn", ...): attaching binds that
// name to the caller's module handle, makes its resources findable under the handle and registers its
// string tables with the utility library's string loader (ulLoadString). FALSE when no resources are
// carried under the name or the handle is null. Detaching undoes both.
BOOL qvResAttachModule(HMODULE module, const char *name);
void qvResDetachModule(HMODULE module);
// The handle a module name is attached to (this library's own for "qvwRes"); null when not attached.
HMODULE qvResGetModuleHandle(const char *name);

// FindResource: the resource of the type and name in the module, in the user-interface language, else in
// English, else in any language. Null and last error 1814 (not found) or 87 (a bad argument).
HRSRC qvResFind(HMODULE module, LPCSTR name, LPCSTR type);
// FindResourceEx: the resource in the given language only (0 for a language-neutral resource).
HRSRC qvResFindEx(HMODULE module, LPCSTR type, LPCSTR name, WORD language);
// LoadResource, SizeofResource, LockResource: the bytes are read-only and are never freed.
HGLOBAL qvResLoad(HMODULE module, HRSRC resource);
DWORD qvResSize(HMODULE module, HRSRC resource);
LPVOID qvResLock(HGLOBAL loaded);
