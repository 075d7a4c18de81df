// A text's face and size chosen from lists, from outside on a virtual X server, without a window
// manager and under openbox: a text made with the text tool, a face other than its own clicked in the
// word page's font list popup, and the size above its own clicked in the size box's list; the page saved
// holds both on the text's words. Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/window/ucwfontlist.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerarray.h"
#include "core/text/qvtextlayer.h"
#include "app/shell/testsupport/storypage.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace fontchoice_test {

// The faces of the saved page's text words, line breaks left out.
struct SavedFaces {
  int texts = 0, vertical = 0;
  std::vector<std::string> faces;
  std::vector<double> sizes;
};

SavedFaces ReadBack(const std::string &path) {
  QvSavedPage saved(path);
  SavedFaces out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto *t = dynamic_cast<QVTextLayer *>(layers->GetLayer(i));
    if (!t || t->GetTextAttribute() != 0) continue;
    ++out.texts;
    const QVText &text = t->GetText();
    out.vertical += text.IsVertical() ? 1 : 0;
    for (int k = 0; k < text.GetWordCount(); ++k) {
      const QVTextWord *w = text.GetWord(k);
      if (w->IsReturnCode()) continue;
      out.faces.emplace_back(static_cast<const char *>(w->GetFontName()));
      out.sizes.push_back(w->GetFontSize());
    }
  }
  return out;
}

// The highlighted row of a list on screen: the longest run of highlight pixels down the column x.
struct ListRun {
  int top = -1, length = 0;
};
template <class Highlight>
ListRun HighlightRun(const QImage &shown, int x, Highlight highlight) {
  ListRun best;
  for (int y = 0, start = -1; y <= shown.height(); ++y) {
    const bool on = y < shown.height() && highlight(shown.pixel(x, y));
    if (on && start < 0) start = y;
    if (!on && start >= 0) {
      if (y - start > best.length) best = ListRun{start, y - start};
      start = -1;
    }
  }
  return best;
}

// The dialog's pages start below the tab strips.
constexpr int kBelowTabs = 62;

class FontChoice : public QvProgramJourney {
 protected:
  FontChoice() : QvProgramJourney("fontchoice") {}

  // A text made with the text tool at (px, py) and "ab" typed into it; the property palette's place and
  // the word page's size box (its first edit, at the top right), or a zero box, with the failure
  // recorded, when either did not show.
  struct OpenedText {
    QvXWindow palette;
    QvBox size;
  };
  OpenedText TypeNewText(int px, int py, const std::string &shot) {
    QvXInput &x = X();
    OpenedText out;
    x.Move(px, py);
    x.Key(XK_t);
    QvSettle(x);
    x.Click(px, py);
    const Window palette = x.AwaitByName("Properties", 8000);
    if (!palette) {
      ADD_FAILURE() << "no property palette for the text";
      return out;
    }
    QvSettle(x);
    x.Key(XK_a);
    x.Key(XK_b);
    QvSettle(x);
    const QvXWindow p = x.Geometry(palette);
    const QvBox pageArea{p.x + 4, p.y + kBelowTabs, p.x + p.width - 4, p.y + p.height - 4};
    const std::vector<QvBox> edits = QvEditBoxes(Screen().Shot(shot), pageArea);
    if (edits.empty() || edits.front().left <= p.x + p.width / 2) {
      ADD_FAILURE() << "no size box at the top right of the word page";
      return out;
    }
    out.palette = p;
    out.size = edits.front();
    return out;
  }

  // The window that came up since the listing, or 0.
  Window AwaitNewWindow(const std::vector<QvXWindow> &before, int timeoutMs = 8000) {
    QvXInput &x = X();
    Window found = 0;
    QvXWait::Poll(
        [&] {
          for (const QvXWindow &w : x.TopLevels())
            if (std::none_of(before.begin(), before.end(), [&](const QvXWindow &b) { return b.id == w.id; }) &&
                w.width > 40 && w.height > 40) {
              found = w.id;
              return true;
            }
          return false;
        },
        timeoutMs);
    return found;
  }
};

