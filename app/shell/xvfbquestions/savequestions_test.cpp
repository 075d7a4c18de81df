// The questions around saving the first start's story page, met as a person meets them, without a window
// manager and under openbox. The page is named as a page of its story where it is asked about (Quit) and
// listed (the History's first row); Save As into a folder that is not there asks to create it and saves
// there, after which Quit no longer asks about the page. The folder browser of the save dialog makes a new
// folder by its button, and a page saved in its story is listed in Recent Files by its story.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "app/shell/userenvironment.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

// The save dialog (260 x 126 dialog units), its fields, its browse button and OK; the folder browser
// (200 x 190) and its new-folder button and OK; the new folder's name dialog (200 x 62) and its OK.
const QvStartupQuestion kFolderField{"Save As", "", 260, 126, RECT{50, 28, 236, 40}};
const QvStartupQuestion kNameField{"Save As", "", 260, 126, RECT{50, 44, 253, 56}};
const QvStartupQuestion kBrowse{"Save As", "", 260, 126, RECT{239, 27, 253, 41}};
const QvStartupQuestion kSaveOk{"Save As", "OK", 260, 126, RECT{148, 108, 198, 122}};
const QvStartupQuestion kNewFolder{"Browse for Folder", "New Folder", 200, 190, RECT{7, 170, 67, 184}};
const QvStartupQuestion kBrowseOk{"Browse for Folder", "OK", 200, 190, RECT{89, 170, 139, 184}};
// Message boxes of the program: the page's question (Yes, No, Cancel) and the new folder's (Yes, No).
const QvStartupQuestion kCancelPage{QvProgramName(), "Cancel", 0, 0, RECT{}, 2, 3};
const QvStartupQuestion kCreateFolder{QvProgramName(), "Yes", 0, 0, RECT{}, 0, 2};
const QvStartupQuestion kDiscardPage{QvProgramName(), "No", 0, 0, RECT{}, 1, 3};
// The note of where a story page's copy went (OK).
const QvStartupQuestion kCopyNoted{QvProgramName(), "OK", 0, 0, RECT{}, 0, 1};

class SaveQuestions : public QvProgramJourney {
 protected:
  SaveQuestions() : QvProgramJourney("savequestions") {}

  // The first start's page with a stroke across it, so that it has changed; the frame, or a zero width.
  QvXWindow StartChanged(QvProgram &program) {
    QvXWindow f;
    const QvBox paper = StartOnPaper(program, f);
    if (paper.Width() <= 0) return {};
    const int cy = (paper.top + paper.bottom) / 2;
    X().Move((paper.left + paper.right) / 2, cy);
    X().Key(XK_p);
    Screen().Settle();
    DragLine(paper.left + paper.Width() / 4, cy, paper.right - paper.Width() / 4, cy + 20);
    return f;
  }

  // Alt+Shift+S, and the field of the save dialog clicked, emptied and typed into; the dialog, or 0.
  Window OpenSaveAs() {
    X().Key(XK_s, {XK_Alt_L, XK_Shift_L});
    const Window dialog = X().AwaitByName("Save As");
    if (dialog) Screen().Settle();
    return dialog;
  }
  void TypeField(Window dialog, const QvStartupQuestion &field, const std::string &text) {
    QvXInput &x = X();
    const POINT at = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &field});
    x.Click(at.x, at.y);
    Screen().Settle();
    x.Key(XK_End);
    for (int i = 0; i < 160; ++i) x.Key(XK_BackSpace);
    x.Type(text);
    Screen().Settle();
  }
};

