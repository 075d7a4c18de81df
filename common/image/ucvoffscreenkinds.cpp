// The six kinds of tiled image. Sections: shared formulas; 1-bit; 2-bit; 8-bit; 16-bit; 24-bit; 32-bit.
// Colour values hold red in bits 0-7, green 8-15, blue 16-23 and alpha 24-31; pixels in memory are
// stored blue first.
#include "common/image/ucvoffscreenkinds.h"

#include <cstring>

#include "common/image/ucvoffscreen_p.h"

using namespace ucvoffscreen_p;

// ---- 1-bit: one bit a pixel, the leftmost in bit 7; 1 is ink

UCVOffscreen1Bit::UCVOffscreen1Bit() {
  // The qualified call names this class's own Initialize, which is also as far as virtual dispatch
  // reaches inside a constructor. The fields are set after it, so the values below stand whatever
  // Initialize leaves in them.
  UCVOffscreen1Bit::Initialize();
  m_bAllowBreak = 0;
  m_nBitCount = 1;
  m_crIndex[0] = 0;
  // The ink entry, opaque black. Get32BitColorFast reads it for a set bit, while the 16-bit and
  // 24-bit getters answer with fixed values and do not follow a change made here.
  m_crIndex[1] = 0xFF000000;
}
// Destroy is called at this level because the object is still of this kind; once the base
// destructor runs, virtual calls no longer reach the overrides of this class.
UCVOffscreen1Bit::~UCVOffscreen1Bit() { Destroy(); }
void UCVOffscreen1Bit::Initialize() { InitializeKind(1, 0x00FFFFFF); }

// A null block means the one under the cursor, and with neither there is nothing to do. The clear
// byte covers eight pixels at once: 0 leaves them all blank and 255 makes them all ink, but any
// other value would lay down a pattern.
void UCVOffscreen1Bit::ClearBlock(unsigned char *block) {
  if (!block) block = m_cursor.m_pBase;
  if (block) std::memset(block, m_bClearColor, size_t(GetBlockBytes()));
}

// The Fast getters of every kind expect a pixel under the cursor. The plain getters generated at
// the end of the file test m_pCur first and only then come here.
unsigned char UCVOffscreen1Bit::Get1BitColorFast() const { return Bit1(); }
unsigned char UCVOffscreen1Bit::Get2BitColorFast() const { return Bit1() ? 3 : 0; }
unsigned char UCVOffscreen1Bit::Get8BitColorFast() const { return Bit1() ? 255 : 0; }
uint32_t UCVOffscreen1Bit::Get16BitColorFast() const { return Bit1() ? 0xFF000000u : 0u; }
// A 24-bit value has no alpha to say "nothing here", so a blank pixel has to read as white.
uint32_t UCVOffscreen1Bit::Get24BitColorFast() const { return Bit1() ? 0u : 0x00FFFFFFu; }
// Eight pixels share a byte, so an address cannot single one out. The argument is ignored and the
// cursor's pixel is read through the checked getter.
uint32_t UCVOffscreen1Bit::Get24BitColorAddress(unsigned char *) const { return Get24BitColor(); }
uint32_t UCVOffscreen1Bit::Get32BitColorFast() const { return Bit1() ? m_crIndex[1] : 0u; }
uint32_t UCVOffscreen1Bit::GetColor() const { return Get1BitColor(); }
unsigned char UCVOffscreen1Bit::Get8BitImageFast() const { return Get8BitColorFast(); }
uint32_t UCVOffscreen1Bit::Get24BitImageFast() const { return Get24BitColorFast(); }
// There is no alpha in this layout, so the mask reports full coverage for ink and blank pixels
// alike.
unsigned char UCVOffscreen1Bit::Get8BitMaskFast() const { return 255; }

