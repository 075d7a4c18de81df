// Reads arbitrary bytes as a story file inside a scratch story folder. The first byte picks the byte
// order (bit 0). Reading must make no page folder; whatever reads without error must write and read
// back to the same bytes.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "core/documents/qvstorydocument.h"
#include "platform/ulw/ulmem.h"

namespace {

// Checks that reading a story and writing it settles after one pass: input is read into a
// document, written to a first archive, read into a second document and written again, and the two
// outputs must match byte for byte. Load and Store move data between memory and documents, with
// one byte order used throughout. The folder only gives the documents a path; it is made once per
// process and must still be empty after each read of the input.
const std::string &Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/fuzz_storyXXXXXX";
    const char *made = mkdtemp(pattern);
    if (!made) std::abort();
    return std::string(made);
  }();
  return folder;
}

int EntriesIn(const std::string &folder) {
  DIR *d = opendir(folder.c_str());
  if (!d) std::abort();
  int n = 0;
  // Every directory lists itself and its parent, so without this filter an empty folder would
  // count as 2.
  while (dirent *e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
  closedir(d);
  return n;
}

void Load(UCArchiveMem &ar, const uint8_t *data, size_t size, uint32_t order) {
  DWORD error = 0;
  // The bytes are copied into a block of their own, at least one byte long, so the source stays
  // intact; the comparison at the end relies on that for the first output.
  ULHANDLE h = ulAlloc(size ? size : 1, 0, &error);
  if (!h) std::abort();
  if (size) std::memcpy(h, data, size);
  ar.Attach(h, static_cast<uint32_t>(size));
  ar.SetEndianMode(order);
}

void Store(QVStoryDocument &doc, UCArchiveMem &out) { doc.Serialize(out); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint32_t order = (data[0] & 1) ? 8u : 4u;
  const std::string path = Folder() + "/story.qst";
  QVStoryDocument doc;
  doc.SetDocumentFilePath(UCFilePath(path.c_str()));
  UCArchiveMem ar(UCARCHIVE_LOAD, 0);
  Load(ar, data + 1, size - 1, order);
  bool read = false;
  try {
    doc.Serialize(ar);
    read = true;
  } catch (const UCException &) {
  }
  // Checked before the refusal is acted on, so a read that fails halfway must leave the folder
  // empty too. The story file itself is never written here, so any entry would come from the
  // reading.
  if (EntriesIn(Folder()) != 0) std::abort();
  if (!read) return 0;

  // Order 8 pairs with big-endian storing and 4 with little-endian, so the first output can be
  // loaded again with the same order value.
  const uint32_t mode = UCARCHIVE_STORE | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN);
  UCArchiveMem first(mode, 0);
  Store(doc, first);
  QVStoryDocument back;
  back.SetDocumentFilePath(UCFilePath(path.c_str()));
  UCArchiveMem in(UCARCHIVE_LOAD, 0);
  Load(in, first.GetData(), first.GetDataSize(), order);
  // A refusal was acceptable for the raw input but not here, since these bytes come from the
  // document's own writer.
  try {
    back.Serialize(in);
  } catch (const UCException &) {
    std::abort();
  }
  UCArchiveMem second(mode, 0);
  Store(back, second);
  // Sizes are compared first, which keeps memcmp within both buffers.
  if (second.GetDataSize() != first.GetDataSize() ||
      std::memcmp(second.GetData(), first.GetData(), first.GetDataSize()) != 0)
    std::abort();
  return 0;
}
