// A new story made, driven from outside as a person would on a virtual X server, without a window
// manager and under openbox: at the first start the story the program made shows all its pages on its
// story view, and a page saved into a new folder is where File, Open starts; then File, New, New Story with a template of the person's own chosen on the
// templates' tab and a page count chosen; a page of it opened from the story view, the story saved
// elsewhere through the save dialog's kind box, read back, and opened again through File, Open with the
// story under the cursor in the open dialog's preview. Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/testsupport/usertemplate.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

namespace fs = std::filesystem;

// The story file written last below the folder.
std::string newestStory(const std::string &folder) {
  std::string found;
  fs::file_time_type when{};
  for (const auto &e : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied))
    if (e.is_regular_file() && e.path().extension() == ".qst" && (found.empty() || e.last_write_time() > when)) {
      found = e.path().string();
      when = e.last_write_time();
    }
  return found;
}

struct StoryRead {
  int pages = 0;
  int ofTemplateSize = 0;
};

StoryRead readStory(const std::string &file) {
  QVTestMain core;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
  StoryRead read;
  QVStoryDocument story;
  UCFilePath path(file.c_str());
  if (!story.OnOpenDocument(path)) return read;
  const QVPageInfo want = QvStoryTemplate();
  for (int i = 0; i < story.GetLayerCount(0); ++i) {
    QVStoryLayer *entry = story.GetLayer(i);
    if (entry->IsBlank()) continue;
    ++read.pages;
    UCFilePath page;
    entry->GetPageFilePath(page);
    QVPageInfo info;
    QVPageDocument::ReadPageInfo(info, page);
    read.ofTemplateSize += info.IsEqualSize(want) && info.GetBaseResolution() == want.GetBaseResolution();
  }
  return read;
}

// The window of exactly this name: a window manager's own windows may hold the name in theirs.
Window awaitNamed(const QvXInput &x, const std::string &name, int timeoutMs = 10000) {
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    for (const QvXWindow &t : x.TopLevels())
      if (const Window c = x.Client(t.id); x.Name(c) == name) return c;
    QvXInput::Pause(50);
  }
  return 0;
}

// The new story dialog (640 x 250 dialog units): its page count and its OK button.
const QvStartupQuestion kCount{"New Story", "", 640, 250, RECT{566, 7, 606, 19}};
// The count box's arrow at its right end: a click on its text puts the caret there instead.
const QvStartupQuestion kCountArrow{"New Story", "", 640, 250, RECT{598, 7, 606, 19}};
const QvStartupQuestion kOk{"New Story", "OK", 640, 250, RECT{528, 232, 578, 246}};

// The templates' tab, the user's root in the folder tree and the first entry of the list, in the dialog's
// layout: the panes lie as in the new page dialog.
const QvStartupQuestion kTemplatesTab{"New Story", "", 640, 250, RECT{49, 13, 54, 18}};
const QvStartupQuestion kUserRoot{"New Story", "", 640, 250, RECT{64, 58, 68, 62}};
const QvStartupQuestion kFirstEntry{"New Story", "", 640, 250, RECT{139, 57, 143, 61}};

class NewStory : public QvProgramJourney {
 protected:
  NewStory() : QvProgramJourney("newstory") {}

  // File, New, New Story: the first item opens the New submenu, whose first item is the story.
  Window OpenNewStoryDialog(const QvXWindow &frame) {
    QvXInput &x = X();
    Screen().OpenMenu(frame, QvPageScreen::kFileTitleX, "file_menu");
    x.Key(XK_Down);
    x.Key(XK_Right);
    QvSettle(x);
    x.Key(XK_Down);
    Screen().Shot("new_submenu");
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName("New Story");
    if (dialog) QvSettle(x);
    Screen().Shot("dialog");
    return dialog;
  }

