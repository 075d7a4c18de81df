// Small pages for the page tests: a page of a given size and resolution in a test folder, layers of
// a kind with an image, and a look at the layer list section of a page file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/archive/ucarchivefile.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "platform/ulw/ulfile.h"

inline UCVOffscreen *qvNewTestImage(int bits, int width, int height, double resolution) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

// A single page of width x height pixels at the resolution, no layers.
inline void qvTestGeometry(QVPageDocument &page, int width, int height, double resolution = 600) {
  QVPageInfo *info = page.GetPageInfo();
  info->SetBaseResolution(resolution);
  info->SetUnit(0);
  info->SetPageSize(UCLength(width, 0, resolution), UCLength(height, 0, resolution));
}

// A layer made by the page and put on top.
inline QVLayer *qvAddLayer(QVPageDocument &page, uint32_t kind, int bits = 8, const char *name = "layer",
                           int indent = 0) {
  QVLayer *layer = page.CreateNewLayer(0, 0, bits, page.GetBaseResolution(), name, kind, 1);
  if (!layer) return nullptr;
  layer->SetPaletteIndent(indent);
  page.GetLayerArray()->SimpleInsert(layer, -1);
  return layer;
}

inline std::vector<uint32_t> qvKinds(const QVPageDocument &page) {
  std::vector<uint32_t> out;
  for (int i = 0; i < page.GetLayerCount(); ++i) out.push_back(page.GetLayer(i)->GetLayerType());
  return out;
}

// The layer count and current entry a page file stores.
struct QVStoredList {
  int32_t count = -1;
  int32_t current = -1;
};

inline QVStoredList qvReadStoredList(const std::string &path, uint32_t order = 4) {
  UCArchiveFile ar(UCARCHIVE_LOAD | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN), UCARCHIVE_CACHESIZE);
  ar.FileOpen(UCFilePath(path.c_str()), static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  uint32_t type = 0, edition = 0;
  uint16_t version = 0;
  ar >> type >> version >> edition;
  ar.SeekSection();
  ar.BeginSection();
  QVStoredList list;
  ar >> list.count >> list.current;
  ar.FileClose();
  return list;
}
