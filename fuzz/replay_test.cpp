#include "fuzz/replay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_seen;

// Records each input; "sleep" sleeps for 5 s, "grow" takes and touches 300 MB.
int Entry(const uint8_t *data, size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  g_seen.push_back(input);
  if (input == "sleep") std::this_thread::sleep_for(std::chrono::seconds(5));
  if (input == "grow") {
    char *block = static_cast<char *>(std::malloc(300u << 20));
    std::memset(block, 1, 300u << 20);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    std::free(block);
  }
  return 0;
}

int Replay(std::vector<std::string> args) {
  args.insert(args.begin(), "replay");
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  return qvFuzzReplay(int(argv.size()), argv.data(), Entry);
}

class FuzzReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    folder = fs::temp_directory_path() / ("fuzzreplay_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string Write(const std::string &name, const std::string &bytes) {
    fs::create_directories((folder / name).parent_path());
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return (folder / name).string();
  }
  fs::path folder;
};

// The fuzzer gives an input 20 s (QV_FUZZ_TIMEOUT) and 2048 MB: the replay ends at the same bounds.
TEST_F(FuzzReplay, AnInputPastTheFuzzersBoundsEndsTheReplay) {
  const std::string slow = Write("slow", "sleep"), big = Write("big", "grow");
  setenv("QV_FUZZ_TIMEOUT", "1", 1);
  EXPECT_EXIT(Replay({slow}), ::testing::ExitedWithCode(70), "slow ran longer than 1 s");
  unsetenv("QV_FUZZ_TIMEOUT");
  setenv("QV_FUZZ_RSS_LIMIT_MB", "100", 1);
  EXPECT_EXIT(Replay({big}), ::testing::ExitedWithCode(71), "big made the process hold more than 100 MB");
  unsetenv("QV_FUZZ_RSS_LIMIT_MB");
}

// The seed folder is looked for when the replay runs: none yet replays the empty input, and seeds added
// later are replayed in name order.
TEST_F(FuzzReplay, TheSeedFolderIsFoundWhenTheReplayRuns) {
  const std::string seeds = (folder / "seeds" / "target").string();
  EXPECT_EQ(Replay({"--seeds", seeds}), 0);
  EXPECT_EQ(g_seen, std::vector<std::string>{""});
  Write("seeds/target/b", "second");
  Write("seeds/target/a", "first");
  g_seen.clear();
  EXPECT_EQ(Replay({"--seeds", seeds}), 0);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"first", "second"}));
  g_seen.clear();
  EXPECT_EQ(Replay({(folder / "missing").string()}), 1) << "a named input that is not there fails";
}

}  // namespace
