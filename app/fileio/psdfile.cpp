/*
 * Parses a PSD file from an archive into header fields, layer records, text records and the pixels
 * of offscreen images. ReadHeader comes first and ReadLayerInfo continues from where it stops,
 * filling layers and texts and noting channelDataPosition. CheckChannelData and ReadLayerChannels
 * then seek from that position, so layers can be read in any order. Lengths claimed by the file
 * are compared with the bytes left before they are used, and a mismatch ends in a thrown format
 * error. Decoded rows reach the image through WalkRow, which clips them and splits them at block
 * borders.
 */
#include "app/fileio/psdfile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/fileio/psdtextengine.h"
#include "app/history/doitem.h"
#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/string/uccodepage.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ultext.h"

namespace {

constexpr int32_t kMaxDocumentSide = 30000;
// Layers may reach beyond the canvas; the large-document side bounds what a record may claim.
constexpr int64_t kMaxLayerSide = 300000;
constexpr int kMaxFileChannels = 56;

// Throws and never returns, so the checks that call it need no return of their own.
[[noreturn]] void Damaged() { ucThrowError(UC_ERR_FILE_FORMAT); }

// A position past the end counts as nothing left instead of wrapping to a huge number.
uint32_t Left(UCArchive &a) { return a.GetLength() - std::min(a.GetPosition(), a.GetLength()); }

void Need(UCArchive &a, uint64_t n) {
  if (n > Left(a)) Damaged();
}

// The comparison is made in 64 bits before the position is narrowed, so a sum beyond 32 bits is
// refused and cannot wrap to a place inside the file.
void SeekTo(UCArchive &a, uint64_t position) {
  if (position > a.GetLength()) Damaged();
  a.Seek(static_cast<int32_t>(static_cast<uint32_t>(position)), 0);
}

void Skip(UCArchive &a, uint64_t n) {
  Need(a, n);
  SeekTo(a, uint64_t(a.GetPosition()) + n);
}

template <class T>
T Get(UCArchive &a) {
  Need(a, sizeof(T));
  T v{};
  a >> v;
  return v;
}

void GetBytes(UCArchive &a, void *to, uint32_t n) {
  Need(a, n);
  if (n) a.Read(to, n);
}

// Turns a cancel into an exception, which leaves the image with the rows placed so far.
void CheckAbort() {
  if (CPSDFile::Abort(false)) ucThrowError(UC_ERR_CANCEL);
}

// One check for the whole process, shared by all CPSDFile objects; null means there is none.
int (*g_escapeCheck)() = nullptr;

// The fewest stored bytes from which a channel of width x height can come, by its compression; 0 for
// compressions the reader stops at. PackBits gives at most 128 bytes for two; deflate at most 1032 for one.
uint64_t LeastChannelBytes(int16_t compression, int64_t width, int64_t height) {
  const uint64_t w = uint64_t(width), h = uint64_t(height);
  switch (compression) {
    case 0: return w * h;
    // Each row has a two-byte count and at least one two-byte packet per 128 pixels: a width of
    // 300 needs (300 + 127) / 128 = 3 packets, so 2 + 6 = 8 bytes.
    case 1: return h * 2 + h * ((w + 127) / 128) * 2;
    case 2:
    // Rounded up: 100 x 100 pixels need at least (10000 + 1031) / 1032 = 10 bytes.
    case 3: return (w * h + 1031) / 1032;
    default: return 0;
  }
}

bool IsAdjustmentKey(const char key[4]) {
  static const char *const kKeys[] = {"levl", "curv", "brit", "blnc", "hue ",
                                      "hue2", "selc", "thrs", "nvrt", "post"};
  for (const char *k : kKeys)
    if (std::memcmp(key, k, 4) == 0) return true;
  return false;
}

// The byte of a pixel that a channel writes, by image depth; -1 where the image keeps nothing.
int ComponentOffset(int bitCount, int16_t target) {
  // Two-byte pixels hold opacity in byte 0 and grey in byte 1, the same layout PlaceGreyRow
  // writes.
  if (bitCount == 16) return target == 0 ? 1 : 0;
  if (bitCount == 32) {
    switch (target) {
      case -1: return 3;
      case 0: return 2;
      case 1: return 1;
      default: return 0;
    }
  }
  return -1;
}

// Calls span(address of pixel x, x, n) for the runs of row y, each inside one 256-pixel block, that
// cover x0 <= x < x0 + width within the image.
template <class Span>
void WalkRow(UCVOffscreen *image, int x0, int width, int y, Span span) {
  if (y < 0 || y >= image->GetHeight()) return;
  int from = std::max(x0, 0), to = int(std::min<int64_t>(int64_t(x0) + width, image->GetWidth()));
  for (int x = from; x < to;) {
    // Addresses run on only inside a block, so each run ends at the next multiple of the block
    // size: x from 200 to 600 gives runs of 56, 256 and 88.
    int n = std::min(to - x, UCVOffscreen::kBlockSize - (x & (UCVOffscreen::kBlockSize - 1)));
    image->MoveCursorFast(x, y);
    span(image->GetCurrentAddress(), x, n);
    x += n;
  }
}

// Writes one channel row into one byte of each pixel.
void PlaceRow(UCVOffscreen *image, const uint8_t *source, int width, int x0, int y, int offset) {
  if (offset < 0) return;
  const int pixelBytes = image->GetBitCount() / 8;
  WalkRow(image, x0, width, y, [&](uint8_t *p, int x, int n) {
    // Counted from x0, so pixels clipped off at the left are stepped over in the source as well.
    const uint8_t *s = source + (x - x0);
    p += offset;
    for (int k = 0; k < n; ++k, p += pixelBytes) *p = s[k];
  });
}

// A CMYK row of stored black complements over colours already read: each colour keeps the share of
// light that black leaves, and the pixel is opaque until a transparency channel says otherwise.
void PlaceBlackRow(UCVOffscreen *image, const uint8_t *source, int width, int y) {
  WalkRow(image, 0, width, y, [&](uint8_t *p, int x, int n) {
    const uint8_t *s = source + x;
    for (int k = 0; k < n; ++k, p += 4) {
      // A stored 255 means no black and keeps the colour; a stored 128 turns a colour of 200 into
      // 200 * 128 / 255 = 100. The three colours must be in place before this runs.
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * s[k] / 255);
      p[3] = 0xFF;
    }
  });
}

