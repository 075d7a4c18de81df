// Unpacks arbitrary bytes as a packed file container into a scratch folder, and checks that nothing
// appears beside that folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/base/ucexception.h"
#include "common/pack/ucfilecompression.h"
#include "common/path/ucfilepath.h"

namespace fs = std::filesystem;

// An unpack that throws still goes on to the folder scan, so whatever it wrote before failing is
// checked as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Made once per process and shared by the runs, so each run overwrites in.ulz and removes out at
  // its end. mkdtemp fills in the X's in place, hence the writable string.
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "fuzzpackXXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  const fs::path input = root / "in.ulz", out = root / "out";
  {
    // The block closes the stream, so the bytes are on disk before Decompress opens the file.
    std::ofstream f(input, std::ios::binary);
    f.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  }
  fs::create_directories(out);
  UCFilePath folder(out.string().c_str()), container(input.string().c_str());
  try {
    UCFileCompression packer;
    packer.Decompress(folder, container);
  } catch (const UCException &) {
  }
  // The iterator does not descend, so files inside out are not looked at.
  for (const auto &e : fs::directory_iterator(root))
    if (e.path() != input && e.path() != out) {
      std::fprintf(stderr, "written outside the target: %s\n", e.path().c_str());
      std::abort();
    }
  fs::remove_all(out);
  return 0;
}
