// The installer's start. The main program starts it in the manager mode, which starts this program again
// in the install mode, with the rights the install folder needs, waits for it, and then starts the main
// program again once the copy that started it has ended. The install mode runs the dialog, one
// installer or uninstaller dialog at a time.
#pragma once

// self: the program file the manager starts again. Always 0.
int MTInstallerMain(int argc, char **argv, const char *self);
