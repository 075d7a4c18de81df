/*
 * Gives a codec a byte stream over a memory handle and row-by-row access to an offscreen image.
 * The stream reads at its own position but appends at the end of the handle. The image classes
 * share one base, which remembers the image's cursor position on attach and puts it back on
 * detach. When decoding, Create comes first, then each row is locked, filled by the caller and
 * unlocked, which converts it to the image's depth. When encoding, locking a row gathers its
 * pixels into a buffer.
 */
#include "jpegutility/cargo/jtcargo.h"

#include <algorithm>
#include <cstring>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uchandle.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulerror.h"

// ---- stream over a memory block

uint32_t JTHandleCargo::Read(void *buffer, uint32_t size) {
  const uint32_t total = m_handle->GetMemSize();
  // Seek may leave the position past the end; returning here keeps the unsigned subtraction below
  // from wrapping. With 10 bytes held and the position at 7, a request for 8 yields 3.
  if (m_position >= total) return 0;
  const uint32_t count = std::min(size, total - m_position);
  if (count == 0) return 0;
  const auto *base = static_cast<const unsigned char *>(m_handle->Lock());
  std::memcpy(buffer, base + m_position, count);
  m_position += count;
  m_handle->Unlock();
  return count;
}

uint32_t JTHandleCargo::Write(const void *data, uint32_t size) {
  if (size == 0) return 0;
  const uint32_t old = m_handle->GetMemSize();
  const uint32_t need = old + size;
  // A 32-bit sum that wrapped is smaller than the old size.
  if (need < old) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
  // The second test covers a handle that already held more bytes than this object ever reserved. A
  // first write of 10 bytes reserves 65536; adding 10 to 100000 reserves 150000.
  if (need > m_capacity || m_capacity < old) {
    // Grow by half again at least; shrinking to the exact size keeps the memory behind it.
    const uint64_t grown = std::max<uint64_t>({uint64_t(need), uint64_t(old) + old / 2, 65536});
    const uint32_t capacity = static_cast<uint32_t>(std::min<uint64_t>(grown, 0xFFFFFFFFu));
    m_handle->ReAlloc(capacity, 0);
    m_capacity = capacity;
  }
  // The handle's size is the stream's length for Read, GetLength and the next append, so it must
  // end at the exact need and not at the reserve.
  m_handle->ReAlloc(need, 0);
  m_handle->Lock();
  m_handle->Copy(data, size, static_cast<int>(old), 0);
  m_handle->Unlock();
  return size;
}

// Origin 0 is absolute and 1 relative; another origin leaves the position as it was. Nothing is
// clamped to the length.
uint32_t JTHandleCargo::Seek(uint32_t offset, uint32_t origin) {
  if (origin == 0) {
    m_position = offset;
  } else if (origin == 1) {
    m_position += offset;
  }
  return m_position;
}

uint64_t JTHandleCargo::GetLength() const { return m_handle->GetMemSize(); }

// ---- offscreen base

const double JTVOffscreenCargo::VAL_CREATE_RESOLUTION_DEFAULT = 72.0;

JTVOffscreenCargo::JTVOffscreenCargo(UCVOffscreen *image)
    : m_image(image), m_createResolution(VAL_CREATE_RESOLUTION_DEFAULT) {
  ResetOrgCursorPos(image);
}

// The pointer Detach returns is dropped, not deleted: the base does not own its image.
JTVOffscreenCargo::~JTVOffscreenCargo() { Detach(); }

void JTVOffscreenCargo::ResetOrgCursorPos(const UCVOffscreen *image) {
  m_orgX = m_orgY = 0;
  if (image) image->GetCursorPos(m_orgX, m_orgY);
}

void JTVOffscreenCargo::Attach(UCVOffscreen *image) {
  if (!PreAttach(image)) return;
  m_image = image;
  ResetOrgCursorPos(image);
}

UCVOffscreen *JTVOffscreenCargo::Detach() {
  // A refusal by PreDetach leaves the image attached, and the caller gets null.
  if (!m_image || !PreDetach(m_image)) return nullptr;
  UCVOffscreen *image = m_image;
  { UCVOffscreenAutoLock restore(image, m_orgX, m_orgY, 0); }
  m_image = nullptr;
  m_orgX = m_orgY = 0;
  return image;
}

