// A story saved for the story journeys: white pages, each with the black rectangle its number gives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"

// Pages of width x height pixels at the resolution; ink(n) is page n's rectangle, n from 1. View 1 opens
// the story in its imposition view; ending 0 binds it on the left, its first page at the view's left.
inline void QvSaveInkStory(const std::string &storyPath, int pages, int width, int height, double dpi,
                           const std::function<UCRect(int)> &ink, int view = 0, int ending = -1) {
  QVTestMain core;
  _CREATEVMPARAM memory{64, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  const UCFilePath storyFile(storyPath.c_str());
  UCFilePath folder;
  storyFile.GetFolderPath(folder);
  QVStoryDocument story;
  story.SetDocumentFilePath(storyFile);
  QVPageInfo info;
  info.SetBaseResolution(dpi);
  info.SetUnit(0);
  info.SetPageSize(UCLength(width, 0, dpi), UCLength(height, 0, dpi));
  story.SetPageInfo(info);
  story.SetPageCount(0);
  if (ending >= 0) story.SetPageEnding(ending);
  for (int i = 0; i < pages; ++i) {
    auto *e = new QVStoryLayer(folder, 0);
    const std::string name = "page" + std::to_string(i + 1);
    e->SetPageFolderName(name.c_str());
    e->SetPageInfo(info);
    e->CreatePageFolder();
    story.AddStoryLayer(e);
    UCFilePath pagePath;
    e->GetPageFilePath(pagePath);
    QVPageDocument page;
    qvTestGeometry(page, width, height, dpi);
    QVLayer *layer = qvAddLayer(page, QVKIND_RASTER_V3, 8, "ink");
    layer->SetMonoTraceType(static_cast<int>(QVTRACE_GRAY), -1);
    {
      UCVOffscreenAutoLock lock(layer->GetOffscreenImage(), 1);
      layer->GetOffscreenImage()->RectFill(ink(i + 1), 0, 0xFF000000);
    }
    ASSERT_TRUE(page.OnSaveDocument(&pagePath));
  }
  if (view) story.SetPageView(view);
  ASSERT_TRUE(story.OnSaveDocument(nullptr));
}
