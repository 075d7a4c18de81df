// Undo and redo through the application, as the Edit menu and their keys run them: the page's history,
// or a running transform's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/history/domanager.h"
#include "app/history/testsupport/logitem.h"
#include "app/shell/testsupport/apphost.h"
#include "app/view/pageeditview.h"
#include "app/view/transform.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/newpagewindow.h"

namespace {

using Log = std::vector<std::string>;

// The states of undo and redo, as the menu shows them.
std::pair<int, int> States(CBaseApp &a) { return {a.QueryCommandState(40100), a.QueryCommandState(40101)}; }
// Inside the macros a call keeps both numbers in one argument; a braced pair would be split at its
// comma by the preprocessor.
std::pair<int, int> Pair(int undo, int redo) { return {undo, redo}; }

TEST(AppUndo, TheMenuStatesFollowThePageHistoryAndTheCommandsStepIt) {
  ShellHome home;
  HostApp app;
  Log log;
  app.body = [&](HostApp &a) {
    CPageWindowObject *w = NewTestPageWindow(300, 200, 600);
    CDoManager *history = w->GetPageDocHandler()->GetDoManager();
    const std::pair<int, int> none{APPCMD_DISABLED, APPCMD_DISABLED}, back{APPCMD_ENABLED, APPCMD_DISABLED},
        both{APPCMD_ENABLED, APPCMD_ENABLED}, forward{APPCMD_DISABLED, APPCMD_ENABLED};
    EXPECT_EQ(States(a), none);
    // Item a is given no log, so of the four steps below only those of b are expected in it: ub
    // from the first undo, rb from the last redo.
    history->AddItem(new LogItem(nullptr, "a"));
    history->AddItem(new LogItem(&log, "b"));
    EXPECT_EQ(States(a), back);
    EXPECT_EQ(a.DispatchCommand(40100), 1);
    EXPECT_EQ(States(a), both);
    EXPECT_EQ(a.DispatchCommand(40100), 1);
    EXPECT_EQ(States(a), forward);
    // Both items are undone by now and undo is disabled, so DispatchCommand stops at the state it
    // queries and returns 0 without asking a handler to act.
    EXPECT_EQ(a.DispatchCommand(40100), 0) << "nothing left to undo";
    EXPECT_EQ(a.DispatchCommand(40101), 1);
    EXPECT_EQ(a.DispatchCommand(40101), 1);
    EXPECT_EQ(States(a), back);
    EXPECT_EQ(log, (Log{"ub", "rb"}));
    // A page shown as its story's list has no undo.
    ShowWindow(*w->GetPageView(), SW_HIDE);
    EXPECT_EQ(States(a), none);
    ShowWindow(*w->GetPageView(), SW_SHOW);
    w->DeleteWindow();
    EXPECT_EQ(States(a), none) << "no page window";
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(AppUndo, ARunningTransformStepsItsOwnHistoryAndLeavesThePagesAlone) {
  ShellHome home;
  HostApp app;
  Log log;
  app.body = [&](HostApp &a) {
    CPageWindowObject *w = NewTestPageWindow(300, 200, 600);
    CPageDocHandler *handler = w->GetPageDocHandler();
    // This item writes to the log when it is stepped, so a log that stays empty shows that undo
    // and redo never reached the page's history.
    handler->GetDoManager()->AddItem(new LogItem(&log, "page"));
    ASSERT_EQ(handler->StartTransform(w->GetPageView(), 0, 0, 0, 1, nullptr, 1, nullptr, nullptr), 1);
    CTransform *t = handler->GetTransform();
    ASSERT_TRUE(t);
    // The page already has an item to undo, so a disabled undo here means that only the
    // transform's history was asked.
    EXPECT_EQ(States(a), Pair(APPCMD_DISABLED, APPCMD_DISABLED)) << "the transform has no step yet";
    t->MoveBy(10, 0);
    t->UpdatePreview(1, 1, 1, 0);
    // The number of entries is read, not assumed; the checks below need only that undo takes one
    // away and redo brings it back.
    const int steps = t->GetHistory().GetSize();
    EXPECT_EQ(States(a), Pair(APPCMD_ENABLED, APPCMD_DISABLED));
    EXPECT_EQ(a.DispatchCommand(40100), 1);
    EXPECT_EQ(t->GetHistory().GetSize(), steps - 1);
    EXPECT_EQ(States(a), Pair(APPCMD_DISABLED, APPCMD_ENABLED));
    EXPECT_EQ(a.DispatchCommand(40101), 1);
    EXPECT_EQ(t->GetHistory().GetSize(), steps);
    EXPECT_TRUE(log.empty()) << "the page's history was stepped";
    // With the transform gone the same two commands are answered from the page's history, where
    // the item added at the start is still waiting to be undone.
    handler->EndTransform(0, 1);
    EXPECT_EQ(States(a), Pair(APPCMD_ENABLED, APPCMD_DISABLED)) << "the page's history again";
    w->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace
