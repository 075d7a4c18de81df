/*
 * Keeps a palette's command handler registered for the object's lifetime; without an application
 * both steps do nothing.
 */
#include "app/palettes/palettes.h"

#include "app/shell/baseapp.h"

CCommandPalette::CCommandPalette(CAppCommand *self) : m_self(self) {
  if (CBaseApp *app = GetApp()) app->AddCommandHandler(m_self);
}

CCommandPalette::~CCommandPalette() {
  if (CBaseApp *app = GetApp()) app->RemoveCommandHandler(m_self);
}
