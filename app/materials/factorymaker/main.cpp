// Writes the program's factory tones and materials below the factory settings folder it is given
// ("Settings" beside the program's folder). The build runs it; it asks nothing and shows nothing.
#include <cstdio>
#include <string>

#include "app/3d/z3ddatafile.h"
#include "app/materials/factorymaterials.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucexception.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulfile.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SETTINGS-FOLDER\n", argv[0]);
    return 2;
  }
  std::string folder;
  if (!ulPathFromNative(argv[1], folder)) {
    std::fprintf(stderr, "%s: the folder name cannot be used: %s\n", argv[0], argv[1]);
    return 2;
  }
  ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);
  HMODULE res = qvResGetModule();
  QVMAININITIALIZE init{};
  init.productCode = 0x51565444u;
  init.resourceModule = res;
  init.textResource = qvResFind(res, qvResIntResource(2), QVRES_TYPE_TEXT);
  QVMain::Initialize(init);
  int status = 0;
  try {
    WriteFactoryMaterials(UCFilePath(folder.c_str()));
    UCFilePath data3D;
    CUserEnvironment::GetFactoryDataPath(data3D, UCFilePath(folder.c_str()), UE_3DDATA);
    WriteFactory3DData(data3D);
  } catch (const UCException &e) {
    std::fprintf(stderr, "%s: writing the factory materials failed with error %d\n", argv[0], e.GetErrorCode());
    status = 1;
  }
  QVMain::Terminate();
  return status;
}