uint32_t JTVOffscreenCargo::GetWidth() const { return m_image ? static_cast<uint32_t>(m_image->GetWidth()) : 0; }
uint32_t JTVOffscreenCargo::GetHeight() const { return m_image ? static_cast<uint32_t>(m_image->GetHeight()) : 0; }
int JTVOffscreenCargo::GetBitCount() const { return m_image ? m_image->GetBitCount() : 0; }

// The depth argument is ignored here: the image keeps the depth it was made with.
void JTVOffscreenCargo::Create(uint32_t width, uint32_t height, int) {
  if (m_image)
    m_image->Create(ucGetVirtualMemory(), static_cast<int>(width), static_cast<int>(height), m_createResolution);
}

void JTVOffscreenCargo::Destroy() {
  if (m_image) m_image->Destroy();
}

void JTVOffscreenCargo::Lock() {
  if (m_image) m_image->Lock(m_image->GetCursorPosX(), m_image->GetCursorPosY(), 1);
}

void JTVOffscreenCargo::Unlock() {
  if (m_image) m_image->Unlock();
}

// ---- decode target

JTDecodeVOffscreenCargo::~JTDecodeVOffscreenCargo() { DestroyInternalCreateOffscreen(); }

int JTDecodeVOffscreenCargo::GetOffscreenBitCount() const {
  return GetOffscreen() ? GetOffscreen()->GetBitCount() : 0;
}

// This is the depth of the decoded rows, which may differ from that of an attached image;
// UnlockScanline converts between them.
int JTDecodeVOffscreenCargo::GetBitCount() const { return IsAttached() ? m_createBitCount : 0; }

void JTDecodeVOffscreenCargo::Create(uint32_t width, uint32_t height, int bitCount) {
  m_internalCreated = 0;
  if (!IsAttached()) {
    UCVOffscreen *made = UCVOffscreen::CreateOffscreen(bitCount);
    if (!made) return;
    Attach(made);
    // Set only after Attach, whose PreAttach step clears this flag; set earlier, it would be lost
    // and the image never deleted.
    m_internalCreated = 1;
  }
  m_createBitCount = bitCount;
  JTVOffscreenCargo::Create(width, height, bitCount);
}

int JTDecodeVOffscreenCargo::PreAttach(UCVOffscreen *) {
  DestroyInternalCreateOffscreen();
  return 1;
}

int JTDecodeVOffscreenCargo::PreDetach(UCVOffscreen *image) {
  // Whoever detaches the image takes it over, so the destructor must no longer delete it.
  if (m_internalCreated && image == GetOffscreen()) m_internalCreated = 0;
  return 1;
}

void JTDecodeVOffscreenCargo::DestroyInternalCreateOffscreen() {
  if (!m_internalCreated) return;
  delete Detach();
  m_internalCreated = 0;
}

unsigned char *JTDecodeVOffscreenCargo::LockScanline(uint32_t) {
  if (!IsAttached()) return nullptr;
  // One buffer serves every row, so a row must be unlocked before the next is locked. A width of
  // 100 takes 100 bytes in gray and 300 in colour.
  m_line.resize(static_cast<size_t>(GetWidth()) * (m_createBitCount == 8 ? 1 : 3));
  return m_line.data();
}