  // The page cells the story view shows left of the palettes that stand at the frame's right: a cell
  // under them is not seen.
  std::vector<QvBox> CellsLeftOfPalettes(const QvXWindow &frame, const QImage &shot) {
    int palettesLeft = frame.x + frame.width;
    for (const QvXWindow &t : X().TopLevels())
      if (t.x > frame.x + frame.width / 2 && t.width < frame.width / 2 && t.height < frame.height)
        palettesLeft = std::min(palettesLeft, t.x);
    EXPECT_LT(palettesLeft, frame.x + frame.width) << "no palette at the right";
    std::vector<QvBox> cells;
    for (const QvBox &c : QvStoryPageCells(shot))
      if (c.right < palettesLeft) cells.push_back(c);
    return cells;
  }

  // The first start's story on its story view, with no layout stored: every page of it shows, none
  // under the palettes. Then its first page saved through the save dialog into a new folder, and File,
  // Open starting in that folder: the page's folder named alone opens the page.
  void FirstStart(const QvXWindow &frame) {
    QvXInput &x = X();
    QvPageScreen &s = Screen();
    // The window's view switch at its lower left: Story, then Page.
    x.Click(frame.x + 40, frame.y + 726);
    const auto cellsShown = [&](const QImage &shot) { return QvStoryPageCells(shot).size() >= 2; };
    const QImage shown = s.AwaitShot("first_story_view", cellsShown);
    const std::string story = newestStory(Home().Documents());
    ASSERT_FALSE(story.empty()) << "the first start made no story in the documents folder";
    const int pages = readStory(story).pages;
    EXPECT_GE(pages, 1) << story;
    // A right-bound story's first pages are the rightmost of its first row: each shows left of the palettes.
    const std::vector<QvBox> cells = CellsLeftOfPalettes(frame, shown);
    EXPECT_EQ(static_cast<int>(cells.size()), pages) << "pages of the first story lie under the palettes";
    ASSERT_FALSE(cells.empty());

    // A double click on a page cell opens it; its save dialog puts it into a new folder.
    const QvBox &cell = cells.back();
    const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    x.Click(cx, cy);
    x.Click(cx, cy);
    QvSettle(x);
    // A folder the program never saw, made as a person makes one beside the program.
    const std::string fresh = Home().Tmp() + "/fresh";
    ASSERT_TRUE(fs::create_directories(fresh));
    ASSERT_TRUE(s.SaveAs(fresh + "/Quay/Quay.qpg")) << "the page was not saved into the new folder";

    x.Key(XK_o, {XK_Control_L});
    const Window open = awaitNamed(x, "Open");
    ASSERT_TRUE(open) << "no open dialog";
    QvXWait::Poll([&] { return x.Geometry(open).height > x.Geometry(open).width; }, 5000);
    QvSettle(x);
    s.Shot("open_starts_where_saved");
    const POINT name = QvQuestionButtonCentre(x, QvShownQuestion{open, &kQvOpenName});
    x.Click(name.x, name.y);
    QvSettle(x);
    // Relative to the folder the dialog shows: anywhere else it answers that the file is not found.
    x.Type("Quay/Quay.qpg");
    x.Key(XK_Return);
    QvXWait::Poll([&] { return x.StackIndex(open) < 0; }, 5000);
    s.Shot("opened_from_there");
    EXPECT_LT(x.StackIndex(open), 0) << "the open dialog did not start in the folder the page was saved in";
    if (x.StackIndex(open) >= 0) {
      x.Key(XK_Return);  // the message
      x.Key(XK_Escape);
      QvXWait::Poll([&] { return x.StackIndex(open) < 0; }, 5000);
    }
  }

  void Quit(QvProgram &program, const QvXWindow &frame) {
    Screen().Quit(frame);
    // Each story the program made itself is asked about.
    for (int i = 0; i < 3; ++i) Screen().DeclineKeepingTheStory(&program);
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }
};

