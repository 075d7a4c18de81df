// Draws a line filter into a one-bit layer at a multiple of the real layer's resolution and reduces
// the result into the real layer: antialiased on 8- and 32-bit layers, as a halftone on 1- and 2-bit
// ones. The filter draws into whatever layer it names, so the swap is invisible to its drawing.
#pragma once

#include <cstdint>

#include "core/layers/qvbitmaplayer.h"

class QVFilter;
class QVLayer;

class QVFilterOverSampling {
 public:
  // Colour indices: 0 black, 1 white, 2 transparent lines, 3 and 4 transparent lines on a black or a
  // white fill. fullColour is the colour on 32-bit layers (opacity in bits 24-31).
  QVFilterOverSampling(QVFilter *filter, int colourIndex, int enable, uint32_t fullColour);
  virtual ~QVFilterOverSampling();
  QVFilterOverSampling(const QVFilterOverSampling &) = delete;
  QVFilterOverSampling &operator=(const QVFilterOverSampling &) = delete;

  // 8 up to 180 pixels per inch, 4 up to 360, 2 up to 720, else 1.
  static int FactorFor(double resolution);
  // Gives the filter its layer back and reduces the drawing into it.
  void Composite();
  int GetFactor() const { return m_factor; }
  int IsActive() const { return m_active; }

 private:
  void Reduce(const UCRect &clip);

  int32_t m_active = 0;
  QVFilter *m_filter;
  int32_t m_factor = 1;
  int32_t m_colorIndex;
  QVBitmapLayer *m_savedLayer = nullptr;
  QVBitmapLayer m_tempLayer;
  uint32_t m_fullColor;
};

// One 8-bit pixel d with coverage c by mode (0 black lines, 1 erasing lines, 2 lines cut from a fill).
uint8_t qvOverSample8(uint8_t d, int c, int mode);
// One 32-bit pixel (blue, green, red, opacity bytes) with coverage c laid over by the full colour.
void qvOverSample32(uint8_t *pixel, int c, int mode, uint32_t fullColour);
