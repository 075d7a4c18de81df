// An archive over a file, with the read-and-write cache (512000 bytes for every caller).
#pragma once

#include "common/archive/ucarchive.h"
#include "platform/ulw/ulwtypes.h"

class UCFilePath;

class UCArchiveFile : public UCArchive {
 public:
  // Loading, big-endian, with the standard cache.
  UCArchiveFile();
  // cacheSize 0 works without a cache.
  UCArchiveFile(uint32_t flags, uint32_t cacheSize);
  // Writes what the cache still holds; a failure is reported on stderr, never thrown.
  ~UCArchiveFile() override;

  // access, share, creation and flags have the Win32 meanings; failures raise the file's error.
  void FileCreate(const UCFilePath &path, uint32_t creator, uint32_t type, int access, int share, int creation,
                  int flags);
  void FileOpen(const UCFilePath &path, int access, int share, int creation, int flags);
  // Writes what the cache still holds (raising when that fails), then closes the file.
  void FileClose();
  int IsValid() const { return m_file != INVALID_HANDLE_VALUE; }

 protected:
  uint32_t WriteSelf(const void *data, uint32_t n) override;
  uint32_t ReadSelf(void *data, uint32_t n) override;
  uint32_t SeekSelf(int32_t offset, uint32_t origin) override;

 private:
  void OpenFile(const char *path, uint32_t creator, uint32_t type, int access, int share, int creation, int flags);
  void CloseHandle();

  HANDLE m_file = INVALID_HANDLE_VALUE;
};
