/*
 * Reads big-endian tone-data files and turns them into tone documents. A file is opened, its
 * signature checked and its blocks walked to the wanted one; for the image, the checked fields
 * decide whether DecodeGrey or DecodeBits unpacks the zlib stream into a locked offscreen. Damage
 * and a cancelled run both end in Refuse, and the functions that open a file turn that into 0,
 * null or a fallback name. The archive's position is shared state, so each step relies on the one
 * before to leave it at the right byte.
 */
#include "swatchloader/engine/mttonedata.h"

#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/string/uccodepage.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/render/qvimageconvert.h"
#include "core/tones/qvtone.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"
#include "swatchloader/engine/mtinstaller.h"

namespace {

constexpr uint32_t kTone = 0x546F6E65u;  // "Tone"
constexpr uint32_t kData = 0x44617461u;  // "Data"
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kPiece = 65536;

// A file that is no readable tone-data file.
struct Unreadable {};

[[noreturn]] void Refuse() { throw Unreadable{}; }

struct Block {
  uint32_t dataSize = 0;
  uint32_t end = 0;
};

bool HasHeader(UCArchive &ar) {
  if (ar.GetLength() < 8) return false;
  ar.Seek(0, 0);
  uint32_t a = 0, b = 0;
  ar >> a >> b;
  return a == kTone && b == kData;
}

// Walks the blocks from the first to the wanted one and leaves the archive at its data; false when the
// file has none. Every header on the way must be sound and every block must end inside the file.
bool FindBlock(UCArchive &ar, uint32_t id, uint16_t version, Block &found) {
  const uint32_t length = ar.GetLength();
  uint32_t at = 8;
  while (at < length) {
    // Here at is below length, so the subtraction cannot wrap, and with 16 bytes known to remain
    // the one in the dataSize test cannot either. In a file of 100 bytes a block at 60 may hold at
    // most 24 bytes of data.
    if (length - at < kHeaderSize) Refuse();
    ar.Seek(static_cast<int32_t>(at), 0);
    uint32_t headerSize = 0, blockId = 0, dataSize = 0;
    uint16_t word = 0, blockVersion = 0;
    ar >> headerSize >> blockId >> word >> blockVersion >> dataSize;
    if (headerSize != kHeaderSize || word == 2 || dataSize > length - at - kHeaderSize) Refuse();
    const uint32_t end = at + kHeaderSize + dataSize;
    if (blockId == id) {
      if (blockVersion != version) Refuse();
      found.dataSize = dataSize;
      found.end = end;
      return true;
    }
    at = end;
  }
  return false;
}

std::unique_ptr<UCArchiveFile> OpenFile(const UCFilePath &path) {
  auto ar = std::make_unique<UCArchiveFile>(UCARCHIVE_LOAD | UCARCHIVE_BIGENDIAN, UCARCHIVE_CACHESIZE);
  ar->FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  return ar;
}

struct ImageHeader {
  uint32_t width = 0, height = 0;
  uint16_t flags = 0, format = 0;
  uint32_t compressedSize = 0;
  int Bits() const { return format == 2 ? 8 : 1; }
  // Rounds up to whole bytes: 12 one-bit pixels take (12 + 7) / 8 = 2. ReadImageHeader caps the
  // width at 65535, so the product fits in 32 bits.
  uint32_t RowBytes() const { return (static_cast<uint32_t>(Bits()) * width + 7) / 8; }
  bool Transposed() const { return flags & 1; }
};

// Reads the image block's fields; the archive is left at the zlib stream.
ImageHeader ReadImageHeader(UCArchive &ar) {
  Block block;
  if (!HasHeader(ar) || !FindBlock(ar, MTTONEDATA_IMAGE_BLOCK, 1, block)) Refuse();
  ImageHeader h;
  uint32_t kind = 0;
  // The fields take 4 + 4 + 4 + 2 + 2 + 4 = 20 bytes. The same 20 come off before the compressed
  // size is compared, so the stream cannot reach into the next block.
  if (block.dataSize < 20) Refuse();
  ar >> h.width >> h.height >> kind >> h.flags >> h.format >> h.compressedSize;
  if (kind != 1 || (h.format != 2 && h.format != 3)) Refuse();
  if (h.width == 0 || h.height == 0 || h.width > MTTONEDATA_MAX_SIDE || h.height > MTTONEDATA_MAX_SIDE) Refuse();
  if (h.compressedSize > block.dataSize - 20) Refuse();
  return h;
}

// MTToneProgressStep also returns 0 without a context, so stop has to be looked at too; with a
// null progress the decoding simply runs on.
bool Stopped(MTTONEPROGRESS *progress, int n) { return !MTToneProgressStep(progress, n) && progress && progress->stop; }

// Undoes a row filter in place against the row above (zeros before the first).
void Unfilter(unsigned char filter, unsigned char *row, const unsigned char *above, uint32_t n) {
  // Sums are cut to a byte and wrap: 0xFE + 5 gives 3. The bytes go left to right because row[i -
  // 1] must be restored before it serves as a predictor.
  switch (filter) {
    case 1:
      return;
    case 2:
      for (uint32_t i = 1; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - 1]);
      return;
    case 3:
      for (uint32_t i = 0; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + above[i]);
      return;
    case 4:
      // The first byte has no left neighbour: half the byte above, rounded up.
      row[0] = static_cast<unsigned char>(row[0] + ((above[0] + 1) >> 1));
      for (uint32_t i = 1; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + ((row[i - 1] + above[i] + 1) >> 1));
      return;
    case 5:
      // With left and upper left 0 the first byte's predictor is the byte above.
      row[0] = static_cast<unsigned char>(row[0] + above[0]);
      for (uint32_t i = 1; i < n; ++i) {
        const int left = row[i - 1], up = above[i], upLeft = above[i - 1];
        // These are the distances of left + up - upLeft from left, up and upLeft. With left 10, up
        // 20 and upLeft 10 they are 10, 0 and 10, so up is added. Left wins a tie with up when
        // upLeft is no nearer.
        const int toLeft = std::abs(up - upLeft), toUp = std::abs(left - upLeft), toUpLeft = std::abs(left + up - 2 * upLeft);
        row[i] = static_cast<unsigned char>(row[i] + (toLeft <= toUp && toLeft <= toUpLeft ? left : up));
      }
      return;
    default:
      Refuse();
  }
}

