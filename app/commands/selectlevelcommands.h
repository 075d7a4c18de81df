// The Select menu's commands with a dialog: select by colour level, expand and reduce the selection.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"

class CCommandSelectExpandData;
class UCRect;

// The width a reduce of the selection bounds uses: at most half the larger side.
int SelectReduceAmount(const UCRect &bounds, int pixels);

class CCommandSelectColorLevel : public CCommandBase {
 public:
  explicit CCommandSelectColorLevel(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

// reduce 0 grows the selection, 1 shrinks it.
class CCommandSelectExpandBase : public CCommandBase {
 public:
  CCommandSelectExpandBase(int32_t id, int32_t reduce);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;

  // The last confirmed width and shape, for the run of the program; one per direction.
  static CCommandSelectExpandData &LastValues(int32_t reduce);

  const int32_t reduce;

 protected:
  // The dialog over the record: 1 OK (the record holds the choice), 2 cancel.
  virtual int32_t RunDialog(CCommandSelectExpandData &record);
};

class CCommandSelectExpand : public CCommandSelectExpandBase {
 public:
  explicit CCommandSelectExpand(int32_t id) : CCommandSelectExpandBase(id, 0) {}
};

class CCommandSelectReduce : public CCommandSelectExpandBase {
 public:
  explicit CCommandSelectReduce(int32_t id) : CCommandSelectExpandBase(id, 1) {}
};
