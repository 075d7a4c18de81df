// Opens arbitrary bytes as a page file and as a layer link document in a temporary folder whose
// "layer" folder holds a few real layer files, so that entries naming them are read too. A page that
// opens is written again into memory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvlayerlinkdocument.h"
#include "core/documents/qvpagedocument.h"

namespace {

std::string MakeFolder() {
  ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvfuzzpage-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  // Layer files 0001.qra to 0003.qra of a small page.
  QVPageDocument page;
  QVPageInfo *info = page.GetPageInfo();
  info->SetUnit(0);
  info->SetPageSize(UCLength(300, 0, 600), UCLength(300, 0, 600));
  for (int bits : {1, 8, 32}) {
    QVLayer *layer = page.CreateNewLayer(0, 0, bits, 600, "seed", QVKIND_RASTER_V3, 1);
    if (layer) page.GetLayerArray()->SimpleInsert(layer, -1);
  }
  UCFilePath path((pattern + "/seed.qpg").c_str());
  page.OnSaveDocument(&path);
  return pattern;
}

void WriteFile(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string folder = MakeFolder();
  const std::string pagePath = folder + "/page.qpg", linkPath = folder + "/layer.qlk";
  WriteFile(pagePath, data, size);
  WriteFile(linkPath, data, size);
  {
    QVPageDocument page;
    page.ShowProgress(0);
    UCFilePath path(pagePath.c_str());
    bool read = false;
    try {
      read = page.OnOpenDocument(path);
    } catch (const UCException &) {
    }
    if (read) {
      // At the current version nothing is converted, so no layer file is made.
      page.ClearSerializeVersion();
      UCArchiveMem out(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
      try {
        page.Serialize(out);
      } catch (const UCException &) {
      }
    }
  }
  {
    QVPageDocument page;
    QVLayerLinkDocument link(&page);
    UCFilePath path(linkPath.c_str());
    try {
      link.OnOpenDocument(path);
    } catch (const UCException &) {
    }
  }
  return 0;
}