// Writes both bytes of each pixel, so a merged grey image comes out opaque.
void PlaceGreyRow(UCVOffscreen *image, const uint8_t *source, int width, int y) {
  WalkRow(image, 0, width, y, [&](uint8_t *p, int x, int n) {
    const uint8_t *s = source + x;
    for (int k = 0; k < n; ++k, p += 2) {
      p[0] = 0xFF;
      p[1] = s[k];
    }
  });
}

void PlaceBitmapRow(UCVOffscreen *image, const uint8_t *source, int bytes, int y) {
  if (y < 0 || y >= image->GetHeight()) return;
  // The image's width is rounded up to whole bytes, so 10 pixels take 2 bytes and the unused bits
  // of the last byte are copied along.
  int rowBytes = std::min(bytes, (image->GetWidth() + 7) / 8);
  constexpr int kBlockBytes = UCVOffscreen::kBlockSize / 8;
  for (int b = 0; b < rowBytes;) {
    int n = std::min(rowBytes - b, kBlockBytes - (b % kBlockBytes));
    // The cursor takes pixels while b counts bytes of eight pixels each. With 256-pixel blocks a
    // row of 40 bytes is copied as 32 and then 8.
    image->MoveCursorFast(b * 8, y);
    std::memcpy(image->GetCurrentAddress(), source + b, n);
    b += n;
  }
}

// The length is checked before the allocation, so a false length field fails without asking for
// the memory.
std::unique_ptr<uint8_t[]> ReadBlock(UCArchive &a, uint32_t n) {
  Need(a, n);
  auto block = std::make_unique<uint8_t[]>(std::max<uint32_t>(n, 1));
  GetBytes(a, block.get(), n);
  return block;
}

}  // namespace

