/*
 * Implements the plain functions a filter plug-in calls through the two callback suites, and the
 * constructors that put them into their slots. An offscreen entry turns its untyped handle into a
 * QVOffscreenForPlugIn and mostly goes on to the image inside; a null handle or one without an
 * image is answered with zero, null or no action. An archive entry casts its handle straight to
 * UCArchive. The image's cursor is shared state: pixel entries work where the last move left it,
 * so a plug-in places the cursor first and then reads or writes.
 */
#include "core/layers/qvfilterrecord.h"

#include <algorithm>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/string/ucstring.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ultext.h"

// The pointer leaves here as a QVOffscreenForPlugIn turned into void, and Handle casts it back to
// exactly that type, so a new kind must not be passed to the offscreen entries.
void *QVFilterRecord::CreateObject(int kind) { return kind == 1 ? new QVOffscreenForPlugIn : nullptr; }

void QVFilterRecord::DeleteObject(int kind, void *object) {
  // The cast gives delete the real type, which it needs to run the destructor. A null object is
  // harmless, and other kinds are ignored.
  if (kind == 1) delete static_cast<QVOffscreenForPlugIn *>(object);
}

// ---- the offscreen suite ----------------------------------------------------------------------------

namespace {

QVOffscreenForPlugIn *Handle(void *h) { return static_cast<QVOffscreenForPlugIn *>(h); }
// The image of a handle; entries without one answer 0 and change nothing.
UCVOffscreen *Image(void *h) { return h ? Handle(h)->GetImage() : nullptr; }

// R is deduced from the fallback value, and the result of f is converted to it, so the type of
// that argument decides what the entry returns.
template <class R, class F>
R WithImage(void *h, R none, F &&f) {
  UCVOffscreen *image = Image(h);
  return image ? f(*image) : none;
}

// Writing needs a pixel under the cursor: a read lock or a missing block gives none.
template <class F>
void WritePixel(void *h, F &&f) {
  UCVOffscreen *image = Image(h);
  if (image && image->GetCurrentAddress()) f(*image);
}

// Create, Lock, Unlock and Destroy go to the handle object and not through Image, because a handle
// has to be usable before it holds an image.
int OsCreate(void *h, int width, int height, int bitCount, double resolution) {
  return h ? Handle(h)->Create(width, height, bitCount, resolution) : 0;
}
void OsLock(void *h, int mode) {
  if (h) Handle(h)->Lock(mode);
}
void OsUnlock(void *h) {
  if (h) Handle(h)->Unlock();
}
void OsDestroy(void *h) {
  if (h) Handle(h)->Destroy();
}
int OsGetWidth(void *h) { return WithImage(h, 0, [](UCVOffscreen &i) { return i.GetWidth(); }); }
int OsGetHeight(void *h) { return WithImage(h, 0, [](UCVOffscreen &i) { return i.GetHeight(); }); }
int OsGetBitCount(void *h) { return WithImage(h, 0, [](UCVOffscreen &i) { return i.GetBitCount(); }); }
double OsGetResolution(void *h) { return WithImage(h, 0.0, [](UCVOffscreen &i) { return i.GetResolution(); }); }
void OsGetCursorPos(void *h, int *x, int *y) {
  // Either pointer may be null when only one coordinate is wanted. Without an image both variables
  // keep their old values, so the caller should set them beforehand.
  if (UCVOffscreen *image = Image(h)) {
    if (x) *x = image->GetCursorPosX();
    if (y) *y = image->GetCursorPosY();
  }
}
// The cast on the fallback matters: a plain 0 would make WithImage deduce int instead of the
// slot's unsigned char.
unsigned char OsGet1(void *h) { return WithImage(h, (unsigned char)0, [](UCVOffscreen &i) { return i.Get1BitColor(); }); }
unsigned char OsGet2(void *h) { return WithImage(h, (unsigned char)0, [](UCVOffscreen &i) { return i.Get2BitColor(); }); }
unsigned char OsGet8(void *h) { return WithImage(h, (unsigned char)0, [](UCVOffscreen &i) { return i.Get8BitColor(); }); }
uint32_t OsGet24(void *h) { return WithImage(h, 0u, [](UCVOffscreen &i) { return i.Get24BitColor(); }); }
uint32_t OsGet32(void *h) { return WithImage(h, 0u, [](UCVOffscreen &i) { return i.Get32BitColor(); }); }
void OsSet1(void *h, unsigned char v) {
  WritePixel(h, [v](UCVOffscreen &i) { i.Set1BitColor(v); });
}
void OsSet2(void *h, unsigned char v) {
  WritePixel(h, [v](UCVOffscreen &i) { i.Set2BitColor(v); });
}
void OsSet8(void *h, unsigned char v) {
  WritePixel(h, [v](UCVOffscreen &i) { i.Set8BitColor(v); });
}
void OsSet24(void *h, uint32_t v) {
  WritePixel(h, [v](UCVOffscreen &i) { i.Set24BitColor(v); });
}
void OsSet32(void *h, uint32_t v) {
  WritePixel(h, [v](UCVOffscreen &i) { i.Set32BitColor(v); });
}
void OsMoveCursor(void *h, int x, int y) {
  if (UCVOffscreen *image = Image(h)) image->MoveCursor(x, y);
}
void OsNextX(void *h) {
  if (UCVOffscreen *image = Image(h)) image->NextCursorX();
}
void OsNextY(void *h) {
  if (UCVOffscreen *image = Image(h)) image->NextCursorY();
}
void OsPrevX(void *h) {
  if (UCVOffscreen *image = Image(h)) image->PrevCursorX();
}
void OsPrevY(void *h) {
  if (UCVOffscreen *image = Image(h)) image->PrevCursorY();
}
int OsGetCursorX(void *h) { return WithImage(h, 0, [](UCVOffscreen &i) { return i.GetCursorPosX(); }); }
int OsGetCursorY(void *h) { return WithImage(h, 0, [](UCVOffscreen &i) { return i.GetCursorPosY(); }); }
void OsMoveCursorX(void *h, int x) {
  if (UCVOffscreen *image = Image(h)) image->MoveCursorX(x);
}
void OsMoveCursorY(void *h, int y) {
  if (UCVOffscreen *image = Image(h)) image->MoveCursorY(y);
}

// The source rectangle as one top-down 24-bit picture, white where the image has no block.
void OsDrawGDI(HDC dc, int dx, int dy, int dw, int dh, void *h, int sx, int sy, int sw, int sh) {
  UCVOffscreen *image = Image(h);
  if (!image || sw <= 0 || sh <= 0) return;
  // Rows of a device-independent bitmap are padded to a multiple of four bytes: 5 pixels take 15
  // bytes and get a stride of 16, while 4 pixels take 12 and need no padding.
  const int stride = (sw * 3 + 3) & ~3;
  // Widening stride before the multiplication keeps a large picture's byte count from overflowing
  // int.
  std::vector<unsigned char> bits(size_t(stride) * sh, 0xFF);
  {
    // The lock covers only the reading of pixels; it ends with this inner scope, before the
    // finished copy is drawn.
    UCVOffscreenAutoLock lock(image, 0);
    UCBlockGetter blocks(image, UCRect(sx, sy, sx + sw, sy + sh), 1);
    UCRect piece;
    while (blocks.GetNextBlock(piece)) {
      // A piece without a block is skipped, which leaves the white fill in place.
      if (!image->GetBlockExist(piece.left, piece.top)) continue;
      for (int y = piece.top; y < piece.bottom; ++y) {
        // Positions in the buffer count from the source corner: with sx = 100, the pixel at x =
        // 103 starts at byte 9 of its row.
        unsigned char *row = bits.data() + size_t(y - sy) * stride;
        image->MoveCursor(piece.left, y);
        for (int x = piece.left; x < piece.right; ++x, image->NextCursorX()) {
          const uint32_t c = image->Get24BitColor();
          unsigned char *p = row + (x - sx) * 3;
          // The bitmap wants blue, green, red, and the colour word holds blue in bits 16 to 23 and
          // red in the lowest byte: 0xFF8000 is stored as FF, 80, 00.
          p[0] = static_cast<unsigned char>(c >> 16);
          p[1] = static_cast<unsigned char>(c >> 8);
          p[2] = static_cast<unsigned char>(c);
        }
      }
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = sw;
  // A negative height marks the rows as top-down, matching the order in which they were filled; a
  // positive one would draw the picture upside down.
  info.bmiHeader.biHeight = -sh;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // The whole buffer is the source, so its origin is 0, 0 and not sx, sy; differing destination
  // sizes scale the picture.
  StretchDIBits(dc, dx, dy, dw, dh, 0, 0, sw, sh, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void OsCopyAll(void *h, void *source) {
  UCVOffscreen *image = Image(h), *from = Image(source);
  if (image && from) image->CopyAll(from);
}
void OsCopy(void *h, int dx, int dy, int width, int height, void *source, int sx, int sy) {
  UCVOffscreen *image = Image(h), *from = Image(source);
  if (image && from) image->Copy(dx, dy, width, height, from, sx, sy, 1);
}
void OsClear(void *h) {
  if (UCVOffscreen *image = Image(h)) image->RectFill(image->GetRect(), 1, 0);
}
int OsGetExtentRect(void *h, RECT *rect) {
  UCVOffscreen *image = Image(h);
  if (!image || !rect) return 0;
  // The image fills a local rectangle first, and the caller's is then overwritten whether or not
  // an extent was found, so the return value has to be checked.
  tagRECT out{0, 0, 0, 0};
  const int found = image->GetExtentRect(out, nullptr);
  *rect = out;
  return found ? 1 : 0;
}
int OsGetBlockSide(void *h) { return WithImage(h, 0, [](UCVOffscreen &) { return UCVOffscreen::kBlockSize; }); }
int OsGetBlockRowBytes(void *h) { return WithImage(h, 0, [](UCVOffscreen &i) { return i.GetBlockRowBytes(); }); }
int OsGetBlockCount(void *h) {
  return WithImage(h, 0, [](UCVOffscreen &i) {
    // Counts the positions of the block grid: 3 across and 2 down give 6, with valid indexes 0 to
    // 5.
    int across = 0, down = 0;
    i.GetBlockCount(&across, &down);
    return across * down;
  });
}
int OsGetBlockRect(void *h, RECT *rect, int index) {
  UCVOffscreen *image = Image(h);
  if (!image || !rect) return 0;
  *rect = RECT{0, 0, 0, 0};
  if (index < 0 || index >= OsGetBlockCount(h)) return 0;
  // Blocks at the edge can reach past the image, so the rectangle is clipped. If blocks were 256
  // wide, the second one of a 300-wide image would run from 256 to 300.
  const UCRect block = image->GetBlockRect(index) & image->GetRect();
  if (block.IsRectEmpty()) return 0;
  *rect = block;
  return 1;
}
unsigned char *OsGetBlockAddress(void *h, RECT *block) {
  UCVOffscreen *image = Image(h);
  if (!image || !block) return nullptr;
  // The address is taken at the cursor, so the cursor moves to the block's corner and stays there.
  // A plug-in in the middle of a pixel walk must place it again. Only left and top of the
  // rectangle are used.
  image->MoveCursor(block->left, block->top);
  return image->GetCurrentAddress();
}
unsigned char *OsGetCurrentAddress(void *h) {
  UCVOffscreen *image = Image(h);
  return image ? image->GetCurrentAddress() : nullptr;
}

}  // namespace

// Slot order comes from the declaration in the struct. The 40 pointers and the size word make 164
// bytes with 4-byte pointers, and 328 with 8-byte ones, where padding follows the size word.
// Blocks are square, so one function fills both block-dimension slots.
QVOffscreenCallbacks::QVOffscreenCallbacks()
    : size(sizeof(QVOffscreenCallbacks)),
      Create(OsCreate),
      Lock(OsLock),
      Unlock(OsUnlock),
      Destroy(OsDestroy),
      GetWidth(OsGetWidth),
      GetHeight(OsGetHeight),
      GetBitCount(OsGetBitCount),
      GetResolution(OsGetResolution),
      GetCursorPos(OsGetCursorPos),
      Get1BitColor(OsGet1),
      Get2BitColor(OsGet2),
      Get8BitColor(OsGet8),
      Get24BitColor(OsGet24),
      Get32BitColor(OsGet32),
      Set1BitColor(OsSet1),
      Set2BitColor(OsSet2),
      Set8BitColor(OsSet8),
      Set24BitColor(OsSet24),
      Set32BitColor(OsSet32),
      MoveCursor(OsMoveCursor),
      NextCursorX(OsNextX),
      NextCursorY(OsNextY),
      PrevCursorX(OsPrevX),
      PrevCursorY(OsPrevY),
      GetCursorPosX(OsGetCursorX),
      GetCursroPosY(OsGetCursorY),
      MoveCursorX(OsMoveCursorX),
      MoveCursorY(OsMoveCursorY),
      DrawGDI(OsDrawGDI),
      CopyAll(OsCopyAll),
      Copy(OsCopy),
      Clear(OsClear),
      GetExtentRect(OsGetExtentRect),
      GetBlockWidth(OsGetBlockSide),
      GetBlockHeight(OsGetBlockSide),
      GetBlockRowBytes(OsGetBlockRowBytes),
      GetBlockCount(OsGetBlockCount),
      GetBlockRect(OsGetBlockRect),
      GetBlockAddress(OsGetBlockAddress),
      GetCurrentAddress(OsGetCurrentAddress) {}

// ---- the archive suite ------------------------------------------------------------------------------

namespace {

// The handle must be a non-null UCArchive; unlike Image, this does no null test.
UCArchive &Ar(void *h) { return *static_cast<UCArchive *>(h); }

// Stored selects the archive operator and so the width read, while T is the type the plug-in's
// pointer has.
template <class T, class Stored = T>
void ReadValue(void *h, T *value) {
  Stored v{};
  // The value is read even when the caller passes null, so the archive still moves past it and
  // later reads stay in step.
  Ar(h) >> v;
  if (value) *value = static_cast<T>(v);
}

template <class Stored, class T>
void WriteValue(void *h, T value) {
  Ar(h) << static_cast<Stored>(value);
}

void ArRead(void *h, void *buffer, unsigned size) { Ar(h).Read(buffer, size); }

void ArReadString(void *h, char *buffer, int size) {
  UCString text;
  // The whole string is taken from the archive before the buffer is looked at, so a short or null
  // buffer does not disturb the position.
  Ar(h) >> text;
  if (!buffer || size <= 0) return;
  const char *s = text.GetStr();
  const int length = text.GetLength();
  int n = 0;
  while (n < length) {
    // A lead byte and its follower count as one step of two; a lead byte that ends the text counts
    // as one, which keeps the index inside the string.
    const int step = ulIsCP932LeadByte(static_cast<unsigned char>(s[n])) && n + 1 < length ? 2 : 1;
    // One byte stays reserved for the terminator. With size 3 and a text of one single-byte and
    // one double-byte character, n stops at 1, since 1 + 2 exceeds 2.
    if (n + step > size - 1) break;
    n += step;
  }
  std::copy(s, s + n, buffer);
  // Since n is at most size - 1, this writes at least one zero, and it clears the rest of the
  // buffer too.
  std::fill(buffer + n, buffer + size, '\0');
}

void ArWrite(void *h, const void *data, unsigned size) { Ar(h).Write(data, size); }
// Null is written as an empty string, not skipped, so a matching ReadString still finds its entry.
void ArWriteString(void *h, const char *text) { Ar(h) << UCString(text ? text : ""); }
void ArFlush(void *h) { Ar(h).DoFlush(); }
unsigned ArSeek(void *h, int offset, unsigned origin) { return Ar(h).Seek(offset, origin); }
unsigned ArGetPosition(void *h) { return Ar(h).GetPosition(); }
int ArGetLength(void *h) { return static_cast<int>(Ar(h).GetLength()); }
int ArIsLoading(void *h) { return Ar(h).IsLoading(); }
int ArIsSaving(void *h) { return Ar(h).IsSaving(); }
void ArBeginSection(void *h) { Ar(h).BeginSection(); }
void ArEndSection(void *h) { Ar(h).EndSection(); }
void ArSeekSection(void *h) { Ar(h).SeekSection(); }
unsigned ArGetSectionSize(void *h) { return Ar(h).GetSectionSize(); }
unsigned ArGetRemainingSectionSize(void *h) { return Ar(h).GetRemainingSectionSize(); }

}  // namespace

// The two template arguments swap roles: ReadValue names the plug-in's type first, WriteValue the
// stored one. The 29 pointers and the size word make 120 bytes with 4-byte pointers and 240 with
// 8-byte ones.
QVArchiveCallbacks::QVArchiveCallbacks()
    : size(sizeof(QVArchiveCallbacks)),
      Read(ArRead),
      ReadUChar(ReadValue<unsigned char>),
      ReadUShort(ReadValue<unsigned short, uint16_t>),
      ReadULong(ReadValue<uint32_t>),
      ReadFloat(ReadValue<float>),
      ReadDouble(ReadValue<double>),
      ReadShort(ReadValue<short, int16_t>),
      ReadInt(ReadValue<int, int32_t>),
      ReadString(ArReadString),
      Write(ArWrite),
      WriteUChar(WriteValue<unsigned char, unsigned char>),
      WriteUShort(WriteValue<uint16_t, unsigned short>),
      WriteULong(WriteValue<uint32_t, uint32_t>),
      WriteFloat(WriteValue<float, float>),
      WriteDouble(WriteValue<double, double>),
      WriteShort(WriteValue<int16_t, short>),
      WriteInt(WriteValue<int32_t, int>),
      WriteString(ArWriteString),
      Flush(ArFlush),
      Seek(ArSeek),
      GetPosition(ArGetPosition),
      GetLength(ArGetLength),
      IsLoading(ArIsLoading),
      IsSaving(ArIsSaving),
      BeginSection(ArBeginSection),
      EndSection(ArEndSection),
      SeekSection(ArSeekSection),
      GetSectionSize(ArGetSectionSize),
      GetRemainingSectionSize(ArGetRemainingSectionSize) {}
