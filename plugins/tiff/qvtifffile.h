// The TIFF plug-in's one contact with libtiff: a file opened for reading with its tags, colour map and
// embedded ICC profile, strips read one at a time or the whole image at once, and a new file written row
// by row (colour) or in one piece with a chosen compression (black-and-white and grey).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/path/ucfilepath.h"
#include "plugins/tiff/qvtiffg4.h"
#include "plugins/tiff/qvtifflzw.h"

struct tiff;

struct QVTIFFTags {
  uint16_t bitsPerSample = 0;
  uint16_t samplesPerPixel = 0;
  uint16_t photometric = 0;
  uint16_t planarConfig = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  // Written only when not 0.
  uint32_t rowsPerStrip = 0;
  float xResolution = 0;
  float yResolution = 0;
  // As libtiff reports them for the file read.
  int32_t stripSize = 0;
  int32_t stripCount = 0;
  uint16_t compression = 0;
  std::vector<uint16_t> red, green, blue;
  // The ICC tag's profile, when the open asked for it and it looks like one.
  std::vector<unsigned char> profile;
  // The profile file a write embeds; empty for none.
  UCFilePath profilePath;
};

class QVTIFFFile {
 public:
  QVTIFFFile() = default;
  ~QVTIFFFile();
  QVTIFFFile(const QVTIFFFile &) = delete;
  QVTIFFFile &operator=(const QVTIFFFile &) = delete;

  // Opens the file (path in the program's form) and reads its tags, with the embedded profile only when
  // asked, and unless tagsOnly the whole image; whether a file is open. A file whose strips overlap or
  // run past its end, or whose image could not come from its bytes, is refused before any buffer.
  bool OpenRead(const char *path, bool tagsOnly, bool withProfile = false);
  void Close();
  // The embedded profile of the open file, for an open that did not ask for it.
  void ReadProfile() {
    if (m_tif && m_tags.profile.empty()) ExtractProfile();
  }
  // The bytes the strip gave, -1 when libtiff could not read it.
  int32_t ReadStrip(int32_t index, unsigned char *buffer, int32_t size);
  // The bytes the strip's rows take: a strip that gives fewer is damaged.
  int32_t StripBytes(int32_t index) const;
  // The next row, from the first on, into buffer (RowBytes long); false when it cannot be decoded
  // whole. A strip is decoded whole by libtiff and handed out a row at a time, or, when it is plain
  // LZW that shrank well (a page of line art or flat tones), decoded as its rows are asked for, so that
  // each row is still in the processor's cache when it is converted. Group 4 strips are decoded a row at
  // a time by the plug-in's decoder while it takes them.
  // history bytes before buffer, when given, are the rows read just before, untouched.
  bool ReadRow(uint32_t row, unsigned char *buffer, size_t history = 0);
  // The byte every byte of the row ReadRow gave last is, where its decoder knows it without looking,
  // else -1.
  int RowByte() const { return m_rowByte; }
  // Whether the strips are plain LZW, which QVTIFFLzw decodes (and libtiff too, where it cannot).
  bool PlainLzw() const { return m_lzwAllowed; }
  // The bytes the strip takes in the file, 0 when unknown.
  uint64_t StoredBytes(int32_t index) const;
  // The strip's stored bytes appended to raw; false when libtiff cannot give them whole.
  bool AppendRawStrip(int32_t index, std::vector<unsigned char> &raw);
  // Rows read from now on come with every byte inverted (255 minus the file's).
  void SetInvert(bool invert) { m_invert = invert; }
  // The bytes of one decoded row, 0 without a file.
  int64_t RowBytes() const;

  // The image of a one-piece write; the buffer stays the caller's.
  void SetImage(const unsigned char *buffer, uint32_t width, uint32_t height, uint16_t bitsPerSample,
                uint16_t samplesPerPixel, uint16_t photometric, const char *profilePath);
  // As SetImage, the file taking the buffer: the next Encode works in it in place and then drops it.
  void AdoptImage(std::unique_ptr<unsigned char[]> buffer, uint32_t width, uint32_t height, uint16_t bitsPerSample,
                  uint16_t samplesPerPixel, uint16_t photometric, const char *profilePath);
  // 0 written, or 0x6001138E: compression 0 LZW, 1 CCITT Group 4, 2 PackBits, 3 JPEG.
  int32_t Encode(const char *path, int32_t choice);

  // A file written one row per strip, LZW compressed.
  bool BeginWrite(const char *path, uint32_t width, uint32_t height, uint16_t bitsPerSample, uint16_t samplesPerPixel,
                  uint16_t photometric, const char *profilePath);
  bool WriteStrip(uint32_t index, const unsigned char *data, int32_t size);
  // Closes the written file; false when libtiff could not finish it.
  bool EndWrite();

  const QVTIFFTags &GetTags() const { return m_tags; }
  QVTIFFTags &Tags() { return m_tags; }
  // The whole image read by OpenRead, rows packed as ImageSize counts them.
  const unsigned char *GetBuffer() const { return m_buffer.get(); }
  // width x height for one 8-bit sample, height x ceil(width / 8) for one bit, else x samples; 0 when it
  // would not fit in memory.
  static uint64_t ImageSize(const QVTIFFTags &tags);
  // The most a buffer of the reader may take: the memory the system has free, at most the largest image.
  // A budget set (bytes, 0 for the system's again) stands in for the system's.
  static uint64_t MemoryBudget();
  static void SetMemoryBudget(uint64_t bytes);
  // The budget as the last open found it: asking the system again costs more than a flat page's read.
  uint64_t OpenBudget() const { return m_openBudget; }
  // The largest embedded profile taken.
  static constexpr uint32_t kLargestProfile = 64u << 20;

 private:
  void ReadTags(bool withProfile);
  void ExtractProfile();
  bool Plausible();
  bool ReadWhole();
  // The strip whole into m_strip, cleared first when asked.
  bool DecodeStrip(uint32_t strip, bool cleared = false);
  // A file for writing with these tags; null when it cannot be made.
  std::unique_ptr<QVTIFFFile> CreateOutput(const char *path, uint16_t compression);

  tiff *m_tif = nullptr;
  QVTIFFTags m_tags;
  // ReadRow's state: the row it gives next, the strip libtiff decoded, the LZW decoder and its strip.
  uint32_t m_nextRow = 0;
  size_t m_rowBytes = 0;  // of a decoded row, as the open found it
  uint64_t m_openBudget = 0;
  // Through the utility library, which keeps a large freed block for the next read of its size.
  struct UlFree {
    void operator()(unsigned char *p) const;
  };
  std::unique_ptr<unsigned char, UlFree> m_strip;
  size_t m_stripRoom = 0;
  bool m_lzwAllowed = false, m_byLzw = false, m_invert = false;
  int m_rowByte = -1;
  // Group 4 strips go through the plug-in's decoder while it takes their rows.
  bool m_g4Allowed = false, m_byG4 = false;
  std::unique_ptr<QVTIFFG4> m_g4;
  std::unique_ptr<QVTIFFLzw> m_lzw;
  std::vector<unsigned char> m_raw;
  std::unique_ptr<unsigned char[]> m_buffer;
  const unsigned char *m_image = nullptr;  // the caller's, for a one-piece write
  std::unique_ptr<unsigned char[]> m_adopted;  // or the file's own, which the encoder may spoil
  std::unique_ptr<QVTIFFFile> m_output;
};

// A file of its own for an extracted profile, readable by this user only, in a folder of the user's
// own below the temporary folder; empty when none could be made. The caller removes it.
UCFilePath QVTIFFWriteProfile(const std::vector<unsigned char> &profile);
