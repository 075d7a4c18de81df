// The selection tools' and the layer-move tool's steps: the apply operations that change the page's
// selection from a filled record (the tools call them when a gesture ends), and the commands that replay
// a recorded step on the active page.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"

class CCommandToolSelectFaceData;
class CCommandToolSelectFreeData;
class CCommandToolSelectMagicWandData;
class CPageEditView;

// Each answers 1 when done; 0 when nothing was selected (deselect) or an exception stopped it (face and
// wand; the line passes it on).
int ApplySelectDeselect(CPageEditView *view, const COMMAND_CONTEXT *context = nullptr);
int ApplySelectFace(CPageEditView *view, const CCommandToolSelectFaceData &record,
                    const COMMAND_CONTEXT *context = nullptr);
int ApplySelectLine(CPageEditView *view, const CCommandToolSelectFreeData &record,
                    const COMMAND_CONTEXT *context = nullptr);
int ApplySelectWand(CPageEditView *view, const CCommandToolSelectMagicWandData &record,
                    const COMMAND_CONTEXT *context = nullptr);

// The fill flags of a wand step; Ctrl held inverts its refer-to-several-layers choice.
uint32_t WandFillFlags(const CCommandToolSelectMagicWandData &record, int controlDown);

class CCommandToolSelect : public CCommandBase {
 public:
  CCommandToolSelect(int32_t id, int32_t stepId);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  // A new record of the command's own class, filled from the given one.
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
  // With a record the text of its selection mode, which also becomes the command's name.
  virtual UCString GetName(UCString &text, const CCommandDataBase *record);
  using CCommandBase::GetName;

 protected:
  // Replays a step of another mode than deselect: 1 done, 3 failed.
  virtual int32_t Replay(const COMMAND_CONTEXT *context, CPageEditView *view, const CCommandDataBase &record);
};

class CCommandToolSelectRect : public CCommandToolSelect {
 public:
  explicit CCommandToolSelectRect(int32_t id, int32_t stepId = 2001) : CCommandToolSelect(id, stepId) {}
  CCommandDataBase *CreateData() override;

 protected:
  int32_t Replay(const COMMAND_CONTEXT *context, CPageEditView *view, const CCommandDataBase &record) override;
};

class CCommandToolSelectEllipse : public CCommandToolSelectRect {
 public:
  explicit CCommandToolSelectEllipse(int32_t id) : CCommandToolSelectRect(id, 2002) {}
  CCommandDataBase *CreateData() override;
};

class CCommandToolSelectFree : public CCommandToolSelect {
 public:
  explicit CCommandToolSelectFree(int32_t id, int32_t stepId = 2004) : CCommandToolSelect(id, stepId) {}
  CCommandDataBase *CreateData() override;

 protected:
  int32_t Replay(const COMMAND_CONTEXT *context, CPageEditView *view, const CCommandDataBase &record) override;
};

class CCommandToolSelectPolyline : public CCommandToolSelectFree {
 public:
  explicit CCommandToolSelectPolyline(int32_t id) : CCommandToolSelectFree(id, 2003) {}
  CCommandDataBase *CreateData() override;
};

class CCommandToolSelectMagicWand : public CCommandToolSelect {
 public:
  explicit CCommandToolSelectMagicWand(int32_t id) : CCommandToolSelect(id, 2005) {}
  CCommandDataBase *CreateData() override;

 protected:
  int32_t Replay(const COMMAND_CONTEXT *context, CPageEditView *view, const CCommandDataBase &record) override;
};

class CCommandToolLayerMove : public CCommandBase {
 public:
  explicit CCommandToolLayerMove(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};
