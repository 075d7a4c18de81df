// Pattern-tone registration: the selected part of a raster layer becomes a new pattern tone file.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"

class CCommandEditRegistPatternTone : public CCommandBase {
 public:
  explicit CCommandEditRegistPatternTone(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *) override { return COMMAND_CANCELLED; }
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};
