/*
 * Passes the path MTProgramFile writes to the uninstaller, whose result is the exit code.
 */
#include "platform/ulw/ulwtypes.h"
#include "swatchloader/shared/mtprogram.h"
#include "swatchremover/remover/mtuninstallerstart.h"

int main() {
  char self[4 * MAX_PATH];
  MTProgramFile(self, sizeof self);
  return MTUninstallerMain(self);
}
