// UCPointer holds one fixed block of the utility library and UCAutoPointer frees one at the end of a
// scope; UCTPointer<T> counts the same block in elements of T.
#pragma once

#include "platform/ulw/ulmem.h"

class UCHandle;

class UCPointer {
 public:
  UCPointer(void *pointer = nullptr, DWORD size = 0, int purge = 1);
  UCPointer(const UCPointer &src);
  UCPointer &operator=(const UCPointer &src);
  virtual ~UCPointer();

  // A non-null pointer with size 0 takes its size from the block.
  virtual void Attach(void *pointer, DWORD size, int purge = 1);
  virtual void *Detach();
  virtual void Alloc(DWORD size, UINT flags = 0, int purge = 1);
  virtual void ReAlloc(DWORD size, UINT flags = 0);
  // As UCHandle's copies; the copy from a UCHandle locks it for the copy.
  virtual void Copy(const UCHandle &src, DWORD n = 0, int dstOffset = 0, int srcOffset = 0);
  virtual void Copy(const UCPointer &src, DWORD n = 0, int dstOffset = 0, int srcOffset = 0);
  virtual void Copy(ULHANDLE const src, DWORD n, int dstOffset = 0, int srcOffset = 0);
  virtual void Copy(const void *src, DWORD n, int dstOffset = 0, int srcOffset = 0);
  virtual void BlockMove(DWORD n, int dstOffset, int srcOffset);

  void Free();

  void *GetPointer() const { return m_pointer; }
  operator void *() const { return m_pointer; }
  operator unsigned char *() const { return static_cast<unsigned char *>(m_pointer); }
  DWORD GetMemSize() const { return m_size; }
  int IsValid() const { return m_pointer != nullptr; }
  int GetPurgeFlag() const { return m_purge; }
  void SetPurgeFlag(int purge) { m_purge = purge; }

 protected:
  void Initialize();
  void Cleanup();

 private:
  void *m_pointer;
  DWORD m_size;
  int m_purge;
};

template <class T>
class UCTPointer : public UCPointer {
 public:
  UCTPointer(void *pointer = nullptr, DWORD size = 0, int purge = 1) : UCPointer(pointer, size, purge) {}

  void Alloc(DWORD count, UINT flags = 0, int purge = 1) override {
    UCPointer::Alloc(count * static_cast<DWORD>(sizeof(T)), flags, purge);
  }
  void ReAlloc(DWORD count, UINT flags = 0) override {
    UCPointer::ReAlloc(count * static_cast<DWORD>(sizeof(T)), flags);
  }
  void BlockMove(DWORD count, int dstIndex, int srcIndex) override {
    UCPointer::BlockMove(count * static_cast<DWORD>(sizeof(T)), dstIndex * static_cast<int>(sizeof(T)),
                         srcIndex * static_cast<int>(sizeof(T)));
  }

  T *GetData() const { return static_cast<T *>(GetPointer()); }
  DWORD GetCount() const { return GetMemSize() / static_cast<DWORD>(sizeof(T)); }
};

class UCAutoPointer {
 public:
  // heap is kept for the callers and not used: the block must come from ulAllocPtr.
  UCAutoPointer(void *pointer = nullptr, void *heap = nullptr);
  // One block, one owner: a copy would free it twice.
  UCAutoPointer(const UCAutoPointer &) = delete;
  UCAutoPointer &operator=(const UCAutoPointer &) = delete;
  virtual ~UCAutoPointer();
  void *operator=(void *pointer);
  operator void *() const { return m_pointer; }
  operator unsigned char *() const { return static_cast<unsigned char *>(m_pointer); }

 private:
  void *m_heap;
  void *m_pointer;
};
