// The uninstaller's start: it starts itself again with an administrator's rights when a pack that root
// installed lies in a folder it may not change, and otherwise runs its dialog, one installer or uninstaller dialog at a
// time.
#pragma once

// self: the program file started again for the rights. Always 0.
int MTUninstallerMain(const char *self);

class MTUninstaller;

// Whether the records hold a pack whose removal takes the rights this instance lacks.
bool MTNeedsAdministrator(const MTUninstaller &remover);
