// The image stream inside archives:
//   outer section { header section (27 bytes); [extent section (17 bytes); block section of N records] }
// A record is a has-data byte, then the block's byte size and its memory, plain or as a zlib block.
// Every field read from a file is checked before any block memory is written.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/archive/uczlib.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenstream.h"
#include "common/thread/ucabort.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulerror.h"

namespace {

constexpr uint16_t kStreamVersion = 0x0100;
constexpr uint32_t kHeaderBytes = 27;
constexpr uint32_t kExtentBytes = 17;
// Far beyond any page; keeps a damaged size from asking for an enormous block table.
constexpr int64_t kMaxBlocks = int64_t(1) << 20;

[[noreturn]] void Damaged() { ucThrowError(UC_ERR_FILE_FORMAT, UC_ALERT_SYSTEM_ERROR); }

// Enters a section whose body must lie inside the enclosing section and the archive.
void BeginChecked(UCArchive &ar, int depth) {
  const uint32_t outer = depth > 0 ? ar.GetRemainingSectionSize() : ar.GetLength() - ar.GetPosition();
  if (outer < 4) Damaged();
  ar.BeginSection();
  const uint32_t size = ar.GetSectionSize();
  if (size > outer - 4 || size > ar.GetLength() - ar.GetPosition()) Damaged();
}

struct StreamHeader {
  uint16_t version = 0;
  int32_t width = 0, height = 0, bitCount = 0;
  double resolution = 0;
  int32_t count = 0;
  unsigned char channelOrder = 0;
};

void ReadStreamHeader(UCArchive &ar, StreamHeader &h) {
  BeginChecked(ar, 1);
  if (ar.GetSectionSize() < kHeaderBytes) Damaged();
  ar >> h.version;
  if ((h.version >> 8) > 1) ucThrowError(UC_ERR_FILE_VERSION, UC_ALERT_SYSTEM_ERROR);
  ar >> h.width >> h.height >> h.bitCount >> h.resolution >> h.count >> h.channelOrder;
  ar.EndSection();
  switch (h.bitCount) {
    case 1: case 2: case 8: case 16: case 24: case 32: break;
    default: Damaged();
  }
  if (h.width < 0 || h.height < 0 || h.count < 0) Damaged();
  const int64_t blocks = ((int64_t(h.width) + 255) / 256) * ((int64_t(h.height) + 255) / 256);
  if (blocks > kMaxBlocks) Damaged();
}

// Reads and checks the extent section: inside the image and giving exactly count records.
void ReadExtent(UCArchive &ar, UCVOffscreen *image, int32_t count, UCRect &extent, unsigned char &compressed,
                UCTArray<tagRECT> &areas) {
  BeginChecked(ar, 1);
  if (ar.GetSectionSize() < kExtentBytes) Damaged();
  ar >> extent.left >> extent.top >> extent.right >> extent.bottom >> compressed;
  ar.EndSection();
  if (compressed > 1 || extent.IsRectEmpty() || extent.left < 0 || extent.top < 0 ||
      extent.right > image->GetWidth() || extent.bottom > image->GetHeight())
    Damaged();
  int firstColumn, lastColumn, firstRow, lastRow;
  if (image->GetBlockAreaIndex(extent, firstColumn, lastColumn, firstRow, lastRow) != count) Damaged();
  image->GetBlockArea(extent, areas, 0);
}

uint32_t LoadU32(const unsigned char *p, bool bigEndian) {
  return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                   : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

void ConvertChannelOrder(unsigned char *block, int bitCount, unsigned char code, size_t bytes) {
  if (bitCount == 32 && code == 1) {
    for (size_t i = 0; i + 3 < bytes; i += 4) {
      std::swap(block[i], block[i + 3]);
      std::swap(block[i + 1], block[i + 2]);
    }
  } else if (bitCount == 24 && code == 2) {
    for (size_t i = 0; i + 2 < bytes; i += 3) std::swap(block[i], block[i + 2]);
  }
}

// Walks the records of a block section held in memory; false when one lies outside it or is malformed.
bool CheckRawRecords(const unsigned char *data, uint32_t size, int count, uint32_t blockBytes, bool compressed,
                     bool bigEndian) {
  uint32_t pos = 0;
  for (int i = 0; i < count; ++i) {
    if (pos >= size) return false;
    const unsigned char flag = data[pos++];
    if (flag > 1) return false;
    if (!flag) continue;
    if (size - pos < 4) return false;
    const uint32_t s = LoadU32(data + pos, bigEndian);
    pos += 4;
    if (s == 0 || s > blockBytes) return false;
    if (compressed) {
      if (size - pos < 4) return false;
      const uint32_t l = LoadU32(data + pos, bigEndian);
      pos += 4;
      if (l > size - pos) return false;
      pos += l;
    } else {
      if (s > size - pos) return false;
      pos += s;
    }
  }
  return true;
}

struct PtrBuffer {
  unsigned char *p = nullptr;
  uint32_t size = 0;
  PtrBuffer() = default;
  PtrBuffer(const PtrBuffer &) = delete;
  PtrBuffer &operator=(const PtrBuffer &) = delete;
  ~PtrBuffer() { ulFreePtr(p); }
  void Alloc(uint32_t n) {
    DWORD error = 0;
    p = static_cast<unsigned char *>(ulAllocPtr(n, 0, &error));
    if (!p) ucThrowError(static_cast<int>(error ? error : ERROR_NOT_ENOUGH_MEMORY), UC_ALERT_SYSTEM_ERROR);
    size = n;
  }
};

// ---- packing blocks on several threads

std::atomic<int> g_packThreads{0};

// The cores this process may run on, which a shared machine may have narrowed.
int PackCoreCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

// Deflating is most of what a save costs. A window of blocks is packed at a time, by the writing thread
// and its helpers, then written in order: zlib's output depends only on the bytes and the level, so the
// stream is the same for any number of threads.
class BlockPacker {
 public:
  struct Slot {
    const unsigned char *src = nullptr;
    unsigned char *out = nullptr;
    uint32_t capacity = 0;
    uint32_t size = 0;
  };

  BlockPacker(const UCZLib &zlib, uint32_t blockBytes, bool bigEndian, int threads)
      : m_zlib(zlib), m_blockBytes(blockBytes), m_bigEndian(bigEndian) {
    try {
      for (int i = 1; i < threads; ++i) m_workers.emplace_back([this] { Work(); });
    } catch (...) {
      // Fewer helpers only make the save slower.
    }
  }
  ~BlockPacker() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_workers) t.join();
    for (Slot &slot : m_slots) ulFreePtr(slot.out);
  }
  BlockPacker(const BlockPacker &) = delete;
  BlockPacker &operator=(const BlockPacker &) = delete;

