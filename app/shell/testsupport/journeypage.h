// A page file written for a journey before the program opens it: a page of the size in pixels, its
// layers added by the caller, the layer it answers made current, saved into the path (its folder made).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"

// False when fill answers no layer or the page could not be saved.
inline bool QvWriteJourneyPage(const std::string &path, int width, int height,
                               const std::function<QVLayer *(QVPageDocument &)> &fill) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, width, height);
  QVLayer *current = fill(page);
  if (!current) return false;
  page.GetLayerArray()->SetCurrentLayer(current, 0, 1);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file) != 0;
}
