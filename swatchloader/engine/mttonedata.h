// Older tone-data files ("ToneData", big-endian blocks: a zlib-packed grey or 1-bit image with row
// filters, and the tone's name) and their conversion into tone material files.
#pragma once

#include <cstdint>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class MTInstaller;
class UCArchive;
class UCVOffscreen;
struct z_stream_s;

inline constexpr uint32_t MTTONEDATA_IMAGE_BLOCK = 111;
inline constexpr uint32_t MTTONEDATA_NAME_BLOCK = 122;
// Beyond this a width or height is no tone's.
inline constexpr uint32_t MTTONEDATA_MAX_SIDE = 65535;

// The progress of one import run, handed to the decoder.
struct MTTONEPROGRESS {
  MTInstaller *engine = nullptr;
  int32_t units = 0;
  int32_t copied = 0;
  int32_t stop = 0;
};

// Adds n units and shows them; 0 without a context, once stopped, or when the user cancels (which stops).
int MTToneProgressStep(MTTONEPROGRESS *progress, int n);

// A zlib stream inside an archive, read in pieces of at most 64 KiB and never past its end. The
// destructor puts the archive behind the compressed data.
class CToneDataDecompressZlib {
 public:
  CToneDataDecompressZlib(uint32_t start, UCArchive &ar, uint32_t compressedSize);
  CToneDataDecompressZlib(const CToneDataDecompressZlib &) = delete;
  CToneDataDecompressZlib &operator=(const CToneDataDecompressZlib &) = delete;
  ~CToneDataDecompressZlib();
  // Fills the buffer; raises when the stream is damaged or ends first.
  void Read(void *buffer, uint32_t size);

 private:
  UCArchive &m_ar;
  uint32_t m_start;
  uint32_t m_size;
  uint32_t m_taken = 0;
  z_stream_s *m_stream;
  unsigned char *m_in;
};

int MTIsToneDataFile(const UCFilePath &path);
// The file's length and its units (two a stored row: decoding and saving); 0 when it is no readable
// tone-data file with an image.
int MTGetToneDataSize(const UCFilePath &path, int64_t &bytes, int &units);
// The name block's text, else the file's name without its extension.
void MTGetToneDataName(UCString &name, const UCFilePath &path);
// A new image (600 dpi, 8 or 1 bits), or null when the file is unreadable or the run was stopped.
UCVOffscreen *MTReadToneDataImage(const UCFilePath &path, MTTONEPROGRESS *progress);
// 1 when a tone file was written at the destination; nothing is left there otherwise.
int MTConvertToneData(const UCFilePath &source, const UCFilePath &destination, MTTONEPROGRESS *progress);