CPSDFile::CPSDFile() { LoadSettings(); }

void CPSDFile::SetEscapeCheck(int (*check)()) { g_escapeCheck = check; }

// Nonzero means stop. The installed check is asked only when the platform call reports no abort.
int CPSDFile::Abort(bool extended) {
  if (extended ? ulAbortEx() : ulAbort()) return 1;
  return g_escapeCheck ? g_escapeCheck() : 0;
}

// Follows the same path through the channels as ReadLayerChannels but reads only the compression
// words, comparing the size each channel claims with the bytes stored for it. It needs the fields
// ReadLayerInfo sets, and moves the archive position.
void CPSDFile::CheckChannelData(UCArchive &archive) {
  if (layers.empty()) {
    // The merged image: every channel's rows, raw or packed, after its compression word.
    SeekTo(archive, channelDataPosition);
    const uint64_t rowBytes = colorMode == 0 ? (uint64_t(columns) + 7) / 8 : uint64_t(columns);
    // Takes the smaller of a raw row and the tightest packed one, since either may follow: 1000
    // bytes can shrink to 2 + 8 * 2 = 18, while a single byte is smallest raw. The 2 added in the
    // next line is the compression word.
    const uint64_t row = std::min(rowBytes, 2 + (rowBytes + 127) / 128 * 2);
    if (2 + uint64_t(channelCount) * uint64_t(rows) * row > Left(archive)) Damaged();
    return;
  }
  uint64_t position = channelDataPosition;
  for (const LAYERRECORD &r : layers) {
    uint64_t at = position;
    // Moves past the whole layer at once, so leaving the channel loop early still finds the next
    // layer's data.
    position += r.channelDataLength;
    const int kept = std::min<int>(r.channelCount, kMaxChannels);
    for (int c = 0; c < kept; ++c) {
      const CHANNELINFO &channel = r.channels[c];
      if (channel.id < -2 || channel.id > 3) break;
      if (channel.length < 2) Damaged();
      const bool mask = channel.id == -2;
      // A mask has a rectangle of its own, which may differ from the layer's.
      const int64_t width = mask ? int64_t(r.maskRight) - r.maskLeft : int64_t(r.right) - r.left;
      const int64_t height = mask ? int64_t(r.maskBottom) - r.maskTop : int64_t(r.bottom) - r.top;
      SeekTo(archive, at);
      const int16_t compression = Get<int16_t>(archive);
      at += uint32_t(channel.length);
      // An empty rectangle has no pixels to store, so its compression word is enough.
      if (width <= 0 || height <= 0) continue;
      if (width > kMaxLayerSide || height > kMaxLayerSide) Damaged();
      // The 2 is the compression word already read; the length was found to be at least 2 above,
      // so the subtraction cannot wrap.
      if (LeastChannelBytes(compression, width, height) > uint64_t(uint32_t(channel.length)) - 2) Damaged();
      if (compression != 0 && compression != 1) break;  // the reader goes no further in this layer
    }
  }
}

CPSDFile::~CPSDFile() {
  SaveSettings();
  delete m_undo;
  // ReadTypeTool gave up ownership of these records to the list, so they are deleted here.
  for (PsdTextEngineRecord *text : texts) DeletePsdTextEngineRecord(text);
}

// Unpacks one PackBits row and returns the number of source bytes used, which is how callers find
// the next row. Writing stops at width, but produced counts what the runs yield in full, so
// callers can tell a row that ends short or runs over. For example FE 41 02 01 02 03 gives 41 41
// 41 01 02 03: with width 6 it uses 6 bytes and produces 6, with width 5 it writes 5 and still
// reports 6.
size_t CPSDFile::UnpackRow(const uint8_t *source, size_t count, uint8_t *row, int width,
                           int *produced) {
  size_t i = 0;
  int64_t out = 0;
  while (out < width && i < count) {
    // Read as a signed byte: 0 to 127 copies the next n + 1 bytes, -127 to -1 repeats the next
    // byte 1 - n times, and -128 is passed over without output.
    int n = static_cast<int8_t>(source[i++]);
    if (n >= 0) {
      int64_t run = n + 1;
      int64_t avail = std::min<int64_t>(run, int64_t(count - i));
      int64_t copy = std::min<int64_t>(avail, width - out);
      std::memcpy(row + out, source + i, static_cast<size_t>(copy));
      // Advances by the bytes present, not by those copied, so a literal run cut at the row's end
      // is still used up whole.
      i += static_cast<size_t>(avail);
      out += avail;
      if (avail < run) break;
    } else if (n != -128) {
      if (i >= count) break;
      int64_t run = 1 - n;
      std::memset(row + out, source[i++], static_cast<size_t>(std::min<int64_t>(run, width - out)));
      out += run;
    }
  }
  if (produced) *produced = static_cast<int>(std::min<int64_t>(out, INT32_MAX));
  return i;
}

