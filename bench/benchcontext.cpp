// Every benchmark's context names the processor it ran on, so that each figure is read beside its
// machine: the model name, and the family, model and vector units that the plain name a virtual machine
// gives may leave out.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

std::string Field(const std::string &line) {
  const size_t colon = line.find(':');
  return colon == std::string::npos ? std::string() : line.substr(line.find_first_not_of(' ', colon + 1));
}

std::string Processor() {
  std::ifstream info("/proc/cpuinfo");
  std::string line, name = "unknown", family, model, stepping, flags;
  while (std::getline(info, line) && flags.empty()) {
    if (line.rfind("model name", 0) == 0)
      name = Field(line);
    else if (line.rfind("cpu family", 0) == 0)
      family = Field(line);
    else if (line.rfind("model", 0) == 0)
      model = Field(line);
    else if (line.rfind("stepping", 0) == 0)
      stepping = Field(line);
    else if (line.rfind("flags", 0) == 0)
      flags = " " + Field(line) + " ";
  }
  std::string units;
  for (const char *unit : {"avx2", "fma", "avx512f", "avx512bw", "avx512vl", "avx512dq"})
    if (flags.find(std::string(" ") + unit + " ") != std::string::npos)
      units += std::string(units.empty() ? "" : " ") + unit;
  return name + " (family " + family + ", model " + model + ", stepping " + stepping + "; " + units + ")";
}

// Before main, as benchmark_main gives no other hook; the library's context list starts out empty
// without a constructor of its own.
const bool kNamed = [] {
  benchmark::AddCustomContext("processor", Processor());
  return true;
}();

}  // namespace