void UCVOffscreen1Bit::SetColor(uint32_t c) { Set1BitColor(static_cast<unsigned char>(c)); }
void UCVOffscreen1Bit::Set1BitColor(unsigned char x) { PutBit1(x != 0); }
// Both opaque 2-bit values, white as well as black, turn into ink; 0 and the undefined 1 turn into
// blank.
void UCVOffscreen1Bit::Set2BitColor(unsigned char x) { PutBit1(x == 2 || x == 3); }
// The comparison is strict, here and in the other threshold tests for ink: a density equal to the
// threshold stays blank.
void UCVOffscreen1Bit::Set8BitColor(unsigned char x) { PutBit1(x > m_nMonoTransThreshold); }
void UCVOffscreen1Bit::Set16BitColor(uint32_t c) {
  // Ink density is the inverted grey weighted by alpha. Adding 1 to alpha makes 255 a factor of
  // exactly 256, so opaque black keeps 255; black at alpha 127 gives 255 * 128 >> 8 = 127.
  PutBit1(int(((255 - Grey16(c)) * (Alpha(c) + 1)) >> 8) > m_nMonoTransThreshold);
}
void UCVOffscreen1Bit::Set24BitColor(uint32_t c) { PutBit1(255 - LumC(c) > m_nMonoTransThreshold); }
void UCVOffscreen1Bit::Set32BitColor(uint32_t c) { PutBit1(InkC(c) > m_nMonoTransThreshold); }
// GetColor returns the source's native value and SetColor takes this kind's, with no conversion
// between them, so the source should be of the same depth. Other depths have to go through a
// getter and setter of a common depth.
void UCVOffscreen1Bit::CopyCurrentColor(UCVOffscreen *source) { SetColor(source->GetColor()); }
void UCVOffscreen1Bit::CopyCurrentColorFast(UCVOffscreen *source) { SetColor(source->GetColor()); }
// Uses the same test as Set32BitColor, so converting a colour once and passing the result to
// SetColor for many pixels writes the same bit as Set32BitColor would.
uint32_t UCVOffscreen1Bit::MakeNativeColor(uint32_t c) const { return InkC(c) > m_nMonoTransThreshold ? 1u : 0u; }

// The cursor is rounded down to the corner of its cell, x to a multiple of 4 and y to a multiple
// of 2, then made relative to the block. This needs blocks that start at such multiples, or the
// offsets could turn negative. The upper row supplies the high four bits and the lower row the low
// four. Without a block the value is 0.
unsigned char UCVOffscreen1Bit::GetSpecialty8BitColor() const {
  const unsigned char *base = m_cursor.m_pBase;
  if (!base) return 0;
  const int x0 = (m_cursor.m_x & ~3) - m_cursor.m_nBlockLeft;
  const int y0 = (m_cursor.m_y & ~1) - m_cursor.m_nBlockTop;
  // A byte holds two cells side by side, the left one in its high bits. With the block at 0 and x
  // = 13, x0 is 12: byte 1, bit 2 set, so the shift is 0 and the low half is taken.
  const int shift = (x0 & 4) ? 0 : 4;
  const unsigned char *p = base + size_t(y0) * size_t(m_nBlockRowBytes) + (x0 >> 3);
  const unsigned hi = (p[0] >> shift) & 0xF;
  const unsigned lo = (p[m_nBlockRowBytes] >> shift) & 0xF;
  return static_cast<unsigned char>(hi << 4 | lo);
}

// The inverse of GetSpecialty8BitColor, with the same cell and shift arithmetic; the two must be
// changed together. For v = 0xA5 the upper row gets 0xA and the lower row 0x5.
void UCVOffscreen1Bit::SetSpecialty8BitColor(unsigned char v) {
  unsigned char *base = m_cursor.m_pBase;
  if (!base) return;
  const int x0 = (m_cursor.m_x & ~3) - m_cursor.m_nBlockLeft;
  const int y0 = (m_cursor.m_y & ~1) - m_cursor.m_nBlockTop;
  const int shift = (x0 & 4) ? 0 : 4;
  unsigned char *p = base + size_t(y0) * size_t(m_nBlockRowBytes) + (x0 >> 3);
  // Protects the neighbouring cell in the same byte: a shift of 4 keeps 0x0F, a shift of 0 keeps
  // 0xF0.
  const unsigned char keep = static_cast<unsigned char>(~(0xF << shift));
  p[0] = static_cast<unsigned char>((p[0] & keep) | ((v >> 4) << shift));
  p[m_nBlockRowBytes] = static_cast<unsigned char>((p[m_nBlockRowBytes] & keep) | ((v & 0xF) << shift));
}

// ---- 2-bit: two bits a pixel, the leftmost in bits 7-6; 0 transparent, 1 not defined, 2 white, 3 black

UCVOffscreen2Bit::UCVOffscreen2Bit() {
  UCVOffscreen2Bit::Initialize();
  m_bAllowBreak = 0;
  m_nBitCount = 2;
  m_crIndex[0] = 0;
  // The undefined value 1 has the same empty colour as transparent.
  m_crIndex[1] = 0;
  m_crIndex[2] = 0xFFFFFFFF;
  m_crIndex[3] = 0xFF000000;
}
UCVOffscreen2Bit::~UCVOffscreen2Bit() { Destroy(); }
void UCVOffscreen2Bit::Initialize() { InitializeKind(2, 0x00FFFFFF); }