void CPSDFile::ReadHeader(UCArchive &archive) {
  SeekTo(archive, 0);
  // The fixed header is 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes, so this one check covers the
  // direct reads below.
  Need(archive, 26);
  archive.Read(signature, 4);
  version = Get<int16_t>(archive);
  archive.Read(reserved, 6);
  channelCount = Get<int16_t>(archive);
  rows = Get<int32_t>(archive);
  columns = Get<int32_t>(archive);
  depth = Get<int16_t>(archive);
  colorMode = Get<int16_t>(archive);
  if (std::memcmp(signature, "8BPS", 4) != 0 || version != 1) Damaged();
  // Later code multiplies these values and sizes row buffers from them, so it relies on the bounds
  // set here.
  if (channelCount < 1 || channelCount > kMaxFileChannels || rows < 1 || rows > kMaxDocumentSide ||
      columns < 1 || columns > kMaxDocumentSide)
    Damaged();
}

// Expects the archive just behind the header and returns the position where the layers' channel
// data starts.
uint32_t CPSDFile::ReadLayerInfo(UCArchive &archive) {
  Skip(archive, Get<uint32_t>(archive));  // colour mode data

  // Signed and 64 bits wide, so that a resource reaching past the section shows as a negative
  // remainder.
  int64_t remainder = Get<uint32_t>(archive);
  Need(archive, uint64_t(remainder));
  while (remainder > 0) {
    Need(archive, 7);
    Skip(archive, 4);
    uint16_t id = Get<uint16_t>(archive);
    uint8_t nameLength = Get<uint8_t>(archive);
    // The name and its length byte together are padded to an even size: a length of 0 leaves 1
    // more byte to skip, 3 leaves 3 and 4 leaves 5.
    uint32_t paddedName = ((1u + nameLength + 1u) & ~1u) - 1u;
    Skip(archive, paddedName);
    // Resource data is padded to an even size; widening first keeps a length of 0xFFFFFFFF from
    // rounding up to 0.
    uint64_t size = (uint64_t(Get<uint32_t>(archive)) + 1) & ~uint64_t(1);
    // The 11 bytes are the signature 4, the id 2, the name length 1 and the size field 4.
    remainder -= 11 + paddedName + int64_t(size);
    if (remainder < 0) Damaged();
    Need(archive, size);
    // Resource 1005 holds the resolution in 16 bytes; a shorter one is skipped and the fields keep
    // their values.
    if (id == 1005 && size >= 16) {
      horizontalResolution = Get<int32_t>(archive);
      horizontalResolutionUnit = Get<int16_t>(archive);
      widthUnit = Get<int16_t>(archive);
      verticalResolution = Get<int32_t>(archive);
      verticalResolutionUnit = Get<int16_t>(archive);
      heightUnit = Get<int16_t>(archive);
      Skip(archive, size - 16);
    } else {
      Skip(archive, size);
    }
  }

  uint32_t sectionLength = Get<uint32_t>(archive);
  Need(archive, sectionLength);
  uint64_t sectionEnd = uint64_t(archive.GetPosition()) + sectionLength;
  layers.clear();
  layerCount = 0;
  layerSectionPresent = 0;
  if (sectionLength > 0) {
    layerSectionPresent = 1;
    uint32_t infoLength = Get<uint32_t>(archive);
    uint64_t infoEnd = uint64_t(archive.GetPosition()) + infoLength;
    if (infoEnd > sectionEnd) Damaged();
    if (infoLength != 0) {
      // The count may be stored negative and only its magnitude is used. Widening to int first
      // lets -32768 become 32768.
      int count = std::abs(int(Get<int16_t>(archive)));
      layerCount = std::min(count, kMaxLayers);
      layers.resize(size_t(layerCount));
      uint64_t channelData = 0;
      LAYERRECORD beyond;
      for (int i = 0; i < count; ++i) {
        // Records past the kept ones are read only to find where the channel data starts.
        LAYERRECORD *record = i < layerCount ? &layers[size_t(i)] : &beyond;
        ReadLayerRecord(archive, record, uint32_t(infoEnd));
        channelData += record->channelDataLength;
      }
      // The records promise this much channel data, including that of layers not kept, and it must
      // fit in the layer info.
      if (uint64_t(archive.GetPosition()) + channelData > infoEnd) Damaged();
    }
  }
  // With an empty layer info this is the length field of the block after it, which
  // ReadLayerChannels skips on its way to the merged image. With no layer section at all the
  // merged image starts here.
  channelDataPosition = archive.GetPosition();
  return channelDataPosition;
}