TEST_P(FontChoice, AFaceFromTheFontPopupAndASizeFromTheSizeListAreSaved) {
  const std::string saved = Home().Tmp() + "/faces/faces.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QV_START_ON_PAPER(program, f, paper);
  const OpenedText opened = TypeNewText((paper.left + paper.right) / 2, paper.top + paper.Height() / 4, "word_page");
  ASSERT_GT(opened.size.Width(), 0);
  const QvXWindow &p = opened.palette;
  const QvBox &size = opened.size;
  // The font button lies left of the size box on the same row, behind the two step buttons.
  const int rowY = (size.top + size.bottom) / 2;

  // The font popup opens under its button with the button's face highlighted; the row below it is
  // clicked, and the button then reads another name.
  const int buttonX = p.x + (size.left - p.x) * 35 / 100;
  const QvXWindow buttonFace{0, buttonX - 40, rowY - 6, 80, 12};
  const QImage nameBefore = x.Screen(buttonFace);
  std::vector<QvXWindow> before = x.TopLevels();
  x.Click(buttonX, rowY);
  const Window popup = AwaitNewWindow(before);
  ASSERT_TRUE(popup) << "the font button opened no popup";
  QvSettle(x);
  s.Shot("font_popup");
  const QvXWindow list = x.Geometry(popup);
  const ListRun face = HighlightRun(x.Screen(list), list.width / 3, [](QRgb c) {
    return qBlue(c) > 200 && qBlue(c) - qRed(c) > 60 && qBlue(c) - qGreen(c) > 60;
  });
  ASSERT_GT(face.length, 8) << "the button's face is not highlighted in the popup";
  x.Click(list.x + list.width / 3, list.y + face.top + face.length * 3 / 2);
  EXPECT_TRUE(QvXWait::Poll([&] { return x.Geometry(popup).width == 0 || x.StackIndex(popup) < 0; }, 8000))
      << "the click left the popup open";
  QvSettle(x);
  s.Shot("face_chosen");
  EXPECT_NE(x.Screen(buttonFace), nameBefore) << "the font button still shows the face it had";

  // The size box's list with F4; the size one row above the highlighted present one is clicked.
  x.Click(size.left + 8, rowY);
  QvSettle(x);
  before = x.TopLevels();
  x.Key(XK_F4);
  const Window sizes = AwaitNewWindow(before, 8000);
  ASSERT_TRUE(sizes) << "F4 dropped no size list";
  QvSettle(x);
  const QvXWindow dropped = x.Geometry(sizes);
  const QImage shown = x.Screen(dropped);
  s.Shot("size_list");
  const ListRun present = HighlightRun(shown, shown.width() / 3, [](QRgb c) { return qBlue(c) > 180 && qRed(c) < 120; });
  ASSERT_GT(present.length, 4) << "no highlighted size in the list";
  ASSERT_GE(present.top, present.length) << "the highlighted size is the list's first";
  x.Click(dropped.x + dropped.width / 3, dropped.y + present.top - present.length / 2);
  EXPECT_TRUE(QvXWait::Poll([&] { return x.StackIndex(sizes) < 0; }, 8000)) << "the click left the size list open";
  QvSettle(x);
  s.Shot("size_chosen");

  x.Click(paper.left + paper.Width() / 8, paper.bottom - paper.Height() / 8);
  QvSettle(x);
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  s.Quit(f);
  s.DeclineKeepingTheStory(&program);
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";

  const SavedFaces back = ReadBack(saved);
  ASSERT_EQ(back.texts, 1) << "text layers on the saved page";
  ASSERT_EQ(back.faces.size(), 2u) << "words of the saved text";
  // The words were typed in the button's face, so both hold the one chosen after them.
  EXPECT_FALSE(back.faces[0].empty());
  EXPECT_EQ(back.faces[1], back.faces[0]);
  // The size clicked is the listed one just below the new text's own.
  double below = 0;
  for (int i = 0; UCWFontList::GetStandardSize(i) && UCWFontList::GetStandardSize(i) < QVMain::GetDefaultFontSize(); ++i)
    below = UCWFontList::GetStandardSize(i);
  ASSERT_EQ(back.sizes.size(), 2u);
  EXPECT_EQ(back.sizes[0], below) << "the size chosen from the list";
  EXPECT_EQ(back.sizes[1], below);
}

// A letterer sizes one word of a new text on a story page, then the word before it: "ab" typed in the
// first panel, "b" selected with Shift+Up (the text runs down), 8 typed into the size box with Return;
// then Home, "a" selected with Shift+Down, so that the caret stands on "b", and 8 typed again. The
// saved page holds both words at 8: the size box showed the selected word's own size, not the next
// word's, so the second 8 was a change.
TEST_P(FontChoice, ASizeTypedForTheSelectedWordOfAStoryPageTextIsTakenWhateverWordFollowsIt) {
  const QvStoryPageLayout layout = QvStoryLayout(kQvB4Width, kQvB4Height);
  const std::string start = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/sized/sized.qpg";
  ASSERT_TRUE(QvWriteStoryPage(start, layout));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnStoryPaper(program, f, {start});
  ASSERT_GT(paper.Width(), 200) << "no story page in the document window";
  const QvPaperMap at(paper, kQvB4Width);
  const UCRect &first = layout.panels[0];
  const auto point = at(first.left + first.Width() * 3 / 10, first.top + first.Height() / 8);
  const OpenedText opened = TypeNewText(point.first, point.second, "story_word_page");
  ASSERT_GT(opened.size.Width(), 0);
  const QvBox size = opened.size;
  // Return in the box takes the size and gives the keys back to the text.
  const auto typeSize = [&](const char *what, const std::string &shot) {
    x.Click(size.right - 4, (size.top + size.bottom) / 2);
    QvSettle(x);
    x.Key(XK_End);
    for (int i = 0; i < 8; ++i) x.Key(XK_BackSpace);
    x.Type(what);
    x.Key(XK_Return);
    QvSettle(x);
    s.Shot(shot);
  };
  x.Key(XK_Up, {XK_Shift_L});
  QvSettle(x);
  typeSize("8", "b_sized");
  x.Key(XK_Home);
  x.Key(XK_Down, {XK_Shift_L});
  QvSettle(x);
  s.Shot("a_selected");
  typeSize("8", "a_sized");

  const UCRect &last = layout.panels[4];
  const auto away = at(last.left + last.Width() / 5, last.top + last.Height() / 10);
  x.Click(away.first, away.second);
  QvSettle(x);
  s.Shot("ended");
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  QuitProgram(program, f);

  const SavedFaces back = ReadBack(saved);
  ASSERT_EQ(back.texts, 1) << "texts of the page's own on the saved page";
  ASSERT_EQ(back.vertical, 1) << "the new text runs down, as Up and Down move through its words";
  ASSERT_EQ(back.sizes.size(), 2u) << "words of the saved text";
  EXPECT_EQ(back.sizes[1], 8) << "the word sized first";
  EXPECT_EQ(back.sizes[0], 8) << "the word sized second, with the other after it";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FontChoice, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace fontchoice_test