// Clears to 0 and does not consult m_bClearColor, unlike the 1-bit and 8-bit kinds. A zero byte is
// four transparent pixels.
void UCVOffscreen2Bit::ClearBlock(unsigned char *block) {
  if (!block) block = m_cursor.m_pBase;
  if (block) std::memset(block, 0, size_t(GetBlockBytes()));
}

// Only black counts as ink. White reads as 0, just like transparent, so the difference between
// them is lost at this depth.
unsigned char UCVOffscreen2Bit::Get1BitColorFast() const { return Bit2() == 3 ? 1 : 0; }
unsigned char UCVOffscreen2Bit::Get2BitColorFast() const {
  // An undefined 1 found in memory is reported as transparent, so callers meet only 0, 2 and 3.
  unsigned char v = Bit2();
  return v == 1 ? 0 : v;
}
unsigned char UCVOffscreen2Bit::Get8BitColorFast() const { return Bit2() == 3 ? 255 : 0; }
uint32_t UCVOffscreen2Bit::Get16BitColorFast() const {
  unsigned char v = Bit2();
  return v == 3 ? 0xFF000000u : (v == 2 ? 0xFFFFFFFFu : 0u);
}
uint32_t UCVOffscreen2Bit::Get24BitColorFast() const { return Bit2() == 3 ? 0u : 0x00FFFFFFu; }
uint32_t UCVOffscreen2Bit::Get24BitColorAddress(unsigned char *) const { return Get24BitColor(); }
uint32_t UCVOffscreen2Bit::Get32BitColorFast() const {
  unsigned char v = Bit2();
  // White and black come from the colour table; 0 and 1 both fall through to fully transparent.
  return v == 3 ? m_crIndex[3] : (v == 2 ? m_crIndex[2] : 0u);
}
uint32_t UCVOffscreen2Bit::GetColor() const { return Get2BitColor(); }
// The image and mask getters split the value into its two bits: the low one tells black from
// white, the high one tells covered from empty. Black is 3 (both set) and white is 2 (high bit
// only), so the image value is meaningful where the mask is 255.
unsigned char UCVOffscreen2Bit::Get8BitImageFast() const { return (Bit2() & 1) ? 255 : 0; }
uint32_t UCVOffscreen2Bit::Get24BitImageFast() const { return (Bit2() & 1) ? 0u : 0x00FFFFFFu; }
unsigned char UCVOffscreen2Bit::Get8BitMaskFast() const { return (Bit2() & 2) ? 255 : 0; }

void UCVOffscreen2Bit::SetColor(uint32_t c) { Set2BitColor(static_cast<unsigned char>(c)); }
void UCVOffscreen2Bit::Set1BitColor(unsigned char x) { PutBit2(x ? 3 : 0); }
void UCVOffscreen2Bit::Set2BitColor(unsigned char x) {
  // SetColor arrives here too, so with no pixel under the cursor both do nothing. Values other
  // than 2 and 3 are stored as 0, which keeps the undefined 1 out of the image.
  if (!m_cursor.m_pCur) return;
  PutBit2((x == 2 || x == 3) ? x : 0);
}
void UCVOffscreen2Bit::Set8BitColor(unsigned char x) { PutBit2(x > m_nMonoTransThreshold ? 3 : 0); }
void UCVOffscreen2Bit::Set16BitColor(uint32_t c) {
  // Alpha is tested before grey: at or below the transparency threshold the pixel is empty
  // whatever its shade. Only then does the black and white threshold choose, a grey equal to it
  // becoming white.
  PutBit2(int(Alpha(c)) <= m_nMonoTransThreshold ? 0 : (int(Grey16(c)) < m_nMonoBWThreshold ? 3 : 2));
}
void UCVOffscreen2Bit::Set24BitColor(uint32_t c) { PutBit2(LumC(c) < m_nMonoBWThreshold ? 0 : 2); }
// Goes through MakeNativeColor, so a colour set directly and one converted beforehand for SetColor
// cannot come out differently.
void UCVOffscreen2Bit::Set32BitColor(uint32_t c) { PutBit2(static_cast<unsigned char>(MakeNativeColor(c))); }
void UCVOffscreen2Bit::CopyCurrentColor(UCVOffscreen *source) { SetColor(source->GetColor()); }
void UCVOffscreen2Bit::CopyCurrentColorFast(UCVOffscreen *source) { SetColor(source->GetColor()); }
uint32_t UCVOffscreen2Bit::MakeNativeColor(uint32_t c) const {
  if (int(Alpha(c)) <= m_nMonoTransThreshold) return 0;
  return LumC(c) < m_nMonoBWThreshold ? 3u : 2u;
}

