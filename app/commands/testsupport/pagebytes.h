// A page's bytes in its page-file form: written into a fresh folder, every file read back in name order.
// Undo tests compare them before and after a command.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/path/ucfilepath.h"
#include "core/documents/qvpagedocument.h"
#include "common/image/ucvoffscreen.h"
#include "core/layers/qvbitmaplayer.h"

inline std::string PageBytes(QVPageDocument *page, const std::string &folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  // Blocks of nothing but the clear colour and drawn extents are caches a save writes as they stand;
  // they are settled first so that equal pixels give equal bytes.
  for (int i = 0; i < page->GetLayerCount(); ++i)
    if (auto *bitmap = dynamic_cast<QVBitmapLayer *>(page->GetLayer(i))) {
      if (UCVOffscreen *image = bitmap->GetOffscreenImage()) image->Optimize();
      bitmap->CalcExtentOff(nullptr);
    }
  const std::string path = folder + "/page.qpg";
  UCFilePath p(path.c_str());
  if (!page->OnSaveDocument(&p)) return "unsaved";
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string &n : names) {
    std::ifstream in(n, std::ios::binary);
    out += n.substr(folder.size()) + ":";
    out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}
