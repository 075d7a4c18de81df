#include "fuzz/replay.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {


// What the watch reads: the running input's name and when it must have ended (0: none runs).
struct Watch {
  std::atomic<long long> deadlineMs{0};
  char input[4096] = {};
};

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

long long ResidentMb() {
  long long pages = 0, resident = 0;
  if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// A positive number from the environment, else the fuzzer's own default.
long long Setting(const char *name, long long fallback) {
  const char *text = std::getenv(name);
  const long long value = text ? std::atoll(text) : 0;
  return value > 0 ? value : fallback;
}
long long TimeoutSeconds() { return Setting("QV_FUZZ_TIMEOUT", 20); }
long long RssLimitMb() { return Setting("QV_FUZZ_RSS_LIMIT_MB", 2048); }

// Ends the process when the running input passes a bound, as the fuzzer does.
void StartWatch(Watch &watch) {
  std::thread([&watch] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const long long deadline = watch.deadlineMs;
      if (deadline && NowMs() > deadline) {
        std::fprintf(stderr, "replay: %s ran longer than %lld s\n", watch.input, TimeoutSeconds());
        std::fflush(stderr);
        _exit(70);
      }
      if (deadline && ResidentMb() > RssLimitMb()) {
        std::fprintf(stderr, "replay: %s made the process hold more than %lld MB\n", watch.input, RssLimitMb());
        std::fflush(stderr);
        _exit(71);
      }
    }
  }).detach();
}

// As the fuzzer hands an input: never a null pointer, also for no bytes.
void Run(Watch &watch, QvFuzzEntry entry, const std::string &name, const std::vector<uint8_t> &data) {
  static const uint8_t none = 0;
  std::snprintf(watch.input, sizeof watch.input, "%s", name.c_str());
  watch.deadlineMs = NowMs() + 1000LL * TimeoutSeconds();
  entry(data.empty() ? &none : data.data(), data.size());
  watch.deadlineMs = 0;
}

void AddFolder(const std::filesystem::path &folder, std::vector<std::filesystem::path> &inputs) {
  std::error_code failed;
  std::vector<std::filesystem::path> files;
  for (const auto &entry : std::filesystem::directory_iterator(folder, failed))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  inputs.insert(inputs.end(), files.begin(), files.end());
}

}  // namespace

int qvFuzzReplay(int argc, char **argv, QvFuzzEntry entry) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::error_code failed;
    if (std::strcmp(argv[i], "--seeds") == 0) {
      if (++i < argc && std::filesystem::is_directory(argv[i], failed)) AddFolder(argv[i], inputs);
      continue;
    }
    const std::filesystem::path named(argv[i]);
    if (std::filesystem::is_directory(named, failed))
      AddFolder(named, inputs);
    else
      inputs.push_back(named);
  }
  static Watch watch;
  static const bool watching = (StartWatch(watch), true);
  (void)watching;
  if (inputs.empty()) {
    Run(watch, entry, "the empty input", {});
    std::printf("replayed the empty input\n");
    return 0;
  }
  int unread = 0;
  for (const auto &file : inputs) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      ++unread;
      continue;
    }
    // A copy of its own size, so that a read past the end is a read past the block.
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Run(watch, entry, file.string(), data);
  }
  std::printf("replayed %zu inputs\n", inputs.size() - size_t(unread));
  return unread ? 1 : 0;
}