// ---- 8-bit: one byte of ink density

UCVOffscreen8Bit::UCVOffscreen8Bit() {
  UCVOffscreen8Bit::Initialize();
  m_bAllowBreak = 0;
  m_nBitCount = 8;
  m_crIndex[0] = 0;
  // The ink colour. Get32BitColorFast takes only its lower 24 bits, since the alpha there comes
  // from the pixel's density.
  m_crIndex[1] = 0xFF000000;
}
UCVOffscreen8Bit::~UCVOffscreen8Bit() { Destroy(); }
void UCVOffscreen8Bit::Initialize() { InitializeKind(8, 0x00FFFFFF); }

void UCVOffscreen8Bit::ClearBlock(unsigned char *block) {
  if (!block) block = m_cursor.m_pBase;
  if (block) std::memset(block, m_bClearColor, size_t(GetBlockBytes()));
}

// Every kind steps the same way, with its pixel size fixed at compile time.
#define QV_KIND_STEPS(Kind, Bits)                                  \
  void Kind::NextCursorX() { StepCursorXT<Bits>(1); }              \
  void Kind::NextCursorXFastest() { AdvanceCursorXT<Bits>(1); }    \
  void Kind::PrevCursorX() { StepCursorXT<Bits>(-1); }             \
  void Kind::PrevCursorXFastest() { AdvanceCursorXT<Bits>(-1); }

// The plain getters of each kind read its own pixel directly (the kinds are final, so the Fast forms
// inline here); without a pixel they give the base's neutral values.
#define QV_KIND_GETTERS(Kind)                                                                            \
  unsigned char Kind::Get1BitColor() const { return m_cursor.m_pCur ? Get1BitColorFast() : UCVOffscreen::Get1BitColor(); } \
  unsigned char Kind::Get2BitColor() const { return m_cursor.m_pCur ? Get2BitColorFast() : UCVOffscreen::Get2BitColor(); } \
  unsigned char Kind::Get8BitColor() const { return m_cursor.m_pCur ? Get8BitColorFast() : UCVOffscreen::Get8BitColor(); } \
  uint32_t Kind::Get16BitColor() const { return m_cursor.m_pCur ? Get16BitColorFast() : UCVOffscreen::Get16BitColor(); }   \
  uint32_t Kind::Get24BitColor() const { return m_cursor.m_pCur ? Get24BitColorFast() : UCVOffscreen::Get24BitColor(); }   \
  uint32_t Kind::Get32BitColor() const { return m_cursor.m_pCur ? Get32BitColorFast() : UCVOffscreen::Get32BitColor(); }   \
  unsigned char Kind::Get8BitImage() const { return m_cursor.m_pCur ? Get8BitImageFast() : UCVOffscreen::Get8BitImage(); } \
  uint32_t Kind::Get24BitImage() const { return m_cursor.m_pCur ? Get24BitImageFast() : UCVOffscreen::Get24BitImage(); }   \
  unsigned char Kind::Get8BitMask() const { return m_cursor.m_pCur ? Get8BitMaskFast() : UCVOffscreen::Get8BitMask(); }

// The later kinds can be expanded here already because the header has declared their classes. The
// number must match the depth given in the kind's Initialize, since it sets how far a step moves
// through memory.
QV_KIND_STEPS(UCVOffscreen1Bit, 1)
QV_KIND_STEPS(UCVOffscreen2Bit, 2)
QV_KIND_STEPS(UCVOffscreen8Bit, 8)
QV_KIND_STEPS(UCVOffscreen16Bit, 16)
QV_KIND_STEPS(UCVOffscreen24Bit, 24)
QV_KIND_STEPS(UCVOffscreen32Bit, 32)
#undef QV_KIND_STEPS

