// A new page described by numbers or chosen among templates, driven from outside as a person would on a
// virtual X server, without a window manager and under openbox: File, New, New Page chosen from the
// menu, then either the width and height typed into the page size pane, or the templates' tab, the
// user's folder and a template there clicked; OK pressed, the page saved through the save dialog and
// read back with the typed size or the template's properties. Each step's screen is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "app/shell/testsupport/usertemplate.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

class NewPage : public QvProgramJourney {
 protected:
  NewPage() : QvProgramJourney("newpage") {}

  // File, New, New Page: the first item opens the New submenu, whose second item is the page. Answers
  // the dialog's window; none, with the failure recorded, when it never showed.
  Window OpenNewPageDialog(const QvXWindow &frame) {
    QvXInput &x = X();
    Screen().OpenMenu(frame, QvPageScreen::kFileTitleX, "file_menu");
    // The pointer resting on New opens its submenu; a click on the row then keeps it open.
    const auto popups = [&] {
      int n = 0;
      for (const QvXWindow &t : x.TopLevels())
        for (const std::string &type : x.WindowTypes(x.Client(t.id))) n += type == "_NET_WM_WINDOW_TYPE_POPUP_MENU";
      return n;
    };
    const QvXWindow file = x.Geometry(x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU"));
    x.Move(file.x + 30, file.y + 11);
    EXPECT_TRUE(QvXWait::Poll([&] { return popups() == 2; }, 8000)) << "resting on New opened no submenu";
    x.Click(file.x + 30, file.y + 11);
    QvSettle(x);
    EXPECT_EQ(popups(), 2) << "a click on New closed the menu";
    Screen().Shot("new_submenu");
    x.Key(XK_Down);
    x.Key(XK_Down);
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName("New Page");
    if (!dialog) {
      ADD_FAILURE() << "no new page dialog";
      return 0;
    }
    QvSettle(x);
    Screen().Shot("dialog");
    return dialog;
  }

  // OK, and the new page once the dialog has gone.
  void AnswerOk() {
    QvXInput &x = X();
    x.Key(XK_Return);
    QvXWait::Poll([&] { return !x.AwaitByName("New Page", 1); }, 8000);
    QvSettle(x);
    Screen().Shot("new_page");
  }
};

// Places in the dialog's layout (520 by 250 units): the width and height fields of the size tab; the
// templates' tab, the user's root in the folder tree and the first entry of the list.
const QvStartupQuestion kWidthField{"New Page", "", 520, 250, RECT{95, 78, 99, 82}};
const QvStartupQuestion kHeightField{"New Page", "", 520, 250, RECT{197, 78, 201, 82}};
const QvStartupQuestion kTemplatesTab{"New Page", "", 520, 250, RECT{49, 13, 54, 18}};
const QvStartupQuestion kUserRoot{"New Page", "", 520, 250, RECT{64, 58, 68, 62}};
const QvStartupQuestion kFirstEntry{"New Page", "", 520, 250, RECT{139, 57, 143, 61}};

void clickAt(QvXInput &x, Window dialog, const QvStartupQuestion &place) {
  const POINT p = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &place});
  x.Click(p.x, p.y);
}

void typeInto(QvXInput &x, Window dialog, const QvStartupQuestion &field, const std::string &text) {
  clickAt(x, dialog, field);
  QvSettle(x);
  x.Key(XK_End);
  for (int i = 0; i < 12; ++i) x.Key(XK_BackSpace);
  x.Type(text);
  QvSettle(x);
}

TEST_P(NewPage, SizeTypedOnTheSizeTabGivesASavedPageOfThatSize) {
  const std::string saved = Home().Tmp() + "/typed/typed.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);

  const Window d = OpenNewPageDialog(f);
  ASSERT_TRUE(d);

  // The fields show the remembered unit, centimetres at a first start.
  typeInto(x, d, kWidthField, "15");
  typeInto(x, d, kHeightField, "20");
  s.Shot("size_typed");
  AnswerOk();

  ASSERT_TRUE(s.SaveAs(saved)) << "the new page was not saved through the save dialog";
  const QVPageInfo info = QvSavedPageInfo(saved);
  EXPECT_NEAR(info.GetWidth().GetAs(2), 150, 0.1) << "the saved page is not as wide as typed";
  EXPECT_NEAR(info.GetHeight().GetAs(2), 200, 0.1) << "the saved page is not as high as typed";
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
}

TEST_P(NewPage, ATemplateChosenOnItsTabGivesAPageOfItsProperties) {
  const std::string saved = Home().Tmp() + "/fromtemplate/fromtemplate.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    // A first start makes the user's folders, where the template is put.
    QvProgram first;
    const QvXWindow f = StartProgram(first, {}, 40000);
    ASSERT_GT(f.width, 0);
    s.QuitProgram(first, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
  }
  ASSERT_TRUE(QvWriteUserTemplate(Home())) << "no user template folder after the first start";

  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  const Window d = OpenNewPageDialog(f);
  ASSERT_TRUE(d);
  clickAt(x, d, kTemplatesTab);
  QvSettle(x);
  s.Shot("templates_tab");
  clickAt(x, d, kUserRoot);
  QvSettle(x);
  s.Shot("user_templates");
  clickAt(x, d, kFirstEntry);
  QvSettle(x);
  s.Shot("template_chosen");
  AnswerOk();

  ASSERT_TRUE(s.SaveAs(saved)) << "the new page was not saved through the save dialog";
  const QVPageInfo want = QvStoryTemplate(), got = QvSavedPageInfo(saved);
  EXPECT_TRUE(got.IsEqualSize(want)) << "the new page's size is not the template's";
  EXPECT_EQ(got.GetBaseResolution(), want.GetBaseResolution());
  EXPECT_NEAR(got.GetWidth().GetAs(2), 182, 0.1);
  EXPECT_NEAR(got.GetTombowWidth().GetAs(2), want.GetTombowWidth().GetAs(2), 0.1);
  EXPECT_NEAR(got.GetEdgeWidth().GetAs(2), want.GetEdgeWidth().GetAs(2), 0.1);
  UCString name;
  got.GetName(name);
  EXPECT_STREQ(name, "Story");
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, NewPage, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace
