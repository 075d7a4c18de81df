// Texts that come from another program, driven from outside on a virtual X server: a second program
// offers a text on the system clipboard, Ctrl+V over the page makes a text layer of it, twice; the page
// is saved through the save dialog, the program quit and started again on the saved page, whose text
// layers hold the same words and show ink inside their boxes and nowhere else on the paper, on the
// screen and in the page exported as a TIFF image. The second program is this test program started
// again in its peer role: a small Qt client that copies the text of its environment and serves it until
// told to stop. Each step's screen is saved.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/testsupport/storypage.h"
#include "common/window/ucwfontlist.h"
#include "core/text/qvtextlayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

extern char **environ;

namespace pastedtexts_test {

namespace {

// The peer role: runs before the tests when the environment asks for it, and never returns.
[[maybe_unused]] const int kPeer = [] {
  const char *ready = std::getenv("QV_TEXT_PEER_READY");
  const char *text = std::getenv("QV_TEXT_PEER_TEXT");
  if (!ready || !text) return 0;
  int argc = 1;
  char name[] = "text-peer";
  char *argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
  std::ofstream(ready) << "ready\n";
  const QString stop = QString::fromUtf8(ready) + ".stop";
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QFile::exists(stop)) app.quit();
  });
  poll.start(20);
  QTimer::singleShot(60000, &app, &QGuiApplication::quit);
  app.exec();
  std::_Exit(0);
}();

// The peer for the time of one paste.
class TextPeer {
 public:
  TextPeer(const std::string &folder, const std::string &text) : ready_(folder + "/peer-" + std::to_string(++count_)) {
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return;
    setenv("QV_TEXT_PEER_READY", ready_.c_str(), 1);
    setenv("QV_TEXT_PEER_TEXT", text.c_str(), 1);
    char *argv[] = {self, nullptr};
    if (posix_spawn(&pid_, self, nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    unsetenv("QV_TEXT_PEER_READY");
    unsetenv("QV_TEXT_PEER_TEXT");
  }
  ~TextPeer() {
    if (pid_ <= 0) return;
    std::ofstream(ready_ + ".stop") << "stop\n";
    waitpid(pid_, nullptr, 0);
  }
  TextPeer(const TextPeer &) = delete;
  TextPeer &operator=(const TextPeer &) = delete;
  // True once the peer holds the clipboard.
  bool Ready(int timeoutMs = 15000) const {
    for (int waited = 0; pid_ > 0 && waited < timeoutMs; waited += 50) {
      if (access(ready_.c_str(), F_OK) == 0) return true;
      QvXInput::Pause(50);
    }
    return false;
  }

 private:
  static inline int count_ = 0;
  std::string ready_;
  pid_t pid_ = -1;
};

struct SavedText {
  std::string words;
  UCRect box;  // pixels of the page's base resolution
};

struct SavedPage {
  int width = 0, height = 0;  // pixels of the page's base resolution
  std::vector<SavedText> texts;
};

SavedPage ReadSavedPage(const std::string &path) {
  QVTestMain core;
  // Texts are laid out again as they are read: with the faces the program finds, as it does.
  UCWFontList fonts;
  fonts.Enumerate(2);
  QVMain::GetMain()->m_fontList = &fonts;
  struct Forget {
    ~Forget() { QVMain::GetMain()->m_fontList = nullptr; }
  } forget;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  UCFilePath file(path.c_str());
  SavedPage out;
  if (!page.OnOpenDocument(file)) return out;
  out.width = page.GetPageInfo()->GetWidthAsPixel();
  out.height = page.GetPageInfo()->GetHeightAsPixel();
  QVLayerArray *layers = page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i)
    if (auto *text = dynamic_cast<QVTextLayer *>(layers->GetLayer(i)))
      out.texts.push_back({text->GetString().GetStr(), text->GetTextAreaForPage(0)});
  return out;
}

// Text ink: gray darker than the paper, unlike the page's blue marks and the red frames the view draws.
int Ink(const QImage &shot, const QvBox &b) {
  int n = 0;
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) {
      const QRgb c = shot.pixel(x, y);
      n += qRed(c) < 200 && std::abs(qRed(c) - qGreen(c)) < 30 && std::abs(qGreen(c) - qBlue(c)) < 30;
    }
  return n;
}

// The whole page around the point: the run along its row and its column up to what lies around the page
// (the white paper found in the middle ends at the page's inner frame).
QvBox PageAround(const QImage &shot, int x, int y) {
  // The gray around the page, or the dark caption of its window above it.
  const auto back = [&](int px, int py) {
    const QRgb c = shot.pixel(px, py);
    const bool gray = qRed(c) > 150 && qRed(c) < 235 && std::abs(qRed(c) - qGreen(c)) < 8 && std::abs(qGreen(c) - qBlue(c)) < 8;
    return gray || (qRed(c) < 60 && qBlue(c) < 160 && qBlue(c) > qRed(c) + 40);
  };
  QvBox b{x, y, x, y};
  while (b.left > 0 && !back(b.left - 1, y)) --b.left;
  while (b.right < shot.width() - 1 && !back(b.right + 1, y)) ++b.right;
  while (b.top > 0 && !back(x, b.top - 1)) --b.top;
  while (b.bottom < shot.height() - 1 && !back(x, b.bottom + 1)) ++b.bottom;
  return b;
}

