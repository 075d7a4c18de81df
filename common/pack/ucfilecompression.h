// Packs files and folder trees into one container file, each file body compressed and its name,
// length, last-write time and attributes recorded, and unpacks such a container into a folder.
//
// Layout (little-endian): "AZLU" magic, version 256, total file count, item count, then the items.
// An item is a 16-bit kind (1 folder, 2 file) and its record: a folder is its name, a child count and
// the children; a file is a section (name, length, time, attributes) followed, when the length is above
// 0, by a compressed block of its bytes.
#pragma once

#include "common/archive/ucarchivefile.h"
#include "common/memory/uctarray.h"

class UCFilePath;

class UCFileCompression {
 public:
  static constexpr uint32_t kMagic = 0x554C5A41;
  static constexpr int32_t kVersion = 256;
  static constexpr uint16_t kKindFolder = 1;
  static constexpr uint16_t kKindFile = 2;

  UCFileCompression();
  virtual ~UCFileCompression();

  // Items that do not exist are left out. A failure leaves any old container as it was.
  int Compress(UCFilePath &container, UCTArray<UCFilePath *, 0> &items);
  // Raises 0x2001000B for a container that is not one or is damaged, and never writes outside folder.
  int Decompress(UCFilePath &folder, UCFilePath &container);

 protected:
  void CompressFile(const UCFilePath &path);
  void CompressFolder(const UCFilePath &path);
  void DecompressFile(const UCFilePath &folder);
  void DecompressFolder(const UCFilePath &parent);
  int GetFileCount(const UCFilePath &folder);

 private:
  void DecompressItem(uint16_t kind, const UCFilePath &folder);

  UCArchiveFile m_Archive;
};
