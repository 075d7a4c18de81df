/*
 * Converts single pixels between the form a caller asks for and the depth of the cursor's image.
 * The 1- and 8-bit forms are densities, where the high value is black, while the 24- and 32-bit
 * forms are colours with red in the lowest byte. Getters and setters switch on the image depth,
 * and colours become densities through their channel sum, split between black and white at 381.
 * For an unknown depth the getters return 0 and the setters write nothing.
 */
#include "common/offscreen/ucoffscreencursor.h"

namespace {

// The density of a colour: 255 for black, 0 for white.
BYTE DensityOf(int sum) { return static_cast<BYTE>(static_cast<int>(255.0 - 0.333 * sum)); }

// Ranges from 0 to 765; the top byte, alpha, is left out. A sum of 381 gives density 128 and 382
// gives 127, so the 1-bit limit of 381 and the 8-bit limit of 127 agree.
int SumOf(DWORD color) { return static_cast<int>((color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF)); }

}  // namespace

void UCOffscreenCursor::SetBit(bool black) {
  // Both masks touch one bit, so the seven neighbouring pixels in the byte keep their values.
  if (black)
    *m_cur |= UCOffscreen::cbBitArray[m_bit];
  else
    *m_cur &= UCOffscreen::cbXorBitArray[m_bit];
}

// A grey colour of a 24- or 32-bit pixel; alpha takes the same value.
void UCOffscreenCursor::SetGrey(BYTE v) {
  GetRReference() = GetGReference() = GetBReference() = v;
  if (m_image->GetBitCount() == 32) GetAReference() = v;
}

BYTE UCOffscreenCursor::Get1BitPixel() const {
  switch (m_image->GetBitCount()) {
    case 1:
      return (*m_cur & UCOffscreen::cbBitArray[m_bit]) ? 1 : 0;
    case 8:
      return *m_cur > 127 ? 1 : 0;
    case 24:
    case 32:
      return GetRConstReference() + GetGConstReference() + GetBConstReference() > 381 ? 0 : 1;
    default:
      return 0;
  }
}

BYTE UCOffscreenCursor::Get8BitPixel() const {
  switch (m_image->GetBitCount()) {
    case 1:
      return (*m_cur & UCOffscreen::cbBitArray[m_bit]) ? 255 : 0;
    case 8:
      return *m_cur;
    case 24:
    case 32:
      return DensityOf(GetRConstReference() + GetGConstReference() + GetBConstReference());
    default:
      return 0;
  }
}

DWORD UCOffscreenCursor::Get24BitPixel() const {
  switch (m_image->GetBitCount()) {
    case 1:
      return (*m_cur & UCOffscreen::cbBitArray[m_bit]) ? 0x000000 : 0xFFFFFF;
    case 8:
      // Multiplying by 0x010101 repeats the grey in the three channels: density 200 gives 55,
      // which is 0x373737.
      return static_cast<DWORD>(255 - *m_cur) * 0x010101;
    case 24:
    case 32:
      return static_cast<DWORD>(GetBConstReference()) << 16 | static_cast<DWORD>(GetGConstReference()) << 8 |
             GetRConstReference();
    default:
      return 0;
  }
}

DWORD UCOffscreenCursor::Get32BitPixel() const {
  switch (m_image->GetBitCount()) {
    case 1:
    case 8:
    case 24:
      // Depths without alpha read as opaque.
      return 0xFF000000 | Get24BitPixel();
    case 32:
      return static_cast<DWORD>(GetAConstReference()) << 24 | Get24BitPixel();
    default:
      return 0;
  }
}

void UCOffscreenCursor::Set1BitPixel(const BYTE &value) {
  switch (m_image->GetBitCount()) {
    case 1:
      // Only the value 1 means black; other values are written as white.
      SetBit(value == 1);
      break;
    case 8:
      *m_cur = value == 1 ? 255 : 0;
      break;
    case 24:
    case 32:
      SetGrey(value == 1 ? 0 : 255);
      break;
    default:
      break;
  }
}

void UCOffscreenCursor::Set8BitPixel(const BYTE &value) {
  switch (m_image->GetBitCount()) {
    case 1:
      SetBit(value >= 128);
      break;
    case 8:
      *m_cur = value;
      break;
    case 24:
    case 32:
      // The inversion turns density into light. Reading the grey back through DensityOf returns
      // the same density: 200 is stored as 55, the sum is 165, and 255 - 54.945 is cut to 200.
      SetGrey(static_cast<BYTE>(255 - value));
      break;
    default:
      break;
  }
}

void UCOffscreenCursor::Set24BitPixel(const DWORD &color) {
  switch (m_image->GetBitCount()) {
    case 1:
      SetBit(SumOf(color) <= 381);
      break;
    case 8:
      *m_cur = DensityOf(SumOf(color));
      break;
    case 24:
    case 32:
      GetRReference() = static_cast<BYTE>(color);
      GetGReference() = static_cast<BYTE>(color >> 8);
      GetBReference() = static_cast<BYTE>(color >> 16);
      // A colour without alpha makes the pixel opaque, unlike SetGrey, which gives alpha the grey
      // value.
      if (m_image->GetBitCount() == 32) GetAReference() = 255;
      break;
    default:
      break;
  }
}

void UCOffscreenCursor::Set32BitPixel(const DWORD &color) {
  if (m_image->GetBitCount() != 32) {
    Set24BitPixel(color);  // alpha has nowhere to go
    return;
  }
  GetRReference() = static_cast<BYTE>(color);
  GetGReference() = static_cast<BYTE>(color >> 8);
  GetBReference() = static_cast<BYTE>(color >> 16);
  GetAReference() = static_cast<BYTE>(color >> 24);
}

void UCOffscreenCursor::GetRGBAReference(BYTE *&r, BYTE *&g, BYTE *&b, BYTE *&a) {
  const int bits = m_image->GetBitCount();
  // At 1 and 8 bits none of the pointers is set, so the caller must give them a known value
  // beforehand.
  if (bits != 24 && bits != 32) return;
  r = &GetRReference();
  g = &GetGReference();
  b = &GetBReference();
  if (m_image->GetPixelSize() == 4) a = &GetAReference();
}
