// A story opened in a real page window inside a running application, and the commands of the Story
// menu run against it as the menu would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/commands/commandfactory.h"
#include "app/commands/commandtable.h"
#include "app/shell/testsupport/apphost.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "app/windows/testsupport/storytest.h"
#include "core/documents/qvstorydocument.h"
#include "platform/win/dialog/windialog.h"

class StoryCommandTest : public ::testing::Test {
 protected:
  void Run(std::function<void(HostApp &)> body) {
    HostApp app;
    bool ran = false;
    app.body = [&](HostApp &a) {
      ran = true;
      while (CDocWindow *w = a.FindDocWindow(0)) w->DeleteWindow();
      qvTestProgramTexts();
      winDriverClearMessageBoxes();
      body(a);
      winDriverClearDialogScripts();
      while (CDocWindow *w = a.FindDocWindow(0)) w->DeleteWindow();
    };
    RunApplication(app);
    ASSERT_TRUE(ran);
  }
  // The story with page files for every entry but those from `pages` on, opened in a new window.
  CPageWindow *Open(QvTestStory &story, int pages = 1000) {
    const int count = story.doc->GetLayerCount(0);
    for (int i = 0; i < count && i < pages; ++i)
      if (!story.doc->GetLayer(i)->IsBlank()) story.Page(story.doc->GetLayer(i));
    auto *w = new CPageWindowObject;
    EXPECT_EQ(w->OpenStory(story.Save()), 1);
    return w;
  }
  static QVStoryDocument *Doc(CPageWindow *w) { return w->GetStoryDocHandler()->GetStoryDocument(); }
  static void Select(CPageWindow *w, std::initializer_list<int> indices) {
    QVStoryDocument *d = Doc(w);
    for (int i = 0; i < d->GetLayerCount(0); ++i) d->GetLayer(i)->Select(0);
    for (int i : indices) d->GetLayer(i)->Select(1);
  }
  // The command of the id run in the window: its answer.
  int Exec(int id, CDocWindow *w, CCommandDataBase *data = nullptr) {
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    COMMAND_CONTEXT context{&table, data, w, GetActivePageWindow()};
    return c->Execute(&context);
  }
  int State(int id, CDocWindow *w) {
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    COMMAND_CONTEXT context{&table, nullptr, w, GetActivePageWindow()};
    return c->GetState(&context);
  }
  // The message boxes shown so far whose text holds the part.
  static int Shown(const char *part) {
    int n = 0;
    for (const WinDriverMessageBox &b : winDriverMessageBoxes()) n += b.text.find(part) != std::string::npos;
    return n;
  }
  static int Boxes() { return static_cast<int>(winDriverMessageBoxes().size()); }
  // The story as its file holds it now.
  static int StoredEntries(CPageWindow *w) {
    UCFilePath path;
    Doc(w)->GetDocumentFilePath(path);
    QVStoryDocument read;
    read.OnOpenDocument(path);
    return read.GetLayerCount(0);
  }

  CCommandTable table;
  ShellHome home;
};
