// Reads sections, numbers and texts in whatever order the input dictates, through a memory archive and
// through a file archive with a small cache.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/archive/ucarchivefile.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/memory/uchandle.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"
#include "platform/ulw/ulfile.h"

namespace {

// The stream is both program and data: each step reads one byte that picks the operation, which
// then reads its operands from the bytes that follow. Sections may be opened and closed out of
// balance. The run ends after 256 steps, since seeking back could otherwise repeat forever, or
// earlier when the archive throws.
void Drive(UCArchive &ar) {
  // Lives through the whole run, so the copied sections pile up in one archive.
  UCArchiveMem copy(UCARCHIVE_STORE, 0);
  for (int steps = 0; steps < 256; ++steps) {
    unsigned char op = 0;
    ar >> op;
    int32_t i;
    double d;
    uint64_t q;
    UCString s;
    UCWideString w;
    UCHandle h;
    switch (op % 13) {
      case 0: ar.BeginSection(); break;
      case 1: ar.EndSection(); break;
      case 2: ar >> i; break;
      case 3: ar >> d; break;
      case 4: ar >> s; break;
      case 5: ar >> w; break;
      case 6: ar.ReadTZString(s); break;
      case 7: ar.SeekSection(); break;
      case 8: ar.ReadSectionData(h); break;
      case 9:
        if (ar.GetRemainingSectionSize() != 0) ar >> q;
        break;
      case 10: copy.CopySection(ar); break;
      // op leaves remainder 11 here, so the offset runs from 11 - 200 = -189 to 245 - 200 = 45,
      // mostly backwards. An op of 24 seeks by -176.
      case 11: ar.Seek(static_cast<int32_t>(op) - 200, 1); break;
      default: ar.Seek(static_cast<int32_t>(ar.GetSectionSize() & 0xFF), 0); break;
    }
  }
}

// The process id keeps fuzzers running side by side from overwriting each other's file.
std::string ScratchFile() {
  const char *tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_archive_" + std::to_string(getpid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 1 << 20) return 0;
  // The first byte also stays in the stream as the first operation. A value of 3 selects
  // little-endian and the file pass, and then makes Drive read a double.
  const bool little = data[0] & 1;
  try {
    DWORD e = 0;
    ULHANDLE block = ulAlloc(size, 0, &e);
    if (!block) return 0;
    std::memcpy(block, data, size);
    UCArchiveMem ar;
    ar.Attach(block, static_cast<uint32_t>(size));
    if (little) ar.SetEndianMode(4);
    Drive(ar);
  } catch (const UCException &) {
  }
  if (data[0] & 2) {
    static const std::string path = ScratchFile();
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
      try {
        // The cache size runs from 5 to 65, so even short inputs can cross its edge; a first byte
        // of 3 gives 8.
        UCArchiveFile ar(little ? 6 : 2, 5 + data[0] % 61);
        ar.FileOpen(UCFilePath(path.c_str()), static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
        Drive(ar);
      } catch (const UCException &) {
      }
    }
  }
  return 0;
}