unsigned char UCVOffscreen8Bit::Get1BitColorFast() const { return *m_cursor.m_pCur > m_nMonoTransThreshold ? 1 : 0; }
unsigned char UCVOffscreen8Bit::Get2BitColorFast() const { return *m_cursor.m_pCur > m_nMonoTransThreshold ? 3 : 0; }
unsigned char UCVOffscreen8Bit::Get8BitColorFast() const { return *m_cursor.m_pCur; }
// Density becomes the alpha of black: ink 128 reads as 0x80000000.
uint32_t UCVOffscreen8Bit::Get16BitColorFast() const { return uint32_t(*m_cursor.m_pCur) << 24; }
uint32_t UCVOffscreen8Bit::Get24BitColorFast() const { return Ink8To24(*m_cursor.m_pCur); }
uint32_t UCVOffscreen8Bit::Get24BitColorAddress(unsigned char *pixel) const { return Ink8To24(*pixel); }
uint32_t UCVOffscreen8Bit::Get32BitColorFast() const {
  return uint32_t(*m_cursor.m_pCur) << 24 | (m_crIndex[1] & 0x00FFFFFF);
}
uint32_t UCVOffscreen8Bit::GetColor() const { return Get8BitColor(); }
unsigned char UCVOffscreen8Bit::Get8BitImageFast() const { return *m_cursor.m_pCur; }
uint32_t UCVOffscreen8Bit::Get24BitImageFast() const { return Get24BitColorFast(); }
unsigned char UCVOffscreen8Bit::Get8BitMaskFast() const { return 255; }

void UCVOffscreen8Bit::SetColor(uint32_t c) { Set8BitColor(static_cast<unsigned char>(c)); }
// The setters of this kind write straight through m_pCur without testing it, so the caller must
// have placed the cursor on an existing pixel.
void UCVOffscreen8Bit::Set1BitColor(unsigned char x) { *m_cursor.m_pCur = x ? 255 : 0; }
// A density cannot express opaque white, so 2 is stored as full ink just like 3.
void UCVOffscreen8Bit::Set2BitColor(unsigned char x) { *m_cursor.m_pCur = x == 0 ? 0 : 255; }
void UCVOffscreen8Bit::Set8BitColor(unsigned char x) { *m_cursor.m_pCur = x; }
// The density formula of the 1-bit kind, stored without a threshold. Grey 55 at alpha 255 gives
// 200 * 256 >> 8 = 200; at alpha 0 it gives 200 >> 8 = 0.
void UCVOffscreen8Bit::Set16BitColor(uint32_t c) {
  *m_cursor.m_pCur = static_cast<unsigned char>(((255 - Grey16(c)) * (Alpha(c) + 1)) >> 8);
}
void UCVOffscreen8Bit::Set24BitColor(uint32_t c) { *m_cursor.m_pCur = static_cast<unsigned char>(255 - LumC(c)); }
void UCVOffscreen8Bit::Set32BitColor(uint32_t c) { *m_cursor.m_pCur = static_cast<unsigned char>(InkC(c)); }
// Copies the source's byte as it stands, so it is a density only if the source is 8-bit too. A
// source without a pixel writes 0, no ink.
void UCVOffscreen8Bit::CopyCurrentColor(UCVOffscreen *source) {
  const unsigned char *s = source->GetCurrentAddress();
  *m_cursor.m_pCur = s ? *s : 0;
}
// Leaves out the test made by CopyCurrentColor: both cursors must be on a pixel.
void UCVOffscreen8Bit::CopyCurrentColorFast(UCVOffscreen *source) { *m_cursor.m_pCur = *source->GetCurrentAddress(); }
uint32_t UCVOffscreen8Bit::MakeNativeColor(uint32_t c) const { return uint32_t(InkC(c)); }

// ---- 16-bit: alpha, then grey

UCVOffscreen16Bit::UCVOffscreen16Bit() {
  UCVOffscreen16Bit::Initialize();
  m_bAllowBreak = 0;
  m_nBitCount = 16;
}
UCVOffscreen16Bit::~UCVOffscreen16Bit() { Destroy(); }
void UCVOffscreen16Bit::Initialize() { InitializeKind(16, 0); }

// The second argument is the pixel size in bytes, as in the 24-bit and 32-bit versions, because
// these kinds clear to a whole pixel and not to one repeated byte.
void UCVOffscreen16Bit::ClearBlock(unsigned char *block) { FillBlockWithClearColour(block, 2); }