TEST_P(SaveQuestions, AStoryPageIsNamedByItsStoryAndSavedIntoAFolderMadeOnTheWay) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartChanged(program);
  ASSERT_GT(f.width, 0);
  s.Shot("history_named");

  // Quit asks about the changed page, named by its story; Cancel keeps the program.
  s.Quit(f);
  ASSERT_TRUE(AnswerQuestion(kCancelPage, 15000, "quit_asks_page", "Quit did not ask about the changed page"));
  ASSERT_TRUE(program.Running());

  // Save As into a folder that is not there: asked, it is created, and the page is saved in it.
  const std::string folder = Home().Tmp() + "/new/deeper", saved = folder + "/kept/kept.qpg";
  const Window dialog = OpenSaveAs();
  ASSERT_TRUE(dialog) << "no save dialog";
  TypeField(dialog, kFolderField, folder);
  TypeField(dialog, kNameField, "kept");
  const POINT ok = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kSaveOk});
  x.Click(ok.x, ok.y);
  ASSERT_TRUE(AnswerQuestion(kCreateFolder, 10000, "asks_to_create", "OK asked nothing about the missing folder"));
  EXPECT_TRUE(QvXWait::Poll([&] { return access(saved.c_str(), F_OK) == 0; }, 10000)) << saved;
  ASSERT_TRUE(AnswerQuestion(kCopyNoted, 10000, "copy_noted", "nothing was said of where the copy went"));
  s.Shot("saved_in_new_folder");

  // The copy is the page's own file; the story's page keeps its change, and Quit asks about it again.
  s.Quit(f);
  ASSERT_TRUE(AnswerQuestion(kDiscardPage, 15000, "quit_asks_again", "Quit did not ask about the story page's change"));
  s.DeclineKeepingTheStory(&program);
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
}

TEST_P(SaveQuestions, TheFolderBrowserMakesANewFolderAndRecentFilesListsTheStory) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartChanged(program);
  ASSERT_GT(f.width, 0);

  // Saved in place, the page goes with its story, which Recent Files then lists.
  x.Key(XK_s, {XK_Control_L});
  s.Settle();
  s.OpenMenu(f, QvPageScreen::kFileTitleX, "file_menu");
  // The third item: New, Open, Recent Files.
  for (int i = 0; i < 3; ++i) x.Key(XK_Down);
  x.Key(XK_Right);
  s.Settle();
  s.Shot("recent_files");
  x.Key(XK_Escape);
  x.Key(XK_Escape);
  s.Settle();

  // The browse button, showing a folder, opens the browser at the folder typed; its New Folder button
  // makes the folder named, which becomes the one to save in.
  const Window dialog = OpenSaveAs();
  ASSERT_TRUE(dialog) << "no save dialog";
  TypeField(dialog, kFolderField, Home().Tmp());
  TypeField(dialog, kNameField, "chapter");
  s.Shot("browse_button");
  const POINT browse = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kBrowse});
  x.Click(browse.x, browse.y);
  const Window browser = x.AwaitByName("Browse for Folder");
  ASSERT_TRUE(browser) << "no folder browser";
  s.Settle();
  s.Shot("browser");
  const POINT make = QvQuestionButtonCentre(x, QvShownQuestion{browser, &kNewFolder});
  x.Click(make.x, make.y);
  const Window name = x.AwaitByName("New Folder");
  ASSERT_TRUE(name) << "the New Folder button asked no name";
  s.Settle();
  x.Key(XK_End);
  for (int i = 0; i < 20; ++i) x.Key(XK_BackSpace);
  x.Type("Pages");
  s.Shot("new_folder_named");
  x.Key(XK_Return);
  EXPECT_TRUE(QvXWait::Poll([&] { return access((Home().Tmp() + "/Pages").c_str(), F_OK) == 0; }, 10000));
  s.Settle();
  s.Shot("new_folder_made");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{browser, &kBrowseOk}));
  s.Shot("folder_chosen");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kSaveOk}));
  const std::string saved = Home().Tmp() + "/Pages/chapter/chapter.qpg";
  EXPECT_TRUE(QvXWait::Poll([&] { return access(saved.c_str(), F_OK) == 0; }, 10000)) << saved;
  ASSERT_TRUE(AnswerQuestion(kCopyNoted, 10000, "copy_noted", "nothing was said of where the copy went"));
  s.Shot("saved");
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);

  CUserEnvironment env;
  env.Init(CUserEnvironment::INIT_PREFERENCE);
  env.LoadPaths();
  ASSERT_GE(env.GetRecentPathCount(), 1);
  bool story = false;
  for (int i = 0; i < env.GetRecentPathCount(); ++i) {
    const std::string path = static_cast<const char *>(env.GetRecentPath(i));
    EXPECT_EQ(path.find("/page0"), std::string::npos) << "a story's page listed by its file: " << path;
    story = story || path.ends_with(".qst");
  }
  EXPECT_TRUE(story) << "the story saved with its page is not listed";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SaveQuestions, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace
