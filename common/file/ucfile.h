// The system's open file: an owner of a utility-library file handle that raises a UCException for every
// failure. Access, share and creation values have the Win32 meanings.
#pragma once

#include <cstdint>

#include "common/path/ucfilepath.h"
#include "platform/ulw/ulwtypes.h"

class UCTime;

class UCFile {
 public:
  static constexpr DWORD kOpenCreatorAndType = 0x41414141;

  UCFile();
  UCFile(const UCFile &) = delete;
  UCFile &operator=(const UCFile &) = delete;
  virtual ~UCFile();

  void Create(const UCFilePath &path, unsigned int creator, unsigned int type, int access, int share, int creation,
              int flags);
  // Opens an existing file; a creating disposition (1 or 2) raises 0x20010008.
  void Open(const UCFilePath &path, int access, int share, int creation, int flags);
  // Without done, fewer bytes than asked (the end of the file) raise 38.
  void Read(void *buffer, DWORD size, DWORD *done = nullptr);
  void Write(void const *buffer, DWORD size, DWORD *done = nullptr);
  // method: 0 from the start, 1 from the current position, 2 from the end.
  void Seek(int64_t distance, DWORD method);
  int64_t GetPosition() const;
  int64_t GetLength() const;
  void SetEOF();
  // The last-write time, in local time.
  void GetTime(UCTime &out) const;
  // Gives this file the access and write times of the other open file; failures are not reported.
  void CopyTime(UCFile &other);
  void Close();

  operator HANDLE() const { return m_hFile; }

 private:
  int Descriptor() const;

  HANDLE m_hFile;
  UCFilePath m_Path;
};