  int GetThreadCount() const { return static_cast<int>(m_workers.size()) + 1; }
  std::vector<Slot> &Slots() { return m_slots; }

  // Packs the first n slots; the first failure is raised once all are done. A helper still asleep is
  // not waited for: the window ends with its last piece.
  void Pack(int n) {
    uint64_t round;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_count = n;
      m_completed = 0;
      m_error = nullptr;
      round = ++m_round & kRoundMask;
      m_claim.store(round << 40 | uint64_t(n) << 20);
    }
    m_wake.notify_all();
    RunPieces(round);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_completed == m_count; });
    if (m_error) std::rethrow_exception(m_error);
  }

 private:
  // Pieces are claimed from one word of round, count and next index, so that a helper waking after its
  // round has ended claims nothing of the next one.
  void RunPieces(uint64_t round) {
    for (;;) {
      uint64_t state = m_claim.load();
      int i;
      do {
        if ((state >> 40) != round) return;
        i = static_cast<int>(state & kIndexMask);
        if (i >= static_cast<int>((state >> 20) & kIndexMask)) return;
      } while (!m_claim.compare_exchange_weak(state, state + 1));
      Slot &slot = m_slots[size_t(i)];
      std::exception_ptr error;
      try {
        slot.size = m_zlib.Pack(slot.src, m_blockBytes, slot.out, slot.capacity, m_bigEndian ? 1 : 0);
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      if (error && !m_error) m_error = error;
      if (++m_completed == m_count) m_done.notify_one();
    }
  }
  void Work() {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [&] { return m_stop || m_round != seen; });
        if (m_stop) return;
        seen = m_round;
      }
      RunPieces(seen & kRoundMask);
    }
  }

  const UCZLib &m_zlib;
  const uint32_t m_blockBytes;
  const bool m_bigEndian;
  std::vector<Slot> m_slots;
  std::vector<std::thread> m_workers;
  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  static constexpr uint64_t kIndexMask = (1u << 20) - 1, kRoundMask = (uint64_t(1) << 24) - 1;
  std::atomic<uint64_t> m_claim{0};
  int m_count = 0;
  int m_completed = 0;
  uint64_t m_round = 0;
  bool m_stop = false;
  std::exception_ptr m_error;
};

