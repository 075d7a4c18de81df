// Paints one colour into a layer's tiled image wherever a selection selects it, block by block, with the
// coverage of 8-bit selections and, for thin images, dithering.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CSelectArea;
class QVLayer;
class UCVOffscreen;

class CFillInSelectArea {
 public:
  CFillInSelectArea() = default;
  CFillInSelectArea(const CFillInSelectArea &) = delete;
  CFillInSelectArea &operator=(const CFillInSelectArea &) = delete;
  virtual ~CFillInSelectArea() = default;

  // invert 1 paints where the selection does not select; toneMask 1 paints a tone layer's mask. changed
  // receives the rectangle touched, in layer pixels. 0 when there is nothing to do.
  int Fill(QVLayer *layer, CSelectArea *area, uint32_t colour, int condition, int invert, UCRect &changed,
           int toneMask);
  // Combines mask into target over rect (mask pixels); target pixel = mask pixel + offset. Condition 3
  // keeps the target's alpha and leaves its transparent pixels alone. 1 when any mask block was combined.
  int FillBlocks(UCVOffscreen *target, UCVOffscreen *mask, uint32_t colour, const UCRect &rect, const UCPoint &offset,
                 int dither, int condition);
  // The colour is transparent in the target's terms.
  int IsErase() const;
  // The colour for whole-rectangle fills of the target.
  uint32_t GetFillColor() const;

 private:
  int FillBlock(const UCRect &rect, int shifted);
  // Fills rect (target pixels) with the colour, releasing blocks it covers whole when erasing.
  void FillBand(const UCRect &rect);
  template <int Bits>
  void FillRows(const UCRect &rect, int maskBits);

  UCVOffscreen *m_target = nullptr;
  UCVOffscreen *m_mask = nullptr;
  UCPoint m_offset;
  int m_targetBits = 0;
  int m_maskBits = 0;
  int m_condition = 0;
  int m_dither = 0;
  uint8_t m_ditherLevel = 0;
  uint8_t m_pixel = 0;
  uint8_t m_alpha = 0;
  uint8_t m_red = 0, m_green = 0, m_blue = 0;
  int m_invert = 0;
  uint32_t m_colour = 0;
};

// Fill with condition 0 for the commands that tell whether anything changed: 1 when a pixel of the layer
// took a new value.
int FillInSelectAreaChanging(QVLayer *layer, CSelectArea *area, uint32_t colour, int invert, UCRect &changed);