// Pixels go out as 255 minus the stored value. The offscreen is addressed in blocks of kBlockSize,
// so the cursor is moved anew at each block boundary and the address is stepped only inside a
// block.
void DecodeGrey(CToneDataDecompressZlib &z, const ImageHeader &h, UCVOffscreen *image, MTTONEPROGRESS *progress) {
  const uint32_t n = h.RowBytes();
  // Each stored row is its filter byte and the row: one read takes both.
  std::vector<unsigned char> stored(n + 1), previous(n + 1, 0);
  const int blockRow = image->GetBlockRowBytes();
  for (uint32_t r = 0; r < h.height; ++r) {
    z.Read(stored.data(), n + 1);
    unsigned char *row = stored.data() + 1;
    Unfilter(stored[0], row, previous.data() + 1, n);
    if (!h.Transposed()) {
      for (uint32_t x = 0; x < n; x += UCVOffscreen::kBlockSize) {
        image->MoveCursor(static_cast<int>(x), static_cast<int>(r));
        unsigned char *out = image->GetCurrentAddress();
        const uint32_t run = std::min<uint32_t>(n - x, UCVOffscreen::kBlockSize);
        for (uint32_t i = 0; i < run; ++i) out[i] = static_cast<unsigned char>(255 - row[x + i]);
      }
    } else {
      unsigned char *out = nullptr;
      for (uint32_t k = 0; k < n; ++k) {
        if (k % UCVOffscreen::kBlockSize == 0) {
          image->MoveCursor(static_cast<int>(r), static_cast<int>(k));
          out = image->GetCurrentAddress();
        } else {
          out += blockRow;
        }
        *out = static_cast<unsigned char>(255 - row[k]);
      }
    }
    // The restored row, not the inverted one, becomes the row above, as the next filter needs; the
    // older buffer is overwritten by the next read.
    std::swap(stored, previous);
    if (Stopped(progress, 1)) Refuse();
  }
}

