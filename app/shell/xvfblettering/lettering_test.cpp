// Lettering from outside on a virtual X server. The text tool's click makes a text, "ab", Enter and "c"
// typed go into it while the page keeps the keyboard, a click beside it ends the editing, one undo takes
// the typing away and redo brings it back, and the page saved holds the words with their line break. A
// balloon of the page the program opens is edited with a double click: its words sized and its frame
// widened in the text dialog, saved, undone in one step and drawn wide when opened again. A Japanese
// reading is typed into the balloon through the desktop's input method and given its ruby, which the
// exported TIFF holds as a render of the saved page draws it, beside its words and clear of the column
// before.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/shell/testsupport/balloonfile.h"
#include "app/shell/testsupport/storypage.h"
#include "core/layers/qvlayerarray.h"
#include "core/text/qvtextframev4info.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"
#include "app/shell/testsupport/inputmethod.h"
#include "app/shell/testsupport/renderedpage.h"

namespace lettering_test {

struct SavedWords {
  int texts = 0;
  std::u16string words;  // a line break as '\n'
  int marks = 0;         // line breaks written as the middle dot
};

SavedWords ReadBack(const std::string &path) {
  QvSavedPage saved(path);
  SavedWords out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto *t = dynamic_cast<QVTextLayer *>(layers->GetLayer(i));
    if (!t || t->GetTextAttribute() != 0) continue;
    ++out.texts;
    const QVText &text = t->GetText();
    for (int k = 0; k < text.GetWordCount(); ++k) {
      const QVTextWord *w = text.GetWord(k);
      if (w->IsReturnCode()) {
        out.words += u'\n';
        out.marks += std::u16string(w->GetText().GetStr()) == u"\u30FB";
      } else {
        out.words += w->GetText().GetStr();
      }
    }
  }
  return out;
}


// The balloon of the page the balloon journeys open, around "ab": away from the page's middle row and
// column, where the paper is found.
constexpr int kPageWidth = 1200, kPageHeight = 1600;
constexpr double kLeft = 150, kTop = 150, kRight = 550, kBottom = 450;

// The saved balloon: its words (line breaks as '\n'), the sizes the words other than line breaks
// have, and the line width of its frame.
struct SavedBalloon {
  bool found = false;
  std::u16string words;
  std::vector<double> sizes;
  double lineWidth = 0;  // millimetres
  // Each ruby's reading with the words (line breaks as '\n') it stands over.
  std::vector<std::pair<std::u16string, std::u16string>> rubies;
};

SavedBalloon ReadBalloon(const std::string &path) {
  QvSavedPage saved(path);
  SavedBalloon out;
  if (!saved.opened) return out;
  for (int i = 0; i < saved.page.GetLayerCount() && !out.found; ++i) {
    auto *b = dynamic_cast<QVTextFrameV4Layer *>(saved.page.GetLayer(i));
    auto *t = b ? dynamic_cast<QVTextLayer *>(b->GetTextLayer()) : nullptr;
    if (!t) continue;
    out.found = true;
    QVTextFrameV4Info info;
    b->GetTextFrameInfo(info);
    out.lineWidth = info.m_lineWidth.GetAs(2);
    const QVText &text = t->GetText();
    for (int k = 0; k < text.GetWordCount(); ++k) {
      const QVTextWord *w = text.GetWord(k);
      if (w->IsReturnCode()) {
        out.words += u'\n';
        continue;
      }
      out.words += w->GetText().GetStr();
      out.sizes.push_back(w->GetFontSize());
    }
    for (int k = 0; k < text.GetRubiCount(); ++k) {
      const QVTextRubi *r = text.GetRubi(k);
      std::u16string base;
      for (int i = r->GetWordStart(); i <= r->GetWordEnd() && i < text.GetWordCount(); ++i)
        base += text.GetWord(i)->IsReturnCode() ? std::u16string(u"\n") : std::u16string(text.GetWord(i)->GetText().GetStr());
      out.rubies.emplace_back(r->GetText().GetStr(), base);
    }
  }
  return out;
}

// Where the text dialog's tabs lie in the property palette, from its corner.
constexpr int kBalloonTabX = 80, kTabsY = 52;
// The dialog's pages start below the tab strips.
constexpr int kBelowTabs = 62;
// The line tool's button in the tool palette, from its corner.
constexpr int kLineToolX = 16, kLineToolY = 241;

// Where the text dialog's pages lie on the screen: their origin and the pixels of a template unit, found
// from the word page's size box at (150, 2) and its line gap at (40, 43).
struct DialogPage {
  double x = 0, y = 0, sx = 0, sy = 0;
  std::pair<int, int> At(double ux, double uy) const {
    return {static_cast<int>(x + ux * sx), static_cast<int>(y + uy * sy)};
  }
};


class LetteringJourney : public QvProgramJourney {
 protected:
  LetteringJourney() : QvProgramJourney("lettering") {}