// The first byte, alpha, decides alone. Grey plays no part here or in Get8BitColorFast, so an
// opaque white pixel gives the same answer as an opaque black one.
unsigned char UCVOffscreen16Bit::Get1BitColorFast() const { return m_cursor.m_pCur[0] > m_nMonoTransThreshold ? 1 : 0; }
unsigned char UCVOffscreen16Bit::Get2BitColorFast() const {
  if (m_cursor.m_pCur[0] <= m_nMonoTransThreshold) return 0;
  return m_cursor.m_pCur[1] < m_nMonoBWThreshold ? 3 : 2;
}
unsigned char UCVOffscreen16Bit::Get8BitColorFast() const { return m_cursor.m_pCur[0]; }
uint32_t UCVOffscreen16Bit::Get16BitColorFast() const { return Pixel16(m_cursor.m_pCur); }
uint32_t UCVOffscreen16Bit::Get24BitColorFast() const { return Pixel16(m_cursor.m_pCur); }
uint32_t UCVOffscreen16Bit::Get24BitColorAddress(unsigned char *pixel) const { return Pixel16(pixel); }
uint32_t UCVOffscreen16Bit::Get32BitColorFast() const { return Pixel16(m_cursor.m_pCur); }
uint32_t UCVOffscreen16Bit::GetColor() const { return Get16BitColor(); }
// Image and mask are the two bytes taken apart: grey inverted to ink here, alpha untouched in
// Get8BitMaskFast.
unsigned char UCVOffscreen16Bit::Get8BitImageFast() const { return static_cast<unsigned char>(255 - m_cursor.m_pCur[1]); }
// The multiplication repeats the grey in all three channels: 0x40 becomes 0x404040. Alpha is set
// to 255 because the coverage is reported by the mask getter.
uint32_t UCVOffscreen16Bit::Get24BitImageFast() const { return 0xFF000000u | uint32_t(m_cursor.m_pCur[1]) * 0x010101u; }
unsigned char UCVOffscreen16Bit::Get8BitMaskFast() const { return m_cursor.m_pCur[0]; }

void UCVOffscreen16Bit::SetColor(uint32_t c) { Set16BitColor(c); }
void UCVOffscreen16Bit::Set1BitColor(unsigned char x) { Put16(x ? 255 : 0, 0); }
void UCVOffscreen16Bit::Set2BitColor(unsigned char x) {
  if (x == 2)
    Put16(255, 255);
  else if (x == 3)
    Put16(255, 0);
  else
    Put16(0, 0);
}
// Density is kept as the alpha of black, so Get8BitColorFast returns the same number again.
void UCVOffscreen16Bit::Set8BitColor(unsigned char x) { Put16(x, 0); }
void UCVOffscreen16Bit::Set16BitColor(uint32_t c) { Put16(Alpha(c), Grey16(c)); }
void UCVOffscreen16Bit::Set24BitColor(uint32_t c) { Put16(255, static_cast<unsigned char>(LumC(c))); }
void UCVOffscreen16Bit::Set32BitColor(uint32_t c) { Put16(Alpha(c), static_cast<unsigned char>(LumC(c))); }
// Two raw bytes are copied, so the source must have the same alpha and grey layout. A missing
// source pixel becomes fully transparent.
void UCVOffscreen16Bit::CopyCurrentColor(UCVOffscreen *source) {
  const unsigned char *s = source->GetCurrentAddress();
  if (s)
    Put16(s[0], s[1]);
  else
    Put16(0, 0);
}
void UCVOffscreen16Bit::CopyCurrentColorFast(UCVOffscreen *source) {
  const unsigned char *s = source->GetCurrentAddress();
  Put16(s[0], s[1]);
}
// The native value carries the luminance once, in bits 16-23, and not in every channel; it is
// meant for SetColor and is not a displayable colour.
uint32_t UCVOffscreen16Bit::MakeNativeColor(uint32_t c) const { return (c & 0xFF000000u) | uint32_t(LumC(c)) << 16; }

// ---- 24-bit: blue, green, red

UCVOffscreen24Bit::UCVOffscreen24Bit() {
  UCVOffscreen24Bit::Initialize();
  m_bAllowBreak = 0;
  m_nBitCount = 24;
}
UCVOffscreen24Bit::~UCVOffscreen24Bit() { Destroy(); }
void UCVOffscreen24Bit::Initialize() { InitializeKind(24, 0x00FFFFFF); }

void UCVOffscreen24Bit::ClearBlock(unsigned char *block) { FillBlockWithClearColour(block, 3); }

