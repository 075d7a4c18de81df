// Select-paint and current-paint: the selection painted on the current layer, one undo step.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"

class CCommandEditSelectPaintData;

class CCommandEditSelectPaint : public CCommandBase {
 public:
  explicit CCommandEditSelectPaint(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t CanSkipDialog() override { return 1; }
  int32_t NeedsDialog(CCommandDataBase *) override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;

  // The last confirmed values, kept for the whole run of the program.
  static CCommandEditSelectPaintData &LastValues();
  // The dialog of the record's colour mode; allowedMono: bits 1, 2 and 4 for black, white and transparent.
  static int32_t AskColour(CCommandEditSelectPaintData *record, uint32_t allowedMono);
};

class CCommandEditSelectCurrentPaint : public CCommandBase {
 public:
  explicit CCommandEditSelectCurrentPaint(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// The 32-bit value a record paints with; drawing is the current colour adjusted for the layer.
uint32_t SelectPaintValue(const CCommandEditSelectPaintData &data, uint32_t drawing);