  // The balloon page on the screen: page pixels to screen pixels, the frame's top line with room for it
  // to grow, and the ink of that line as the page was written.
  struct BalloonScreen {
    QvBox paper;
    double scale = 0;
    QvBox topEdge;
    int thinInk = 0;
    std::pair<int, int> At(double px, double py) const {
      return {paper.left + static_cast<int>(std::lround(px * scale)), paper.top + static_cast<int>(std::lround(py * scale))};
    }
  };
  BalloonScreen FindBalloon(const QvXWindow &frame) {
    BalloonScreen b;
    b.paper = FindPaper(frame);
    b.scale = double(b.paper.Width() + 1) / kPageWidth;
    Settle();
    const auto left = b.At(kLeft + 60, kTop - 40), right = b.At(kRight - 60, kTop + 40);
    b.topEdge = QvBox{left.first, left.second, right.first, right.second};
    b.thinInk = QvBlack(Screen().Shot("balloon_opened"), b.topEdge);
    return b;
  }
  // A double click with the text tool into the balloon edits it; the property palette, 0 with the
  // failure recorded when it does not show.
  QvXWindow EditBalloon(const BalloonScreen &b) { return EditBalloonAt(b.At((kLeft + kRight) / 2, (kTop + kBottom) / 2)); }
  QvXWindow EditBalloonAt(const std::pair<int, int> &middle) {
    QvXInput &x = X();
    x.Move(middle.first, middle.second);
    x.Key(XK_t);
    Settle();
    x.Click(middle.first, middle.second);
    QvXInput::Pause(40);
    x.Click(middle.first, middle.second);
    const Window palette = x.AwaitByName("Properties", 8000);
    if (!palette) {
      ADD_FAILURE() << "no property palette";
      return {};
    }
    Settle();
    return x.Geometry(palette);
  }
  // 16 typed into the word page's size box, then the balloon tab and 1.5 typed into its line width,
  // which applies when a click into the tail width takes the focus; false, recorded, when a box is missing.
  bool SizeAndWiden(const QvXWindow &p, const BalloonScreen &b) {
    QvXInput &x = X();
    QvPageScreen &s = Screen();
    const QvBox pageArea{p.x + 4, p.y + kBelowTabs, p.x + p.width - 4, p.y + p.height - 4};
    // The size box is the word page's first edit, at the top right.
    const std::vector<QvBox> wordEdits = QvEditBoxes(s.Shot("balloon_word_page"), pageArea);
    if (wordEdits.empty() || wordEdits.front().left < p.x + p.width / 2) {
      ADD_FAILURE() << "no size box on the word page";
      return false;
    }
    TypeInto(wordEdits.front(), "16");
    x.Key(XK_Return);
    Settle();
    const QImage sized = s.Shot("balloon_sized");
    x.Click(p.x + kBalloonTabX, p.y + kTabsY);
    EXPECT_TRUE(s.AwaitChange(sized, pageArea, 50)) << "the balloon tab did not show";
    const std::vector<QvBox> frameEdits = QvEditBoxes(s.Shot("balloon_tab"), pageArea);
    if (frameEdits.size() < 2) {
      ADD_FAILURE() << "no line and tail width on the balloon page";
      return false;
    }
    TypeInto(frameEdits[0], "1.5");
    Settle();
    const QImage typed = s.Shot("balloon_width_typed");
    const QvBox tail = frameEdits[1];
    x.Click(tail.left + 6, (tail.top + tail.bottom) / 2);
    EXPECT_TRUE(s.AwaitChange(typed, b.topEdge, 20)) << "the frame did not widen";
    s.Shot("balloon_widened");
    return true;
  }
  // The screen settled; with an input method, once what was sent has come back through it.
  void Settle() {
    if (im_ && !im_->AwaitRest(imProgram_)) ADD_FAILURE() << "the keys did not come back from the input method";
    Screen().Settle();
  }
  // The keys typed through the input method one at a time, each taken in and shown in the box before the
  // next: what the screen showed there changed, and everything the key went through is at rest.
  void TypeThrough(std::initializer_list<KeySym> keys, const QvBox &box, const std::string &what) {
    QvXInput &x = X();
    QImage before = x.Screen();
    for (KeySym k : keys) {
      x.Key(k);
      const bool shown = QvXWait::Poll([&] { return QvChanged(before, x.Screen(), box) > 0; }, 15000);
      Settle();
      EXPECT_TRUE(shown) << what << ": the key " << XKeysymToString(k) << " showed nothing";
      before = x.Screen();
    }
  }
  // The program started on a new page and a text made by the text tool's click in the upper middle of
  // the paper, which the property palette edits; an empty paper, recorded, when it does not start.
  struct ClickedText {
    QvXWindow frame;
    QvBox paper;
    int x = 0, y = 0;
  };
  ClickedText StartAndClickAText(QvProgram &program) {
    ClickedText c;
    c.frame = StartProgram(program, {}, 40000);
    if (c.frame.width <= 0) {
      ADD_FAILURE() << "the program did not start";
      return c;
    }
    c.paper = FindPaper(c.frame);
    if (c.paper.Width() <= 0) return c;
    c.x = (c.paper.left + c.paper.right) / 2, c.y = c.paper.top + c.paper.Height() / 4;
    QvXInput &x = X();
    x.Move(c.x, c.y);
    x.Key(XK_t);
    Screen().Settle();
    x.Click(c.x, c.y);
    Screen().Settle();
    return c;
  }
  // A key with its modifier held around it until what it does shows (done); false when it did not. An
  // input method hands keys on late, and the program reads the modifier's state when the key comes.
  bool KeyHeld(KeySym key, KeySym modifier, const std::function<bool()> &done) {
    QvXInput &x = X();
    XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), modifier), True, CurrentTime);
    XFlush(x.display());
    Settle();
    x.Key(key);
    const bool shown = QvXWait::Poll(done, 15000);
    XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), modifier), False, CurrentTime);
    XFlush(x.display());
    Settle();
    return shown;
  }
  // The screen in the box changed from the one given.
  std::function<bool()> Changed(const QImage &from, const QvBox &box, int minimum) {
    return [this, from, box, minimum] { return QvChanged(from, X().Screen(), box) >= minimum; };
  }
  // The text dialog's pages from the word page's boxes; sx 0 when they are not found.
  DialogPage FindPages(const QvXWindow &p) {
    DialogPage page;
    const QvBox pageArea{p.x + 4, p.y + kBelowTabs, p.x + p.width - 4, p.y + p.height - 4};
    const std::vector<QvBox> edits = QvEditBoxes(Screen().Shot("pages"), pageArea);
    if (edits.empty()) return page;
    const QvBox size = edits.front();
    const QvBox *gap = nullptr;
    for (const QvBox &e : edits)
      if (e.top > size.bottom + 10 && (!gap || e.top < gap->top || (e.top == gap->top && e.left < gap->left))) gap = &e;
    if (!gap || size.left <= gap->left) return page;
    page.sx = double(size.left - gap->left) / 110;
    page.sy = double(gap->top - size.top) / 41;
    page.x = gap->left - 40 * page.sx;
    page.y = gap->top - 43 * page.sy;
    return page;
  }
  // The word page's Ruby button, at (152, 113) to (198, 124) in its template; false when the page is not
  // found.
  bool ClickRuby(const QvXWindow &p) {
    const DialogPage page = FindPages(p);
    if (page.sx <= 0) return false;
    const auto at = page.At(175, 118.5);
    X().Click(at.first, at.second);
    return true;
  }
  // A click into the box, its text cleared and the keys typed.
  void TypeInto(const QvBox &edit, const std::string &keys) {
    QvXInput &x = X();
    x.Click(edit.right - 4, (edit.top + edit.bottom) / 2);
    Settle();
    x.Key(XK_End);
    for (int i = 0; i < 8; ++i) x.Key(XK_BackSpace);
    x.Type(keys);
  }
  // A click beside the balloon ends the editing; the page saved (and, given the frame, exported as a TIFF
  // into the folder, its path left in exported), one undo, and the page saved again.
  void EndSaveUndoSave(const BalloonScreen &b, const std::string &edited, const std::string &undone,
                       const QvXWindow *frame = nullptr, const std::string &folder = {}, std::string *exported = nullptr) {
    QvXInput &x = X();
    QvPageScreen &s = Screen();
    const auto away = b.At(kPageWidth * 0.75, kPageHeight * 0.85);
    x.Click(away.first, away.second);
    EXPECT_GT(QvBlack(s.Shot("balloon_ended"), b.topEdge), b.thinInk * 2) << "the wider frame after the editing ended";
    ASSERT_TRUE(s.SaveAs(edited)) << "the edited balloon was not saved";
    if (frame && exported) *exported = s.ExportImage(*frame, folder);
    EXPECT_TRUE(KeyHeld(XK_z, XK_Control_L, Changed(s.Last(), b.topEdge, 20))) << "undo did not narrow the frame";
    EXPECT_LT(QvBlack(s.Shot("balloon_undone"), b.topEdge), b.thinInk * 3 / 2) << "one undo left the wide frame";
    ASSERT_TRUE(s.SaveAs(undone)) << "the undone balloon was not saved";
  }
  void Quit(QvProgram &program, const QvXWindow &frame) {
    Screen().Quit(frame);
    Screen().DeclineKeepingTheStory(&program);
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }
  // The saved balloon: the words sized 16 and the frame 1.5 mm wide; the undone one as written.
  static void ExpectSizedAndUndone(const SavedBalloon &before, const std::string &edited, const std::string &undone) {
    const SavedBalloon b = ReadBalloon(edited);
    ASSERT_TRUE(b.found) << "no balloon on the saved page";
    for (double size : b.sizes) EXPECT_DOUBLE_EQ(size, 16.0) << "a word of the sized text";
    EXPECT_NEAR(b.lineWidth, 1.5, 1e-6) << "the frame's line width";
    const SavedBalloon u = ReadBalloon(undone);
    ASSERT_TRUE(u.found) << "no balloon on the undone page";
    EXPECT_EQ(u.words, before.words) << "one undo takes the typing back";
    EXPECT_EQ(u.sizes, before.sizes) << "and the size";
    EXPECT_NEAR(u.lineWidth, 0.5, 1e-6) << "and the width";
  }
  // The balloon page written and read back as it starts.
  SavedBalloon WriteStart(const std::string &start) {
    EXPECT_TRUE(QvWriteBalloonPage(start, kPageWidth, kPageHeight, UCRectD(kLeft, kTop, kRight, kBottom), {}, "ab"));
    const SavedBalloon before = ReadBalloon(start);
    EXPECT_TRUE(before.found && !before.sizes.empty() && before.sizes[0] != 16.0)
        << "the start must hold a balloon not sized as typed";
    return before;
  }

  // The desktop's input method started with a folder of this run's own: its engine learns from what is
  // committed, and would offer it first next time. False, recorded, when it is missing or does not start.
  bool StartInputMethod(QvInputMethod &im) {
    if (!im.Installed()) {
      ADD_FAILURE() << "the input method or the session bus is not installed";
      return false;
    }
    std::string config = Home().Tmp() + "/imconfigXXXXXX";
    if (!mkdtemp(config.data())) {
      ADD_FAILURE() << "no folder for the input method";
      return false;
    }
    return im.Start(config);
  }
  // The program started on the page, its keys going through the input method.
  QvXWindow StartTypingProgram(QvProgram &program, const std::string &page) {
    const QvXWindow f = StartProgram(program, {page}, 40000);
    imProgram_ = program.Pid();
    return f;
  }
  // The story page on the screen: page pixels to screen pixels.
  struct StoryScreen {
    QvStoryPageLayout layout;
    QvXWindow frame;
    QvBox paper;
    double scale = 0;
    std::pair<int, int> At(double px, double py) const {
      return {paper.left + int(std::lround(px * scale)), paper.top + int(std::lround(py * scale))};
    }
  };
  // The program started on a story page a third of A4 each way, which the view fits at about a quarter,
  // its keys going through the input method; scale 0, recorded, when the page does not show. The panels
  // and their guides cross the paper's middle: its width is found along a row of the margin over the
  // first panel, the first white down the frame's middle.
  StoryScreen OpenStoryPage(QvProgram &program) {
    StoryScreen story;
    story.layout = QvStoryLayout(kQvA4Width / 3, kQvA4Height / 3);
    const std::string start = Home().Tmp() + "/story/page.qpg";
    if (!QvWriteStoryPage(start, story.layout)) {
      ADD_FAILURE() << "the story page was not written";
      return story;
    }
    story.frame = StartTypingProgram(program, start);
    const QvXWindow &f = story.frame;
    if (f.width <= 0) return story;
    const QImage opened = Screen().Shot("story_opened");
    int top = f.y + 30;
    while (top < f.y + f.height / 2 && !QvWhite(opened.pixel(f.x + f.width / 2, top))) ++top;
    const QvBox row = QvPaperAround(opened, f.x + f.width / 2, top + 2);
    if (row.Width() <= 100) {
      ADD_FAILURE() << "no paper in the middle of the frame";
      return story;
    }
    story.scale = double(row.Width() + 1) / story.layout.width;
    story.paper = QvBox{row.left, top, row.right, top + int(std::lround(story.layout.height * story.scale))};
    return story;
  }
  // The keys go through the input method while this lives.
  struct TypingThrough {
    TypingThrough(QvInputMethod *&typing, QvInputMethod &im) : typing_(typing) { typing_ = &im; }
    ~TypingThrough() { typing_ = nullptr; }
    QvInputMethod *&typing_;
  };

  // While a journey types through an input method: it, and the program whose keys go through it.
  QvInputMethod *im_ = nullptr;
  pid_t imProgram_ = -1;
};

TEST_P(LetteringJourney, TypedWordsGoIntoTheClickedTextAndAreSavedAsOneUndoStep) {
  const std::string saved = Home().Tmp() + "/words/words.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const ClickedText c = StartAndClickAText(program);
  ASSERT_GT(c.paper.Width(), 0);
  const QvXWindow &f = c.frame;
  const QvBox &paper = c.paper;
  const int cx = c.x, cy = c.y;
  const QImage empty = s.Shot("text");

  // A vertical text grows down and to the left of the click.
  const QvBox around{std::max(paper.left, cx - 120), cy - 10, std::min(paper.right, cx + 40), cy + 120};
  x.Key(XK_a);
  x.Key(XK_b);
  x.Key(XK_Return);
  x.Key(XK_c);
  EXPECT_TRUE(s.AwaitChange(empty, around, 20)) << "the typed characters did not show on the page";
  s.Shot("typed");

  // A click on the paper away from the text ends the editing.
  x.Click(paper.left + paper.Width() / 8, paper.bottom - paper.Height() / 8);
  const QImage ended = s.Shot("ended");
  const int typed = QvChanged(empty, ended, around);
  EXPECT_GT(typed, 20) << "the text is gone after the editing ended";

  // One undo takes the whole typing away, redo brings it back.
  x.Key(XK_z, {XK_Control_L});
  EXPECT_TRUE(s.AwaitChange(ended, around, 20)) << "undo changed nothing";
  const QImage undone = s.Shot("undone");
  EXPECT_LT(QvChanged(empty, undone, around), typed / 4) << "one undo left typed ink";
  x.Key(XK_y, {XK_Control_L});
  EXPECT_TRUE(s.AwaitChange(undone, around, 20)) << "redo changed nothing";
  s.Shot("redone");

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  s.Quit(f);
  s.DeclineKeepingTheStory(&program);
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";

  const SavedWords back = ReadBack(saved);
  ASSERT_EQ(back.texts, 1) << "text layers on the saved page";
  EXPECT_EQ(back.words, u"ab\nc") << "the words of the saved text";
  EXPECT_EQ(back.marks, 1) << "Enter's line break carries the middle dot";
}

// A balloon's text sized and its frame widened in the text dialog: a double click with the text tool
// edits the balloon of the page the program opens, "c" is typed, 16 typed into the size box sizes every
// word, 1.5 typed into the balloon tab's line width widens the frame when the focus leaves it for the
// tail width, and a click beside the balloon ends the editing. The page saved holds the sizes and the
// width, and one undo takes them both back; opened again, the program draws the wider frame.
TEST_P(LetteringJourney, ABalloonsTextSizeAndLineWidthSetInTheTextDialogAreSavedAndUndoneTogether) {
  const std::string start = Home().Tmp() + "/balloon.qpg";
  const std::string sized = Home().Tmp() + "/sized/sized.qpg", undone = Home().Tmp() + "/undone/undone.qpg";
  const SavedBalloon before = WriteStart(start);
  ASSERT_TRUE(before.found);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  BalloonScreen b;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {start}, 40000);
    ASSERT_GT(f.width, 0);
    b = FindBalloon(f);
    ASSERT_GT(b.paper.Width(), 0);
    ASSERT_GT(b.thinInk, 10) << "no frame line where the balloon was written";
    const QvXWindow p = EditBalloon(b);
    ASSERT_GT(p.width, 0);
    const QImage editing = s.Shot("balloon_editing");
    // The vertical text grows down out of the balloon.
    const QvBox around{b.At(kLeft, 0).first, b.At(0, kTop).second, b.At(kRight, 0).first, b.At(0, kBottom + 400).second};
    x.Key(XK_c);
    EXPECT_TRUE(s.AwaitChange(editing, around, 5)) << "the typed character did not show in the balloon";
    ASSERT_TRUE(SizeAndWiden(p, b));
    EndSaveUndoSave(b, sized, undone);
    Quit(program, f);
  }
  const SavedBalloon saved = ReadBalloon(sized);
  EXPECT_NE(saved.words.find(u'c'), std::u16string::npos) << "the typed character";
  EXPECT_NE(saved.words.find(u"ab"), std::u16string::npos) << "the balloon's own words";
  ExpectSizedAndUndone(before, sized, undone);

  // Started again on the saved page, the program draws the frame as wide as it was saved.
  QvProgram program;
  const QvXWindow f = StartProgram(program, {sized}, 40000);
  ASSERT_GT(f.width, 0);
  ASSERT_GT(FindPaper(f).Width(), 0);
  EXPECT_GT(QvBlack(s.Shot("balloon_reopened"), b.topEdge), b.thinInk * 2) << "the saved width on the screen";
  Quit(program, f);
}

// The layers of the saved page: texts and balloons with their words, and whether a balloon's frame shows.
struct SavedLetters {
  int texts = 0, balloons = 0, framed = 0, frameObjects = 0, tails = 0;
  std::u16string words;
};

// The saved balloon's frame without its tail and with it, page pixels.
struct BalloonBoxes {
  UCRect frame, whole;
};

BalloonBoxes ReadBalloonBoxes(const std::string &path) {
  QvSavedPage saved(path);
  BalloonBoxes out;
  if (!saved.opened) return out;
  for (int i = 0; i < saved.page.GetLayerCount(); ++i)
    if (auto *b = dynamic_cast<QVTextFrameV4Layer *>(saved.page.GetLayer(i))) {
      RECT r{};
      b->GetExtentRectWithoutTail(r);
      out.frame = UCRect(r.left, r.top, r.right, r.bottom);
      b->GetExtentRect(r);
      out.whole = UCRect(r.left, r.top, r.right, r.bottom);
      break;
    }
  return out;
}

SavedLetters ReadLetters(const std::string &path) {
  QvSavedPage saved(path);
  SavedLetters out;
  if (!saved.opened) return out;
  auto wordsOf = [](const QVText &text) {
    std::u16string w;
    for (int k = 0; k < text.GetWordCount(); ++k)
      if (!text.GetWord(k)->IsReturnCode()) w += text.GetWord(k)->GetText().GetStr();
    return w;
  };
  for (int i = 0; i < saved.page.GetLayerCount(); ++i) {
    QVLayer *l = saved.page.GetLayer(i);
    if (auto *b = dynamic_cast<QVTextFrameV4Layer *>(l)) {
      ++out.balloons;
      out.framed += b->IsFrameVisible() == 1;
      out.frameObjects = b->GetRulerCount();
      for (int k = 0; k < b->GetRulerCount(); ++k) out.tails += b->GetRulerObject(k)->IsTail() == 1;
      if (auto *t = dynamic_cast<QVTextLayer *>(b->GetTextLayer())) out.words = wordsOf(t->GetText());
    } else if (auto *t = dynamic_cast<QVTextLayer *>(l)) {
      if (t->GetTextAttribute() != 0) continue;
      ++out.texts;
      out.words = wordsOf(t->GetText());
    }
  }
  return out;
}

