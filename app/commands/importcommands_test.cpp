#include "app/commands/importcommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/commands/testsupport/storycommandtest.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorypage.h"
#include "platform/win/wincommdlg.h"

namespace {

using ImportCommands = StoryCommandTest;

TEST_F(ImportCommands, APageFileJoinsTheStoryUnlessARefusalComesFirst) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    EXPECT_EQ(State(40041, w), APPCMD_ENABLED);
    EXPECT_EQ(State(40041, nullptr), APPCMD_DISABLED);
    EXPECT_EQ(Exec(40041, nullptr), COMMAND_FAILED);

    // A page file of the story's geometry outside the story.
    const std::string file = home.Tmp() + "/outside.qpg";
    {
      QVPageDocument page;
      page.ShowProgress(0);
      page.CreateNewPage(*Doc(w)->GetLayer(0)->GetPageInfo(), 1);
      UCFilePath path(file.c_str());
      page.SetDocumentFilePath(path);
      page.OnSaveDocument(nullptr);
    }
    int dialogs = 0;
    auto choose = [&](const char *chosen) {
      winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&dialogs, chosen](HWND d) {
        ++dialogs;
        if (chosen) {
          SetDlgItemTextA(d, edt1, chosen);
          SendMessageA(d, WM_COMMAND, IDOK, 0);
        } else {
          SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
        }
      });
    };
    struct Case {
      const char *what;
      int pages, readOnly, pageView;
      const char *chosen;
      int result, dialogShown;
      const char *alert;
    } cases[] = {
        {"cancelled", 2, 0, 0, nullptr, COMMAND_CANCELLED, 1, nullptr},
        {"98 pages take one more", 98, 0, 0, file.c_str(), COMMAND_DONE, 1, nullptr},
        {"99 pages refuse before the dialog", 99, 0, 0, file.c_str(), COMMAND_FAILED, 0, "at most"},
        {"read-only", 2, 1, 0, file.c_str(), COMMAND_FAILED, 0, "read-only"},
        {"imposition view", 2, 0, 1, file.c_str(), COMMAND_FAILED, 0, "imposition view"},
    };
    for (const Case &c : cases) {
      winDriverClearMessageBoxes();
      dialogs = 0;
      choose(c.chosen);
      Doc(w)->SetPageCount(c.pages);
      Doc(w)->SetReadOnly(c.readOnly);
      Doc(w)->SetPageView(c.pageView);
      const int entries = Doc(w)->GetLayerCount(0);
      EXPECT_EQ(Exec(40041, w), c.result) << c.what;
      EXPECT_EQ(dialogs, c.dialogShown) << c.what;
      EXPECT_EQ(Doc(w)->GetLayerCount(0), entries + (c.result == COMMAND_DONE ? 1 : 0)) << c.what;
      if (c.alert) {
        EXPECT_EQ(Shown(c.alert), 1) << c.what;
      }
      Doc(w)->SetReadOnly(0);
      Doc(w)->SetPageView(0);
    }
  });
}

}  // namespace

namespace {

TEST_F(ImportCommands, AScanThatCannotStartLeavesNoImportWaiting) {
  Run([&](HostApp &a) {
    QvTestStory story({1, 1}, 0);
    CPageWindow *w = Open(story);
    Select(w, {1});
    ASSERT_FALSE(w->GetStoryDocHandler()->IsAnyPageOpen());
    a.twainImport = 0;
    EXPECT_EQ(Exec(40046, w), COMMAND_FAILED);
    EXPECT_EQ(a.twainImport, 0);
    EXPECT_EQ(a.CountDocWindows(DOC_KIND_PAGE), 1);
    EXPECT_EQ(w->GetShownEntry(), Doc(w)->GetLayer(1)) << "the selected page opened for the scan";

    EXPECT_EQ(Exec(40049, nullptr), COMMAND_FAILED);
    EXPECT_EQ(a.twainImport, 0);

    w->DeleteWindow();
    const int before = a.CountDocWindows(DOC_KIND_PAGE);
    std::unique_ptr<CCommandBase> c(CreateCommand(40046));
    COMMAND_CONTEXT none{&table, nullptr, nullptr, nullptr};
    EXPECT_EQ(c->Execute(&none), COMMAND_FAILED);
    EXPECT_EQ(a.CountDocWindows(DOC_KIND_PAGE), before + 1) << "a new page takes the scan";
  });
}

}  // namespace
