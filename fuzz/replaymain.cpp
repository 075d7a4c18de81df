// The main of a fuzz target in the ordinary build: each input file named, or each file of a folder
// named, goes once through the target's entry point, as the fuzzer's own replay of its seeds does. A
// fault the target finds in itself ends the program; with no input at all the entry sees one empty input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

namespace {

// As the fuzzer hands an input: never a null pointer, also for no bytes.
void Run(const std::vector<uint8_t> &data) {
  static const uint8_t none = 0;
  LLVMFuzzerTestOneInput(data.empty() ? &none : data.data(), data.size());
}

bool Replay(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A copy of its own size, so that a read past the end is a read past the block.
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  Run(data);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path named(argv[i]);
    std::error_code failed;
    if (!std::filesystem::is_directory(named, failed)) {
      inputs.push_back(named);
      continue;
    }
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(named, failed))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  if (inputs.empty()) {
    Run({});
    std::printf("replayed the empty input\n");
    return 0;
  }
  int failed = 0;
  for (const auto &file : inputs) failed += !Replay(file);
  std::printf("replayed %zu inputs\n", inputs.size() - size_t(failed));
  return failed ? 1 : 0;
}
