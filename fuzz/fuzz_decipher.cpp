// Deciphers arbitrary bytes as a file with its stored key, into memory (a buffer sized by the first
// byte, so that both the fitting and the refused cases run) and into a file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/base/ucexception.h"
#include "common/cipher/ucencryption.h"
#include "common/path/ucfilepath.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "fuzzcipherXXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  const fs::path input = root / "in", output = root / "out";
  {
    std::ofstream f(input, std::ios::binary);
    f.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  }
  UCFilePath in(input.string().c_str()), out(output.string().c_str());
  UCEncryption cipher;
  const int bufferSize = size ? static_cast<int>(size) + data[0] - 128 : 0;
  std::vector<char> buffer(static_cast<size_t>(bufferSize > 0 ? bufferSize : 1));
  try {
    cipher.DecryptWithKey(buffer.data(), bufferSize, in);
    cipher.DecryptWithKey(out, in);
    cipher.Decrypt("0123456789abcdef", buffer.data(), bufferSize, in);
  } catch (const UCException &) {
  }
  fs::remove(output);
  return 0;
}
