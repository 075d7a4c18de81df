// The six kinds of tiled image, one per depth: pixel layout, conversions and the cursor's steps.
#pragma once

#include "common/image/ucvoffscreen.h"

// The overrides that every kind must declare, kept in one list so that the six classes cannot
// drift apart. UCVOffscreenKindName in the destructor is replaced when the list is used, not here,
// so each class has to define it first. The list ends in a protected section: members added after
// it need their own public label.
#define QV_OFFSCREEN_KIND_MEMBERS                                 \
 public:                                                          \
  ~UCVOffscreenKindName() override;                               \
  void ClearBlock(unsigned char *block) override;                 \
  void NextCursorX() override;                                    \
  void NextCursorXFastest() override;                             \
  void PrevCursorX() override;                                    \
  void PrevCursorXFastest() override;                             \
  uint32_t GetColor() const override;                             \
  unsigned char Get1BitColorFast() const override;                \
  unsigned char Get2BitColorFast() const override;                \
  unsigned char Get8BitColorFast() const override;                \
  uint32_t Get16BitColorFast() const override;                    \
  uint32_t Get24BitColorFast() const override;                    \
  uint32_t Get24BitColorAddress(unsigned char *pixel) const override; \
  uint32_t Get32BitColorFast() const override;                    \
  void SetColor(uint32_t c) override;                             \
  void Set1BitColor(unsigned char x) override;                    \
  void Set2BitColor(unsigned char x) override;                    \
  void Set8BitColor(unsigned char x) override;                    \
  void Set16BitColor(uint32_t c) override;                        \
  void Set24BitColor(uint32_t c) override;                        \
  void Set32BitColor(uint32_t c) override;                        \
  void CopyCurrentColor(UCVOffscreen *source) override;           \
  void CopyCurrentColorFast(UCVOffscreen *source) override;       \
  uint32_t MakeNativeColor(uint32_t c) const override;            \
  unsigned char Get8BitImageFast() const override;                \
  uint32_t Get24BitImageFast() const override;                    \
  unsigned char Get8BitMaskFast() const override;                 \
  unsigned char Get1BitColor() const override;                    \
  unsigned char Get2BitColor() const override;                    \
  unsigned char Get8BitColor() const override;                    \
  uint32_t Get16BitColor() const override;                        \
  uint32_t Get24BitColor() const override;                        \
  uint32_t Get32BitColor() const override;                        \
  unsigned char Get8BitImage() const override;                    \
  uint32_t Get24BitImage() const override;                        \
  unsigned char Get8BitMask() const override;                     \
                                                                  \
 protected:                                                       \
  void Initialize() override;

// Has to be undefined again after the class, because defining it anew with another name is an
// error for the compiler.
#define UCVOffscreenKindName UCVOffscreen1Bit
// Eight pixels a byte, ink or nothing. Colours and densities are reduced to a bit by the
// transparency threshold, so shades do not survive being stored.
class UCVOffscreen1Bit final : public UCVOffscreen {
  QV_OFFSCREEN_KIND_MEMBERS
 public:
  UCVOffscreen1Bit();
  // The 8-bit value of the 4 x 2 cell under the cursor of a specialty image.
  unsigned char GetSpecialty8BitColor() const;
  // Replaces all eight pixels of the cell, the high half of v in the upper row, and leaves the
  // rest of each byte alone. Without a block under the cursor it does nothing.
  void SetSpecialty8BitColor(unsigned char v);
};
#undef UCVOffscreenKindName

#define UCVOffscreenKindName UCVOffscreen2Bit
// Four pixels a byte. Unlike the 1-bit kind it can tell opaque white from empty, which takes two
// thresholds: one on alpha, one on luminance.
class UCVOffscreen2Bit final : public UCVOffscreen {
  QV_OFFSCREEN_KIND_MEMBERS
 public:
  UCVOffscreen2Bit();
  // Drawing and copying
  // The cursor's row in the 2-bit value of colour by the image's thresholds.
  void DrawLineHorizon(int x0, int x1, uint32_t colour);
};
#undef UCVOffscreenKindName

#define UCVOffscreenKindName UCVOffscreen8Bit
// Holds density without any colour; the 32-bit getter borrows the colour from the table entry
// m_crIndex[1].
class UCVOffscreen8Bit final : public UCVOffscreen {
  QV_OFFSCREEN_KIND_MEMBERS
 public:
  UCVOffscreen8Bit();
};
#undef UCVOffscreenKindName

#define UCVOffscreenKindName UCVOffscreen16Bit
// The smallest kind with a full range of alpha; colours set in it are reduced to grey.
class UCVOffscreen16Bit final : public UCVOffscreen {
  QV_OFFSCREEN_KIND_MEMBERS
 public:
  UCVOffscreen16Bit();
};
#undef UCVOffscreenKindName

#define UCVOffscreenKindName UCVOffscreen24Bit
// Full colour without alpha, so blank is white and the mask is 255 throughout.
class UCVOffscreen24Bit final : public UCVOffscreen {
  QV_OFFSCREEN_KIND_MEMBERS
 public:
  UCVOffscreen24Bit();
};
#undef UCVOffscreenKindName

#define UCVOffscreenKindName UCVOffscreen32Bit
// The one kind not marked final. Calls from its own plain getters to the Fast forms therefore stay
// virtual, and an override in a derived class takes effect in both.
class UCVOffscreen32Bit : public UCVOffscreen {
  QV_OFFSCREEN_KIND_MEMBERS
 public:
  UCVOffscreen32Bit();
};
#undef UCVOffscreenKindName

#undef QV_OFFSCREEN_KIND_MEMBERS
