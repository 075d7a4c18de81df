// The parameter records of the select-by-colour-level, expand and reduce commands.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"

class CCommandSelectColorData : public CCommandDataBase {
 public:
  int32_t IsEmpty() const override { return 0; }
  // Three lines, then one per colour.
  int32_t GetTextCount() const override { return colours.GetSize() + 3; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  // 0 new selection, 1 add, 2 subtract, 3 intersect.
  int32_t createType = 0;
  double colourMargin = 10.0;
  int32_t allLayers = 0;
  // 32-bit colours, the opacity in the top byte.
  UCTArray<uint32_t> colours;
  // What records written before the colour list held instead of it.
  int32_t byOpacity = 0;
  int32_t legacyColour = 0;  // 0 black, 1 white, other transparent
  int32_t legacyOpacity = 100;
};

class CCommandSelectExpandData : public CCommandDataBase {
 public:
  CCommandSelectExpandData() = default;
  explicit CCommandSelectExpandData(int32_t reduceFlag) : reduce(reduceFlag) {}

  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return 2; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  UCLength width{0.1, 2, 600.0};
  // Pen shape 0-2 of the growth.
  int32_t shape = 0;
  // 0 expand, 1 reduce.
  int32_t reduce = 0;
};
