// A text file of two paragraphs imported into a page shown on a virtual X server, the page saved and
// opened again from its file: the text layers come back with their words and boxes, and the page's
// image has ink inside the text boxes and none outside. The screens before the save and of the
// reopened page's image are saved for the eye. Runs in its own process, as the display is chosen
// before the first window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/testsupport/spreadscreen.h"
#include "common/file/ucfile.h"
#include "platform/ulw/ulfile.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerarray.h"
#include "core/text/qvtextlayer.h"
#include "platform/win/testsupport/xserver.h"

namespace textjourney_test {
namespace {

struct ShownText {
  std::string words;
  UCRect area;
};

std::vector<ShownText> TextsOf(QVPageDocument &page) {
  std::vector<ShownText> out;
  for (int i = 0; i < page.GetLayerCount(); ++i)
    if (auto *text = dynamic_cast<QVTextLayer *>(page.GetLayer(i)))
      out.push_back({text->GetString().GetStr(), text->GetTextAreaForPage(0)});
  return out;
}

bool Inside(const std::vector<ShownText> &texts, int x, int y) {
  for (const ShownText &t : texts)
    if (t.area.PtInRect(UCPoint(x, y))) return true;
  return false;
}

TEST(TextJourney, ImportedParagraphsComeBackFromTheSavedPageInkedOnlyInTheirBoxes) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);
  const std::string dir = std::string(testing::TempDir()) + "textjourney-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  const std::string source = dir + "/words.txt", saved = dir + "/words.qpg";
  std::ofstream(source, std::ios::binary) << "Ink on paper\r\nin two lines\r\n\r\nA second word\r\n";

  QvSpreadOnScreen s;
  s.Open("QvTextJourney");
  if (HasFatalFailure()) return;
  {
    UCFile file;
    file.Open(UCFilePath(source.c_str()), static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    ASSERT_EQ(s.window->GetPageDocHandler()->ImportTextFile(s.view, file), 1);
    file.Close();
  }
  const std::vector<ShownText> made = TextsOf(*s.page);
  ASSERT_EQ(made.size(), 2u);
  // Bottom first: each later paragraph lies below the one before.
  EXPECT_EQ(made[0].words, "A second word");
  EXPECT_EQ(made[1].words, "Ink on paper\r\nin two lines");
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  s.Save(QvSettledScreen(s.view), "textjourney_imported.png");
  UCFilePath path(saved.c_str());
  ASSERT_TRUE(s.page->OnSaveDocument(&path));

  QVPageDocument again;
  again.ShowProgress(0);
  UCFilePath reopen(saved.c_str());
  ASSERT_TRUE(again.OnOpenDocument(reopen));
  const std::vector<ShownText> back = TextsOf(again);
  ASSERT_EQ(back.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(made[i].words);
    EXPECT_EQ(back[i].words, made[i].words);
    EXPECT_TRUE(back[i].area == made[i].area) << "the box changed on reopening";
    EXPECT_FALSE(back[i].area.IsRectEmpty());
  }

  const double resolution = again.GetPageInfo()->GetBaseResolution();
  std::unique_ptr<UCVOffscreen> image(again.RenderPreview(resolution, nullptr, nullptr, 0));
  ASSERT_NE(image, nullptr);
  std::vector<int> inkIn(back.size(), 0);
  int inkOut = 0;
  QImage shot(image->GetWidth(), image->GetHeight(), QImage::Format_RGB32);
  {
    UCVOffscreenAutoLock lock(image.get(), 0);
    for (int py = 0; py < image->GetHeight(); ++py)
      for (int px = 0; px < image->GetWidth(); ++px) {
        image->MoveCursor(px, py);
        const uint32_t c = image->Get32BitColor() & 0xFFFFFF;
        shot.setPixel(px, py, 0xFF000000u | c);
        if (((c >> 16) & 0xFF) >= 110 || ((c >> 8) & 0xFF) >= 110 || (c & 0xFF) >= 110) continue;
        if (!Inside(back, px, py)) ++inkOut;
        for (size_t i = 0; i < back.size(); ++i) inkIn[i] += back[i].area.PtInRect(UCPoint(px, py)) ? 1 : 0;
      }
  }
  shot.save("textjourney_reopened_image.png");
  for (size_t i = 0; i < back.size(); ++i) EXPECT_GT(inkIn[i], 20) << "no ink in the box of " << back[i].words;
  EXPECT_EQ(inkOut, 0) << "ink outside the text boxes";
}

}  // namespace
}  // namespace textjourney_test
