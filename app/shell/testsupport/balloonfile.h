// A page file written for a journey to open: its only layer, current, a balloon around a few words.
#pragma once

#include <string>
#include <vector>

#include "app/canvas/testsupport/balloonpage.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

// A balloon on top of the page: a closed frame through the frame's corners and the tails (page pixels
// at 600 dpi), every line 0.5 mm wide, black on white, and the words centred in the frame.
inline QVTextFrameV4Layer *QvAddBalloon(QVPageDocument &page, const UCRectD &frame,
                                        const std::vector<std::vector<UCPointD>> &tails, const char *words,
                                        const char *name = "balloon") {
  auto *b = static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 0xFFFFFFFFu, &page, 0));
  b->SetPageDocument(&page);
  b->Create(name, 1, 0);
  b->SetLineColor(0xFF000000u);
  b->SetInsideColor(0xFFFFFFFFu);
  b->AddRulerObject(balloonpage::Polyline({{frame.left, frame.top}, {frame.right, frame.top}, {frame.right, frame.bottom},
                                           {frame.left, frame.bottom}},
                                          1, 0));
  for (const std::vector<UCPointD> &tail : tails) b->AddRulerObject(balloonpage::Polyline(tail, 0, 1));
  // The balloon keeps one line width for its frames in the file.
  b->SetAllRulerLineWidth(UCLength(0.5, 2, 600));
  QVTextLayer *text = b->GetFrameTextLayer();
  text->SetString(words);
  text->RefreshTextBitmap();
  const UCRect area = text->GetTextAreaForPage(0);
  const double k = page.GetOffsetResolution() / 600.0;
  text->OffsetOffset(UCPoint(static_cast<int32_t>(((frame.left + frame.right) / 2 - (area.left + area.right) / 2.0) * k),
                             static_cast<int32_t>(((frame.top + frame.bottom) / 2 - (area.top + area.bottom) / 2.0) * k)));
  text->RefreshTextBitmap();
  b->RefreshRulerImage();
  page.GetLayerArray()->SimpleInsert(b, -1);
  return b;
}

// The page of the size in pixels at 600 dpi holding only that balloon, current.
inline bool QvWriteBalloonPage(const std::string &path, int width, int height, const UCRectD &frame,
                               const std::vector<std::vector<UCPointD>> &tails, const char *words) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  qvTestGeometry(page, width, height);
  QVTextFrameV4Layer *b = QvAddBalloon(page, frame, tails, words);
  page.GetLayerArray()->SetCurrentLayer(b, 0, 1);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file);
}
