// Cut, copy, system copy, the three pastes, clear and clear-out: layer content between the page and the
// program's clipboard, each change one undo step.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"

class CCommandEditCut : public CCommandBase {
 public:
  explicit CCommandEditCut(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandEditCopy : public CCommandBase {
 public:
  explicit CCommandEditCopy(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandEditSystemCopy : public CCommandBase {
 public:
  explicit CCommandEditSystemCopy(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// mode 0 plain, 1 transparent, 2 colour to alpha.
class CCommandEditPasteBase : public CCommandBase {
 public:
  CCommandEditPasteBase(int32_t id, int mode);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  const int mode;
};

class CCommandEditPaste : public CCommandEditPasteBase {
 public:
  explicit CCommandEditPaste(int32_t id) : CCommandEditPasteBase(id, 0) {}
};

class CCommandEditPasteTransparent : public CCommandEditPasteBase {
 public:
  explicit CCommandEditPasteTransparent(int32_t id) : CCommandEditPasteBase(id, 1) {}
};

class CCommandEditPasteAlpha : public CCommandEditPasteBase {
 public:
  explicit CCommandEditPasteAlpha(int32_t id) : CCommandEditPasteBase(id, 2) {}
};

// clearOut 0 erases the selection, 1 everything outside it.
class CCommandEditDelete : public CCommandBase {
 public:
  CCommandEditDelete(int32_t id, int32_t clearOut);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  const int32_t clearOut;
};

// The paste test of a mode: 0 nothing to paste, 1 pasteable, 2 blocked.
int32_t EditPasteTest(const COMMAND_CONTEXT *context, int mode);