// The records of the blocks; deflated, a window at a time, the window's blocks held until written.
void WriteRecords(UCArchive &ar, UCVOffscreen *image, const UCTArray<tagRECT> &areas, int count, bool compress) {
  const uint32_t blockBytes = uint32_t(image->GetBlockBytes());
  if (!compress) {
    UCVOffscreenAutoLock lock(image, 0);
    for (int i = 0; i < count; ++i) {
      image->MoveCursor(areas[i].left, areas[i].top);
      const unsigned char *base = image->GetBaseAddress();
      ar << static_cast<unsigned char>(base ? 1 : 0);
      if (!base) continue;
      ar << blockBytes;
      ar.Write(base, blockBytes);
    }
    return;
  }
  const int wanted = g_packThreads.load();
  // At most 256 threads keep a window inside what a claim word counts.
  const int threads = std::clamp(wanted > 0 ? wanted : PackCoreCount(), 1, std::clamp(count, 1, 256));
  UCZLib zlib;
  BlockPacker packer(zlib, blockBytes, ar.GetEndianMode() == 8, threads);
  // Eight blocks a thread keep every thread busy; a quarter of the block memory leaves room for the rest.
  const UCVirtualMemory *memory = image->GetVirtualMemory();
  const uint32_t budget = memory ? memory->GetPhysicalMemorySize() / 4 : 0;
  const int window = std::clamp(int(std::min<uint32_t>(budget / blockBytes, 8u * uint32_t(packer.GetThreadCount()))),
                                1, count);
  std::vector<BlockPacker::Slot> &slots = packer.Slots();
  slots.resize(size_t(window));
  std::vector<char> has(slots.size());
  UCVOffscreenAutoLock lock(image, 0);
  UCVOffscreenBlockPins pins(image);
  for (int first = 0; first < count;) {
    int n = 0, packed = 0;
    for (; n < window && first + n < count; ++n) {
      const tagRECT &area = areas[first + n];
      const unsigned char *base = pins.Address(area.left, area.top);
      if (!base && image->GetBlockExist(area.left, area.top)) {
        // Out of block memory: what is held is written first; alone, the block cannot be saved.
        if (n > 0) break;
        ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
      }
      has[size_t(n)] = base ? 1 : 0;
      if (base) slots[size_t(packed++)].src = base;
    }
    packer.Pack(packed);
    for (int k = 0, j = 0; k < n; ++k) {
      ar << static_cast<unsigned char>(has[size_t(k)]);
      if (!has[size_t(k)]) continue;
      const BlockPacker::Slot &slot = slots[size_t(j++)];
      ar << blockBytes;
      ar.Write(slot.out, slot.size);
    }
    pins.Release();
    first += n;
  }
}

// Enters the outer section and makes the image the header describes, with clearing off.
UCVOffscreen *StartReading(UCArchive &ar, StreamHeader &h) {
  BeginChecked(ar, 0);
  ReadStreamHeader(ar, h);
  // Each record takes at least its has-data byte, after the extent section and the block section's
  // length: a count the stream cannot hold is refused before anything is sized from it.
  if (h.count > 0 && int64_t(h.count) + 4 + kExtentBytes + 4 > int64_t(ar.GetRemainingSectionSize())) Damaged();
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(h.bitCount);
  try {
    image->Create(ucGetVirtualMemory(), h.width, h.height, h.resolution);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  image->EnableClear(0);
  return image;
}

}  // namespace

void ucSetImageStreamThreads(int threads) { g_packThreads.store(threads > 0 ? threads : 0); }

void UCVOffscreen::Write(UCArchive &ar, UCVOffscreen *image, int compress) {
  const unsigned char compressFlag = compress ? 1 : 0;
  bool raw = !image->m_bLoadImage && image->m_hRawData && image->m_nRawSize;
  if (raw) {
    // Stored records can be copied only when they already are what this stream declares.
    const bool converted = (image->m_nBitCount == 32 && image->m_bRawChannelOrder == 1) ||
                           (image->m_nBitCount == 24 && image->m_bRawChannelOrder == 2);
    if (image->m_bRawCompressed != compressFlag || uint32_t(image->m_nRawEndianMode) != ar.GetEndianMode() || converted) {
      image->LoadImageA(1);
      raw = !image->m_bLoadImage;
      if (raw) Damaged();
    }
  }
  UCRect extent;
  int32_t count = 0;
  UCTArray<tagRECT> areas;
  if (raw) {
    extent = image->m_rcRawExtent;
    count = image->m_nRawBlockCount;
  } else {
    tagRECT e;
    if (image->GetExtentBlock(e)) {
      extent = e;
      count = image->GetBlockArea(extent, areas, 0);
    }
  }
  const int bits = image->m_nBitCount;
  ar.BeginSection();
  ar.BeginSection();
  ar << kStreamVersion << int32_t(image->m_nWidth) << int32_t(image->m_nHeight) << int32_t(bits)
     << image->m_dResolution << count << static_cast<unsigned char>(bits == 32 ? 3 : (bits == 24 ? 4 : 0));
  ar.EndSection();
  if (count > 0) {
    ar.BeginSection();
    ar << int32_t(extent.left) << int32_t(extent.top) << int32_t(extent.right) << int32_t(extent.bottom)
       << (raw ? image->m_bRawCompressed : compressFlag);
    ar.EndSection();
    ar.BeginSection();
    if (raw) {
      ar.Write(ulLock(image->m_hRawData), image->m_nRawSize);
      ulUnlock(image->m_hRawData);
    } else {
      WriteRecords(ar, image, areas, count, compress != 0);
    }
    ar.EndSection();
  }
  ar.EndSection();
}