void DecodeBits(CToneDataDecompressZlib &z, const ImageHeader &h, UCVOffscreen *image, MTTONEPROGRESS *progress) {
  const uint32_t n = h.RowBytes();
  if (!h.Transposed()) {
    std::vector<unsigned char> row(n);
    constexpr uint32_t kBlockBytes = UCVOffscreen::kBlockSize / 8;
    for (uint32_t r = 0; r < h.height; ++r) {
      z.Read(row.data(), n);
      for (uint32_t b = 0; b < n; b += kBlockBytes) {
        image->MoveCursor(static_cast<int>(b * 8), static_cast<int>(r));
        std::memcpy(image->GetCurrentAddress(), row.data() + b, std::min(n - b, kBlockBytes));
      }
      if (Stopped(progress, 1)) Refuse();
    }
    return;
  }
  // Stored rows are image columns: eight of them make one byte of each image row.
  std::vector<unsigned char> rows(8 * static_cast<size_t>(n));
  const int blockRow = image->GetBlockRowBytes();
  for (uint32_t r0 = 0; r0 < h.height; r0 += 8) {
    const uint32_t count = std::min<uint32_t>(8, h.height - r0);
    // The last group may have fewer than eight rows, and clearing keeps the group before out of
    // the unused places. With 10 stored rows the second group has 2, so the low 6 bits of its
    // bytes stay 0.
    std::fill(rows.begin(), rows.end(), 0);
    for (uint32_t i = 0; i < count; ++i) z.Read(rows.data() + i * n, n);
    unsigned char *out = nullptr;
    for (uint32_t k = 0; k < h.width; ++k) {
      if (k % UCVOffscreen::kBlockSize == 0) {
        image->MoveCursor(static_cast<int>(r0), static_cast<int>(k));
        out = image->GetCurrentAddress();
      } else {
        out += blockRow;
      }
      // Pixel k is in byte k >> 3, highest bit first: k = 10 is byte 1, shift 5. Row i of the
      // group goes to bit 7 - i, so its first row is the leftmost pixel.
      const unsigned shift = 7 - (k & 7);
      unsigned char byte = 0;
      for (uint32_t i = 0; i < 8; ++i) byte |= static_cast<unsigned char>(((rows[i * n + (k >> 3)] >> shift) & 1) << (7 - i));
      *out = byte;
    }
    if (Stopped(progress, static_cast<int>(count))) Refuse();
  }
}

// On success storedRows gets the file's row count, not the image's height, which differs when rows
// are columns. Exceptions other than the two caught here pass through.
UCVOffscreen *ReadImage(const UCFilePath &path, MTTONEPROGRESS *progress, uint32_t &storedRows) {
  try {
    std::unique_ptr<UCArchiveFile> ar = OpenFile(path);
    const ImageHeader h = ReadImageHeader(*ar);
    const int bits = h.Bits();
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(bits),
                                                                   UCVOffscreen::DeleteOffscreen);
    const uint32_t width = h.Transposed() ? h.height : h.width, height = h.Transposed() ? h.width : h.height;
    image->Create(ucGetVirtualMemory(), static_cast<int>(width), static_cast<int>(height), 600.0);
    {
      // Decoding writes through raw addresses, so the lock spans all of it. The inner scope ends
      // the lock and the stream before the image is handed on.
      UCVOffscreenAutoLock lock(image.get(), 1);
      CToneDataDecompressZlib z(ar->GetPosition(), *ar, h.compressedSize);
      if (bits == 8)
        DecodeGrey(z, h, image.get(), progress);
      else
        DecodeBits(z, h, image.get(), progress);
    }
    storedRows = h.height;
    return image.release();
  } catch (const Unreadable &) {
    return nullptr;
  } catch (const UCException &) {
    return nullptr;
  }
}

