// Shell item identifier lists: walking, copying, splitting and joining them, the display names of their
// items, and a window shown without activation. Lists made here come from the shell's task allocator
// (or the one the caller passes), and the caller frees them with it.
#pragma once

#include "platform/win/windows.h"

// The last item (whose successor is the terminator); the list itself when it has no items.
LPITEMIDLIST PidlLastItem(LPCITEMIDLIST list);
// Zero-filled bytes from the task allocator; none when it or the allocation fails.
LPITEMIDLIST PidlAlloc(UINT size);
// Every item but the last, with the terminator; a one-item list gives the empty list (the desktop).
LPITEMIDLIST PidlCopyParent(LPCITEMIDLIST list);
// The items of first then those of second, with one terminator; a missing list counts as empty.
LPITEMIDLIST PidlConcat(LPCITEMIDLIST first, LPCITEMIDLIST second);
LPITEMIDLIST PidlCopyItem(IMalloc *allocator, LPCITEMIDLIST item);
LPITEMIDLIST PidlCopy(IMalloc *allocator, LPCITEMIDLIST list);
// The folder's display name of the item, at most 260 bytes with its NUL, into text; 1 when obtained.
int StrRetToText(IShellFolder *folder, LPCITEMIDLIST item, DWORD flags, char *text);
// Renames the item; the new item comes back through newItem. 1 on success.
int RenameShellItem(const char *name, IShellFolder *folder, LPCITEMIDLIST item, LPITEMIDLIST *newItem);
// The absolute list of an existing path; none for a path that does not exist (the shell is not asked).
LPITEMIDLIST PathToPidl(const char *path);
void ShowWindowNoActivate(HWND window, int show);
