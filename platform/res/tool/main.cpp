// The resource compiler: reads the resource list and writes the C++ source that carries its resources.
//   qvresc <resource list> <output source>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/res/tool/manifest.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qvresc <resource list> <output source>\n");
    return 2;
  }
  qvrc::Compiled compiled;
  std::string error;
  if (!qvrc::CompileManifest(argv[1], compiled, error)) {
    std::fprintf(stderr, "qvresc: error: %s\n", error.c_str());
    return 1;
  }
  // Written aside and renamed, so that a failed run never leaves a source the build would take as done.
  const std::string output = argv[2], temporary = output + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << qvrc::WriteSource(compiled);
    out.close();
    if (!out) {
      std::fprintf(stderr, "qvresc: error: %s cannot be written\n", temporary.c_str());
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "qvresc: error: %s cannot be written\n", output.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
