// The files a page's layers use, shared by saving and the page file.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvunknownlayer.h"

inline UCString qvFileNameOf(const UCFilePath &path) {
  UCString name;
  path.GetFileName(name);
  return name;
}

inline bool qvContainsPath(const std::vector<UCFilePath> &paths, const UCFilePath &path) {
  return std::any_of(paths.begin(), paths.end(), [&](const UCFilePath &p) { return std::strcmp(p, path) == 0; });
}

void qvCollectLayerFiles(QVLayerArray &layers, std::vector<UCFilePath> &out);

// A layer's own file, its members' and those of the layer a placeholder keeps.
inline void qvCollectLayerFiles(QVLayer *layer, std::vector<UCFilePath> &out) {
  UCFilePath own;
  if (layer->GetDocumentFilePath(own) && !own.IsEmpty()) out.push_back(own);
  if (QVLayerArray *members = layer->GetLayerArray()) qvCollectLayerFiles(*members, out);
  if (auto *unknown = dynamic_cast<QVUnknownLayer *>(layer); unknown && unknown->GetOrgLayer())
    qvCollectLayerFiles(unknown->GetOrgLayer(), out);
}

// Every file the layers use.
inline void qvCollectLayerFiles(QVLayerArray &layers, std::vector<UCFilePath> &out) {
  for (int i = 0; i < layers.GetCount(); ++i) qvCollectLayerFiles(layers.GetLayer(i), out);
}