UCVOffscreen *UCVOffscreen::Read(UCArchive &ar, IUCAbort *abort) {
  UCVOffscreen *image = nullptr;
  try {
    StreamHeader h;
    image = StartReading(ar, h);
    if (h.count > 0) {
      UCRect extent;
      unsigned char compressed = 0;
      UCTArray<tagRECT> areas;
      ReadExtent(ar, image, h.count, extent, compressed, areas);
      const uint32_t blockBytes = uint32_t(image->GetBlockBytes());
      PtrBuffer stream, work;
      if (compressed) {
        stream.Alloc(blockBytes + 4);
        work.Alloc(blockBytes);
      }
      UCZLib zlib;
      BeginChecked(ar, 1);
      {
        UCVOffscreenAutoLock lock(image, 1);
        for (int i = 0; i < h.count; ++i) {
          if (abort && abort->IsAbort()) ucThrowError(UC_ERR_CANCEL, UC_ALERT_SYSTEM_ERROR);
          if (ar.GetRemainingSectionSize() < 1) Damaged();
          unsigned char flag = 0;
          ar >> flag;
          if (flag > 1) Damaged();
          if (!flag) continue;
          if (ar.GetRemainingSectionSize() < 4) Damaged();
          uint32_t s = 0;
          ar >> s;
          if (s == 0 || s > blockBytes) Damaged();
          uint32_t l = 0;
          if (compressed) {
            if (ar.GetRemainingSectionSize() < 4) Damaged();
            ar >> l;
            if (l > ar.GetRemainingSectionSize()) Damaged();
          } else if (s > ar.GetRemainingSectionSize()) {
            Damaged();
          }
          image->MoveCursor(areas[i].left, areas[i].top);
          unsigned char *base = image->GetBaseAddress();
          if (!base) ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
          // A short record or stream must not leave memory of someone else's block behind.
          if (compressed || s < blockBytes) image->ClearBlock(base);
          if (compressed) {
            if (l + 4 > stream.size) {
              ulFreePtr(stream.p);
              stream.p = nullptr;
              stream.Alloc(l + 4);
            }
            stream.p[0] = static_cast<unsigned char>(l >> 24);
            stream.p[1] = static_cast<unsigned char>(l >> 16);
            stream.p[2] = static_cast<unsigned char>(l >> 8);
            stream.p[3] = static_cast<unsigned char>(l);
            if (ar.Read(stream.p + 4, l) != l) Damaged();
            zlib.Decompress(stream.p, base, s, 1, work.p, work.size);
          } else if (ar.Read(base, s) != s) {
            Damaged();
          }
          ConvertChannelOrder(base, h.bitCount, h.channelOrder, s);
        }
      }
      ar.EndSection();
    }
    image->EnableClear(1);
    ar.EndSection();
    return image;
  } catch (const UCException &e) {
    DeleteOffscreen(image);
    if (e.GetErrorCode() == UC_ERR_CANCEL) return nullptr;
    throw;
  } catch (...) {
    DeleteOffscreen(image);
    throw;
  }
}

