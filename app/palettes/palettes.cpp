#include "app/palettes/palettes.h"

#include "app/shell/baseapp.h"
#include "app/tools/toolvariantcommands.h"

CCommandPalette::CCommandPalette(CAppCommand *self) : m_self(self) {
  if (CBaseApp *app = GetApp()) app->AddCommandHandler(m_self);
}

CCommandPalette::~CCommandPalette() {
  if (CBaseApp *app = GetApp()) app->RemoveCommandHandler(m_self);
}

int CToolOptionPalette::GetCommandState(int commandId) {
  CBaseApp *app = GetApp();
  const int state = GetToolVariantCommandState(app ? app->GetToolManager() : nullptr, commandId);
  return state == APPCMD_NOTHANDLED ? CPaneContainerPalette::GetCommandState(commandId) : state;
}

int CToolOptionPalette::DoCommand(int commandId) {
  CBaseApp *app = GetApp();
  return DoToolVariantCommand(app ? app->GetToolManager() : nullptr, commandId);
}