namespace {

// The ink density an 8-bit image keeps for a colour, as the image itself computes it.
inline unsigned char Density(unsigned r, unsigned g, unsigned b) {
  // The weights add up to 7: white gives 0, black 255, and pure green 255 - 1020 / 7 = 110.
  return static_cast<unsigned char>(255 - (r + 4 * g + 2 * b) / 7);
}

// One row into an 8- or 24-bit image, run by run of the image's blocks.
template <int kOutBytes, int kInBytes>
void StoreRow(UCVOffscreen *image, uint32_t row, const unsigned char *in, uint32_t count) {
  for (uint32_t x = 0; x < count; x += UCVOffscreen::kBlockSize) {
    image->MoveCursor(static_cast<int>(x), static_cast<int>(row));
    unsigned char *out = image->GetCurrentAddress();
    const uint32_t run = std::min<uint32_t>(count - x, UCVOffscreen::kBlockSize);
    // A block without an address is skipped; the input pointer is worked out from x, so later
    // blocks stay aligned.
    if (!out) continue;
    const unsigned char *p = in + size_t(x) * kInBytes;
    for (uint32_t i = 0; i < run; ++i, p += kInBytes, out += kOutBytes) {
      if constexpr (kInBytes == 1 && kOutBytes == 1) {
        // Gray input is brightness while the image keeps density, hence the inversion.
        out[0] = static_cast<unsigned char>(255 - p[0]);
      } else if constexpr (kInBytes == 1) {
        out[0] = out[1] = out[2] = p[0];
      } else if constexpr (kOutBytes == 1) {
        out[0] = Density(p[0], p[1], p[2]);
      } else {
        // Rows hold red first, the 24-bit image blue first.
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
    }
  }
}

}  // namespace

void JTDecodeVOffscreenCargo::UnlockScanline(uint32_t row) {
  UCVOffscreen *image = GetOffscreen();
  if (!image) return;
  const bool gray = m_createBitCount == 8;
  // The pixel count comes from the buffer, so an unlock with no locked row stores nothing.
  const uint32_t count = static_cast<uint32_t>(gray ? m_line.size() : m_line.size() / 3);
  const unsigned char *in = m_line.data();
  switch (image->GetBitCount()) {
    case 8:
      if (gray) StoreRow<1, 1>(image, row, in, count);
      else StoreRow<1, 3>(image, row, in, count);
      break;
    case 24:
      if (gray) StoreRow<3, 1>(image, row, in, count);
      else StoreRow<3, 3>(image, row, in, count);
      break;
    default:
      // Other depths go pixel by pixel through the image's own colour setter, red in the low byte:
      // 0x12, 0x34, 0x56 becomes 0x563412.
      image->MoveCursor(0, static_cast<int>(row));
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t r = gray ? in[i] : in[3 * i];
        const uint32_t g = gray ? in[i] : in[3 * i + 1];
        const uint32_t b = gray ? in[i] : in[3 * i + 2];
        image->Set24BitColor(r | g << 8 | b << 16);
        image->NextCursorX();
      }
      break;
  }
  m_line.clear();
}

// ---- encode source

int JTEncodeVOffscreenCargo::GetBitCount() const {
  const int bits = JTVOffscreenCargo::GetBitCount();
  // A 32-bit image is announced as 24 because LockScanline hands out three bytes per pixel.
  return bits == 32 ? 24 : bits;
}

unsigned char *JTEncodeVOffscreenCargo::LockScanline(uint32_t row) {
  UCVOffscreen *image = GetOffscreen();
  if (!image) return nullptr;
  const uint32_t width = GetWidth();
  const int bits = image->GetBitCount();
  const bool gray = GetBitCount() == 8;
  m_line.resize(size_t(width) * (gray ? 1 : 3));
  unsigned char *out = m_line.data();
  for (uint32_t x = 0; x < width; x += UCVOffscreen::kBlockSize) {
    const uint32_t run = std::min<uint32_t>(width - x, UCVOffscreen::kBlockSize);
    image->MoveCursor(static_cast<int>(x), static_cast<int>(row));
    const unsigned char *p = image->GetCurrentAddress();
    if (p && bits == 8) {
      std::memcpy(out, p, run);
      out += run;
    } else if (p && bits == 24) {
      for (uint32_t i = 0; i < run; ++i, p += 3, out += 3) {
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
    } else {
      // Blocks without an address also come here, so the output still advances by the whole run
      // and later pixels keep their place.
      for (uint32_t i = 0; i < run; ++i) {
        if (gray) {
          *out++ = image->Get8BitColor();
        } else {
          const uint32_t c = image->Get32BitColor();
          *out++ = static_cast<unsigned char>(c & 0xFF);
          *out++ = static_cast<unsigned char>((c >> 8) & 0xFF);
          *out++ = static_cast<unsigned char>((c >> 16) & 0xFF);
        }
        image->NextCursorX();
      }
    }
  }
  // The buffer stays owned by this object and holds the row only until the next LockScanline.
  return m_line.data();
}
