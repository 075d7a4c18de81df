/*
 * Drives a real pane under a parent that counts its notices, by typing, choosing and clicking as a
 * user would. The tests then look at the field values, the alerts shown and m_pageInfo. They cover
 * what Validate refuses and corrects, how presets and units act on the fields, and which controls
 * the options switch off.
 */
#include "app/dialogs/pageinputctrl.h"

#include <gtest/gtest.h>

#include "app/dialogs/testsupport/pagedialogtest.h"

namespace pageinputctrl_test {

using namespace pagedialogtest;
using F = CWPageInputCtrl;

// Paper type 4 at 600 dpi in millimetres, with the frame given by size. Crop marks are set before
// the paper type, the order the pane's own click handler uses.
QVPageInfo b4(int cropMarks) {
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(2);
  info.EnableDimension(cropMarks);
  info.SetPaperType(4, 0);
  info.ModifyPageMode(QVPAGEMODE_EDGE_BY_SIZE | QVPAGEMODE_EDGE_BY_MARGIN, QVPAGEMODE_EDGE_BY_SIZE);
  return info;
}

struct Pane {
  NoticeParent parent;
  CWPageInputCtrl pane;
  explicit Pane(const QVPageInfo &info, uint16_t options = F::OPT_SIZE | F::OPT_RESOLUTION) {
    // Page and options are set before Create, since the template id and the first fill depend on
    // them.
    pane.m_pageInfo = info;
    pane.m_options = options;
    EXPECT_TRUE(pane.Create(static_cast<UCWMessageLoop *>(nullptr), parent.hwnd));
    ShowWindow(pane, SW_SHOW);
    // Drops notices sent while the pane was being filled, so that the tests count their own.
    NoticeParent::notices = 0;
  }
  HWND Field(int f) { return GetDlgItem(pane, F::FieldId(f)); }
  void Type(int f, const char *t) { type(Field(f), t); }
  // Gives a field's length in millimetres whatever unit it shows, so one expected number serves
  // before and after a unit change.
  double Mm(int f) {
    UCLength l;
    pane.Edit(f).GetLength(l, 0);
    return l.GetAs(2);
  }
};

TEST(PageInputPane, ValidateShowsItsAlertsInOrderAndCommitsOnlyWhatPasses) {
  runIn([](HostApp &) {
    struct Case {
      const char *what;
      std::function<void(Pane &)> edit;
      unsigned alertText;  // 0: no alert
      int accepted;
    };
    // Each case changes a valid page just enough for one refusal. A finish of 255 mm with a 5 mm
    // bleed, for example, does not fit a page 257 mm wide.
    const Case cases[] = {
        {"a B4 page as it is", [](Pane &) {}, 0, 1},
        {"finish beyond the page less the bleed", [](Pane &p) { p.Type(F::F_FINISH_W, "255"); }, 306, 0},
        {"frame wider than the finish", [](Pane &p) { p.Type(F::F_FRAME_W, "215"); }, 305, 0},
        {"frame pushed out by its offset", [](Pane &p) { p.Type(F::F_OFFSET_X, "20"); }, 307, 0},
        {"a negative margin",
         [](Pane &p) {
           choose(p.pane, F::ID_FRAME_LAYOUT, 1);
           p.Type(F::F_HEAD, "-5");
         },
         307, 0},
        {"margins that leave no frame",
         [](Pane &p) {
           // The finish is narrowed to 150 mm, so two side margins of 80 mm leave 150 - 160 = -10
           // mm for the frame.
           choose(p.pane, F::ID_FRAME_LAYOUT, 1);
           p.Type(F::F_FINISH_W, "150");
           p.Type(F::F_INNER, "80");
           p.Type(F::F_OUTER, "80");
         },
         309, 0},
        {"crop marks off skip every crop-mark check",
         [](Pane &p) {
           // The same 255 mm that is refused above, but unticking the box takes the crop-mark
           // fields out of the check.
           p.Type(F::F_FINISH_W, "255");
           click(p.pane, F::ID_CROPMARKS);
         },
         0, 1},
    };
    for (const Case &c : cases) {
      Pane p(b4(1));
      c.edit(p);
      // Taken after the edits, because typing already reaches m_pageInfo. The comparison below is
      // thus about what Validate itself changes.
      const QVPageInfo before = p.pane.m_pageInfo;
      winDriverClearMessageBoxes();
      EXPECT_EQ(p.pane.Validate(nullptr), c.accepted) << c.what;
      const std::vector<std::string> shown = shownBoxes();
      if (c.alertText) {
        // Exactly one alert: the check ends at the first thing it refuses.
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0], programText(c.alertText)) << c.what;
        EXPECT_EQ(p.pane.m_pageInfo.GetTombowWidth().GetAs(2), before.GetTombowWidth().GetAs(2)) << c.what;
      } else {
        EXPECT_TRUE(shown.empty()) << c.what;
      }
    }
    // Crop marks off: the finish and frame follow the page, the bleed is 0.
    Pane off(b4(1));
    click(off.pane, F::ID_CROPMARKS);
    ASSERT_EQ(off.pane.Validate(nullptr), 1);
    EXPECT_NEAR(off.pane.m_pageInfo.GetTombowWidth().GetAs(2), 257, 0.01);
    EXPECT_NEAR(off.pane.m_pageInfo.GetEdgeHeight().GetAs(2), 364, 0.01);
    EXPECT_NEAR(off.pane.m_pageInfo.GetTombowDitch().GetAs(2), 0, 0.01);
  });
}