unsigned char UCVOffscreen24Bit::Get1BitColorFast() const { return LumP(m_cursor.m_pCur) > m_nMonoTransThreshold ? 1 : 0; }
// Without alpha no pixel can be transparent, so the answer is 2 or 3 and never 0.
unsigned char UCVOffscreen24Bit::Get2BitColorFast() const { return LumP(m_cursor.m_pCur) < m_nMonoBWThreshold ? 3 : 2; }
// Ink is the inverted luminance: white gives 0, black gives 255.
unsigned char UCVOffscreen24Bit::Get8BitColorFast() const { return static_cast<unsigned char>(255 - LumP(m_cursor.m_pCur)); }
uint32_t UCVOffscreen24Bit::Get16BitColorFast() const { return 0xFF000000u | ColourP(m_cursor.m_pCur); }
uint32_t UCVOffscreen24Bit::Get24BitColorFast() const { return ColourP(m_cursor.m_pCur); }
uint32_t UCVOffscreen24Bit::Get24BitColorAddress(unsigned char *pixel) const { return ColourP(pixel); }
uint32_t UCVOffscreen24Bit::Get32BitColorFast() const { return 0xFF000000u | ColourP(m_cursor.m_pCur); }
uint32_t UCVOffscreen24Bit::GetColor() const { return Get24BitColor(); }
unsigned char UCVOffscreen24Bit::Get8BitImageFast() const { return Get8BitColorFast(); }
uint32_t UCVOffscreen24Bit::Get24BitImageFast() const { return ColourP(m_cursor.m_pCur); }
unsigned char UCVOffscreen24Bit::Get8BitMaskFast() const { return 255; }

void UCVOffscreen24Bit::SetColor(uint32_t c) { Set24BitColor(c); }
void UCVOffscreen24Bit::Set1BitColor(unsigned char x) { PutBGR(m_cursor.m_pCur, x ? 0u : 0x00FFFFFFu); }
// Transparent and undefined become white along with 2, since this layout has no empty value.
void UCVOffscreen24Bit::Set2BitColor(unsigned char x) { PutBGR(m_cursor.m_pCur, x == 3 ? 0u : 0x00FFFFFFu); }
// Density inverted to a grey: 200 gives 55, stored as 0x37 in each channel.
void UCVOffscreen24Bit::Set8BitColor(unsigned char x) { PutBGR(m_cursor.m_pCur, uint32_t(255 - x) * 0x010101u); }
void UCVOffscreen24Bit::Set16BitColor(uint32_t c) { PutBGR(m_cursor.m_pCur, c); }
void UCVOffscreen24Bit::Set24BitColor(uint32_t c) { PutBGR(m_cursor.m_pCur, c); }
void UCVOffscreen24Bit::Set32BitColor(uint32_t c) { PutBGR(m_cursor.m_pCur, c); }
// A missing source pixel is written as white, the blank of a format without alpha; the 16-bit and
// 32-bit kinds write transparent in the same case.
void UCVOffscreen24Bit::CopyCurrentColor(UCVOffscreen *source) {
  const unsigned char *s = source->GetCurrentAddress();
  if (s)
    std::memcpy(m_cursor.m_pCur, s, 3);
  else
    std::memset(m_cursor.m_pCur, 255, 3);
}
void UCVOffscreen24Bit::CopyCurrentColorFast(UCVOffscreen *source) {
  std::memcpy(m_cursor.m_pCur, source->GetCurrentAddress(), 3);
}
uint32_t UCVOffscreen24Bit::MakeNativeColor(uint32_t c) const { return c & 0x00FFFFFFu; }

// ---- 32-bit: blue, green, red, alpha

UCVOffscreen32Bit::UCVOffscreen32Bit() {
  UCVOffscreen32Bit::Initialize();
  m_bAllowBreak = 0;
  m_nBitCount = 32;
}
UCVOffscreen32Bit::~UCVOffscreen32Bit() { Destroy(); }
void UCVOffscreen32Bit::Initialize() { InitializeKind(32, 0x00FFFFFF); }

void UCVOffscreen32Bit::ClearBlock(unsigned char *block) { FillBlockWithClearColour(block, 4); }