// Fills one record and leaves the archive at its end, however much of the extra data was
// understood, so the next record can follow at once.
void CPSDFile::ReadLayerRecord(UCArchive &archive, LAYERRECORD *record, uint32_t sectionEnd) {
  // The record for layers beyond the limit is used again and again, so the channel data sum must
  // start at zero each time.
  std::memset(record, 0, sizeof *record);
  // Zero would be a valid index into texts, so no text is marked by -1.
  record->textIndex = -1;
  auto within = [&](uint64_t n) {
    if (uint64_t(archive.GetPosition()) + n > sectionEnd) Damaged();
  };
  // Four sides of 4 bytes and the channel count of 2.
  within(18);
  record->top = Get<int32_t>(archive);
  record->left = Get<int32_t>(archive);
  record->bottom = Get<int32_t>(archive);
  record->right = Get<int32_t>(archive);
  int64_t width = int64_t(record->right) - record->left;
  int64_t height = int64_t(record->bottom) - record->top;
  if (width < 0 || height < 0 || width > kMaxLayerSide || height > kMaxLayerSide) Damaged();
  record->channelCount = Get<int16_t>(archive);
  if (record->channelCount < 0) Damaged();
  // Each channel entry takes 6 bytes, and the fixed fields up to the extra length take 4 + 4 + 4 +
  // 4 = 16.
  within(uint64_t(record->channelCount) * 6 + 16);
  for (int c = 0; c < record->channelCount; ++c) {
    int16_t id = Get<int16_t>(archive);
    int32_t length = Get<int32_t>(archive);
    if (length < 0) Damaged();
    // Channels past the limit are not kept but still count in the sum, which is used to find the
    // next layer's data.
    if (c < kMaxChannels) record->channels[c] = {id, length};
    record->channelDataLength += uint32_t(length);
  }
  archive.Read(record->blendSignature, 4);
  archive.Read(record->blendKey, 4);
  record->opacity = Get<uint8_t>(archive);
  record->clipping = Get<uint8_t>(archive);
  record->flags = Get<uint8_t>(archive);
  record->filler = Get<uint8_t>(archive);
  record->extraLength = Get<uint32_t>(archive);
  within(record->extraLength);
  uint64_t extraEnd = uint64_t(archive.GetPosition()) + record->extraLength;
  // An unsigned difference that holds only while the position stays at or before extraEnd, so
  // lengths are checked with inExtra before they are skipped or read.
  auto extraLeft = [&] { return extraEnd - archive.GetPosition(); };
  auto inExtra = [&](uint64_t n) {
    if (n > extraLeft()) Damaged();
  };

  uint32_t consumed = 0;
  if (record->extraLength > 0) {
    inExtra(4);
    record->maskLength = Get<uint32_t>(archive);
    inExtra(record->maskLength);
    // Only the 20-byte form is read: 16 bytes of rectangle and 4 skipped. Other lengths leave the
    // mask rectangle all zero, which ReadChannel takes as a channel without pixels.
    if (record->maskLength == 20) {
      record->maskTop = Get<int32_t>(archive);
      record->maskLeft = Get<int32_t>(archive);
      record->maskBottom = Get<int32_t>(archive);
      record->maskRight = Get<int32_t>(archive);
      Skip(archive, 4);
    } else {
      Skip(archive, record->maskLength);
    }
    inExtra(4);
    uint32_t blending = Get<uint32_t>(archive);
    inExtra(blending);
    Skip(archive, blending);
    inExtra(1);
    uint8_t nameLength = Get<uint8_t>(archive);
    // The length byte and the name together are padded to a multiple of 4: a length of 5 gives 8 -
    // 1 = 7 bytes. The longest name, 255, also gives 255, so the closing zero lands at index 255
    // at most.
    uint32_t padded = ((1u + nameLength + 3u) & ~3u) - 1u;
    inExtra(padded);
    GetBytes(archive, record->name, padded);
    record->name[padded] = 0;
    consumed = uint32_t(record->extraLength - extraLeft());

    // A block needs 12 bytes for its signature, key and length; a shorter tail is left to the
    // final seek.
    while (consumed < record->extraLength && extraLeft() >= 12) {
      char key[4];
      Skip(archive, 4);
      archive.Read(key, 4);
      if (std::memcmp(key, "TySh", 4) == 0) {
        // Counts the signature and key only; ReadTypeTool adds its own length field and data to
        // consumed.
        consumed += 8;
        record->textIndex = ReadTypeTool(archive, consumed, uint32_t(extraLeft()));
        continue;
      }
      uint32_t length = Get<uint32_t>(archive);
      inExtra(length);
      consumed += 12 + length;
      if (IsAdjustmentKey(key)) {
        record->adjustment = 1;
        Skip(archive, length);
      } else if (std::memcmp(key, "lsct", 4) == 0) {
        if (length < 4) Damaged();
        record->group = 1;
        uint32_t type = Get<uint32_t>(archive);
        // Type 3 closes a group, type 1 marks one that is open, and other values leave a plain
        // group.
        if (type == 3) {
          record->group = 0;
          record->groupEnd = 1;
        } else if (type == 1) {
          record->openGroup = 1;
        }
        break;  // nothing after a section divider is read
      } else if (std::memcmp(key, "luni", 4) == 0) {
        if (length < 4) Damaged();
        uint32_t units = Get<uint32_t>(archive);
        // Checked before the string is allocated; the length is at least 4 here, so the
        // subtraction cannot wrap.
        if (uint64_t(units) * 2 > length - 4) Damaged();
        std::u16string text(units, u'\0');
        for (uint32_t u = 0; u < units; ++u) text[u] = char16_t(Get<uint16_t>(archive));
        Skip(archive, length - 4 - uint64_t(units) * 2);
        std::string name;
        bool replaced = false;
        ucUTF16ToAnsi(text.data(), text.size(), name, &replaced);
        // Cut at 255 bytes, never inside a double-byte character.
        size_t cut = 0;
        while (cut < name.size()) {
          size_t n = ulIsCP932LeadByte(uint8_t(name[cut])) && cut + 1 < name.size() ? 2 : 1;
          // With 254 bytes taken, a double-byte character would need 256, so the name ends at 254.
          if (cut + n > 255) break;
          cut += n;
        }
        std::memcpy(record->name, name.data(), cut);
        record->name[cut] = 0;
      } else {
        Skip(archive, length);
      }
    }
  }
  // Passes whatever was not read, such as the blocks behind a section divider.
  SeekTo(archive, extraEnd);
}