class PastedTexts : public QvProgramJourney {
 protected:
  PastedTexts() : QvProgramJourney("pastedtexts") {}
};

TEST_P(PastedTexts, FromAnotherProgramSavedReopenedAndShownInTheirBoxes) {
  const std::string saved = Home().Tmp() + "/texts/texts.qpg";
  const std::vector<std::string> words = {"words from another program", "a second paragraph"};
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvBox paper;
  {
    QvProgram program;
    QvXWindow f;
    const QvBox inner = StartOnPaper(program, f);
    ASSERT_GT(inner.Width(), 0);
    paper = PageAround(s.Last(), (inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2);
    for (size_t i = 0; i < words.size(); ++i) {
      SCOPED_TRACE(words[i]);
      TextPeer peer(Home().Tmp(), words[i]);
      ASSERT_TRUE(peer.Ready()) << "the other program did not take the clipboard";
      x.Move((paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2);
      const QImage before = s.Shot("peer_" + std::to_string(i + 1));
      x.Key(XK_v, {XK_Control_L});
      const bool shown = s.AwaitChange(before, paper, 20);
      s.Shot("pasted_" + std::to_string(i + 1));
      ASSERT_TRUE(program.Running()) << "the program ended at the paste, status " << program.WaitExit(1);
      EXPECT_TRUE(shown) << "the pasted text did not show";
    }
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }

  const SavedPage page = ReadSavedPage(saved);
  ASSERT_EQ(page.texts.size(), words.size()) << "the saved page's text layers";
  for (size_t i = 0; i < words.size(); ++i) {
    bool found = false;
    for (const SavedText &t : page.texts) found = found || t.words == words[i];
    EXPECT_TRUE(found) << "no saved text layer holds \"" << words[i] << "\"";
  }
  ASSERT_GT(page.width, 0);

  QvProgram again;
  const QvXWindow f = StartProgram(again, {saved}, 8000);
  ASSERT_GT(f.width, 0);
  // The saved page opens in a window of its own, laid out anew; the texts lie at its edge, not its middle.
  const auto pageOn = [&](const QImage &shot) {
    // The first white along a row in the page's window, right of the tool palette.
    const int row = f.y + f.height / 2;
    int first = f.x + 80;
    while (first < f.x + f.width / 2 && !QvWhite(shot.pixel(first, row))) ++first;
    const QvBox across = PageAround(shot, first + 4, row);
    // Down the page's middle, clear of the texts at its edge.
    return PageAround(shot, (across.left + across.right) / 2, row);
  };
  const auto onScreen = [&](const UCRect &r) {
    return QvBox{paper.left + r.left * paper.Width() / page.width, paper.top + r.top * paper.Height() / page.height,
                 paper.left + r.right * paper.Width() / page.width, paper.top + r.bottom * paper.Height() / page.height};
  };
  // The page renders in time slices after its window shows: the screen is read once each text can show.
  const QImage shown = s.AwaitShot("reopened", [&](const QImage &shot) {
    paper = pageOn(shot);
    if (paper.Width() <= 100) return false;
    for (const SavedText &t : page.texts)
      if (Ink(shot, onScreen(t.box)) <= 10) return false;
    return true;
  });
  paper = pageOn(shown);
  ASSERT_GT(paper.Width(), 100) << "no page on the left of the reopened frame";
  std::vector<QvBox> boxes;
  for (const SavedText &t : page.texts) {
    boxes.push_back(onScreen(t.box));
    const QvBox &b = boxes.back();
    shown.copy(b.left - 4, b.top - 4, b.Width() + 8, b.Height() + 8)
        .scaled((b.Width() + 8) * 4, (b.Height() + 8) * 4)
        .save(QString::fromStdString("pastedtexts_box_" + std::to_string(boxes.size()) + ".png"));
    EXPECT_GT(Ink(shown, b), 10) << "no ink inside the box of \"" << t.words << "\" at " << t.box.left << ", "
                                 << t.box.top << " - " << t.box.right << ", " << t.box.bottom << " of " << page.width
                                 << " x " << page.height << ", on the screen " << b.left << ", " << b.top << " - "
                                 << b.right << ", " << b.bottom;
  }
  int outside = 0;
  for (int y = paper.top + 2; y <= paper.bottom - 2; ++y)
    for (int px = paper.left + 2; px <= paper.right - 2; ++px) {
      bool inside = false;
      for (const QvBox &b : boxes) inside = inside || (px >= b.left - 2 && px <= b.right + 2 && y >= b.top - 2 && y <= b.bottom + 2);
      outside += !inside && Ink(shown, QvBox{px, y, px, y});
    }
  EXPECT_EQ(outside, 0) << "ink on the paper outside the text boxes";

  // Exported as an image through the TIFF plug-in: ink inside each text box, none elsewhere.
  const std::string file = s.ExportImage(f, Home().Tmp() + "/exported");
  ASSERT_FALSE(file.empty()) << "File, Export wrote no image";
  const QvSavedLayer image = QvExportedImage(file);
  QvSaveInk(image, "pastedtexts_export.png");
  ASSERT_EQ(image.width, page.width) << file;
  ASSERT_EQ(image.height, page.height);
  for (const SavedText &t : page.texts) {
    long inked = 0;
    for (int y = t.box.top; y < t.box.bottom; ++y)
      for (int px = t.box.left; px < t.box.right; ++px) inked += image.Ink(px, y) > 128;
    EXPECT_GT(inked, 50) << "no exported ink inside the box of \"" << t.words << "\"";
  }
  long stray = 0;
  for (int y = 0; y < image.height; ++y)
    for (int px = 0; px < image.width; ++px) {
      if (image.Ink(px, y) <= 128) continue;
      bool inside = false;
      for (const SavedText &t : page.texts)
        inside = inside || (px >= t.box.left - 2 && px < t.box.right + 2 && y >= t.box.top - 2 && y < t.box.bottom + 2);
      stray += !inside;
    }
  EXPECT_EQ(stray, 0) << "exported ink outside the text boxes";
  s.QuitProgram(again, f, QvPageScreen::AtQuit::kNothing, "the program started on the saved page");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PastedTexts, ::testing::Values(QvTestWm::kOpenbox), QvJourneyName);

class PastedIntoPanels : public QvProgramJourney {
 protected:
  PastedIntoPanels() : QvProgramJourney("pastedpanels") {}
};

// On a story page whose third panel's ink is the layer being drawn, words copied in another program and
// pasted with Ctrl+V go into that panel, made small enough to fit it, and stay there once saved; the
// page's corner, where a text without a place would start, stays as it was.
TEST_P(PastedIntoPanels, WordsPastedWhileDrawingInAPanelLandInsideThatPanel) {
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width / 3, kQvA4Height / 3);
  const std::string start = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/pasted/pasted.qpg";
  ASSERT_TRUE(QvWriteStoryPage(start, layout, [](QvStoryPageLayers &l) { return l.inks[2]; }));
  const std::string words = "words from another program";
  const UCRect &panel = layout.panels[2];
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    QvXWindow f;
    const QvBox paper = StartOnStoryPaper(program, f, {start});
    ASSERT_GT(paper.Width(), 0);
    const auto onScreen = [&](const UCRect &r) {
      return QvBox{paper.left + r.left * paper.Width() / layout.width, paper.top + r.top * paper.Height() / layout.height,
                   paper.left + r.right * paper.Width() / layout.width, paper.top + r.bottom * paper.Height() / layout.height};
    };
    const QvBox inPanel = onScreen(panel), corner = onScreen(UCRect(0, 0, panel.left - 4, layout.panels[0].top - 4));
    TextPeer peer(Home().Tmp(), words);
    ASSERT_TRUE(peer.Ready()) << "the other program did not take the clipboard";
    x.Move((inPanel.left + inPanel.right) / 2, (inPanel.top + inPanel.bottom) / 2);
    const QImage before = s.Shot("panel_peer");
    x.Key(XK_v, {XK_Control_L});
    const bool shown = s.AwaitChange(before, paper, 20);
    const QImage pasted = s.Shot("panel_pasted");
    ASSERT_TRUE(program.Running()) << "the program ended at the paste, status " << program.WaitExit(1);
    EXPECT_TRUE(shown) << "the pasted text did not show";
    EXPECT_GT(QvChanged(before, pasted, inPanel), 20) << "no words showed in the panel";
    EXPECT_EQ(QvChanged(before, pasted, corner), 0) << "the words showed over the page's corner";
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const SavedPage page = ReadSavedPage(saved);
  const SavedText *text = nullptr;
  for (const SavedText &t : page.texts)
    if (t.words == words) text = &t;
  ASSERT_NE(text, nullptr) << "no saved text layer holds the pasted words";
  const UCRect &b = text->box;
  EXPECT_TRUE(b.left >= panel.left && b.top >= panel.top && b.right <= panel.right && b.bottom <= panel.bottom)
      << "the words lie at " << b.left << ", " << b.top << " - " << b.right << ", " << b.bottom << ", the panel at "
      << panel.left << ", " << panel.top << " - " << panel.right << ", " << panel.bottom;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PastedIntoPanels, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace pastedtexts_test