// A plain text made a balloon: "ab" typed with the text tool, the balloon tab's material list opened and
// its first entry, the factory's cloud, chosen; the frame shows around the text, a line drawn from it
// with the line tool becomes its tail, and Shift+Enter ends the editing. The page saved holds a balloon with a visible frame around "ab" and no text left;
// one undo brings the text back as the click made it, saved again.
TEST_P(LetteringJourney, APlainTextGivenACloudFromTheBalloonListBecomesABalloon) {
  const std::string ballooned = Home().Tmp() + "/cloud/cloud.qpg", undone = Home().Tmp() + "/text/text.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const ClickedText c = StartAndClickAText(program);
  ASSERT_GT(c.paper.Width(), 0);
  const QvXWindow &f = c.frame;
  const int cx = c.x, cy = c.y;
  const Window palette = x.AwaitByName("Properties", 8000);
  ASSERT_TRUE(palette) << "no property palette";
  x.Type("ab");
  s.Settle();
  const QvXWindow p = x.Geometry(palette);
  const DialogPage page = FindPages(p);
  ASSERT_GT(page.sx, 0) << "no word page";
  const QImage typed = s.Shot("cloud_typed");
  x.Click(p.x + kBalloonTabX, p.y + kTabsY);
  const QvBox pageArea{p.x + 4, p.y + kBelowTabs, p.x + p.width - 4, p.y + p.height - 4};
  EXPECT_TRUE(s.AwaitChange(typed, pageArea, 50)) << "the balloon tab did not show";
  s.Settle();
  // The material button, at (2, 84) to (98, 100) in the balloon page's template.
  const auto button = page.At(50, 92);
  const QImage tab = s.Shot("cloud_tab");
  x.Click(button.first, button.second);
  // The list opens under the button; its first cell is the cloud, the names in their order.
  const QvBox under{std::max(0, button.first - 200), button.second + 4, button.first + 200, button.second + 240};
  ASSERT_TRUE(s.AwaitChange(tab, under, 200)) << "the balloon material list did not open";
  const QImage listed = s.Shot("cloud_list");
  int top = under.bottom, left = under.right;
  for (int yy = under.top; yy < under.bottom; ++yy)
    for (int xx = under.left; xx < under.right; ++xx)
      if (listed.pixel(xx, yy) != tab.pixel(xx, yy)) top = std::min(top, yy), left = std::min(left, xx);
  ASSERT_LT(top, under.bottom);
  const QvBox around{cx - 160, cy - 160, cx + 160, cy + 200};
  const QImage before = s.Shot("cloud_before");
  // The first click may only take the list's focus and select the entry; the next chooses it.
  x.Click(left + 30, top + 30);
  if (!s.AwaitChange(before, around, 200, 2000)) x.Click(left + 30, top + 30);
  EXPECT_TRUE(s.AwaitChange(before, around, 200)) << "no frame showed around the text";
  s.Shot("cloud_shaped");
  // The balloon page's straight tail button leaves the presses on the page to the tool; the line tool
  // from the tool palette, the narrow one, its button below the curve's. A line drawn from the balloon
  // outwards becomes its tail.
  const auto straightTail = page.At(41, 9);
  x.Click(straightTail.first, straightTail.second);
  s.Settle();
  QvXWindow tools{};
  for (const QvXWindow &w : x.TopLevels())
    if (w.width >= 40 && w.width <= 100 && w.height >= 250) tools = w;
  ASSERT_TRUE(tools.id) << "no tool palette";
  x.Click(tools.x + kLineToolX, tools.y + kLineToolY);
  const QImage shaped = s.Shot("cloud_line_tool");
  const QvBox tailArea{cx + 40, cy + 60, cx + 140, cy + 160};
  DragLine(cx + 10, cy + 20, cx + 110, cy + 140);
  EXPECT_TRUE(s.AwaitChange(shaped, tailArea, 20)) << "no tail showed";
  const QImage tailed = s.Shot("cloud_tail");
  // Shift+Enter ends the editing, keeping it: the editing's marks leave the balloon.
  EXPECT_TRUE(KeyHeld(XK_Return, XK_Shift_L, Changed(tailed, around, 20))) << "Shift+Enter did not end the editing";
  s.Shot("cloud_ended");
  ASSERT_TRUE(s.SaveAs(ballooned)) << "the balloon was not saved";
  const std::string exported = s.ExportImage(f, Home().Tmp() + "/exported");
  x.Key(XK_z, {XK_Control_L});
  s.Shot("cloud_undone");
  ASSERT_TRUE(s.SaveAs(undone)) << "the undone page was not saved";
  Quit(program, f);

  const SavedLetters b = ReadLetters(ballooned);
  EXPECT_EQ(b.balloons, 1) << "balloons on the saved page";
  EXPECT_EQ(b.framed, 1) << "its frame shows";
  EXPECT_GE(b.frameObjects, 2);
  EXPECT_EQ(b.tails, 1) << "the line drawn from it is its tail";
  EXPECT_EQ(b.texts, 0) << "the text became the balloon";
  EXPECT_EQ(b.words, u"ab");
  // Exported as a TIFF: ink on the balloon's frame, none inside it away from its words and frame, and
  // ink along its tail outside the frame.
  ASSERT_FALSE(exported.empty()) << "File, Export wrote no image";
  const BalloonBoxes boxes = ReadBalloonBoxes(ballooned);
  ASSERT_FALSE(boxes.frame.IsRectEmpty()) << "no balloon frame on the saved page";
  const QvSavedLayer image = QvExportedImage(exported);
  QvSaveInk(image, "lettering_cloud_export.png");
  ASSERT_GT(image.width, boxes.whole.right) << "the exported image does not hold the balloon";
  ASSERT_GT(image.height, boxes.whole.bottom);
  const auto inked = [&](const UCRect &r, const UCRect &except) {
    long n = 0;
    for (int yy = std::max(0, r.top); yy < std::min(image.height, r.bottom); ++yy)
      for (int xx = std::max(0, r.left); xx < std::min(image.width, r.right); ++xx)
        n += image.Ink(xx, yy) > 128 && !except.PtInRect(UCPoint(xx, yy));
    return n;
  };
  const UCRect &fr = boxes.frame;
  const UCRect ring{fr.left - 3, fr.top - 3, fr.right + 3, fr.bottom + 3};
  const UCRect inside{fr.left + fr.Width() / 5, fr.top + fr.Height() / 5, fr.right - fr.Width() / 5, fr.bottom - fr.Height() / 5};
  EXPECT_GT(inked(ring, inside), fr.Width() + fr.Height()) << "the balloon's frame is not in the TIFF";
  EXPECT_GT(inked(boxes.whole, ring), 50) << "the tail is not in the TIFF";
  const SavedLetters t = ReadLetters(undone);
  EXPECT_EQ(t.balloons, 0) << "one undo takes the balloon away";
  EXPECT_EQ(t.texts, 1) << "and brings the text back as it was before its editing: new, without words";
  EXPECT_EQ(t.words, u"");
}

// A Japanese typist with the desktop's input method (fcitx5 with anthy; ibus with QV_TRY_INPUT_METHOD=ibus),
// started on a session bus of the test's own: in the balloon, "ab" and Enter typed, the input method
// switched on, "kanji" typed, converted and committed; the two ideographs selected and given the reading
// typed into the word page's ruby dialog; the words sized and the frame widened, and the editing ended.
// The page saved holds the words, the line break, the converted reading with its ruby, the size and the
// width; one undo takes it all back. Exported, the ruby stands beside its ideographs in the second
// column, clear of the first. Each step waits for what shows it was taken: the input method's
// state as it answers it, the screen, the dialog.
TEST_P(LetteringJourney, ATypistsReadingIsConvertedAndCommittedIntoTheBalloon) {
  QvInputMethod im;
  if (!im.Installed() && !std::getenv("CI")) GTEST_SKIP() << "no input method or session bus installed";
  ASSERT_TRUE(StartInputMethod(im));
  const bool fcitx = im.Fcitx();
  const TypingThrough typing{im_, im};

  const std::string start = Home().Tmp() + "/balloon.qpg";
  const std::string kana = Home().Tmp() + "/kana/kana.qpg", undone = Home().Tmp() + "/undone/undone.qpg";
  std::string exported;
  const SavedBalloon before = WriteStart(start);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartTypingProgram(program, start);
    ASSERT_GT(f.width, 0);
    const BalloonScreen b = FindBalloon(f);
    ASSERT_GT(b.paper.Width(), 0);
    const QvXWindow p = EditBalloon(b);
    ASSERT_GT(p.width, 0);
    // The balloon with the words that grow down and to the left out of it, and the whole screen, where
    // the input method shows its list of candidates.
    const QvBox balloon{b.At(kLeft, 0).first, b.At(0, kTop).second, b.At(kRight, 0).first, b.At(0, kBottom + 450).second};
    const QImage editing = s.Shot("balloon_editing");
    const QvBox whole{0, 0, editing.width() - 1, editing.height() - 1};
    x.Key(XK_End);
    x.Type("ab");
    x.Key(XK_Return);
    EXPECT_TRUE(s.AwaitChange(editing, balloon, 50)) << "the typed ab did not show";
    Settle();
    // The balloon's input context has the keyboard, its engine off.
    ASSERT_TRUE(im.AwaitOn(false, "ab typed into the balloon"));
    const std::string balloonContext = im.FocusedContext();
    // The input method on, a reading, Space to convert and again for the candidates, Return to commit.
    // fcitx5 by its trigger key. ibus gives the engine to the input context that has the keyboard; the
    // command then fails to set the engine's keyboard layout (anthy has none of its own), so the engine
    // is read back. Anthy starts in Latin mode there, and the typist's Ctrl+J turns its kana on.
    const auto on = [&] { return !fcitx || im.State() == 2; };
    const auto off = [&] { return !fcitx || im.State() == 1; };
    if (fcitx) {
      KeyHeld(XK_space, XK_Control_L, on);
    } else {
      EXPECT_EQ(std::system("ibus engine anthy; test \"$(ibus engine)\" = anthy"), 0) << "ibus took no Japanese engine";
      Settle();
      KeyHeld(XK_j, XK_Control_L, on);
    }
    ASSERT_TRUE(im.AwaitOn(true, "Ctrl+Space in the balloon"));
    TypeThrough({XK_k, XK_a, XK_n, XK_j, XK_i}, balloon, "the reading");
    s.Shot("reading");
    // Space converts, and again takes the next candidate, the ideographs, showing the list.
    TypeThrough({XK_space}, balloon, "the conversion");
    const QImage converted = s.Shot("converted");
    x.Key(XK_space);
    EXPECT_TRUE(s.AwaitChange(converted, whole, 500, 15000)) << "no list of candidates";
    Settle();
    const QImage candidates = s.Shot("candidates");
    x.Key(XK_Return);
    EXPECT_TRUE(s.AwaitChange(candidates, whole, 500, 15000)) << "the list of candidates stayed after Return";
    Settle();
    s.Shot("committed");
    // Off again; the two ideographs selected and given their reading in the ruby dialog, typed through
    // the input method and committed as it stands.
    const KeySym toggle = fcitx ? XK_space : XK_j;
    KeyHeld(toggle, XK_Control_L, off);
    ASSERT_TRUE(im.AwaitOn(false, "Ctrl+Space after the commit"));
    // The balloon's text runs down: the characters before the caret are above it. Shift is held over
    // both keys, which the input method hands on one by one, until a character's highlight shows: the
    // caret's blink changes some 50 pixels, and a key that came after Shift's release would only move it.
    for (int i = 0; i < 2; ++i)
      EXPECT_TRUE(KeyHeld(XK_Up, XK_Shift_L, Changed(x.Screen(), balloon, 250))) << "Shift+Up selected nothing";
    ASSERT_TRUE(ClickRuby(p)) << "no Ruby button on the word page";
    const Window ruby = x.AwaitByName("Ruby", 8000);
    ASSERT_TRUE(ruby) << "the ruby dialog did not open";
    Settle();
    const QvXWindow d = x.Geometry(ruby);
    const QvBox dialog{d.x, d.y, d.x + d.width - 1, d.y + d.height - 1};
    // The dialog's own input context takes the keyboard: fcitx5 may learn of it only with the first key.
    KeyHeld(toggle, XK_Control_L, on);
    ASSERT_TRUE(im.AwaitOn(true, "Ctrl+Space in the ruby dialog"));
    EXPECT_TRUE(im.AwaitOtherContext(balloonContext, "Ctrl+Space in the ruby dialog"));
    TypeThrough({XK_k, XK_a, XK_n, XK_j, XK_i}, dialog, "the ruby's reading");
    x.Key(XK_Return);
    Settle();
    s.Shot("ruby_typed");
    KeyHeld(toggle, XK_Control_L, off);
    ASSERT_TRUE(im.AwaitOn(false, "Ctrl+Space after the ruby's reading"));
    const QImage typed = s.Shot("ruby_off");
    x.Key(XK_Return);
    EXPECT_TRUE(QvXWait::Poll([&] { return !x.FindByName("Ruby"); }, 8000)) << "Return did not end the ruby dialog";
    EXPECT_TRUE(s.AwaitChange(typed, balloon, 20)) << "no ruby showed in the balloon";
    Settle();
    s.Shot("ruby_shown");
    x.Key(XK_End);
    Settle();
    ASSERT_TRUE(SizeAndWiden(p, b));
    // The typing done, the input method goes: saving and exporting type a path and click on at once,
    // and a key it handed back late would land behind the click.
    im_ = nullptr;
    ASSERT_TRUE(im.Stop(program.Pid())) << "the program did not come to rest after the input method ended";
    EndSaveUndoSave(b, kana, undone, &f, Home().Tmp() + "/exported", &exported);
    Quit(program, f);
  }
  const SavedBalloon back = ReadBalloon(kana);
  ASSERT_TRUE(back.found);
  std::string utf8;
  for (char16_t c : back.words) utf8 += QString(QChar(c)).toStdString();
  std::printf("committed: %s\n", utf8.c_str());
  // The balloon's "ab", the typed "ab" and the line break, then the reading converted: no letter of it
  // went in as typed.
  const size_t lineBreak = back.words.find(u'\n');
  ASSERT_NE(lineBreak, std::u16string::npos) << "no line break in " << utf8;
  EXPECT_NE(back.words.substr(0, lineBreak).find(u"ab"), std::u16string::npos) << utf8;
  const std::u16string converted = back.words.substr(lineBreak + 1);
  EXPECT_EQ(converted, u"\u6F22\u5B57") << "the reading converted: " << utf8;
  ASSERT_EQ(back.rubies.size(), 1u) << "rubies in " << utf8;
  EXPECT_EQ(back.rubies[0].first, u"\u304B\u3093\u3058") << "the reading typed into the ruby dialog";
  EXPECT_EQ(back.rubies[0].second, u"\u6F22\u5B57") << "over the two ideographs";
  ExpectSizedAndUndone(before, kana, undone);

  // The ruby in the exported TIFF where a render of the saved page draws it, and as that render has it.
  ASSERT_FALSE(exported.empty()) << "File, Export wrote no image";
  const QvReopenedPage reopened = QvRenderedPage(kana);
  const QvSavedLayer image = QvExportedImage(exported);
  QvSaveInk(image, "lettering_ruby_export.png");
  QvSaveInk(reopened.render, "lettering_ruby_render.png");
  ASSERT_EQ(reopened.rubies.size(), 1u) << "no ruby drawn on the reopened page";
  UCRect ruby = reopened.rubies[0];
  ASSERT_FALSE(ruby.IsRectEmpty());
  ruby.InflateRect(2, 2);
  long inTiff = 0, inRender = 0;
  for (int yy = std::max(0, int(ruby.top)); yy < std::min({image.height, reopened.render.height, int(ruby.bottom)}); ++yy)
    for (int xx = std::max(0, int(ruby.left)); xx < std::min({image.width, reopened.render.width, int(ruby.right)}); ++xx) {
      inTiff += image.Ink(xx, yy) > 128;
      inRender += reopened.render.Ink(xx, yy) > 128;
    }
  EXPECT_GT(inRender, 20) << "the render draws no ruby";
  EXPECT_GT(inTiff, inRender / 2) << "the ruby's ink is missing from the TIFF";
  EXPECT_GT(QvInkAgreement(image, reopened.render, ruby), 0.9) << "the TIFF's ruby differs from the render's";

  // Beside its words: the reading stands right of the second column's ideographs, in the room between
  // them and the first column, over no word of either; the TIFF has its ink there.
  ASSERT_EQ(reopened.words.size(), back.words.size()) << "the reopened page's words";
  UCRect first, second;
  for (size_t i = 0; i < back.words.size(); ++i)
    if (!reopened.words[i].IsRectEmpty()) (i < lineBreak ? first : second).UnionRect(&reopened.words[i]);
  const UCRect &reading = reopened.rubies[0];
  ASSERT_FALSE(first.IsRectEmpty() || second.IsRectEmpty());
  EXPECT_LT(second.right, first.left) << "the second column lies left of the first";
  EXPECT_GE(reading.left, second.right) << "the ruby is not on its column's right";
  EXPECT_LE(reading.right, first.left) << "the ruby covers the first column";
  EXPECT_GE(reading.top, second.top - 2) << "the ruby starts above its words";
  EXPECT_LE(reading.bottom, second.bottom + 2) << "the ruby runs on below its words";
  // Between the columns, where the balloon's frame line does not cross them, the TIFF's ink is the ruby's,
  // from beside the first ideograph's start to beside the second's end.
  const int line = static_cast<int>(std::lround(1.5 / 25.4 * image.resolution / 2)) + 4;
  UCRect outer = ReadBalloonBoxes(kana).frame, inner = outer;
  outer.InflateRect(line, line);
  inner.DeflateRect(line, line);
  long between = 0;
  int top = image.height, bottom = -1;
  for (int yy = std::max(0, int(second.top) - line); yy < std::min(image.height, int(second.bottom) + line); ++yy)
    for (int xx = std::max(0, int(second.right)); xx < std::min(image.width, int(first.left)); ++xx) {
      const UCPoint at(xx, yy);
      if ((outer.PtInRect(at) && !inner.PtInRect(at)) || image.Ink(xx, yy) <= 128) continue;
      ++between;
      top = std::min(top, yy);
      bottom = std::max(bottom, yy);
    }
  ASSERT_GT(between, 100) << "the TIFF has no ruby between the columns";
  const int slack = reading.Width() / 2;
  EXPECT_GE(top, reading.top - 2) << "the ruby reaches above its ideographs";
  EXPECT_LE(top, reading.top + slack) << "the ruby starts below the first ideograph's start";
  EXPECT_LE(bottom, reading.bottom + 2) << "the ruby reaches below its ideographs";
  EXPECT_GE(bottom, reading.bottom - slack) << "the ruby ends above the second ideograph's end";
}

