// A colour as alpha, red, green and blue ints in 8-bit (0-255) or 16-bit (0-65535) channels.
#pragma once

#include <algorithm>
#include <cstdint>

// Both depths share the same int fields, and m_b16Bit alone tells which scale they are on.
// SetColor and SetColor64 set that flag together with the channels. The single-channel setters and
// the getters neither clamp nor rescale, so the caller has to match the current depth or call
// Convert first.
class UCComplexColor {
 public:
  UCComplexColor() = default;
  UCComplexColor(const UCComplexColor &) = default;
  UCComplexColor &operator=(const UCComplexColor &) = default;
  explicit UCComplexColor(uint32_t c) { SetColor(c); }
  explicit UCComplexColor(uint64_t c) { SetColor64(c); }

  // Red goes in the low byte and alpha in the high one. Channels are not masked, so they must lie
  // within 0-255: a red of 256 would set the lowest bit of green.
  uint32_t GetColor() const {
    return uint32_t(m_nA) << 24 | uint32_t(m_nB) << 16 | uint32_t(m_nG) << 8 | uint32_t(m_nR);
  }
  uint64_t GetColor64() const {
    return uint64_t(uint32_t(m_nR)) | uint64_t(uint32_t(m_nG)) << 16 | uint64_t(uint32_t(m_nB)) << 32 |
           uint64_t(uint32_t(m_nA)) << 48;
  }
  void SetColor(uint32_t c) { SetColor(int(c >> 24), int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
  void SetColor(int a, int r, int g, int b) { Set(0, a, r, g, b); }
  void SetColor64(uint64_t c) {
    SetColor64(int((c >> 48) & 0xFFFF), int(c & 0xFFFF), int((c >> 16) & 0xFFFF), int((c >> 32) & 0xFFFF));
  }
  void SetColor64(int a, int r, int g, int b) { Set(1, a, r, g, b); }

  int Is16Bit() const { return m_b16Bit; }
  int GetA() const { return m_nA; }
  int GetA64() const { return m_nA; }
  int GetOpacity() const { return m_nA; }
  int GetOpacity64() const { return m_nA; }
  int GetR() const { return m_nR; }
  int GetR64() const { return m_nR; }
  int GetG() const { return m_nG; }
  int GetG64() const { return m_nG; }
  int GetB() const { return m_nB; }
  int GetB64() const { return m_nB; }
  void SetA(int v) { m_nA = v; }
  void SetR(int v) { m_nR = v; }
  void SetG(int v) { m_nG = v; }
  void SetB(int v) { m_nB = v; }

  int GetBrightness() const { return std::max({m_nR, m_nG, m_nB}); }
  // The ink density of the colour.
  int GetInvertBrightness() const { return ((m_nA + 1) * (256 - GetBrightness())) >> 8; }
  // Multiplying by 257 takes 255 to exactly 65535, and the shift by 8 undoes it: 128 becomes
  // 32896, then 128 again. Asking for the depth already held changes nothing, so repeated calls do
  // not scale twice.
  void Convert(int to16) {
    if ((m_b16Bit != 0) == (to16 != 0)) return;
    if (to16) {
      m_nA *= 257;
      m_nR *= 257;
      m_nG *= 257;
      m_nB *= 257;
    } else {
      m_nA >>= 8;
      m_nR >>= 8;
      m_nG >>= 8;
      m_nB >>= 8;
    }
    m_b16Bit = to16 ? 1 : 0;
  }

 private:
  void Set(int is16, int a, int r, int g, int b) {
    m_b16Bit = is16;
    m_nA = a;
    m_nR = r;
    m_nG = g;
    m_nB = b;
  }

  int m_b16Bit = 0;
  int m_nA = 0;
  int m_nR = 0;
  int m_nG = 0;
  int m_nB = 0;
};
