// Layer kinds and the main program find the kernels by their C names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the names from family, zoom and kind: 2 * 7 * 12 = 168, plus the 18 names that do not
// follow the pattern, makes 186.
std::vector<std::string> KernelNames() {
  const char *zooms[] = {"X00", "100", "050", "025", "012_5", "006_25", "003_125"};
  const char *kinds[] = {"1bit",  "2bit",  "8bit",      "8bitThreshold", "8bitDither", "16bit",
                         "24bit", "32bit", "8bit_Lkup", "Reverse",       "Mask",       "Mosaic"};
  std::vector<std::string> names;
  for (const char *family : {"RenderGRAY", "RenderRGB"})
    for (const char *z : zooms)
      for (const char *k : kinds) names.push_back(std::string(family) + z + "_" + k);
  for (const char *n :
       {"EraseRGB025_1bit", "Render100_1bit_To1bit", "Render100_1bit_To2bit", "Render100_1bit_To8bit",
        "Render100_2bit_To1bit", "Render100_2bit_To2bit", "Render100_2bit_To8bit", "Render100_8bit_To1bit",
        "Render100_8bit_To2bit", "Render100_8bit_To8bit", "Render8Bit025_1bit", "Erase8Bit025_1bit", "Copy100_16bit",
        "Merge100_16bit", "MergeCopy100_16bit", "Copy100_32bit", "Merge100_32bit", "MergeCopy100_32bit"})
    names.push_back(n);
  return names;
}

TEST(KernelExports, EveryKernelHasItsCName) {
  // A null file name gives a handle on the running program itself. The lookup finds a symbol only
  // if it is in a dynamic symbol table, so the kernels must be exported, not just linked in.
  void *self = dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(self, nullptr);
  const std::vector<std::string> names = KernelNames();
  // Catches a name dropped from or added to the lists above, which the loop alone would not
  // notice.
  EXPECT_EQ(names.size(), 186u);
  // dlsym takes the plain C name; a kernel compiled with C++ linkage would carry a mangled name
  // and not be found.
  for (const std::string &n : names) EXPECT_NE(dlsym(self, n.c_str()), nullptr) << n;
  dlclose(self);
}

}  // namespace
