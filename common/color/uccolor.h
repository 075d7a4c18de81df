// Colour values: the packed 32-bit colour that drawing code passes, and the 16-bit-per-channel RGB and
// HSV forms that the colour dialogs and controls work in.
#pragma once

#include <cstdint>

#include "platform/ulw/ulwtypes.h"

struct tagULRGBCOLOR16 {
  uint16_t alpha;
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};

struct tagULHSVCOLOR16 {
  uint16_t alpha;
  uint16_t hue;  // 0 to 65535 spans 0 to 360 degrees
  uint16_t saturation;
  uint16_t value;
};

// Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
class UCColor {
 public:
  UCColor() {}  // leaves the value unset: callers assign one before use
  UCColor(DWORD color) : m_color(color) {}
  UCColor(const UCColor &src) : m_color(src.m_color) {}
  UCColor(const tagULRGBCOLOR16 &rgb) { *this = rgb; }
  UCColor(const tagULHSVCOLOR16 &hsv) { *this = hsv; }
  virtual ~UCColor() {}

  UCColor &operator=(const UCColor &src) {
    m_color = src.m_color;
    return *this;
  }
  UCColor &operator=(DWORD color) {
    m_color = color;
    return *this;
  }
  UCColor &operator=(const tagULRGBCOLOR16 &rgb);
  UCColor &operator=(const tagULHSVCOLOR16 &hsv);

  void SetColor(DWORD color) { m_color = color; }
  DWORD GetColor() const { return m_color; }
  operator DWORD() const { return m_color; }

  BYTE GetChannelR() const { return static_cast<BYTE>(m_color); }
  BYTE GetChannelG() const { return static_cast<BYTE>(m_color >> 8); }
  BYTE GetChannelB() const { return static_cast<BYTE>(m_color >> 16); }
  BYTE GetChannelA() const { return static_cast<BYTE>(m_color >> 24); }
  void SetChannelR(BYTE v) { SetChannel(0, v); }
  void SetChannelG(BYTE v) { SetChannel(1, v); }
  void SetChannelB(BYTE v) { SetChannel(2, v); }
  void SetChannelA(BYTE v) { SetChannel(3, v); }
  // 0 red, 1 green, 2 blue, 3 alpha; any other index changes nothing.
  void SetChannel(unsigned index, BYTE value);

 private:
  DWORD m_color;
};

class UCRgbColor : public tagULRGBCOLOR16 {
 public:
  UCRgbColor() {}  // channels unset
  UCRgbColor(uint16_t a, uint16_t r, uint16_t g, uint16_t b) { SetColor(a, r, g, b); }
  UCRgbColor(DWORD color) { *this = color; }
  UCRgbColor(const tagULRGBCOLOR16 &src) : tagULRGBCOLOR16(src) {}
  UCRgbColor(const tagULHSVCOLOR16 &hsv) { *this = hsv; }

  UCRgbColor &operator=(const tagULRGBCOLOR16 &src) {
    static_cast<tagULRGBCOLOR16 &>(*this) = src;
    return *this;
  }
  UCRgbColor &operator=(DWORD color);
  UCRgbColor &operator=(const UCColor &color) { return *this = color.GetColor(); }
  UCRgbColor &operator=(const tagULHSVCOLOR16 &hsv);

  void SetColor(uint16_t a, uint16_t r, uint16_t g, uint16_t b) {
    alpha = a;
    red = r;
    green = g;
    blue = b;
  }
  // The packed colour of the four high bytes.
  operator DWORD() const;

  BOOL operator==(const tagULRGBCOLOR16 &o) const {
    return alpha == o.alpha && red == o.red && green == o.green && blue == o.blue;
  }
  BOOL operator!=(const tagULRGBCOLOR16 &o) const { return !(*this == o); }

  uint16_t GetChannelA() const { return alpha; }
  uint16_t GetChannelR() const { return red; }
  uint16_t GetChannelG() const { return green; }
  uint16_t GetChannelB() const { return blue; }
  void SetChannelA(uint16_t v) { alpha = v; }
  void SetChannelR(uint16_t v) { red = v; }
  void SetChannelG(uint16_t v) { green = v; }
  void SetChannelB(uint16_t v) { blue = v; }
  // 0 red, 1 green, 2 blue, 3 alpha; any other index reads 0 and writes nothing.
  uint16_t GetChannel(unsigned index) const;
  void SetChannel(unsigned index, uint16_t value);
};

// The sextant rule: a hue's sector (0..5) and fraction within it, saturation and value, all 0..1, into
// red, green and blue of 0..1. Shared by the colour conversions and the colour field's renderer.
inline void ucHsvSextant(int sector, double f, double s, double v, double &r, double &g, double &b) {
  const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
  switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
}

class UCHsvColor : public tagULHSVCOLOR16 {
 public:
  UCHsvColor() {}  // channels unset
  UCHsvColor(uint16_t a, uint16_t r, uint16_t g, uint16_t b) { *this = UCRgbColor(a, r, g, b); }
  UCHsvColor(const tagULRGBCOLOR16 &rgb) { *this = rgb; }
  UCHsvColor(DWORD color) { *this = color; }

  UCHsvColor &operator=(const tagULRGBCOLOR16 &rgb);
  UCHsvColor &operator=(DWORD color) { return *this = UCRgbColor(color); }

  void SetColor(uint16_t a, uint16_t h, uint16_t s, uint16_t v) {
    alpha = a;
    hue = h;
    saturation = s;
    value = v;
  }
  operator DWORD() const { return UCRgbColor(*this); }
  operator tagULRGBCOLOR16() const { return UCRgbColor(*this); }

  uint16_t GetChannelA() const { return alpha; }
  uint16_t GetChannelH() const { return hue; }
  uint16_t GetChannelS() const { return saturation; }
  uint16_t GetChannelV() const { return value; }
  void SetChannelA(uint16_t v) { alpha = v; }
  void SetChannelH(uint16_t v) { hue = v; }
  void SetChannelS(uint16_t v) { saturation = v; }
  void SetChannelV(uint16_t v) { value = v; }
  // 0 hue, 1 saturation, 2 value, 3 alpha; any other index reads 0 and writes nothing.
  uint16_t GetChannel(unsigned index) const;
  void SetChannel(unsigned index, uint16_t value);
};
