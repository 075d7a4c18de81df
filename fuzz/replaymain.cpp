// The main of a fuzz target in the ordinary build: each input goes once through the target's entry point,
// as the fuzzer's own replay of its seeds does (see replay.h). A fault the target finds in itself ends
// the program.
#include "fuzz/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

int main(int argc, char **argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  return qvFuzzReplay(argc, argv, LLVMFuzzerTestOneInput);
}
