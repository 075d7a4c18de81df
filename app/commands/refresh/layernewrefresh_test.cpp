// What the new-layer commands ask the views of the page to redraw, seen by the page window of a running
// application.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/commands/commandfactory.h"
#include "app/commands/commandtable.h"
#include "app/dialogs/testsupport/newlayeranswer.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "platform/win/dialog/windialog.h"

namespace {

// Notes each hint before passing it on, so the page window still behaves as usual while a test
// reads the order of the redraw requests.
class CountingView : public CPageEditView {
 public:
  void Update(int hint, void *param) override {
    codes.push_back(hint);
    CPageEditView::Update(hint, param);
  }
  std::vector<int> codes;
};

class CountingWindow : public CPageWindowObject {
 public:
  // The cast holds because CreatePageView gives this window nothing but a CountingView.
  CountingView *View() const { return static_cast<CountingView *>(GetPageView()); }

 protected:
  CPageEditView *CreatePageView() override { return new CountingView; }
};

TEST(LayerNewRefresh, EachKindRedrawsWhatItChanged) {
  struct Case {
    int32_t id;
    int code;  // the last update the view was sent
  } cases[] = {{40538, 0x10000}, {40539, 0x30000}, {40540, 0x10000}, {40541, 0x10000}, {40542, 0x10000},
               {40544, 0x30000}, {40545, 0x10000}, {40547, 0x10000}, {40549, 0x10000}, {40500, 0x30000}};
  ShellHome home;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  HostApp app;
  bool ran = false;
  app.body = [&](HostApp &) {
    ran = true;
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(600);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(300, 0, 600), UCLength(200, 0, 600));
    auto *window = new CountingWindow;
    ASSERT_EQ(window->New(&info), 1);
    ASSERT_EQ(GetActivePageWindow(), window);
    CCommandTable table;
    for (const Case &c : cases) {
      // Of these commands only 40500 gets a dialog script; it has to be registered before Execute,
      // which opens the dialog and waits for its answer.
      if (c.id == 40500)
        winDriverOnDialog("#314", [](HWND d) { qvAnswerNewLayer(d, 0, "asked"); });
      // Codes left from the previous case could otherwise satisfy the checks below.
      window->View()->codes.clear();
      std::unique_ptr<CCommandBase> command(CreateCommand(c.id));
      const COMMAND_CONTEXT context{&table, nullptr, window, window};
      ASSERT_EQ(command->Execute(&context), COMMAND_DONE) << c.id;
      winDriverClearDialogScripts();
      ASSERT_FALSE(window->View()->codes.empty()) << c.id;
      // Earlier hints are allowed; only the last one sent is compared.
      EXPECT_EQ(window->View()->codes.back(), c.code) << c.id;
    }
    window->DeleteWindow();
  };
  RunApplication(app);
  // The assertions live inside the body, so a body that never ran would pass unnoticed without
  // this flag.
  EXPECT_TRUE(ran);
}

}  // namespace
