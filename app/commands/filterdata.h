// The records of the focus-line and speed-line filter commands: the filter's parameters as last run.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "core/plugins/qvfilterparams.h"

class UCString;

// Appends the disturbance text (7189) with the value put into it.
void AppendDisturbanceText(double value, UCString &text);

class CCommandFilterConcentrateLineData : public CCommandDataBase {
 public:
  CCommandFilterConcentrateLineData() = default;
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return 11; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  // The values the command recorded; the record's own layout holds the ones listed in Serialize.
  QVFilterCLData clData;
  int32_t afterClearLayer = 0;
};

class CCommandFilterStreamLineData : public CCommandDataBase {
 public:
  CCommandFilterStreamLineData() = default;
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return 12; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  QVFilterSLData slData;
  int32_t afterClearLayer = 0;
};
