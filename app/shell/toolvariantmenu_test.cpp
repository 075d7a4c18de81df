// The tool option palette's variant menu in the running application: which commands it answers, and
// the events its results raise.
#include <gtest/gtest.h>

#include <vector>

#include "app/palettes/palettes.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/tools/pentool.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/toolparam.h"
#include "app/tools/toolvariantcommands.h"
#include "platform/win/dialog/windialog.h"

namespace toolvariantmenu_test {

namespace {

class VariantApp : public HostApp {
 protected:
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(new CPenTool);
    manager->AddTool(new CCustombrushTool);
    return manager->FinishSetup();
  }
};

struct Event {
  int type;
  intptr_t value;
  void *pointer;
};

struct Recorder : CEventHandler {
  std::vector<Event> events;
  void OnEvent(int type, intptr_t value, void *pointer) override { events.push_back({type, value, pointer}); }
  // The events of the variant menu, in order, without the others the application raises.
  std::vector<Event> Menu() const {
    std::vector<Event> out;
    for (const Event &e : events)
      if (e.type == 5 || e.type == 6 || e.type == 23) out.push_back(e);
    return out;
  }
};

void answerVariantDialog(const char *templateName, const char *name) {
  winDriverOnDialog(templateName, [name](HWND d) {
    if (name) SetDlgItemTextA(d, 1013, name);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
}

TEST(ToolVariantMenu, ThePaletteRunsTheCommandsAndRaisesTheirEvents) {
  ShellHome home;
  VariantApp app;
  app.body = [&](HostApp &a) {
    CToolManager *tools = a.GetToolManager();
    ASSERT_NE(tools, nullptr);
    tools->LoadAll();  // the presets in the test's own home
    tools->SelectTool(tools->FindTool(ToolFourCC("PEN ")));
    const uint32_t pen = ToolFourCC("PEN ");
    EXPECT_EQ(a.QueryCommandState(TOOLOPTION_VARIANT_NEW) & 1, 0) << "no palette, no menu";
    Recorder seen;
    a.AddEventHandler(&seen);
    {
      CToolOptionPalette palette;
      for (int id : {TOOLOPTION_VARIANT_NEW, TOOLOPTION_VARIANT_CHANGE, TOOLOPTION_VARIANT_DELETE, TOOLOPTION_VARIANT_REGIST,
                     TOOLOPTION_VARIANT_RESET, TOOLOPTION_VARIANT_EXPORT, TOOLOPTION_VARIANT_IMPORT,
                     TOOLOPTION_VARIANT_EXPORT_ALL})
        EXPECT_EQ(a.QueryCommandState(id), APPCMD_ENABLED) << id;

      // New: the made variant becomes current and is announced.
      const int count = tools->FindToolParamGroup(pen)->GetCount();
      answerVariantDialog("#980", "Fresh");
      EXPECT_EQ(a.DispatchCommand(TOOLOPTION_VARIANT_NEW), 1);
      CToolParam *made = tools->GetCurrentParam(pen);
      ASSERT_NE(made, nullptr);
      EXPECT_STREQ(made->m_name, "Fresh");
      EXPECT_EQ(tools->FindToolParamGroup(pen)->GetCount(), count + 1);
      // The selection tells of the new block first.
      ASSERT_FALSE(seen.Menu().empty());
      EXPECT_EQ(seen.Menu().back().type, 23);
      EXPECT_EQ(seen.Menu().back().pointer, made);

      // Change and delete tell of the current block; a cancelled change tells nothing.
      seen.events.clear();
      winDriverAnswerDialog("#980", IDCANCEL);
      a.DispatchCommand(TOOLOPTION_VARIANT_CHANGE);
      EXPECT_TRUE(seen.Menu().empty());
      answerVariantDialog("#980", "Renamed");
      a.DispatchCommand(TOOLOPTION_VARIANT_CHANGE);
      ASSERT_EQ(seen.Menu().size(), 1u);
      EXPECT_EQ(seen.Menu()[0].type, 5);
      EXPECT_EQ(seen.Menu()[0].pointer, made);
      EXPECT_STREQ(made->m_name, "Renamed");
      seen.events.clear();
      winDriverAnswerMessageBox("", IDYES);
      a.DispatchCommand(TOOLOPTION_VARIANT_DELETE);
      ASSERT_FALSE(seen.Menu().empty());
      EXPECT_EQ(seen.Menu().back().type, 5);
      EXPECT_NE(seen.Menu().back().pointer, made);
      EXPECT_EQ(seen.Menu().back().pointer, tools->GetCurrentParam(pen));
      EXPECT_EQ(tools->FindToolParamGroup(pen)->GetCount(), count);

      // The custom brush's style change asks its views to refresh.
      seen.events.clear();
      tools->SelectTool(tools->FindTool(ToolFourCC("CSBR")));
      answerVariantDialog("#981", nullptr);
      a.DispatchCommand(TOOLOPTION_VARIANT_CHANGE);
      const std::vector<Event> brush = seen.Menu();
      ASSERT_GE(brush.size(), 2u);
      EXPECT_EQ(brush[brush.size() - 2].type, 6);
      EXPECT_EQ(brush[brush.size() - 2].value, 14);
      EXPECT_EQ(brush.back().type, 5);
      EXPECT_EQ(brush.back().pointer, tools->GetCurrentParam(ToolFourCC("CSBR")));
      winDriverClearDialogScripts();
      winDriverClearMessageBoxes();
    }
    a.RemoveEventHandler(&seen);
    EXPECT_EQ(a.QueryCommandState(TOOLOPTION_VARIANT_NEW) & 1, 0);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace

}  // namespace toolvariantmenu_test
