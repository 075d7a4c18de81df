#include "app/palettes/propertypalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/toolhint.h"
#include "app/palettes/propertylayerview.h"
#include "app/palettes/propertypageviews.h"
#include "app/palettes/propertyselectviews.h"
#include "app/palettes/propertytoneviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/shell/apppreference.h"
#include "app/view/readimageinfo.h"
#include "app/windows/testsupport/storytest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"
#include "core/layers/qvgridlayer.h"
#include "core/plugins/qvlpimodule.h"

namespace propertypalette_test {

using Kinds = std::vector<int>;
using Titles = std::vector<std::string>;

TEST_F(PropertyTest, TheTabsFollowTheCurrentLayer) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLPIModule module(7, 0, nullptr, "Test", "Sharpen");
    struct Case {
      const char *what;
      uint32_t kind;
      uint32_t filter;  // a line filter's type, 9 a plug-in
      Kinds listed;
      Titles titles;
    } cases[] = {
        // A raster layer is a folder for its rulers: without any yet it offers them.
        {"raster", QVKIND_RASTER_V3, 0, {0, 11, 2}, {"Layer", "Ruler", "Tone"}},
        {"template", QVKIND_TEMPLATE, 0, {0, 10}, {"Layer", "Template Layout"}},
        {"crop marks", QVKIND_TOMBOW, 0, {0, 1}, {"Layer", "Crop Marks"}},
        {"tone, a folder without rulers yet", QVKIND_TONE, 0, {0, 11, 2}, {"Layer", "Ruler", "Tone"}},
        {"text", QVKIND_TEXT, 0, {0, 3}, {"Layer", "Text"}},
        {"grid", QVKIND_GRID, 0, {0, 4}, {"Layer", "Grid"}},
        {"focus lines", QVKIND_RASTER_V3, QVFILTER_FOCUS_LINE, {0, 11, 2, 6}, {"Layer", "Ruler", "Tone", "Focus Lines"}},
        {"vanishing point", QVKIND_RASTER_V3, QVFILTER_VANISHING_POINT, {0, 11, 2, 7}, {"Layer", "Ruler", "Tone", "Vanishing Point"}},
        {"speed lines", QVKIND_RASTER_V3, QVFILTER_SPEED_LINE, {0, 11, 2, 8}, {"Layer", "Ruler", "Tone", "Speed Lines"}},
        {"plug-in", QVKIND_RASTER_V3, 9, {0, 11, 2, 9}, {"Layer", "Ruler", "Tone", "Sharpen"}},
        {"frame folder", QVKIND_FRAME_FOLDER, 0, {0, 12}, {"Layer", "Frame Lines"}},
    };
    for (const Case &c : cases) {
      QVLayer *l = p.Add(c.kind, 8, c.what);
      ASSERT_NE(l, nullptr) << c.what;
      auto *bitmap = dynamic_cast<QVBitmapLayer *>(l);
      if (c.filter == 9 && bitmap) bitmap->SetLPIFilter(&module);
      if (c.filter && c.filter != 9 && bitmap) bitmap->SetFilter(QVFilter::CreateFilter(c.filter));
      p.MakeCurrent(l);
      EXPECT_EQ(p.Listed(), c.listed) << c.what;
      EXPECT_EQ(p.LowerTitles(), c.titles) << c.what;
      if (c.filter == 9 && bitmap) bitmap->ClearFilter(0);
      p.page->DeleteLayer(l, 1);
    }
    // No current layer: the layer tab alone.
    p.MakeCurrent(nullptr);
    EXPECT_EQ(p.Listed(), Kinds{0});
    EXPECT_EQ(p.LowerTitles(), Titles{"Layer"});
    // Placements: modes 0 and 3 lay out a template, 1 and 2 an image; the layer tab then reads "...".
    QVLayer *raster = p.Add(QVKIND_RASTER_V3);
    p.MakeCurrent(raster);
    const struct {
      int mode;
      Kinds listed;
      Titles titles;
    } placements[] = {{0, {0, 13, 10}, {"...", "Template", "Template Placement"}},
                      {1, {0, 5, 10}, {"...", "Transform"}},
                      {2, {0, 5, 10}, {"...", "Transform"}},
                      {3, {0, 13, 10}, {"...", "Template", "Template Placement"}}};
    for (const auto &c : placements) {
      auto *info = new CReadImageInfo;
      info->kind = c.mode;
      p.handler->SetReadImageInfo(info);
      p.palette->Update(0, nullptr);
      EXPECT_EQ(p.Listed(), c.listed) << c.mode;
      EXPECT_EQ(p.LowerTitles(), c.titles) << c.mode;
    }
    p.handler->SetReadImageInfo(nullptr);
    p.palette->Update(0, nullptr);
    EXPECT_EQ(p.LowerTitles(), (Titles{"Layer", "Ruler", "Tone"}));
    // The upper strip holds the selection and the material, unselected while a lower view shows.
    CTabCtrl *upper = p.palette->GetUpperStrip();
    ASSERT_EQ(upper->GetTabCount(), 2);
    EXPECT_STREQ(upper->GetTab(0).text, "Selection");
    EXPECT_STREQ(upper->GetTab(1).text, "Material");
    EXPECT_EQ(upper->GetCurSel(), -1);
    EXPECT_EQ(p.palette->GetCurrentViewKind(), 0);
    ASSERT_TRUE(p.Click(PROPERTY_MATERIAL));
    EXPECT_EQ(p.palette->GetCurrentViewKind(), 15);
    EXPECT_EQ(p.palette->GetLowerStrip()->GetCurSel(), -1);
    EXPECT_EQ(p.palette->GetView(5), nullptr);
    EXPECT_EQ(p.palette->GetView(16), nullptr);
  });
}

// A view wider than the palette's base width leaves room beside the tabs: no tab title is cut while the
// strips' tabs fit the palette.
TEST_F(PropertyTest, AWideViewsPaletteCutsNoTabTitle) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *tone = p.Add(QVKIND_TONE, 8, "tone");
    p.MakeCurrent(tone);
    ASSERT_TRUE(p.Click(PROPERTY_LAYER));
    RECT base{};
    ::GetWindowRect(*p.palette, &base);
    ASSERT_TRUE(p.Click(PROPERTY_TONE));
    RECT wide{};
    ::GetWindowRect(*p.palette, &wide);
    ASSERT_GT(wide.right - wide.left, base.right - base.left) << "the tone view widens the palette";
    CTabCtrl *upper = p.palette->GetUpperStrip(), *lower = p.palette->GetLowerStrip();
    ASSERT_GT(upper->GetTabCount(), 0);
    RECT client{};
    ::GetClientRect(*p.palette, &client);
    ASSERT_LE(upper->CalcNaturalWidth() + lower->CalcNaturalWidth(), client.right) << "the tabs fit the palette";
    for (CTabCtrl *strip : {upper, lower}) {
      strip->CalcWidth();
      for (int i = 0; i < strip->GetTabCount(); ++i)
        EXPECT_EQ(strip->GetTab(i).compressed, 0) << static_cast<const char *>(strip->GetTab(i).text);
    }
    p.palette->GetToneView()->Cancel();
  });
}

// At its base width the palette cannot hold all its tabs whole: they share the one row inside the client,
// cut alike so that every title keeps most of itself, and each cut tab tells its title in a tool tip.
TEST_F(PropertyTest, AtItsBaseWidthAllTabsShareTheRowCutAlikeWithTips) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *tone = p.Add(QVKIND_TONE, 8, "tone");
    p.MakeCurrent(tone);
    for (const int32_t kind : {PROPERTY_LAYER, PROPERTY_SELECTAREA, PROPERTY_MATERIAL, PROPERTY_LAYER}) {
      ASSERT_TRUE(p.Click(kind)) << kind;
      CTabCtrl *upper = p.palette->GetUpperStrip(), *lower = p.palette->GetLowerStrip();
      RECT client{};
      ::GetClientRect(*p.palette, &client);
      ASSERT_GT(upper->CalcNaturalWidth() + lower->CalcNaturalWidth(), client.right) << "the tabs overflow the palette";
      EXPECT_EQ(upper->GetRect().right, lower->GetRect().left) << kind;
      EXPECT_GE(upper->GetRect().left, 0) << kind;
      EXPECT_LE(lower->GetRect().right, client.right) << kind;
      std::vector<std::string> tips;
      for (CTabCtrl *strip : {upper, lower}) {
        std::vector<int> natural;
        strip->CalcNaturalWidth();
        for (int i = 0; i < strip->GetTabCount(); ++i) natural.push_back(strip->GetTab(i).right - strip->GetTab(i).left);
        strip->CalcWidth();
        for (int i = 0; i < strip->GetTabCount(); ++i) {
          const CTabCtrl::TABINFO &t = strip->GetTab(i);
          const std::string title = static_cast<const char *>(t.text);
          EXPECT_GE(t.left, 0) << kind << ": " << title;
          EXPECT_LE(t.right, strip->GetRect().Width()) << kind << ": " << title;
          EXPECT_GE(4 * (t.right - t.left), 3 * natural[static_cast<size_t>(i)]) << kind << ": " << title << " cut to a stub";
          if (t.compressed) tips.push_back(title);
        }
      }
      const UCWToolHintContainer *hints = static_cast<CBaseWindow *>(p.palette)->GetToolHints();
      std::vector<std::string> shown;
      for (int i = 0; hints && i < hints->GetHintCount(); ++i)
        shown.push_back(static_cast<const char *>(hints->GetHint(i)->text));
      for (const std::string &title : tips)
        EXPECT_NE(std::find(shown.begin(), shown.end(), title), shown.end()) << kind << ": no tip tells " << title;
    }
  });
}

TEST_F(PropertyTest, WithoutAPageOnlyTheLayerTabShowsItsNotice) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    p.window->DeleteWindow();
    p.window = nullptr;
    p.palette->Update(0, nullptr);
    EXPECT_EQ(p.Listed(), Kinds{0});
    p.palette->ShowView(p.palette->GetLayerView(), -1, 1);
    EXPECT_TRUE(p.palette->GetLayerView()->IsNotice());
    char text[128] = "";
    GetDlgItemTextA(p.palette->GetNoticePanel(), CWPropertyDlg::kNoticeItem, text, sizeof text);
    EXPECT_STREQ(text, "No page is open.");
  });
}

TEST_F(PropertyTest, LeavingAViewWithEditsAsks) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    auto *grid = dynamic_cast<QVGridLayer *>(p.Add(QVKIND_GRID));
    ASSERT_NE(grid, nullptr);
    QVGridLayer::_GRIDINFO before;
    grid->GetGridInfo(before);
    QVGridLayer::_GRIDINFO edited = before;
    edited.divisions = before.divisions + 3;
    struct Case {
      int answer;
      int left, applied;
    } cases[] = {{IDYES, 1, 1}, {IDNO, 1, 0}, {IDCANCEL, 0, 0}};
    for (const Case &c : cases) {
      p.MakeCurrent(grid);
      ASSERT_TRUE(p.Click(PROPERTY_GRID)) << c.answer;
      ASSERT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_GRID);
      const int items = p.History();
      p.palette->GetGridView()->SetGridSettings(edited, 1);
      winDriverClearMessageBoxes();
      winDriverAnswerMessageBox("not applied", c.answer);
      EXPECT_EQ(p.Click(PROPERTY_LAYER), c.left) << c.answer;
      EXPECT_EQ(winDriverMessageBoxes().size(), 1u) << c.answer;
      EXPECT_EQ(p.palette->GetCurrentViewKind(), c.left ? PROPERTY_LAYER : PROPERTY_GRID) << c.answer;
      EXPECT_EQ(p.History(), items + c.applied) << c.answer;
      QVGridLayer::_GRIDINFO now;
      grid->GetGridInfo(now);
      EXPECT_EQ(now.divisions, c.left && !c.applied ? before.divisions : edited.divisions) << c.answer;
      if (!c.left) {
        // Leaving without edits cancels quietly.
        p.palette->GetGridView()->Cancel();
      }
      grid->SetGridInfo(before);
    }
  });
}

TEST_F(PropertyTest, TheVanishingPointTabRunsItsCommandInstead) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    auto *l = dynamic_cast<QVBitmapLayer *>(p.Add(QVKIND_RASTER_V3));
    l->SetFilter(QVFilter::CreateFilter(QVFILTER_VANISHING_POINT));
    p.MakeCurrent(l);
    // The command runs instead (the vanishing-point command's own tests show what it does).
    EXPECT_EQ(p.Click(PROPERTY_VANISH), 0);
    EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_LAYER);
    EXPECT_EQ(p.palette->GetLowerStrip()->GetCurSel(), 0);
  });
}

TEST_F(PropertyTest, PlacementTabsSwitchWithoutAsking) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    p.MakeCurrent(p.Add(QVKIND_RASTER_V3));
    auto *info = new CReadImageInfo;
    info->kind = 0;
    p.handler->SetReadImageInfo(info);
    p.palette->Update(0, nullptr);
    ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
    ASSERT_TRUE(p.Click(PROPERTY_TEMPLATE));
    EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_TEMPLATE);
    EXPECT_TRUE(winDriverMessageBoxes().empty());
    EXPECT_NE(p.handler->GetReadImageInfo(), nullptr);
    // Leaving the placement tabs with nothing changed keeps the placement, without a question.
    winDriverClearMessageBoxes();
    EXPECT_TRUE(p.Click(PROPERTY_LAYER));
    EXPECT_TRUE(winDriverMessageBoxes().empty());
    EXPECT_NE(p.handler->GetReadImageInfo(), nullptr);
    // The placement kept is the test's to end.
    p.handler->SetReadImageInfo(nullptr);
  });
}

TEST_F(PropertyTest, TheAlignmentPreferenceKeepsAnEdge) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *grid = p.Add(QVKIND_GRID);
    p.MakeCurrent(grid);
    RECT r;
    struct Case {
      int32_t align;
      int keepsLeft;  // of a lower view reached from the upper strip
    } cases[] = {{1, 1}, {0, 0}, {-1, 0}};
    for (const Case &c : cases) {
      p.app.Preferences()->m_otherPropertyOpenAlign = c.align;
      ASSERT_TRUE(p.Click(PROPERTY_MATERIAL));
      GetWindowRect(*p.palette, &r);
      const RECT before = r;
      ASSERT_TRUE(p.Click(PROPERTY_GRID));
      GetWindowRect(*p.palette, &r);
      if (c.keepsLeft)
        EXPECT_EQ(r.left, before.left) << c.align;
      else if (c.align == -1)
        EXPECT_EQ(r.right, before.left + p.palette->GetBaseWidth()) << c.align;
      else
        EXPECT_EQ(r.right, before.right) << c.align;
      p.palette->GetGridView()->Cancel();
    }
  });
}

TEST_F(PropertyTest, AnAutoShownPaletteHidesAgain) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *grid = p.Add(QVKIND_GRID);
    p.MakeCurrent(grid);
    ShowWindow(*p.palette, SW_HIDE);
    ASSERT_TRUE(p.palette->SelectViewByKind(PROPERTY_GRID));
    EXPECT_TRUE(IsWindowVisible(*p.palette));
    EXPECT_TRUE(p.palette->IsAutoShown());
    EXPECT_EQ(p.app.GetModalDepth(), 1);
    p.palette->GetGridView()->Cancel();  // back to the layer view, which wants no tool
    EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_LAYER);
    EXPECT_FALSE(IsWindowVisible(*p.palette));
    EXPECT_EQ(p.app.GetModalDepth(), 0);
  });
}