UCVOffscreen *UCVOffscreen::ReadHeader(UCArchive &ar) {
  UCVOffscreen *image = nullptr;
  try {
    StreamHeader h;
    image = StartReading(ar, h);
    if (h.count < 1) {
      image->m_bLoadImage = 1;
    } else {
      UCRect extent;
      unsigned char compressed = 0;
      UCTArray<tagRECT> areas;
      ReadExtent(ar, image, h.count, extent, compressed, areas);
      BeginChecked(ar, 1);
      const uint32_t size = ar.GetRemainingSectionSize();
      DWORD error = 0;
      ULHANDLE raw = ulAlloc(size ? size : 1, 0, &error);
      if (!raw) ucThrowError(static_cast<int>(error ? error : ERROR_NOT_ENOUGH_MEMORY), UC_ALERT_SYSTEM_ERROR);
      unsigned char *data = static_cast<unsigned char *>(ulLock(raw));
      const bool ok = ar.Read(data, size) == size &&
                      CheckRawRecords(data, size, h.count, uint32_t(image->GetBlockBytes()), compressed != 0,
                                      ar.GetEndianMode() == 8);
      ulUnlock(raw);
      if (!ok) {
        ulFree(raw);
        Damaged();
      }
      ar.EndSection();
      image->FreeRawData();
      image->m_hRawData = raw;
      image->m_nRawSize = size;
      image->m_rcRawExtent = extent;
      image->m_bRawCompressed = compressed;
      image->m_nRawBlockCount = h.count;
      image->m_bRawChannelOrder = h.channelOrder;
      image->m_nRawWidth = h.width;
      image->m_nRawHeight = h.height;
      image->m_nRawEndianMode = int(ar.GetEndianMode());
      image->m_bLoadImage = 0;
    }
    image->EnableClear(1);
    ar.EndSection();
    return image;
  } catch (...) {
    DeleteOffscreen(image);
    throw;
  }
}

int UCVOffscreen::ReadHeader(int *width, int *height, int *bitCount, double *resolution, UCArchive &ar) {
  try {
    BeginChecked(ar, 0);
    StreamHeader h;
    ReadStreamHeader(ar, h);
    ar.EndSection();
    if (width) *width = h.width;
    if (height) *height = h.height;
    if (bitCount) *bitCount = h.bitCount;
    if (resolution) *resolution = h.resolution;
    return 1;
  } catch (...) {
    return 0;
  }
}

void UCVOffscreen::LoadImageA(int decode) {
  if (!decode) {
    FreeRawData();
    m_nRawWidth = m_nRawHeight = 0;
    m_rcRawExtent.SetRectEmpty();
    m_nRawBlockCount = 0;
    m_bLoadImage = 1;
    return;
  }
  if (m_bLoadImage || !m_hRawData || !m_nRawSize || m_nWidth != m_nRawWidth || m_nHeight != m_nRawHeight ||
      m_rcRawExtent.IsRectEmpty() || m_nRawBlockCount == 0 || (m_nRawEndianMode != 8 && m_nRawEndianMode != 4))
    return;
  m_bLoadImage = 1;
  DestroyAllBlock();
  const int enableClear = m_bEnableClear;
  const bool bigEndian = m_nRawEndianMode == 8;
  const uint32_t blockBytes = uint32_t(GetBlockBytes());
  try {
    UCTArray<tagRECT> areas;
    if (GetBlockArea(m_rcRawExtent, areas, 0) != m_nRawBlockCount) Damaged();
    const unsigned char *data = static_cast<const unsigned char *>(ulLock(m_hRawData));
    const bool ok = CheckRawRecords(data, m_nRawSize, m_nRawBlockCount, blockBytes, m_bRawCompressed != 0, bigEndian);
    ulUnlock(m_hRawData);
    if (!ok) Damaged();
    PtrBuffer work;
    if (m_bRawCompressed) work.Alloc(blockBytes);
    UCZLib zlib;
    m_bEnableClear = 0;
    {
      UCVOffscreenAutoLock lock(this, 1);
      uint32_t pos = 0;
      for (int i = 0; i < m_nRawBlockCount; ++i) {
        const unsigned char flag = data[pos++];
        if (!flag) continue;
        const uint32_t s = LoadU32(data + pos, bigEndian);
        pos += 4;
        MoveCursor(areas[i].left, areas[i].top);
        unsigned char *base = m_cursor.m_pBase;
        if (!base) ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
        if (m_bRawCompressed || s < blockBytes) ClearBlock(base);
        if (m_bRawCompressed) {
          const uint32_t l = LoadU32(data + pos, bigEndian);
          zlib.Decompress(data + pos, base, s, bigEndian ? 1 : 0, work.p, work.size);
          pos += 4 + l;
        } else {
          std::memcpy(base, data + pos, s);
          pos += s;
        }
        ConvertChannelOrder(base, m_nBitCount, m_bRawChannelOrder, s);
      }
    }
    m_bEnableClear = enableClear;
    FreeRawData();
  } catch (...) {
    m_bEnableClear = enableClear;
    DestroyAllBlock();
    m_bLoadImage = 0;
    throw;
  }
}
