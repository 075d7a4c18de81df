// Reads a settings file by label through every value getter, and merges new records over it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/base/ucexception.h"
#include "common/color/uccolor.h"
#include "common/length/uclength.h"
#include "common/length/ucnumber.h"
#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucprefrecords.h"
#include "common/pref/ucregkey.h"
#include "common/string/ucstring.h"

// Writes the input to a scratch file, lets UCPreferenceFile and then UCRegKey open that same file,
// and last hands the raw bytes to ucPrefMerge directly. The two file readers each have their own
// handler, so a UCException in the first still leaves the second and the merge to run. The merge
// stands outside both handlers, so an exception from it ends the process. No value read is
// compared with anything: a failure shows only as a crash or an escaping exception.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 16) return 0;
  const char *tmp = std::getenv("TMPDIR");
  // Set on the first call and kept for the life of the process; the process id keeps fuzzers
  // running side by side from overwriting each other's file.
  static const std::string path =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_pref_" + std::to_string(getpid()) + ".pff";
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const char *labels[] = {"a", "b", "ab", "x_A", "len", "r"};
  try {
    UCPreferenceFile pref;
    pref.OpenPreferenceFile(0, UCFilePath(path.c_str()));
    for (const char *label : labels) {
      int16_t s;
      int32_t i;
      float fl;
      double d;
      UCString t;
      char buffer[9];
      unsigned char block[4];
      tagULRGBCOLOR16 c;
      tagRECT r;
      _ULNUMBER n;
      UCLength len;
      // The inner handler sits inside the loop, so a getter that throws skips only the remaining
      // getters for this label and the next label is still tried.
      try {
        pref.GetPreferenceFile(label, s);
        pref.GetPreferenceFile(label, i);
        pref.GetPreferenceFile(label, fl);
        pref.GetPreferenceFile(label, d);
        pref.GetPreferenceFile(label, t);
        pref.GetPreferenceFile(label, buffer, sizeof buffer);
        pref.GetPreferenceFile(label, 4, block);
        pref.GetPreferenceFile("x", c);
        pref.GetPreferenceFile(label, r);
        pref.GetPreferenceFile(label, n);
        pref.GetPreferenceFile(label, len);
      } catch (const UCException &) {
      }
    }
  } catch (const UCException &) {
  }
  try {
    UCRegKey key;
    key.Open(UCFilePath(path.c_str()), nullptr, UCRegKey::kRead);
    UCLength len;
    tagRECTD rd;
    UCString t;
    key.GetValue(len, "len");
    key.GetValue(rd, "r");
    key.GetValue(t, "a");
  } catch (const UCException &) {
  }
  static const unsigned char fresh[] = {0, 1, 'a', 0, 4, 0, 0, 0, 1, 0, 2, 'a', 'b', 0, 0};
  ucPrefMerge(fresh, sizeof fresh, data, static_cast<uint32_t>(size));
  return 0;
}
