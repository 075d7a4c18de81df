// A page of 300 x 400 pixels at 600 per inch (75 x 100 at its coarsest working resolution of 150),
// saved in the folder and opened in a page window, for the tests that bring images into a page.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/windows/pagewindow.h"
#include "common/path/ucfilepath.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"

inline CPageWindowObject *QvOpenReadImagePage(const std::string &folder) {
  std::filesystem::create_directories(folder);
  QVPageInfo geometry;
  geometry.SetBaseResolution(600);
  geometry.SetUnit(0);
  geometry.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
  QVPageDocument made;
  made.ShowProgress(0);
  made.CreateNewPage(geometry, 1);
  const UCFilePath path((folder + "/page.qpg").c_str());
  made.SetDocumentFilePath(path);
  EXPECT_TRUE(made.OnSaveDocument(nullptr));
  auto *w = new CPageWindowObject;
  EXPECT_EQ(w->OpenPage(path), 1);
  return w;
}
