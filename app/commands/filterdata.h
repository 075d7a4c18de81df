// The records of the focus-line and speed-line filter commands: the filter's parameters as last run.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "core/layers/qvfilterparams.h"

class UCString;

// Appends the disturbance text (7189) with the value put into it.
void AppendDisturbanceText(double value, UCString &text);

class CCommandFilterConcentrateLineData : public CCommandDataBase {
 public:
  CCommandFilterConcentrateLineData() { clData.afterClearLayer = 0; }
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return 11; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  QVFilterCLData clData;
};

class CCommandFilterStreamLineData : public CCommandDataBase {
 public:
  CCommandFilterStreamLineData() { slData.afterClearLayer = 0; }
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return 12; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  QVFilterSLData slData;
};
