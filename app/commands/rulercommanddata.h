// The parameter records of the Ruler menu: a placed guide, and the choices of the frame-line separate
// and expand dialogs.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"

class CCommandRulerCreateGuideData : public CCommandDataBase {
 public:
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return 1; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  double position = 0.0;  // millimetres from the page's top or left edge
};

class CCommandRulerFrameLineSeparateData : public CCommandDataBase {
 public:
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override;
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  int32_t mode = 0;  // 0 right-angled cuts, 1 parallel
  int32_t vertOn = 1;
  int32_t horzOn = 1;
  int32_t vertCount = 2;  // 1 while vertical cuts are off
  int32_t horzCount = 2;
};

class CCommandRulerFrameLineExpandData : public CCommandDataBase {
 public:
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return 2; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  // Stored in this order: the sides 1, 3, 2, 4 of the expansion.
  int32_t mode = 0;
  int32_t side1 = 0;
  int32_t side3 = 0;
  int32_t side2 = 0;
  int32_t side4 = 0;
};
