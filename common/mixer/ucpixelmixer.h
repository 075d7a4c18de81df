// Pixel mixers: how one new value (a brush colour, a pattern sample) combines with one existing pixel.
// A chain runs from optional filter kinds (Gaussian fall-off, ordered dither) to one terminal kind.
// 8-bit pixels are ink densities; 32-bit values hold red in bits 0-7 ... alpha in bits 24-31.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"

class UCVOffscreen;

class UCPixelMixer {
 public:
  UCPixelMixer() = default;
  UCPixelMixer(const UCPixelMixer &) = default;
  UCPixelMixer &operator=(const UCPixelMixer &) = default;

  // The base stores the value or colour unchanged and ignores the weight.
  virtual void Do2Bit(unsigned char *pixel, unsigned char value, unsigned char alpha);
  virtual void Do8Bit(unsigned char *pixel, unsigned char value, unsigned char alpha);
  virtual void Do24Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha);
  virtual void Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha);

  void SetNext(UCPixelMixer *next) { m_pNext = next; }
  UCPixelMixer *GetNext() const { return m_pNext; }
  void SetChannelRange(int lower, int upper) {
    m_nLower = lower;
    m_nUpper = upper;
    m_nUpper16 = upper * 257;
  }
  void SetNotChangeAlpha(int on) { m_bNotChangeAlpha = on; }
  int IsNotChangeAlpha() const { return m_bNotChangeAlpha; }

 protected:
  void Do2BitNext(unsigned char *pixel, unsigned char value, unsigned char alpha) {
    if (m_pNext) m_pNext->Do2Bit(pixel, value, alpha);
  }
  void Do8BitNext(unsigned char *pixel, unsigned char value, unsigned char alpha) {
    if (m_pNext) m_pNext->Do8Bit(pixel, value, alpha);
  }
  void Do24BitNext(uint32_t *pixel, uint32_t colour, unsigned char alpha) {
    if (m_pNext) m_pNext->Do24Bit(pixel, colour, alpha);
  }
  void Do32BitNext(uint32_t *pixel, uint32_t colour, unsigned char alpha) {
    if (m_pNext) m_pNext->Do32Bit(pixel, colour, alpha);
  }
  static int AddColorChannel(int a, int b, int limit) { return a + b < limit ? a + b : limit; }
  static int SubtractColorChannel(int a, int b) { return a - b > 0 ? a - b : 0; }

  UCPixelMixer *m_pNext = nullptr;
  int m_nLower = 0;
  int m_nUpper = 255;
  int m_nUpper16 = 65535;
  int m_bNotChangeAlpha = 0;
};

// The normal over operator; 8-bit densities accumulate as a union.
class UCPixelMixerBlend : public UCPixelMixer {
 public:
  void Do8Bit(unsigned char *pixel, unsigned char value, unsigned char alpha) override;
  void Do24Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;
  void Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;
};

// The blend's 32-bit rule for one colour over many pixels in memory order (blue, green, red, alpha
// bytes), giving what Do32Bit gives. The real-number branch is kept as a table per pair of weighted and
// pixel alpha while pixels repeat that pair, so runs of equal alpha cost a table look-up per channel.
class UCBlend32 {
 public:
  UCBlend32(uint32_t colour, int notChangeAlpha);

  // in and out may be the same pixel.
  void Do(const unsigned char *in, unsigned char *out, unsigned alpha) {
    if (m_nA == 0) {
      if (in != out) CopyPixel(in, out);
      return;
    }
    const unsigned a = alpha == 255 ? m_nA : m_nA * alpha / 255;
    const unsigned dA = in[3];
    if (a == 255) {
      out[0] = m_bgr[0];
      out[1] = m_bgr[1];
      out[2] = m_bgr[2];
      out[3] = m_bKeepAlpha ? static_cast<unsigned char>(dA) : static_cast<unsigned char>(m_nA);
    } else if (dA == 0) {
      out[0] = m_bgr[0];
      out[1] = m_bgr[1];
      out[2] = m_bgr[2];
      out[3] = m_bKeepAlpha ? 0 : static_cast<unsigned char>(a);
    } else if (dA == 255) {
      // Blended as ink (255 - channel) so that truncation errs toward the lighter colour.
      for (int i = 0; i < 3; ++i)
        out[i] = static_cast<unsigned char>(255u - (m_ink[i] * a + (255u - in[i]) * (255u - a)) / 255u);
      out[3] = 255;
    } else if (int(a << 8 | dA) == m_nTableKey) {
      for (int i = 0; i < 3; ++i) out[i] = m_table[i][in[i]];
      out[3] = static_cast<unsigned char>(m_nTableAlpha);
    } else {
      General(in, out, a, dA);
    }
  }
  // Do over n pixels, pixel i at weight ucDiv255(mask[i] * scale) (scale 0-255); a zero mask value
  // leaves out[i] alone. A null in reads transparent white. in and out are the same row or do not overlap.
  void DoRow(const unsigned char *in, unsigned char *out, const unsigned char *mask, unsigned scale, int n);

  // The wide kernels behind DoRow that this processor runs, all giving the same bytes; the fastest, timed
  // on a sample at first use, is the one chosen. UseKernel makes DoRow use another (-1: the chosen one
  // again), so that tests can check each one.
  static int KernelCount();
  static const char *KernelName(int index);
  static int ChosenKernel();
  static void UseKernel(int index);

