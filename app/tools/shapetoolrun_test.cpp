// The shape tools in the running application, driven through the page view's mouse messages: a ruler
// line asked of the page's base raster layer among the commands a person uses around it, and the pen
// stroke after them, with the raster backup in step with the layer after every step.
#include <gtest/gtest.h>

#include <string>

#include "app/history/doitembitmap.h"
#include "app/history/domanager.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/tools/pentool.h"
#include "app/tools/shapetool.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"

namespace {

class ShapeApp : public HostApp {
 public:
  CPenTool *pen = nullptr;
  CShapeLineTool *line = nullptr;

 protected:
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(pen = new CPenTool);
    manager->AddTool(line = new CShapeLineTool);
    manager->LoadAll();
    return manager->FinishSetup();
  }
};

// A press, moves and a release in the view's window, as the mouse gives them.
void Drag(HWND view, POINT from, POINT to) {
  SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  for (int i = 1; i <= 10; ++i)
    SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON,
                 MAKELPARAM(from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10));
  SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

TEST(ShapeToolRun, ARulerLineOnTheBaseRasterLayerThenAPenStrokeKeepTheBackupInStep) {
  ShellHome home;
  ShapeApp app;
  app.body = [&](HostApp &a) {
    while (CDocWindow *w = a.FindDocWindow(0)) w->DeleteWindow();
    CPageWindowObject *w = OpenSavedTestPage(home.Tmp() + "/run");
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = w->GetPageDocument();
    QVLayer *base = page->GetCurrentLayer();
    ASSERT_TRUE(base && base->GetOffscreenImage());
    const HWND view = *w->GetPageView();
    CDoManager *history = handler->GetDoManager();
    // After every step the backup holds the layer it should, equal to it: none before the first press
    // (the copy is taken as a press is about to change the layer), the base layer from then on.
    QVLayer *held = nullptr;
    const auto inStep = [&](const char *step) {
      history->FlushDelayed();
      ASSERT_EQ(handler->GetLayerBackup()->GetLayer(), held) << "after " << step;
      if (!held) return;
      ASSERT_TRUE(handler->GetLayerBackup()->GetImage()) << "after " << step;
      UCVOffscreen *image = held->GetOffscreenImage();
      ASSERT_TRUE(image) << "after " << step;
      EXPECT_EQ(DoBackupMatchesLayer(handler, held, image->GetRect()), 1) << "after " << step;
    };
    // The view's middle and points around it, in its window.
    RECT client;
    GetClientRect(view, &client);
    const POINT mid{client.right / 2, client.bottom / 2};

    a.DispatchCommand(40400);  // Selection, Select All
    inStep("select all");
    a.DispatchCommand(40401);  // Selection, Deselect
    inStep("deselect");

    ShapeApp &tools = static_cast<ShapeApp &>(a);
    ASSERT_TRUE(tools.line && tools.pen);
    a.GetToolManager()->SelectTool(tools.line);
    ASSERT_TRUE(tools.line->GetShapeParam());
    tools.line->GetShapeParam()->m_createType = CShapeDrawToolParamBase::kRuler;
    const int itemsBefore = history->GetCount();
    Drag(view, POINT{mid.x - 60, mid.y - 5}, POINT{mid.x + 60, mid.y + 5});
    held = base;
    inStep("the ruler line");
    EXPECT_EQ(history->GetCount(), itemsBefore + 1) << "the line is one undo step";

    a.DispatchCommand(40825);  // Window, History, twice
    a.DispatchCommand(40825);
    inStep("the history palette toggled");

    // The pen across the line's end, where a 1-bit layer's record widens past the stroke.
    a.GetToolManager()->SelectTool(tools.pen);
    Drag(view, POINT{mid.x + 58, mid.y - 30}, POINT{mid.x + 61, mid.y + 30});
    inStep("the pen stroke");
    EXPECT_EQ(history->GetCount(), itemsBefore + 2) << "the stroke is an undo step of its own";

    // Both undo in turn, the line's ink with its own step.
    history->Undo(w->GetPageView(), 1);
    history->Undo(w->GetPageView(), 1);
    inStep("undoing both");
    while (CDocWindow *dw = a.FindDocWindow(0)) dw->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// A shape set's label in the lists of sets: its width in the length unit the person shows lengths in, or
// in pixels at 600 dpi, for every create type that draws; and the picture of what it makes.
TEST(ShapeToolRun, ASetsLabelIsItsWidthByTheLengthUnitAndThePictureOfItsCreateType) {
  ShellHome home;
  ShapeApp app;
  app.body = [](HostApp &a) {
    CShapeRectToolParam p(nullptr);
    p.m_general.m_size = UCLength(25.4, 2, 600);
    const struct {
      int unit;
      int32_t createType;
      const char *text;
      int icon;
    } cases[] = {{2, 0, "25.4", 20191}, {0, 0, "600", 20191}, {2, 1, "", 20193}, {0, 2, "600", 20193},
                 {1, 3, "25.4", 20190}};
    for (const auto &c : cases) {
      a.Preferences()->m_otherGlobalLengthUnit = c.unit;
      p.m_createType = c.createType;
      UCString text = "set ";
      CResourceID icon;
      p.GetSummaryText(text, icon);
      EXPECT_STREQ(text, (std::string("set ") + c.text).c_str()) << c.unit << " " << c.createType;
      EXPECT_EQ(icon.GetID(), c.icon) << c.createType;
    }
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace
