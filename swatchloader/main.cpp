/*
 * Passes the command line and the program's own path to MTInstallerMain.
 */
#include "swatchloader/installer/mtinstallerstart.h"
#include "swatchloader/shared/mtprogram.h"
#include "platform/ulw/ulwtypes.h"

int main(int argc, char **argv) {
  char self[4 * MAX_PATH];
  MTProgramFile(self, sizeof self);
  return MTInstallerMain(argc, argv, self);
}