// A Japanese typist letters a story page (five inked panels, a tone, two balloons) through the desktop's
// input method: a text made in the second panel, and three times the input method on, "nihongo" typed,
// Space to convert, Return to commit, the input method off and Enter. Every key of the reading shows
// where the text is. The editing ends with the input method on, and the pen's key typed on the page
// chooses the pen. Then the first panel's balloon, edited with a double click and the input method on:
// 16 typed into the size box and Return; the word typed next, with its capitals, shows in the balloon; a
// click on the text puts the caret there, and "GO" typed and committed goes in beside the rest. Saved,
// the text holds the three conversions and nothing typed besides, and the balloon its own word and both
// typed ones, all at the size typed: the capitals' Shift, which the input method took, did not stay held
// for the click.
TEST_P(LetteringJourney, AJapaneseTypistLettersAStoryPageAndEveryKeyGoesWhereItWasTyped) {
  QvInputMethod im;
  if (!im.Installed() && !std::getenv("CI")) GTEST_SKIP() << "no input method or session bus installed";
  ASSERT_TRUE(StartInputMethod(im));
  if (!im.Fcitx()) GTEST_SKIP() << "the journey switches fcitx5 on and off by its trigger key";
  const TypingThrough typing{im_, im};

  const std::string saved = Home().Tmp() + "/typed/typed.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const StoryScreen story = OpenStoryPage(program);
  ASSERT_GT(story.scale, 0);
  const QvXWindow &f = story.frame;
  const QvStoryPageLayout &layout = story.layout;
  const auto at = [&](double px, double py) { return story.At(px, py); };
  const UCRect &second = layout.panels[1], &fifth = layout.panels[4];
  const auto click = at((second.left + second.right) / 2.0, second.top + (second.bottom - second.top) / 5.0);
  const auto panelTop = at(second.left, second.top), panelBottom = at(second.right, second.bottom);
  const QvBox panel{panelTop.first, panelTop.second, panelBottom.first, panelBottom.second};
  x.Move(click.first, click.second);
  x.Key(XK_t);
  Settle();
  x.Click(click.first, click.second);
  Settle();
  ASSERT_TRUE(QvXWait::Poll([&] { return x.FindByName("Properties") != 0; }, 8000)) << "no text opened";
  s.Shot("text_opened");
  for (int round = 0; round < 3; ++round) {
    KeyHeld(XK_space, XK_Control_L, [&] { return im.State() == 2; });
    ASSERT_TRUE(im.AwaitOn(true, "Ctrl+Space in the text"));
    TypeThrough({XK_n, XK_i, XK_h, XK_o, XK_n, XK_g, XK_o}, panel, "the reading");
    TypeThrough({XK_space}, panel, "the conversion");
    const QImage converted = s.Shot("converted");
    x.Key(XK_Return);
    EXPECT_TRUE(s.AwaitChange(converted, panel, 1)) << "Return committed nothing";
    Settle();
    KeyHeld(XK_space, XK_Control_L, [&] { return im.State() == 1; });
    ASSERT_TRUE(im.AwaitOn(false, "Ctrl+Space after the commit"));
    x.Key(XK_Return);
    Settle();
  }
  s.Shot("committed");

  // The editing ends with the input method on; the page's keys are the tools' again.
  KeyHeld(XK_space, XK_Control_L, [&] { return im.State() == 2; });
  ASSERT_TRUE(im.AwaitOn(true, "Ctrl+Space before the editing ends"));
  const auto away = at((fifth.left + fifth.right) / 2.0, fifth.top + (fifth.bottom - fifth.top) / 3.0);
  x.Click(away.first, away.second);
  Settle();
  QvXWindow tools{};
  for (const QvXWindow &w : x.TopLevels())
    if (w.width >= 40 && w.width <= 100 && w.height >= 250) tools = w;
  ASSERT_TRUE(tools.id) << "no tool palette";
  const QvBox toolBox{tools.x, tools.y, tools.x + tools.width - 1, tools.y + tools.height - 1};
  const QImage ended = s.Shot("ended");
  x.Key(XK_p);
  Settle();
  EXPECT_GT(QvChanged(ended, s.Shot("pen_key"), toolBox), 20) << "the pen's key chose no tool";

  const UCRectD &first = story.layout.balloons[0];
  const auto middle = story.At((first.left + first.right) / 2, (first.top + first.bottom) / 2);
  const auto top = story.At(first.left - 40, first.top - 40), bottom = story.At(first.right + 40, first.bottom + 400);
  const QvBox balloon{top.first, top.second, bottom.first, bottom.second};
  // The keys are the tools' again: the text tool's.
  const QvXWindow p = EditBalloonAt(middle);
  ASSERT_GT(p.width, 0) << "the double click edited no balloon";
  x.Key(XK_End);
  Settle();
  // The input method stayed on from the text before.
  if (im.State() != 2) KeyHeld(XK_space, XK_Control_L, [&] { return im.State() == 2; });
  ASSERT_TRUE(im.AwaitOn(true, "the input method on in the balloon"));
  const QvBox pageArea{p.x + 4, p.y + kBelowTabs, p.x + p.width - 4, p.y + p.height - 4};
  const std::vector<QvBox> wordEdits = QvEditBoxes(s.Shot("word_page"), pageArea);
  ASSERT_FALSE(wordEdits.empty()) << "no size box on the word page";
  TypeInto(wordEdits.front(), "16");
  x.Key(XK_Return);
  Settle();
  const QImage sized = s.Shot("sized");
  x.Type("WAIT!");
  EXPECT_TRUE(s.AwaitChange(sized, balloon, 50)) << "the word typed after the size showed nowhere";
  Settle();
  s.Shot("typed");
  x.Click(middle.first, middle.second);
  Settle();
  const QImage clicked = s.Shot("clicked");
  x.Type("GO");
  x.Key(XK_Return);
  EXPECT_TRUE(s.AwaitChange(clicked, balloon, 20)) << "GO showed nowhere";
  Settle();
  s.Shot("go_committed");
  KeyHeld(XK_space, XK_Control_L, [&] { return im.State() == 1; });
  ASSERT_TRUE(im.AwaitOn(false, "Ctrl+Space after GO"));
  im_ = nullptr;
  ASSERT_TRUE(im.Stop(program.Pid())) << "the program did not come to rest after the input method ended";
  x.Click(away.first, away.second);
  s.Settle();
  ASSERT_TRUE(s.SaveAs(saved)) << "the lettered page was not saved";
  Quit(program, f);
  QvSavedPage back(saved);
  ASSERT_TRUE(back.opened);
  std::u16string typed;
  QVLayerArray *layers = back.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto *t = dynamic_cast<QVTextLayer *>(layers->GetLayer(i));
    if (!t || t->GetTextAttribute() != 0) continue;
    std::u16string words;
    for (int k = 0; k < t->GetText().GetWordCount(); ++k) {
      const QVTextWord *w = t->GetText().GetWord(k);
      words += w->IsReturnCode() ? std::u16string(u"\n") : std::u16string(w->GetText().GetStr());
    }
    if (words.find(u'\u65E5') != std::u16string::npos) typed = words;
  }
  std::string utf8;
  for (char16_t ch : typed) utf8 += QString(QChar(ch)).toStdString();
  EXPECT_EQ(typed, u"\u65E5\u672C\u8A9E\n\u65E5\u672C\u8A9E\n\u65E5\u672C\u8A9E\n") << utf8;
  const SavedBalloon sizedBalloon = ReadBalloon(saved);
  ASSERT_TRUE(sizedBalloon.found);
  const std::string balloonWords = QString::fromStdU16String(sizedBalloon.words).toStdString();
  EXPECT_EQ(sizedBalloon.sizes.size(), 11u) << "WAIT, WAIT! and GO in " << balloonWords;
  // "GO" goes in where the click put the caret: the balloon's words grow about their middle, so that is
  // inside the words typed before; taken out again, they are whole.
  const size_t go = sizedBalloon.words.find(u"GO");
  ASSERT_NE(go, std::u16string::npos) << balloonWords;
  std::u16string without = sizedBalloon.words;
  without.erase(go, 2);
  EXPECT_NE(without.find(u"WAIT"), std::u16string::npos) << balloonWords;
  std::u16string letters;
  for (char16_t ch : without) if (ch != u'\n') letters += ch;
  EXPECT_EQ(letters, u"WAITWAIT!") << balloonWords;
  for (double size : sizedBalloon.sizes) EXPECT_DOUBLE_EQ(size, 16.0) << balloonWords;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LetteringJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace lettering_test
