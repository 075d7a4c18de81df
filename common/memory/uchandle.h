// UCHandle holds one movable block of the utility library and UCAutoHandle frees one at the end of a
// scope; UCTHandle<T> counts the same block in elements of T. A handle's value is the block's address
// and the block does not move while held, so it may be read through GetHandle() without locking.
#pragma once

#include "platform/ulw/ulmem.h"

class UCPointer;

class UCHandle {
 public:
  UCHandle(ULHANDLE handle = nullptr, DWORD size = 0, int purge = 1);
  // A copy owns a new block with the same bytes; copying an empty wrapper releases the own block.
  UCHandle(const UCHandle &src);
  UCHandle &operator=(const UCHandle &src);
  virtual ~UCHandle();

  // Releases the own block (freeing it when purging), then holds handle; lock count 0.
  virtual void Attach(ULHANDLE handle, DWORD size, int purge = 1);
  // Unlocks and forgets the block without freeing it, and answers it.
  virtual ULHANDLE Detach();
  // Throw the utility library's last error (8 when memory ran out) with no alert. A failed ReAlloc
  // keeps the old block; a failed Alloc leaves the wrapper empty.
  virtual void Alloc(DWORD size, UINT flags = 0, int purge = 1);
  virtual void ReAlloc(DWORD size, UINT flags = 0);
  // Copies run like memmove and are not bounded by the block sizes: the caller keeps them inside.
  // n 0 copies the source's whole size (for a raw handle: nothing). A null source throws 0x20010008.
  virtual void Copy(const UCHandle &src, DWORD n = 0, int dstOffset = 0, int srcOffset = 0);
  virtual void Copy(const UCPointer &src, DWORD n = 0, int dstOffset = 0, int srcOffset = 0);
  virtual void Copy(ULHANDLE const src, DWORD n, int dstOffset = 0, int srcOffset = 0);
  virtual void Copy(const void *src, DWORD n, int dstOffset = 0, int srcOffset = 0);
  virtual void BlockMove(DWORD n, int dstOffset, int srcOffset);

  void Free();
  // Without a block both throw 0x20010008.
  void *Lock();
  void Unlock();

  ULHANDLE GetHandle() const { return m_handle; }
  operator void *() const { return m_handle; }
  operator unsigned char *() const { return static_cast<unsigned char *>(m_handle); }
  DWORD GetMemSize() const { return m_size; }
  int IsValid() const { return m_handle != nullptr; }
  int GetPurgeFlag() const { return m_purge; }
  void SetPurgeFlag(int purge) { m_purge = purge; }
  int GetLockCount() const { return m_lockCount; }

 protected:
  int CheckLocked() { return 0; }
  void Initialize();
  void Cleanup();
  void TakeBlock(ULHANDLE handle, DWORD size, int purge);

 private:
  ULHANDLE m_handle;
  DWORD m_size;
  int m_purge;
  int m_lockCount;
  int m_lockedByOther;
};

template <class T>
class UCTHandle : public UCHandle {
 public:
  UCTHandle(ULHANDLE handle = nullptr, DWORD size = 0, int purge = 1) : UCHandle(handle, size, purge) {}

  void Alloc(DWORD count, UINT flags = 0, int purge = 1) override {
    UCHandle::Alloc(count * static_cast<DWORD>(sizeof(T)), flags, purge);
  }
  void ReAlloc(DWORD count, UINT flags = 0) override { UCHandle::ReAlloc(count * static_cast<DWORD>(sizeof(T)), flags); }
  void BlockMove(DWORD count, int dstIndex, int srcIndex) override {
    UCHandle::BlockMove(count * static_cast<DWORD>(sizeof(T)), dstIndex * static_cast<int>(sizeof(T)),
                        srcIndex * static_cast<int>(sizeof(T)));
  }
  using UCHandle::Copy;
  virtual void Copy(const UCTHandle<T> &src, int count, int dstIndex, int srcIndex) {
    UCHandle::Copy(static_cast<const UCHandle &>(src), static_cast<DWORD>(count) * static_cast<DWORD>(sizeof(T)),
                   dstIndex * static_cast<int>(sizeof(T)), srcIndex * static_cast<int>(sizeof(T)));
  }

  T *GetData() const { return static_cast<T *>(GetHandle()); }
  DWORD GetCount() const { return GetMemSize() / static_cast<DWORD>(sizeof(T)); }
};

class UCAutoHandle {
 public:
  UCAutoHandle(ULHANDLE handle = nullptr);
  // One block, one owner: a copy would free it twice.
  UCAutoHandle(const UCAutoHandle &) = delete;
  UCAutoHandle &operator=(const UCAutoHandle &) = delete;
  virtual ~UCAutoHandle();
  // Unlocks and frees the handle held before, holds and locks this one; answers its address.
  void *operator=(ULHANDLE handle);
  operator void *() const { return m_address; }
  operator unsigned char *() const { return static_cast<unsigned char *>(m_address); }

 private:
  void Release();

  ULHANDLE m_handle;
  void *m_address;
};
