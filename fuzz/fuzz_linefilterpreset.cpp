// Reads arbitrary bytes as the speed-line and focus-line preset files of a "Filter" folder through the
// views' preset loading: the bytes stand for preset 000, a second copy for 001.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/palettes/propertyfilterview.h"
#include "common/base/ucexception.h"
#include "platform/ulw/ulfile.h"

namespace {

struct Setup {
  std::string native;
  UCFilePath root;
  CPropertyStreamView stream{nullptr};
  CPropertyConcentrateView focus{nullptr};
  Setup() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char pattern[] = "/tmp/qvfuzzlfp-XXXXXX";
    native = mkdtemp(pattern);
    mkdir((native + "/SL").c_str(), 0755);
    mkdir((native + "/CL").c_str(), 0755);
    std::string p;
    ulPathFromNative(native.c_str(), p);
    root = p.c_str();
    stream.SetPresetRoot(root);
    focus.SetPresetRoot(root);
  }
  void Put(const char *name, const uint8_t *data, size_t size) const {
    if (FILE *f = std::fopen((native + "/" + name).c_str(), "wb")) {
      if (size) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
  }
};

}  // namespace

extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Setup setup;
  for (const char *name : {"SL/SLine000.pff", "SL/SLine001.pff", "CL/CLine000.pff", "CL/CLine001.pff"})
    setup.Put(name, data, size);
  try {
    setup.stream.LoadPresets(0);
    setup.focus.LoadPresets(0);
  } catch (const UCException &) {
    // A refused file is what damaged input is allowed to give.
  }
  // Whatever was read, there is always a preset to show.
  if (setup.stream.GetPresetCount() < 1 || setup.focus.GetPresetCount() < 1) std::abort();
  return 0;
}
