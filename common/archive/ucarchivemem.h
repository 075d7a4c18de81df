// An archive over a growable movable block of the utility library; it never uses the cache.
#pragma once

#include "common/archive/ucarchive.h"
#include "platform/ulw/ulmem.h"

class UCArchiveMem : public UCArchive {
 public:
  UCArchiveMem();
  UCArchiveMem(uint32_t flags, uint32_t cacheSize);
  ~UCArchiveMem() override;

  // Takes the block over (the archive frees it) as a loading, big-endian archive over size bytes.
  void Attach(ULHANDLE block, uint32_t size);
  // Gives the block away, neither freed nor locked.
  ULHANDLE Dettach();
  void *Lock();
  void Unlock();
  void MemFree();
  // Replaces the whole mode word and rewinds the medium.
  void SetMode(int mode);
  int IsValid() const { return m_block != nullptr; }
  // The bytes written (or attached) so far.
  const unsigned char *GetData() const { return static_cast<const unsigned char *>(m_block); }
  uint32_t GetDataSize() const { return m_dataEnd; }

 protected:
  uint32_t WriteSelf(const void *data, uint32_t n) override;
  uint32_t ReadSelf(void *data, uint32_t n) override;
  uint32_t SeekSelf(int32_t offset, uint32_t origin) override;

 private:
  void Expand(uint32_t n);

  ULHANDLE m_block = nullptr;
  uint32_t m_mediumPosition = 0;
  uint32_t m_dataEnd = 0;
  uint32_t m_capacity = 0;
};