// Returns the new text's index in texts, or -1 when the text cannot be used. Once the length is
// accepted the archive ends behind the block in both cases, and consumed matches it.
int32_t CPSDFile::ReadTypeTool(UCArchive &archive, uint32_t &consumed, uint32_t left) {
  if (left < 4) Damaged();
  uint32_t length = Get<uint32_t>(archive);
  if (length > left - 4) Damaged();
  consumed += 4 + length;
  std::unique_ptr<uint8_t[]> block;
  try {
    block.reset(new uint8_t[std::max<uint32_t>(length, 1)]());
  } catch (const std::bad_alloc &) {
    Skip(archive, length);
    return -1;
  }
  GetBytes(archive, block.get(), length);
  std::unique_ptr<PsdTextEngineRecord, void (*)(PsdTextEngineRecord *)> record(
      CreatePsdTextEngineRecord(), DeletePsdTextEngineRecord);
  if (!record->ImportEngineData(block.get(), length)) return -1;
  texts.push_back(record.release());
  return int32_t(texts.size() - 1);
}

int CPSDFile::ReadLayerChannels(UCArchive &archive, int index, UCVOffscreen *image) {
  if (mergedOnly) {
    SeekTo(archive, channelDataPosition);
    if (layerSectionPresent) Skip(archive, Get<uint32_t>(archive));
    ReadMergedImage(archive, image);
    return 1;
  }
  if (index < 0 || index >= int(layers.size())) ucThrowError(UC_ERR_PARAMETER);
  uint64_t position = channelDataPosition;
  // Layers carry no position of their own, so it is the sum of the channel data of the layers
  // before.
  for (int i = 0; i < index; ++i) position += layers[size_t(i)].channelDataLength;
  const LAYERRECORD &r = layers[size_t(index)];
  // ReadChannel expects left, top, right, bottom, while the file stores the top before the left.
  const int32_t layerArea[4] = {r.left, r.top, r.right, r.bottom};
  const int32_t maskArea[4] = {r.maskLeft, r.maskTop, r.maskRight, r.maskBottom};
  int kept = std::min<int>(r.channelCount, kMaxChannels);
  for (int c = 0; c < kept; ++c) {
    int16_t id = r.channels[c].id;
    if (id < -2 || id > 3) break;
    SeekTo(archive, position);
    if (!ReadChannel(archive, id == -2 ? maskArea : layerArea, id, r.channels[c].length, image))
      break;
    // Moves by the recorded length, not by the bytes read, so spare bytes behind a channel do not
    // shift the next one.
    position += uint32_t(r.channels[c].length);
  }
  return 1;
}