TEST(PageInputPane, ResolutionAndPixelChecksCorrectTheirFields) {
  runIn([](HostApp &) {
    {
      Pane p(b4(0));
      // The edit belongs to the extended combo box and has to be asked for with its own message.
      HWND edit = reinterpret_cast<HWND>(SendDlgItemMessageA(p.pane, F::ID_RESOLUTION, CBEM_GETEDITCONTROL, 0, 0));
      ASSERT_NE(edit, nullptr);
      type(edit, "351");
      winDriverClearMessageBoxes();
      EXPECT_EQ(p.pane.Validate(nullptr), 0);
      // Compares three characters to leave out the unit text that follows the number.
      EXPECT_EQ(text(edit).substr(0, 3), "352");
      EXPECT_TRUE(shownBoxes().empty()) << "a beep, no alert";
      EXPECT_NEAR(p.pane.m_pageInfo.GetBaseResolution(), 600, 0.01) << "nothing committed";
    }
    {
      Pane p(b4(0));
      HWND edit = reinterpret_cast<HWND>(SendDlgItemMessageA(p.pane, F::ID_RESOLUTION, CBEM_GETEDITCONTROL, 0, 0));
      type(edit, "72");
      // 30 mm at 72 dpi is 30 / 25.4 * 72, about 85 pixels, well under the 256 required.
      p.Type(F::F_WIDTH, "30");
      winDriverClearMessageBoxes();
      EXPECT_EQ(p.pane.Validate(nullptr), 0);
      ASSERT_EQ(shownBoxes().size(), 1u);
      EXPECT_EQ(shownBoxes()[0], programText(308));
      EXPECT_NEAR(p.Mm(F::F_WIDTH), 256 / 72.0 * 25.4, 0.1) << "the field shows 256 pixels";
    }
  });
}

TEST(PageInputPane, PresetsUnitsNoticesAndTheReadOnlyState) {
  runIn([](HostApp &) {
    Pane p(b4(1));
    EXPECT_EQ(selected(p.pane, F::ID_PAPER), 0);
    // Half a millimetre off the 210 mm of A4 still matches; the full millimetre of 211 below no
    // longer does and falls to item 8.
    p.Type(F::F_WIDTH, "210.5");
    p.Type(F::F_HEIGHT, "297");
    EXPECT_EQ(selected(p.pane, F::ID_PAPER), 4) << "within a millimetre of A4";
    p.Type(F::F_WIDTH, "211");
    EXPECT_EQ(selected(p.pane, F::ID_PAPER), 8);
    EXPECT_GT(NoticeParent::notices, 0);
    EXPECT_EQ(NoticeParent::lastSender, static_cast<HWND>(p.pane));

    // B4 chosen: page, finish, frame and bleed from the paper table.
    choose(p.pane, F::ID_PAPER, 0);
    EXPECT_NEAR(p.Mm(F::F_WIDTH), 257, 0.05);
    EXPECT_NEAR(p.Mm(F::F_FINISH_W), 210, 0.05);
    EXPECT_NEAR(p.Mm(F::F_FRAME_H), 268, 0.05);
    EXPECT_NEAR(p.Mm(F::F_BLEED), 5, 0.05);
    // Item 8 of the finish box keeps the sizes.
    choose(p.pane, F::ID_FINISH_PRESET, 8);
    EXPECT_NEAR(p.Mm(F::F_FINISH_W), 210, 0.05);

    // The same unit again changes nothing; another one converts every field and tells the owner.
    NoticeParent::notices = 0;
    choose(p.pane, F::ID_UNIT, 1);  // mm, as shown
    EXPECT_EQ(NoticeParent::notices, 0);
    choose(p.pane, F::ID_UNIT, 0);  // cm
    // One notice for the whole conversion, although every field's text changes.
    EXPECT_EQ(NoticeParent::notices, 1);
    // Unit code 1 is cm, while its box item is 0.
    EXPECT_EQ(p.pane.Edit(F::F_WIDTH).GetUnit(), 1);
    EXPECT_NEAR(p.Mm(F::F_WIDTH), 257, 0.05);

    // Read only: fields read-only, buttons and boxes off, the unit box still on, Validate accepts as is.
    Pane r(b4(1), F::OPT_READONLY | F::OPT_SIZE | F::OPT_RESOLUTION);
    EXPECT_TRUE(GetWindowLongA(r.Field(F::F_WIDTH), GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(GetWindowLongA(r.Field(F::F_BLEED), GWL_STYLE) & ES_READONLY);
    for (int id : {int(F::ID_PAPER), int(F::ID_FINISH_PRESET), int(F::ID_COLOUR), int(F::ID_RESOLUTION),
                   int(F::ID_CROPMARKS), F::ButtonId(F::F_WIDTH), F::ButtonId(F::F_HEAD)})
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(r.pane, id))) << id;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(r.pane, F::ID_UNIT)));
    // Would be refused if it were checked; a read-only pane accepts before it reads any field.
    r.Type(F::F_FINISH_W, "999");
    const QVPageInfo before = r.pane.m_pageInfo;
    EXPECT_EQ(r.pane.Validate(nullptr), 1);
    EXPECT_NEAR(r.pane.m_pageInfo.GetWidth().GetAs(2), before.GetWidth().GetAs(2), 1e-9);

    // Size fixed (a template's settings): width and height read-only, the resolution box off.
    Pane fixed(b4(1), 0);
    EXPECT_TRUE(GetWindowLongA(fixed.Field(F::F_WIDTH), GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(fixed.pane, F::ID_RESOLUTION)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(fixed.pane, F::ID_PAPER)));
    // Fixing the size leaves the crop-mark group alone, which depends on the crop-mark box and on
    // read only.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(fixed.pane, F::ID_FINISH_PRESET)));
  });
}

}  // namespace pageinputctrl_test
