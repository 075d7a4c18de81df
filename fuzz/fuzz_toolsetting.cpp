// Reads arbitrary bytes as a tool setting file of a "CustomData" folder, and lists the folder. The file
// is read-only, so no read writes it again.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/palettes/toolsettingfile.h"
#include "app/shell/toolmanager.h"
#include "common/base/ucexception.h"
#include "platform/ulw/ulfile.h"

namespace {

struct Variant : CToolParam {
  Variant(const TOOLKINDINFO *kind, const char *name) : CToolParam(kind) { m_name = name; }
  int HasVariantData() override { return 1; }
};

struct Setup {
  std::string native, file;
  UCFilePath folder, path;
  CToolManager tools;
  Setup() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char pattern[] = "/tmp/qvfuzztps-XXXXXX";
    native = std::string(mkdtemp(pattern)) + "/CustomData";
    mkdir(native.c_str(), 0755);
    file = native + "/001.tps";
    std::string p;
    ulPathFromNative(native.c_str(), p);
    folder = p.c_str();
    path = folder;
    path.CatSubPath("001.tps");
    auto *pen = new CTool(*FindToolKindInfo(ToolFourCC("PEN ")));
    tools.AddTool(pen);
    tools.AddParam(pen, new Variant(&pen->GetKindInfo(), "G-pen"));
  }
};

}  // namespace

// The alerts of a damaged file load the fonts once; fontconfig keeps that cache for the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Setup setup;
  chmod(setup.file.c_str(), 0644);
  FILE *f = std::fopen(setup.file.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  chmod(setup.file.c_str(), 0444);
  UCTArray<CToolItem *> items;
  ToolSettingFileInfo record;
  try {
    ReadToolSettingFile(setup.path, record, items, &setup.tools);
    UCTArray<ToolSettingFileInfo *> list;
    ScanToolSettingFiles(setup.folder, list);
    list.AllDelete();
  } catch (const UCException &) {
    // the reader answers damage with its alert; an error that escapes is still not a crash
  }
  items.AllDelete();
  return 0;
}