unsigned char UCVOffscreen32Bit::Get1BitColorFast() const { return InkP(m_cursor.m_pCur) > m_nMonoTransThreshold ? 1 : 0; }
unsigned char UCVOffscreen32Bit::Get2BitColorFast() const {
  const unsigned char *p = m_cursor.m_pCur;
  // Alpha is tested first, so a nearly transparent pixel is empty however dark its colour is. The
  // luminance then separates black from white.
  if (p[3] <= m_nMonoTransThreshold) return 0;
  return LumP(p) < m_nMonoBWThreshold ? 3 : 2;
}
unsigned char UCVOffscreen32Bit::Get8BitColorFast() const { return static_cast<unsigned char>(InkP(m_cursor.m_pCur)); }
uint32_t UCVOffscreen32Bit::Get16BitColorFast() const {
  const unsigned char *p = m_cursor.m_pCur;
  // The colour is reduced to its luminance, repeated in the three channels, while alpha passes
  // unchanged.
  return uint32_t(p[3]) << 24 | uint32_t(LumP(p)) * 0x010101u;
}
uint32_t UCVOffscreen32Bit::Get24BitColorFast() const { return Premultiplied24(m_cursor.m_pCur); }
uint32_t UCVOffscreen32Bit::Get24BitColorAddress(unsigned char *pixel) const { return Premultiplied24(pixel); }
uint32_t UCVOffscreen32Bit::Get32BitColorFast() const {
  const unsigned char *p = m_cursor.m_pCur;
  return uint32_t(p[3]) << 24 | ColourP(p);
}
uint32_t UCVOffscreen32Bit::GetColor() const { return Get32BitColor(); }
unsigned char UCVOffscreen32Bit::Get8BitImageFast() const { return static_cast<unsigned char>(255 - LumP(m_cursor.m_pCur)); }
// Gives the stored colour unweighted with alpha forced to 255; Get8BitMaskFast supplies the real
// alpha. Get24BitColorFast, by contrast, returns one value from Premultiplied24.
uint32_t UCVOffscreen32Bit::Get24BitImageFast() const { return 0xFF000000u | ColourP(m_cursor.m_pCur); }
unsigned char UCVOffscreen32Bit::Get8BitMaskFast() const { return m_cursor.m_pCur[3]; }

void UCVOffscreen32Bit::SetColor(uint32_t c) { Set32BitColor(c); }
void UCVOffscreen32Bit::Set1BitColor(unsigned char x) { PutBGRA(m_cursor.m_pCur, x ? 0xFF000000u : 0u); }
void UCVOffscreen32Bit::Set2BitColor(unsigned char x) {
  PutBGRA(m_cursor.m_pCur, x == 2 ? 0xFFFFFFFFu : (x == 3 ? 0xFF000000u : 0u));
}
// Density becomes the alpha of black, as in the 16-bit kind.
void UCVOffscreen32Bit::Set8BitColor(unsigned char x) { PutBGRA(m_cursor.m_pCur, uint32_t(x) << 24); }
void UCVOffscreen32Bit::Set16BitColor(uint32_t c) { PutBGRA(m_cursor.m_pCur, c); }
// A 24-bit colour says nothing about alpha, so its top byte is replaced by 255; a plain 0x000000FF
// would otherwise be stored as invisible red.
void UCVOffscreen32Bit::Set24BitColor(uint32_t c) { PutBGRA(m_cursor.m_pCur, 0xFF000000u | (c & 0x00FFFFFFu)); }
void UCVOffscreen32Bit::Set32BitColor(uint32_t c) { PutBGRA(m_cursor.m_pCur, c); }
// Copies four raw bytes, so the source must be 32-bit as well; a missing source pixel becomes
// transparent black.
void UCVOffscreen32Bit::CopyCurrentColor(UCVOffscreen *source) {
  const unsigned char *s = source->GetCurrentAddress();
  if (s)
    std::memcpy(m_cursor.m_pCur, s, 4);
  else
    std::memset(m_cursor.m_pCur, 0, 4);
}
void UCVOffscreen32Bit::CopyCurrentColorFast(UCVOffscreen *source) {
  std::memcpy(m_cursor.m_pCur, source->GetCurrentAddress(), 4);
}
// The native form is the colour itself, so SetColor and Set32BitColor are equivalent here.
uint32_t UCVOffscreen32Bit::MakeNativeColor(uint32_t c) const { return c; }

// The fallback inside the macro is qualified with UCVOffscreen:: so that the base body runs; an
// unqualified call would come back to the same getter without end.
QV_KIND_GETTERS(UCVOffscreen1Bit)
QV_KIND_GETTERS(UCVOffscreen2Bit)
QV_KIND_GETTERS(UCVOffscreen8Bit)
QV_KIND_GETTERS(UCVOffscreen16Bit)
QV_KIND_GETTERS(UCVOffscreen24Bit)
QV_KIND_GETTERS(UCVOffscreen32Bit)
#undef QV_KIND_GETTERS