// A fresh temporary JPEG's path; removed by the caller.
std::string TemporaryJPEG() {
  // mkstemps replaces the six X in place and creates the file, which reserves the name; 4 is the
  // length of the ".jpg" kept behind them.
  std::string pattern = (std::filesystem::temp_directory_path() / "tmpXXXXXX.jpg").string();
  const int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) ucThrowError(static_cast<int>(ERROR_WRITE_FAULT));
  close(fd);
  return pattern;
}

}  // namespace

int MTToneProgressStep(MTTONEPROGRESS *progress, int n) {
  if (!progress || progress->stop) return 0;
  // A cancel is kept in stop, so later calls return 0 without asking the engine or adding units.
  if (progress->engine && progress->engine->IsCancelled()) {
    progress->stop = 1;
    return 0;
  }
  progress->units += n;
  if (progress->engine) progress->engine->StepProgress(progress->copied, progress->units);
  return 1;
}

CToneDataDecompressZlib::CToneDataDecompressZlib(uint32_t start, UCArchive &ar, uint32_t compressedSize)
    : m_ar(ar), m_start(start), m_size(compressedSize), m_stream(new z_stream_s{}), m_in(new unsigned char[kPiece]) {
  // No destructor runs when a constructor throws, so both allocations are freed by hand. The
  // stream is zeroed on creation, which selects zlib's default allocator.
  if (inflateInit(m_stream) != Z_OK) {
    delete m_stream;
    delete[] m_in;
    Refuse();
  }
  m_ar.Seek(static_cast<int32_t>(start), 0);
}

CToneDataDecompressZlib::~CToneDataDecompressZlib() {
  inflateEnd(m_stream);
  delete m_stream;
  delete[] m_in;
  // An exception must not leave a destructor, least of all while Refuse is already unwinding the
  // stack.
  try {
    m_ar.Seek(static_cast<int32_t>(m_start + m_size), 0);
  } catch (const UCException &) {
    // The stream was read from a file that has gone; nothing follows.
  }
}

void CToneDataDecompressZlib::Read(void *buffer, uint32_t size) {
  m_stream->next_out = static_cast<Bytef *>(buffer);
  m_stream->avail_out = size;
  // Input left over stays in m_in for the next call, so rows need not line up with pieces. A
  // compressed size of 100000 gives pieces of 65536 and 34464 bytes; needing a third refuses the
  // file.
  while (m_stream->avail_out > 0) {
    if (m_stream->avail_in == 0) {
      const uint32_t piece = std::min(kPiece, m_size - m_taken);
      if (piece == 0) Refuse();
      m_ar.Read(m_in, piece);
      m_taken += piece;
      m_stream->next_in = m_in;
      m_stream->avail_in = piece;
    }
    const int r = inflate(m_stream, Z_NO_FLUSH);
    if (r == Z_STREAM_END && m_stream->avail_out > 0) Refuse();
    if (r != Z_OK && r != Z_STREAM_END) Refuse();
  }
}

int MTIsToneDataFile(const UCFilePath &path) {
  try {
    std::unique_ptr<UCArchiveFile> ar = OpenFile(path);
    return HasHeader(*ar) ? 1 : 0;
  } catch (const UCException &) {
    return 0;
  }
}

int MTGetToneDataSize(const UCFilePath &path, int64_t &bytes, int &units) {
  try {
    std::unique_ptr<UCArchiveFile> ar = OpenFile(path);
    const ImageHeader h = ReadImageHeader(*ar);
    bytes = ar->GetLength();
    // Counts stored rows, as the decoder's steps do, and stays at or below 131070. Nothing is
    // unpacked here, so a file with a damaged stream still gets a size.
    units = static_cast<int>(2 * h.height);
    return 1;
  } catch (const Unreadable &) {
    return 0;
  } catch (const UCException &) {
    return 0;
  }
}