// Quit while a view holds the tool mode: File > Quit is offered, the mode ends before the save question
// and a Cancel there gives it back with the view; a mode no palette holds still refuses the quit.
TEST_F(PropertyTest, AQuitEndsAViewsModeBeforeItsQuestionAndACancelGivesItBack) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    struct ModeEvents : CEventHandler {
      std::vector<std::pair<intptr_t, size_t>> seen;  // begun or ended, with the boxes shown by then
      void OnEvent(int type, intptr_t value, void *) override {
        if (type == APP_EVENT_MODAL_MODE) seen.emplace_back(value, winDriverMessageBoxes().size());
      }
    } events;
    p.MakeCurrent(p.Add(QVKIND_GRID));
    ASSERT_TRUE(p.palette->SelectViewByKind(PROPERTY_GRID));
    ASSERT_EQ(p.app.GetModalDepth(), 1);
    EXPECT_TRUE(p.app.QueryCommandState(40080) & 1) << "File > Quit is greyed";
    p.app.AddEventHandler(&events);
    winDriverAnswerMessageBox("", IDCANCEL);
    EXPECT_EQ(p.app.Quit(), 0);
    p.app.RemoveEventHandler(&events);
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u) << "the new page's save question";
    EXPECT_EQ(events.seen, (std::vector<std::pair<intptr_t, size_t>>{{0, 0}, {1, 1}}));
    EXPECT_EQ(p.app.GetModalDepth(), 1);
    EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_GRID);
    EXPECT_TRUE(IsWindow(*p.window));
    // A mode of a command's own on top: nothing is asked, nothing ends.
    p.app.SetModalMode(1, nullptr);
    EXPECT_FALSE(p.app.QueryCommandState(40080) & 1);
    EXPECT_EQ(p.app.Quit(), 0);
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_EQ(p.app.GetModalDepth(), 2);
    p.app.SetModalMode(0, nullptr);
    p.palette->GetGridView()->Cancel();
    EXPECT_EQ(p.app.GetModalDepth(), 0);
  });
}

TEST_F(PropertyTest, APaletteWhoseWindowWentTakesTheUpdatesOfANewLayer) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    p.MakeCurrent(p.Add(QVKIND_GRID));
    ASSERT_NE(p.palette->GetLowerStrip(), nullptr);
    DestroyWindow(*p.palette);
    EXPECT_EQ(p.palette->GetLowerStrip(), nullptr);
    EXPECT_EQ(p.palette->GetUpperStrip(), nullptr);
    // A text made on the page updates the palette, as a click of the text tool does.
    p.MakeCurrent(p.Add(QVKIND_TEXT));
    EXPECT_EQ(p.palette->SelectViewByKind(PROPERTY_TEXT), 0);
  });
}

TEST_F(PropertyTest, TheIsolatorHidesAndRestoresTheOtherLayers) {
  Run([](PropertyPage &p) {
    QVLayer *a = p.Add(QVKIND_RASTER_V3, 8, "a");
    QVLayer *b = p.Add(QVKIND_RASTER_V3, 8, "b");
    QVLayer *hidden = p.Add(QVKIND_RASTER_V3, 8, "hidden");
    QVLayer *target = p.Add(QVKIND_GRID, 8, "grid");
    hidden->SetVisibility(0);
    target->SetVisibility(1);
    CPropertyViewImage &image = p.palette->GetImage();
    image.CollectVisibleLayers(p.window);
    image.SetOthersVisible(p.window, target, 0, 1);
    EXPECT_FALSE(a->IsVisibility());
    EXPECT_FALSE(b->IsVisibility());
    EXPECT_TRUE(target->IsVisibility());
    image.SetOthersVisible(p.window, target, 1, 0);
    EXPECT_TRUE(a->IsVisibility());
    EXPECT_TRUE(b->IsVisibility());
    EXPECT_FALSE(hidden->IsVisibility());  // it was not showing when the edit began
  });
}

}  // namespace propertypalette_test