TEST_P(NewStory, MadeFromATemplateWithFourPages) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram first;
    const QvXWindow f = StartProgram(first, {}, 40000);
    ASSERT_GT(f.width, 0);
    QvSettle(x);
    FirstStart(f);
    Quit(first, f);
  }
  ASSERT_TRUE(QvWriteUserTemplate(Home())) << "no user template folder after the first start";

  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  const Window dialog = OpenNewStoryDialog(f);
  ASSERT_TRUE(dialog) << "no new story dialog";
  for (const QvStartupQuestion *place : {&kTemplatesTab, &kUserRoot, &kFirstEntry}) {
    const POINT p = QvQuestionButtonCentre(x, QvShownQuestion{dialog, place});
    x.Click(p.x, p.y);
    QvSettle(x);
  }
  // A click on its arrow opens the count's list below the box, a row of about 16 pixels each: "1", "2",
  // "4".
  const POINT count = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kCount});
  const POINT arrow = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kCountArrow});
  x.Click(arrow.x, arrow.y);
  QvSettle(x);
  s.Shot("count_list");
  x.Click(count.x - 10, count.y + 50);
  QvSettle(x);
  s.Shot("template_and_count");
  if (x.StackIndex(dialog) >= 0) {
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kOk})) << "the new story dialog stayed";
  }
  // The story view shows its pages once the story is made and drawn.
  const auto twoCells = [&](const QImage &shot) { return QvStoryPageCells(shot).size() >= 2; };
  s.AwaitShot("new_story", twoCells);
  const std::string made = newestStory(Home().Documents());
  ASSERT_FALSE(made.empty()) << "no story was written";
  const StoryRead read = readStory(made);
  EXPECT_EQ(read.pages, 4) << made;
  EXPECT_EQ(read.ofTemplateSize, 4) << "the story's pages are not of the template's size";

  // The story view shows its pages, the right-bound story's first two at the right end of its row
  // included, all left of the palettes; a double click on one opens it.
  const std::vector<QvBox> cells = CellsLeftOfPalettes(f, s.Last());
  EXPECT_EQ(cells.size(), 4u) << "pages of the new story lie under the palettes";
  ASSERT_GE(cells.size(), 2u) << "the new story's view shows no page cells";
  const QvBox &cell = cells.front();
  const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
  x.Click(cx, cy);
  x.Click(cx, cy);
  QvSettle(x);
  s.Shot("page_opened");

  // Saved elsewhere as a story through the page's save dialog.
  const std::string saved = Home().Tmp() + "/kept/Harbour/Harbour.qst";
  fs::create_directories(Home().Tmp() + "/kept");
  ASSERT_TRUE(s.SaveAs(saved, true)) << "the story was not saved as " << saved;
  const StoryRead again = readStory(saved);
  EXPECT_EQ(again.pages, 4) << saved;
  EXPECT_EQ(again.ofTemplateSize, 4) << "the saved story's pages are not of the template's size";

  // File, Open: the story's folder typed, the story chosen in the list and shown in the preview.
  const Window open = QvOpenTyped(x, Home().Tmp() + "/kept/Harbour");
  ASSERT_TRUE(open) << "no open dialog";
  const QImage listed = s.Shot("open_folder");
  const POINT row = QvQuestionButtonCentre(x, QvShownQuestion{open, &kQvOpenList});
  x.Click(row.x, row.y);
  QvSettle(x);
  // Folders come first: the story file is the last entry.
  x.Key(XK_End);
  const QvXWindow od = x.Geometry(open);
  const QvBox pane{od.x, od.y + od.height / 2, od.x + od.width - 1, od.y + od.height - 8};
  const QImage previewed =
      s.AwaitShot("open_preview", [&](const QImage &shot) { return QvChanged(listed, shot, pane) > 200; });
  EXPECT_GT(QvChanged(listed, previewed, pane), 200) << "the open dialog's preview did not show the story";
  x.Key(XK_Return);
  QvXWait::Poll([&] { return x.StackIndex(open) < 0; }, 5000);
  EXPECT_LT(x.StackIndex(open), 0) << "the open dialog stayed";
  s.AwaitShot("reopened", twoCells);
  EXPECT_GE(QvStoryPageCells(s.Last()).size(), 2u) << "the reopened story shows no page cells";
  Quit(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, NewStory, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace
