/*
 * Runs the view commands by number and compares their menu state with the window, the document or
 * the preferences before and after. The window flags are read first and expected to flip, so those
 * checks do not depend on the starting values. Dialog and message box answers are set up ahead of
 * the command that asks.
 */
#include <gtest/gtest.h>

#include "app/commands/storycommands.h"
#include "app/commands/testsupport/storycommandtest.h"
#include "app/windows/storyview.h"

namespace {

using StoryViewCommands = StoryCommandTest;

TEST_F(StoryViewCommands, TheWindowPartsFollowTheSwitchAndTheList) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1});
    CPageWindow *w = Open(story);
    ASSERT_EQ(w->GetViewMode(), 0);
    // Both list commands are disabled in view mode 0; opening a page leaves that mode.
    EXPECT_EQ(State(40215, w), APPCMD_DISABLED);
    EXPECT_EQ(State(40222, w), APPCMD_DISABLED);
    ASSERT_EQ(w->OpenStoryPage(Doc(w)->GetLayer(0), 0, 1), 1);
    EXPECT_EQ(State(40215, w), w->IsStoryListShown() ? APPCMD_CHECKED : APPCMD_ENABLED);

    const int shown = w->IsStoryListShown();
    EXPECT_EQ(Exec(40215, w), COMMAND_DONE);
    EXPECT_EQ(w->IsStoryListShown(), !shown);
    // If the first flip hid the list, the page info command must refuse, and a second flip brings
    // the list back. Either way the list is showing from here on, which the next checks need.
    if (!w->IsStoryListShown()) {
      EXPECT_EQ(State(40216, w), APPCMD_DISABLED);
      EXPECT_EQ(Exec(40216, w), COMMAND_FAILED);
      EXPECT_EQ(Exec(40215, w), COMMAND_DONE);
    }
    const int info = w->IsPageInfoShown();
    EXPECT_EQ(State(40216, w), info ? APPCMD_CHECKED : APPCMD_ENABLED);
    EXPECT_EQ(Exec(40216, w), COMMAND_DONE);
    EXPECT_EQ(w->IsPageInfoShown(), !info);

    const int fit = w->IsStoryListFit();
    EXPECT_EQ(Exec(40222, w), COMMAND_DONE);
    EXPECT_EQ(w->IsStoryListFit(), !fit);

    const int marks = w->GetStoryView()->IsShowTombow();
    EXPECT_EQ(Exec(40217, w), COMMAND_DONE);
    EXPECT_EQ(w->GetStoryView()->IsShowTombow(), !marks);
    // The state follows the new value: marks that were on are now off, so the entry is merely
    // enabled.
    EXPECT_EQ(State(40217, w), marks ? APPCMD_ENABLED : APPCMD_CHECKED);
  });
}

TEST_F(StoryViewCommands, NormalAndImpositionViews) {
  Run([&](HostApp &) {
    QvTestStory story({1, 1, 1});
    CPageWindow *w = Open(story);
    EXPECT_EQ(State(40218, w), APPCMD_CHECKED);
    EXPECT_EQ(State(40219, w), APPCMD_ENABLED);
    EXPECT_EQ(Exec(40218, w), COMMAND_FAILED);
    EXPECT_EQ(Boxes(), 0) << "already normal: nothing asked";

    Doc(w)->SetReadOnly(1);
    EXPECT_EQ(Exec(40219, w), COMMAND_FAILED);
    EXPECT_EQ(Shown("read-only"), 1);
    EXPECT_EQ(Doc(w)->GetPageView(), 0);
    // Lifted again, or the dialog below would never be reached.
    Doc(w)->SetReadOnly(0);

    winDriverAnswerDialog("#540", IDCANCEL);
    EXPECT_EQ(Exec(40219, w), COMMAND_CANCELLED);
    EXPECT_EQ(Doc(w)->GetPageView(), 0);
    winDriverAnswerDialog("#540", IDOK);
    EXPECT_EQ(Exec(40219, w), COMMAND_DONE);
    EXPECT_EQ(Doc(w)->GetPageView(), 1);
    EXPECT_EQ(State(40219, w), APPCMD_CHECKED);

    winDriverAnswerMessageBox("", IDNO);
    // Declining leaves the imposition view in place, so the same command can be tried again with
    // Yes.
    EXPECT_EQ(Exec(40218, w), COMMAND_CANCELLED);
    EXPECT_EQ(Doc(w)->GetPageView(), 1);
    winDriverAnswerMessageBox("", IDYES);
    EXPECT_EQ(Exec(40218, w), COMMAND_DONE);
    EXPECT_EQ(Doc(w)->GetPageView(), 0);
    // The return to the normal view must leave no blank pages in the story.
    EXPECT_EQ(Doc(w)->GetBlankPageCount(), 0);
  });
}

TEST_F(StoryViewCommands, ThumbnailQualityIsOnePreferenceForEveryWindow) {
  Run([&](HostApp &a) {
    a.Preferences()->m_storyThumbnailViewMode = 1;
    // These two commands work on the preferences, so they need no window at all.
    EXPECT_EQ(State(40224, nullptr), APPCMD_ENABLED);
    EXPECT_EQ(State(40225, nullptr), APPCMD_CHECKED);
    EXPECT_EQ(Exec(40224, nullptr), COMMAND_DONE);
    EXPECT_EQ(a.Preferences()->m_storyThumbnailViewMode, 0);
    // The mode is already 0 here, and choosing it again still counts as done.
    EXPECT_EQ(Exec(40224, nullptr), COMMAND_DONE);
    EXPECT_EQ(State(40224, nullptr), APPCMD_CHECKED);
  });
}

}  // namespace
