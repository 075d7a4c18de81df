// A text clicked into a panel from outside on a virtual X server: a panel frame dragged with the frame
// tool, cut in two with the ruler cut tool, the text tool's click in the right half, a letter typed, and
// the page saved.
// Read back, the page holds two frame folders with the gutter between them and a text layer at the
// click inside the right one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextlayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace texttool_test {

std::vector<std::pair<int, int>> Line(int x0, int y0, int x1, int y1, int steps) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i <= steps; ++i) out.emplace_back(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  return out;
}

struct SavedText {
  std::vector<UCRectD> panels;  // each frame folder's panel, page pixels, left to right
  double resolution = 0;
  int texts = 0;
  UCRect textArea;               // page pixels
  int textInFolder = -1;         // index into folders of the folder holding the text
  int vertical = 0;
};

SavedText ReadBack(const std::string &path) {
  QvSavedPage saved(path);
  SavedText out;
  if (!saved.opened) return out;
  out.resolution = saved.page.GetBaseResolution();
  QVLayerArray *layers = saved.page.GetLayerArray();
  std::vector<QVFrameFolderLayer *> folders;
  for (int i = 0; i < layers->GetCount(); ++i)
    if (auto *f = dynamic_cast<QVFrameFolderLayer *>(layers->GetLayer(i)); f && f->GetRulerCount() == 1) folders.push_back(f);
  const auto panel = [](QVFrameFolderLayer *f) { return f->RulerToPage(f->GetRulerObject(0)->GetBoundingBox()); };
  std::sort(folders.begin(), folders.end(), [&](QVFrameFolderLayer *a, QVFrameFolderLayer *b) {
    return panel(a).left < panel(b).left;
  });
  for (QVFrameFolderLayer *f : folders) out.panels.push_back(panel(f));
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto *t = dynamic_cast<QVTextLayer *>(layers->GetLayer(i));
    if (!t || t->GetTextAttribute() != 0) continue;
    ++out.texts;
    out.textArea = t->GetTextAreaForPage(0);
    out.vertical = t->GetText().IsVertical();
    const QVLayer *up = layers->GetUpperIndentLayer(t);
    for (size_t k = 0; k < folders.size(); ++k)
      if (folders[k] == up) out.textInFolder = static_cast<int>(k);
  }
  return out;
}

class TextToolJourney : public QvProgramJourney {
 protected:
  TextToolJourney() : QvProgramJourney("texttool") {}
};

TEST_P(TextToolJourney, ATextClickedIntoOneHalfOfACutPanelIsSavedInsideIt) {
  const std::string saved = Home().Tmp() + "/text/text.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnPaper(program, f);
  ASSERT_GT(paper.Width(), 0);
  const int w = paper.Width(), h = paper.Height();
  const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;

  // A panel frame over the middle of the page with the frame tool.
  x.Move(cx, cy);
  x.Key(XK_f);
  QvSettle(x);
  const QImage blank = s.Shot("blank");
  const QvBox frame{paper.left + w / 6, paper.top + h / 6, paper.right - w / 6, paper.bottom - h / 6};
  x.Drag(Line(frame.left, frame.top, frame.right, frame.bottom, 24), 15);
  EXPECT_TRUE(s.AwaitChange(blank, QvBox{frame.left - 3, frame.top - 3, frame.right + 3, frame.top + 3}, 20))
      << "the panel frame did not show";
  QvSettle(x);
  const QImage framed = s.Shot("frame");

  // F again: the ruler cut tool. A line down the middle cuts the panel in two.
  x.Key(XK_f);
  QvSettle(x);
  x.Drag(Line(cx, frame.top - 30, cx, frame.bottom + 30, 30), 20);
  EXPECT_TRUE(s.AwaitChange(framed, QvBox{cx - 40, cy - 5, cx + 40, cy + 5}, 4)) << "the cut did not show";
  QvSettle(x);
  const QImage cut = s.Shot("cut");

  // T: the text tool. A click in the right half makes a text there; a text left without words goes
  // again when its editing ends, so a letter is typed into it.
  const int tx = (cx + frame.right) / 2, ty = frame.top + frame.Height() / 3;
  x.Move(tx, ty);
  x.Key(XK_t);
  QvSettle(x);
  x.Click(tx, ty);
  QvSettle(x);
  x.Key(XK_a);
  QvSettle(x);
  s.Shot("text");

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  s.Quit(f);
  s.DeclineKeepingTheStory(&program);
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";

  const SavedText back = ReadBack(saved);
  ASSERT_EQ(back.panels.size(), 2u) << "frame folders of one panel each on the saved page";
  const UCRectD &left = back.panels[0], &right = back.panels[1];
  // Screen pixels to page pixels by the drawn frame, which the two halves span.
  const double toPage = (right.right - left.left) / frame.Width();
  EXPECT_NEAR(left.Height(), frame.Height() * toPage, 3 * toPage) << "the halves keep the frame's height";
  // The cut's gutter, 2 mm unless the preferences say otherwise, about the cut line.
  EXPECT_NEAR(right.left - left.right, 2 / 25.4 * back.resolution, 3) << "the gutter between the halves";
  EXPECT_NEAR((left.right + right.left) / 2, left.left + (cx - frame.left) * toPage, 3 * toPage);
  ASSERT_EQ(back.texts, 1) << "text layers on the saved page";
  EXPECT_EQ(back.textInFolder, 1) << "the text went into the right half's frame folder";
  // The typed letter's column stands about the click, its top at the click. Its right edge comes
  // some three screen pixels short of the click, by as much as the face's letter shapes move it, so
  // the edges are held within four.
  const double clickX = left.left + (tx - frame.left) * toPage;
  EXPECT_LE(back.textArea.left, clickX + 4 * toPage) << "the text lies at the click";
  EXPECT_GE(back.textArea.right, clickX - 4 * toPage) << "the text lies at the click";
  EXPECT_LT(back.textArea.Width(), 0.5 / 2.54 * back.resolution) << "one letter wide";
  EXPECT_NEAR(back.textArea.top, left.top + (ty - frame.top) * toPage, 3 * toPage);
  EXPECT_EQ(back.vertical, 1) << "a new text writes vertically by default";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TextToolJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace texttool_test