 private:
  static void CopyPixel(const unsigned char *in, unsigned char *out) {
    for (int i = 0; i < 4; ++i) out[i] = in[i];
  }
  void General(const unsigned char *in, unsigned char *out, unsigned a, unsigned dA);
  // DoRow eight or sixteen pixels at a time, as far as the processor allows; answers the pixels done
  // from the first.
  int DoOctets(const unsigned char *in, unsigned char *out, const unsigned char *mask, unsigned scale, int n) const;
  void Direct(const unsigned char *in, unsigned char *out, unsigned a, unsigned dA) const;

  unsigned m_nA;
  unsigned char m_bgr[3];
  unsigned m_ink[3];  // 255 - channel, blue first
  int m_bKeepAlpha;
  int m_nTableKey = -1, m_nLastKey = -1, m_nRun = 0;
  int m_nTableAlpha = 0;
  unsigned char m_table[3][256];
};

class UCPixelMixerWeightCopy : public UCPixelMixer {
 public:
  void Do8Bit(unsigned char *pixel, unsigned char value, unsigned char alpha) override;
  void Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;
};

class UCPixelMixerAddAndSubtract : public UCPixelMixer {
 public:
  void SetMode(int mode) { m_nMode = mode; }  // 0 add, 1 subtract
  void Do8Bit(unsigned char *pixel, unsigned char value, unsigned char alpha) override;
  void Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;

 private:
  int m_nMode = 0;
};

class UCPixelMixerDarkenAndLighten : public UCPixelMixer {
 public:
  void SetMode(int mode) { m_nMode = mode; }  // 0 keep the larger, 1 keep the smaller
  void Do8Bit(unsigned char *pixel, unsigned char value, unsigned char alpha) override;
  void Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;

 private:
  int m_nMode = 0;
};

class UCPixelMixerCorrect : public UCPixelMixer {
 public:
  void SetMode(int mode) { m_nMode = mode; }  // 0 erase, 1 darker, 2 lighter
  void Do8Bit(unsigned char *pixel, unsigned char value, unsigned char alpha) override;
  void Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;

 private:
  int m_nMode = 0;
};

class UCPixelMixerAlphaEdit : public UCPixelMixer {
 public:
  void SetMode(int mode) { m_nMode = mode; }  // 0 add alpha, 1 subtract alpha
  void Do8Bit(unsigned char *pixel, unsigned char value, unsigned char alpha) override;
  void Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;

 private:
  int m_nMode = 1;
};

// Samples every destination pixel it mixes into a running average (the smudge pick-up).
class UCPixelMixerSmudge : public UCPixelMixer {
 public:
  void SetMode(int mode) { m_nMode = mode; }  // 0 mix, otherwise sample only
  void Do8Bit(unsigned char *pixel, unsigned char value, unsigned char alpha) override;
  void Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;

  // 0 when nothing was sampled since the last clear.
  int GetAverageColor(uint32_t &colour) const;
  int GetAverageColor64(uint64_t &colour) const;
  void ClearAverageColor();

 protected:
  void AddColorChannel(unsigned a, unsigned r, unsigned g, unsigned b);
  void AddColorChannel8(unsigned char v) { AddColorChannel(v, 0, 0, 0); }
  void AddColorChannel32(uint32_t c);
  void AddColorChannel64(uint64_t c);

 private:
  int m_nMode = 0;
  UCPixelMixerWeightCopy m_weightCopy;
  UCPixelMixerBlend m_blend;
  uint32_t m_nSumA = 0, m_nSumR = 0, m_nSumG = 0, m_nSumB = 0;
  uint32_t m_nSamples = 0, m_nCalls = 0, m_nEmpty = 0;
};

// Softens the weight by a Gaussian fall-off about a centre, read at the map image's cursor.
class UCPixelMixerGaussian : public UCPixelMixer {
 public:
  virtual ~UCPixelMixerGaussian() = default;
  void Do8Bit(unsigned char *pixel, unsigned char value, unsigned char alpha) override;
  void Do24Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;
  void Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;

  void SetMapInfo(UCVOffscreen *map, const UCPointD &centre, double width, double height);
  void SetBaseup(unsigned char baseup) { m_bBaseup = baseup; }
  unsigned char GetGaussValue(unsigned char alpha) const;

 private:
  UCVOffscreen *m_pMap = nullptr;
  int m_nCentreX = 0, m_nCentreY = 0;
  int m_nWidth = 0, m_nHeight = 0;
  unsigned char m_bBaseup = 0;
  float m_fScale = 1.0f;
  unsigned char m_bStrength = 127;
};

// Turns a partial weight into all or nothing by the ordered dither at the map image's cursor.
class UCPixelMixerDither : public UCPixelMixer {
 public:
  virtual ~UCPixelMixerDither() = default;
  void Do8Bit(unsigned char *pixel, unsigned char value, unsigned char alpha) override;
  void Do24Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;
  void Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) override;

  void SetMapInfo(UCVOffscreen *map) { m_pMap = map; }

 private:
  bool Pass(int c) const;
  UCVOffscreen *m_pMap = nullptr;
};