// Returns 1 when the channel was read or passed over, and 0 for a compression it does not decode,
// which ends the layer.
int CPSDFile::ReadChannel(UCArchive &archive, const int32_t area[4], int16_t target,
                          int32_t length, UCVOffscreen *image) {
  if (length < 2) Damaged();
  Need(archive, uint32_t(length));
  if (area[0] == 0 && area[1] == 0 && area[2] == 0 && area[3] == 0) {
    Get<int16_t>(archive);
    return 1;
  }
  int64_t width = int64_t(area[2]) - area[0];
  int64_t height = int64_t(area[3]) - area[1];
  if (width < 0 || height < 0 || width > kMaxLayerSide || height > kMaxLayerSide) Damaged();
  uint64_t data = uint32_t(length) - 2u;
  int16_t compression = Get<int16_t>(archive);
  const bool mask = target == -2;
  // Masks have no place in the image, and without an image the bit count is 0, so both get -1:
  // their sizes are checked and the pixels skipped.
  const int offset = mask ? -1 : ComponentOffset(image ? image->GetBitCount() : 0, target);
  const int x0 = std::max(area[0], 0), y0 = std::max(area[1], 0);
  if (compression == 0) {
    uint64_t bytes = uint64_t(width) * uint64_t(height);
    if (bytes > data) Damaged();
    if (mask || offset < 0) {
      Skip(archive, bytes);
      return 1;
    }
    auto block = ReadBlock(archive, uint32_t(bytes));
    for (int64_t y = 0; y < height; ++y) {
      PlaceRow(image, block.get() + y * width, int(width), x0, int(y0 + y), offset);
      CheckAbort();
    }
    return 1;
  }
  if (compression == 1) {
    if (uint64_t(height) * 2 > data) Damaged();
    uint64_t packed = 0;
    // The row counts serve only as a total; where each row ends follows from what UnpackRow uses.
    for (int64_t y = 0; y < height; ++y) packed += Get<uint16_t>(archive);
    if (packed > data - uint64_t(height) * 2) Damaged();
    if (mask || offset < 0) {
      Skip(archive, packed);
      return 1;
    }
    auto block = ReadBlock(archive, uint32_t(packed));
    std::unique_ptr<uint8_t[]> row(new uint8_t[size_t(std::max<int64_t>(width, 1))]);
    size_t at = 0;
    for (int64_t y = 0; y < height; ++y) {
      int produced = 0;
      at += UnpackRow(block.get() + at, size_t(packed) - at, row.get(), int(width), &produced);
      if (produced != width) Damaged();  // runs that end short of the row or pass its end
      PlaceRow(image, row.get(), int(width), x0, int(y0 + y), offset);
      CheckAbort();
    }
    return 1;
  }
  return 0;
}

