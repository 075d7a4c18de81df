// Memory blocks of the utility library.
//
// Movable blocks (ulAlloc) are addressed by a ULHANDLE whose value is the block's first byte; a block
// never moves while it is held, so code may read through the handle without locking it. They start on
// a 4096-byte boundary, since the swap file writes them without system buffering. Fixed blocks
// (ulAllocPtr) are ordinary heap memory. Every new block, and every byte a reallocation adds, is zero.
// A failure answers null and sets the last error (8 when memory runs out).
#pragma once

#include <cstddef>

#include "platform/ulw/ulwtypes.h"

using ULHANDLE = void *;

inline constexpr size_t UL_BLOCK_ALIGNMENT = 4096;

// flags are accepted for the callers' sake; blocks are always zero-filled.
ULHANDLE ulAlloc(size_t size, UINT flags, DWORD *error);
// The same with the contents left as they come when zero is false, for owners that fill every block
// before its first read (the image store's blocks).
ULHANDLE ulAllocUncleared(size_t size, UINT flags, DWORD *error, bool zero = false);
// Keeps the contents up to the smaller size. On failure answers null and the old block stays valid. A
// block that must move takes twice its room, so a block grown step by step moves O(log n) times.
ULHANDLE ulReAlloc(ULHANDLE handle, size_t size, UINT flags, DWORD *error);
void *ulLock(ULHANDLE handle);
BOOL ulUnlock(ULHANDLE handle);
// A null handle is no error.
void ulFree(ULHANDLE handle);
size_t ulGetHandleSize(ULHANDLE handle);

void *ulAllocPtr(size_t size, UINT flags, DWORD *error);
void *ulReAllocPtr(void *pointer, size_t size, UINT flags, DWORD *error);
void ulFreePtr(void *pointer);
size_t ulGetPtrSize(void *pointer);

// Test hook: after n more allocations (of either kind) succeed, the next one fails as if memory had run
// out, once; -1 turns it off.
void ulSetAllocFailureCountdownForTest(int n);
// Test hook: how many blocks (of either kind) were made so far, a movable block that a reallocation
// moved counting as a new one.
size_t ulGetBlocksMadeForTest();
