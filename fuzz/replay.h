// The replay of a fuzz target's inputs in the ordinary build, bounded as the fuzzer bounds each input: an
// input that runs longer than QV_FUZZ_TIMEOUT seconds (20) or makes the process hold more than
// QV_FUZZ_RSS_LIMIT_MB (2048, the fuzzer's own limit) ends the replay as a finding.
#pragma once

#include <cstddef>
#include <cstdint>

using QvFuzzEntry = int (*)(const uint8_t *data, size_t size);

// Arguments: input files, folders whose files are inputs, and "--seeds FOLDER": the target's seed folder,
// read when the replay runs and nothing when it does not exist. With no input at all the entry sees one
// empty input. 0 when every input went through; 1 when a named input could not be read. An input past
// the bounds ends the process with 70 (time) or 71 (memory).
int qvFuzzReplay(int argc, char **argv, QvFuzzEntry entry);
