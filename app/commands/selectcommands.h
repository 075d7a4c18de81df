// The Select menu's commands without a dialog: select all, deselect, invert, the selection stored as a
// selection layer and made again from the visible ones, the selection turned into a panel frame, and the
// three ways vector strokes meet a selection.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"
#include "common/geometry/ucrect.h"

class CDoItemSelectArea;
class CPageDocHandler;
class CSelectArea;

class CCommandSelectAll : public CCommandBase {
 public:
  explicit CCommandSelectAll(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandSelectClear : public CCommandBase {
 public:
  explicit CCommandSelectClear(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandSelectInvert : public CCommandBase {
 public:
  explicit CCommandSelectInvert(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandSelectToLayer : public CCommandBase {
 public:
  explicit CCommandSelectToLayer(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// The selection from the visible selection layers: 0 replaced by them, 1 added to, 2 taken from.
class CCommandSelectFromLayers : public CCommandBase {
 public:
  CCommandSelectFromLayers(int32_t id, int32_t how, int32_t stepId);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  const int32_t how;
};

class CCommandSelectToSelect : public CCommandSelectFromLayers {
 public:
  explicit CCommandSelectToSelect(int32_t id) : CCommandSelectFromLayers(id, 0, 208) {}
};

class CCommandSelectAdd : public CCommandSelectFromLayers {
 public:
  explicit CCommandSelectAdd(int32_t id) : CCommandSelectFromLayers(id, 1, 209) {}
};

class CCommandSelectDel : public CCommandSelectFromLayers {
 public:
  explicit CCommandSelectDel(int32_t id) : CCommandSelectFromLayers(id, 2, 210) {}
};

class CCommandSelectCreateFrameFolder : public CCommandBase {
 public:
  explicit CCommandSelectCreateFrameFolder(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// type 0 strokes cut at the edge, 1 strokes touching, 2 strokes wholly inside.
class CCommandSelectVectorType : public CCommandBase {
 public:
  CCommandSelectVectorType(int32_t id, uint32_t type, int32_t stepId);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  const uint32_t type;
};

class CCommandSelectVectorCut : public CCommandSelectVectorType {
 public:
  explicit CCommandSelectVectorCut(int32_t id) : CCommandSelectVectorType(id, 0, 213) {}
};

class CCommandSelectVectorAny : public CCommandSelectVectorType {
 public:
  explicit CCommandSelectVectorAny(int32_t id) : CCommandSelectVectorType(id, 1, 214) {}
};

class CCommandSelectVectorIncluded : public CCommandSelectVectorType {
 public:
  explicit CCommandSelectVectorIncluded(int32_t id) : CCommandSelectVectorType(id, 2, 215) {}
};

// ---- what the selection commands share

// The update code of a selection change: overlays, and the rendered page too while the selection is
// shown in colour.
int SelectionUpdateCode();
// Runs change(record) between the begin and end of a selection undo record named nameId; the record goes
// to the handler's history when it holds a change. Answers 1 when it did. An exception drops the record
// and goes on.
template <class Change>
int RecordSelectionChange(CPageDocHandler *handler, CSelectArea *area, int nameId, Change &&change);
// The record's part of it, outside the template.
CDoItemSelectArea *BeginSelectionRecord(CPageDocHandler *handler, CSelectArea *area, int nameId);
int EndSelectionRecord(CPageDocHandler *handler, CSelectArea *area, CDoItemSelectArea *record);
void DropSelectionRecord(CSelectArea *area, CDoItemSelectArea *record);
// The handler's selection display restarted.
void RefreshSelectionDisplay(CPageDocHandler *handler);
// The selection's bounds in page pixels.
void SelectionPageBounds(CSelectArea *area, UCRect &out);

template <class Change>
int RecordSelectionChange(CPageDocHandler *handler, CSelectArea *area, int nameId, Change &&change) {
  CDoItemSelectArea *record = BeginSelectionRecord(handler, area, nameId);
  try {
    change(record);
  } catch (...) {
    DropSelectionRecord(area, record);
    throw;
  }
  return EndSelectionRecord(handler, area, record);
}