void CPSDFile::ReadMergedImage(UCArchive &archive, UCVOffscreen *image) {
  // Steps over tagged blocks in front of the image data and returns how many there were. The four
  // bytes that turn out not to be a tag are given back.
  auto skipTags = [&] {
    int skipped = 0;
    while (Left(archive) >= 4) {
      char tag[4];
      archive.Read(tag, 4);
      if (std::memcmp(tag, "8BIM", 4) != 0) {
        archive.Seek(-4, 1);
        break;
      }
      Skip(archive, 4);
      Skip(archive, (uint64_t(Get<uint32_t>(archive)) + 1) & ~uint64_t(1));
      ++skipped;
    }
    return skipped;
  };
  skipTags();
  int16_t compression = Get<int16_t>(archive);
  // If tagged blocks follow the word just read, the compression is the word behind them.
  if (skipTags() > 0) compression = Get<int16_t>(archive);

  uint32_t rest = Left(archive);
  auto block = ReadBlock(archive, rest);
  const bool bitmap = colorMode == 0;
  const int rowBytes = bitmap ? (columns + 7) / 8 : columns;
  const int bits = image ? image->GetBitCount() : 0;
  uint64_t at = 0;
  if (compression == 1) {
    // The table of row counts is passed over unused: 3 channels of 100 rows take 600 bytes.
    at = uint64_t(channelCount) * uint64_t(rows) * 2;
    if (at > rest) Damaged();
  }
  std::unique_ptr<uint8_t[]> row(new uint8_t[size_t(rowBytes)]);
  for (int c = 0; c < channelCount; ++c) {
    // Channels the image has no component for are read past and dropped. CMYK keeps black apart
    // from transparency, which follows it.
    const bool cmyk = colorMode == 4 && bits == 32;
    const int alphaChannel = cmyk ? 4 : 3;
    // Channels 0, 1 and 2 go to bytes 2, 1 and 0, and the transparency channel goes to byte 3.
    const int offset = bits == 32 ? (c == alphaChannel ? 3 : c <= 2 ? 2 - c : -1) : -1;
    for (int y = 0; y < rows; ++y) {
      const uint8_t *source = nullptr;
      if (compression == 1) {
        int produced = 0;
        at += UnpackRow(block.get() + at, size_t(rest - at), row.get(), rowBytes, &produced);
        if (produced != rowBytes) Damaged();
        source = row.get();
      } else {
        if (at + uint64_t(rowBytes) > rest) Damaged();
        source = block.get() + at;
        at += uint64_t(rowBytes);
      }
      if (image && c == 0 && bits == 1 && bitmap)
        PlaceBitmapRow(image, source, rowBytes, y);
      else if (image && c == 0 && bits == 16)
        PlaceGreyRow(image, source, rowBytes, y);
      else if (image && cmyk && c == 3)
        PlaceBlackRow(image, source, rowBytes, y);
      else if (image && offset >= 0)
        PlaceRow(image, source, rowBytes, 0, y, offset);
      CheckAbort();
    }
    // The extended abort check runs once per channel, in addition to the plain one after each row.
    if (Abort(true)) ucThrowError(UC_ERR_CANCEL);
  }
}