void MTGetToneDataName(UCString &name, const UCFilePath &path) {
  try {
    std::unique_ptr<UCArchiveFile> ar = OpenFile(path);
    Block block;
    // Four bytes must be there for the length, which also keeps dataSize - 4 from wrapping. The
    // extra byte in text ends the string.
    if (HasHeader(*ar) && FindBlock(*ar, MTTONEDATA_NAME_BLOCK, 2, block) && block.dataSize >= 4) {
      uint32_t length = 0;
      *ar >> length;
      if (length <= block.dataSize - 4) {
        std::vector<char> text(length + 1, 0);
        ar->Read(text.data(), length);
        name = text.data();
        return;
      }
    }
  } catch (const Unreadable &) {
  } catch (const UCException &) {
  }
  UCString extension;
  path.GetNameAndExtension(name, extension);
  // The main program reads tone names in CP932, while a file name here is in the installer's own page.
  if (ulGetAnsiCodePage() != 932) {
    std::u16string wide;
    std::string cp932;
    const char *text = name.GetStr();
    // Both steps must succeed, to UTF-16 and on to CP932; otherwise name keeps the unconverted
    // text.
    if (ucAnsiToUTF16(text, std::strlen(text), wide) && ucUTF16ToCodePage(wide.data(), wide.size(), 932, cp932, nullptr))
      name = cp932.c_str();
  }
}

UCVOffscreen *MTReadToneDataImage(const UCFilePath &path, MTTONEPROGRESS *progress) {
  uint32_t rows = 0;
  return ReadImage(path, progress, rows);
}

// Progress comes in two halves: decoding steps through the stored rows and the same number is
// added after saving, so 100 rows make 200 units. An unreadable source gives 0, while an exception
// from building the tone is passed on after the cleanup.
int MTConvertToneData(const UCFilePath &source, const UCFilePath &destination, MTTONEPROGRESS *progress) {
  if (!MTIsToneDataFile(source)) return 0;
  uint32_t rows = 0;
  // Owned here until it is given to the tone or deleted; each branch then sets it to null so that
  // the handler below does not delete it again.
  UCVOffscreen *image = ReadImage(source, progress, rows);
  if (!image) return 0;
  UCString name;
  std::string jpeg;
  auto removeJPEG = [&] {
    if (!jpeg.empty()) unlink(jpeg.c_str());
  };
  int saved = 0;
  try {
    MTGetToneDataName(name, source);
    QVTone tone;
    if (image->GetBitCount() == 1) {
      UCVOffscreen *mask = image->CreateAndCopyAll();
      tone.SetPatternOffscreen(image, mask);
      image = nullptr;
      tone.SetName(name.GetStr());
    } else {
      jpeg = TemporaryJPEG();
      qvOffscreenToJPEG(UCFilePath(jpeg.c_str()), 0, image, 100);
      UCVOffscreen::DeleteOffscreen(image);
      image = nullptr;
      tone.SetJPEGFilePath(UCFilePath(jpeg.c_str()));
      tone.SetOriginaiImageName(name.GetStr());
    }
    UCFilePath target(destination);
    // The temporary JPEG is removed only after this, since the tone was given its path and not the
    // pixels.
    saved = tone.OnSaveDocument(&target) ? 1 : 0;
  } catch (...) {
    if (image) UCVOffscreen::DeleteOffscreen(image);
    removeJPEG();
    if (destination.IsExistence() && !destination.IsFolder()) destination.Delete();
    throw;
  }
  removeJPEG();
  if (!saved) {
    if (destination.IsExistence() && !destination.IsFolder()) destination.Delete();
    return 0;
  }
  // The result is ignored because the file is already written: a cancel noticed here sets stop,
  // but 1 is still returned.
  MTToneProgressStep(progress, static_cast<int>(rows));
  return 1;
}
