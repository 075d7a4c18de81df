// The render-filter menu: the line filters (focus lines and speed lines), run on the current layer either
// for editing on a work copy or at once as one undo step, and the vanishing-point ruler set up in its
// dialog over the page.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"

class CPageView;

// 0 when it ran or the type is unknown; the layer's lock answer when locked; the layer's kind word when
// the kind takes no filter.
int32_t RunLineFilter(CPageView *view, uint32_t type, int interactive, int undoTextId,
                      const COMMAND_CONTEXT *context);

class CCommandFilterLine : public CCommandBase {
 public:
  int32_t HasDialog() override { return 1; }
  int32_t CanSkipDialog() override { return 0; }
  int32_t NeedsDialog(CCommandDataBase *) override { return 1; }
  int32_t EditData(CCommandDataBase *) override { return 2; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;

 protected:
  CCommandFilterLine(int32_t id, uint32_t type, int undoTextId) : CCommandBase(id), m_type(type), m_undoText(undoTextId) {}

 private:
  uint32_t m_type;
  int m_undoText;
};

class CCommandFilterConcentrateLine : public CCommandFilterLine {
 public:
  explicit CCommandFilterConcentrateLine(int32_t id);
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

class CCommandFilterStreamLine : public CCommandFilterLine {
 public:
  explicit CCommandFilterStreamLine(int32_t id);
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

class CCommandFilterVanishingPoint : public CCommandBase {
 public:
  explicit CCommandFilterVanishingPoint(int32_t id);
  int32_t HasDialog() override { return 0; }
  int32_t CanSkipDialog() override { return 0; }
  int32_t NeedsDialog(CCommandDataBase *) override { return 0; }
  int32_t EditData(CCommandDataBase *) override { return 2; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t GetDisabledText(const COMMAND_CONTEXT *context, UCString &text) override;
};
