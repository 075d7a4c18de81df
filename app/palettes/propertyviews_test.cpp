/*
 * Exercises the palette's views against a real page: each test adds layers, makes one current,
 * opens a tab where it needs one and drives the view's setters, Apply or Cancel. The results are
 * read back from the layer or page, not just from the view, and the undo history's length is
 * compared before and after. The recurring rule is that a finished change adds one undo step,
 * while a live edit or a cancelled one adds none. Clicking a tab matters because it is what makes
 * a view take up the current layer, so the order of layer, MakeCurrent and Click has to be kept.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/history/doitem.h"
#include "app/history/domanager.h"
#include "app/materials/browseitem.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/palettes/propertylayerview.h"
#include "app/palettes/propertypageviews.h"
#include "app/palettes/propertyselectviews.h"
#include "app/palettes/propertytoneviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/view/readimageinfo.h"
#include "app/view/transform.h"
#include "app/windows/testsupport/storytest.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/qvtemplatelayer.h"
#include "core/tones/qvtonelayer.h"

namespace propertyviews_test {

// ---- the layer view

// Stands in for a palette of the given kind, noting each Update it is given.
struct SpyPalette : CPaletteWindow {
  explicit SpyPalette(uint32_t kind) : CPaletteWindow(kind) {}
  void Update(int hint, void *) override { hints.push_back(hint); }
  std::vector<int> hints;
};

// Every row is applied twice: the first call must change the layer and record one named step, the
// second must find the value already set. The rows share one layer and one growing history, so the
// item count is taken anew for each row.
TEST_F(PropertyTest, TheLayerViewsChangesAreOneUndoStepEach) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 8, "ink");
    p.MakeCurrent(l);
    CPropertyLayerView &v = *p.palette->GetLayerView();
    // The navigator hears every refresh of the page views; the layer palette those and its own updates.
    auto *views = new SpyPalette(0x4E564754u);   // 'NVGT'
    auto *layers = new SpyPalette(0x4C594552u);  // 'LYER'
    p.app.AddPalette(views);
    p.app.AddPalette(layers);
    struct Case {
      const char *what;
      std::function<int()> change;
      std::function<int()> read;
      int expected;
      const char *undo;
      int viewHint;  // the page views' refresh, 0 for none
    } cases[] = {
        {"lock", [&] { return v.SetLayerLock(1); }, [&] { return l->IsLocked(); }, 1, "Lock Layer", 0},
        {"unlock", [&] { return v.SetLayerLock(0); }, [&] { return l->IsLocked(); }, 0, "Lock Layer", 0},
        {"colorize", [&] { return v.SetColorize(1); }, [&] { return l->IsColorize(); }, 1, "Colorize Layer", 0x20000},
        {"printability", [&] { return v.SetPrintability(2); }, [&] { return static_cast<int>(l->GetPrintability()); },
         2, "Layer Output", 0},
        {"sub colour", [&] { return v.SetLayerColor(1, 0x123456); },
         [&] { return static_cast<int>(l->GetSubColor() & 0xFFFFFF); }, 0x123456, "Layer Colours", 0x20000},
        {"palette colour", [&] { return v.SetLayerColor(3, 0x7F00FF00u); },
         [&] { return static_cast<int>(l->GetPaletteColor()); }, 0x7F00FF00, "Layer Palette Colour", 0},
        {"name", [&] { return v.SetLayerName("renamed"); }, [&] { return l->GetName() == "renamed" ? 1 : 0; }, 1,
         "Layer Name", 0},
        {"mono trace", [&] { return v.SetMonoTraceType(2); },
         [&] { return static_cast<int>(dynamic_cast<QVRasterV3Layer *>(l)->GetMonoTraceType()); }, 2,
         "Monochrome Trace", 0x20000},
    };
    CDoManager &history = *p.handler->GetDoManager();
    for (const Case &c : cases) {
      const int items = p.History();
      views->hints.clear();
      layers->hints.clear();
      EXPECT_EQ(c.change(), 1) << c.what;
      EXPECT_EQ(c.read(), c.expected) << c.what;
      ASSERT_EQ(p.History(), items + 1) << c.what;
      // The newest item sits at the count minus one, so this checks the name of the step just
      // recorded.
      EXPECT_STREQ(history.GetItem(p.History() - 1)->GetName(), c.undo) << c.what;
      int hint = 0;
      // The hints are merged, so the number of refreshes does not matter, only which bits arrived;
      // an update with hint 0 leaves the expected 0 intact.
      for (int h : views->hints) hint |= h;
      EXPECT_EQ(hint, c.viewHint) << c.what;
      // Directly or with the page views, the layer palette shows every change.
      EXPECT_FALSE(layers->hints.empty()) << c.what;
      // The same value again changes nothing and records nothing, but the trace type records anyway.
      const int again = c.change();
      EXPECT_EQ(again, 0) << c.what;
      // The comparison adds 1 when true: the trace type expects items + 2 although its second call
      // returned 0, while the other rows stay at items + 1.
      EXPECT_EQ(p.History(), items + 1 + (std::string(c.what) == "mono trace")) << c.what;
    }
    // Refused outright.
    const int items = p.History();
    EXPECT_EQ(v.SetLayerName(""), 0);
    EXPECT_EQ(v.SetLayerColor(4, 1), 0);
    EXPECT_EQ(v.SetVisibleMaskArea(1), 0);  // not a tone layer
    const uint32_t main = l->GetMainColor();
    // The XOR flips the top eight bits and leaves the 24 colour bits alone, so the setter must
    // treat this as the same colour and keep the stored value.
    EXPECT_EQ(v.SetLayerColor(0, main ^ 0xFF000000u), 0);  // only the high byte differs
    EXPECT_EQ(l->GetMainColor(), main);
    EXPECT_EQ(p.History(), items);
  });
}

// The second argument of SetOpacity tells a live drag (1) from the release (0), and only the
// release may record. What counts is the distance from where the drag began, not from the last
// live value.
TEST_F(PropertyTest, ALiveOpacityDragIsOneStepOrNone) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *l = p.Add(QVKIND_RASTER_V3);
    p.MakeCurrent(l);
    CPropertyLayerView &v = *p.palette->GetLayerView();
    ASSERT_EQ(l->GetTransparency(1), 100);
    struct Case {
      std::vector<int> drag;
      int release;
      int steps;
    } cases[] = {{{90, 60, 40}, 40, 1}, {{70, 100}, 100, 0}};
    for (const Case &c : cases) {
      const int items = p.History();
      for (int percent : c.drag) v.SetOpacity(percent, 1);
      EXPECT_EQ(p.History(), items);  // nothing recorded while dragging
      EXPECT_EQ(v.SetOpacity(c.release, 0), c.steps);
      EXPECT_EQ(p.History(), items + c.steps);
      EXPECT_EQ(l->GetTransparency(1), c.release);
      if (c.steps) {
        // Undo must reach 100, the value before the drag, and not 90 or 60 from its middle. It
        // also restores the starting value that the next row relies on.
        p.handler->GetDoManager()->Undo(p.window->GetPageView(), 1);
        EXPECT_EQ(l->GetTransparency(1), 100);
      }
    }
  });
}

// Turning the setting on adds a layer as well as changing the folder, yet both must sit in one
// history item. The single Undo below therefore has to remove the layer and clear the setting
// together.
TEST_F(PropertyTest, RulerLayerizingOnAFolderIsOneGroupedStep) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *folder = p.Add(QVKIND_TONE, 8, "folder");
    p.MakeCurrent(folder);
    const int layers = p.page->GetLayerCount();
    const int items = p.History();
    ASSERT_EQ(p.palette->GetLayerView()->SetLayerizeRuler(1), 1);
    EXPECT_EQ(p.page->GetLayerCount(), layers + 1);
    EXPECT_EQ(p.History(), items + 1);
    // The added layer must not become current, or the palette would move away from the layer being
    // edited.
    EXPECT_EQ(p.page->GetCurrentLayer(), folder);
    p.handler->GetDoManager()->Undo(p.window->GetPageView(), 1);
    EXPECT_EQ(p.page->GetLayerCount(), layers);
    EXPECT_EQ(folder->GetLayerizeRuler(), 0);
    // Hiding the folder's rulers is a step of its own.
    EXPECT_EQ(p.palette->GetLayerView()->SetInvisibleRuler(1), 1);
    EXPECT_EQ(folder->GetInvisibleRuler(), 1);
    // Repeating the value reports 0, meaning no change.
    EXPECT_EQ(p.palette->GetLayerView()->SetInvisibleRuler(1), 0);
  });
}

// ---- grid, crop marks, rulers

TEST_F(PropertyTest, CancellingAGridEditRestoresItAndRecordsNothing) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    auto *grid = dynamic_cast<QVGridLayer *>(p.Add(QVKIND_GRID));
    p.MakeCurrent(grid);
    ASSERT_TRUE(p.Click(PROPERTY_GRID));
    QVGridLayer::_GRIDINFO before, edit;
    grid->GetGridInfo(before);
    edit = before;
    CPropertyGridView &v = *p.palette->GetGridView();
    // Three live edits in a row show that Cancel returns to the state before the first one, not
    // merely to the previous edit's 5 divisions.
    for (int d : {2, 5, 9}) {
      edit.divisions = d;
      v.SetGridSettings(edit, 1);
    }
    const int items = p.History();
    EXPECT_EQ(v.HasChanges(), 1);
    v.Cancel();
    QVGridLayer::_GRIDINFO now;
    grid->GetGridInfo(now);
    EXPECT_EQ(now.divisions, before.divisions);
    EXPECT_EQ(p.History(), items);
    // Cancel also ends the edit in the palette, which falls back to the layer view.
    EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_LAYER);
  });
}

// Expected values show how the groups merge. With document 0x12 and edited 0x60, the edited value
// has nothing for 0x2's group, so 0x2 stays; it offers both 0x40 and 0x20 for the other, and 0x20
// wins, giving 0x22. A bit outside the groups, such as 0x100, is carried over from the document.
TEST(CropMarks, ThePageModeKeepsOneOfEachGroup) {
  struct Case {
    uint32_t document, edited, expected;
  } cases[] = {
      {0x1 | 0x10, 0x2 | 0x20, 0x2 | 0x20},
      {0x2 | 0x20, 0x1 | 0x10, 0x1 | 0x10},
      {0x1 | 0x40, 0x1, 0x1 | 0x40},
      {0x2 | 0x10, 0x40 | 0x20, 0x2 | 0x20},
      {0x100 | 0x1, 0x10, 0x100 | 0x1 | 0x10},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CPropertyTombowView::MergePageMode(c.document, c.edited), c.expected) << std::hex << c.document;
}

TEST_F(PropertyTest, CopyingCropMarksWithoutDimensionsTakesTheGetters) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *marks = p.Add(QVKIND_TOMBOW);
    p.MakeCurrent(marks);
    ASSERT_TRUE(p.Click(PROPERTY_TOMBOW));
    QVPageInfo edited = *p.page->GetPageInfo();
    edited.EnableDimension(0);
    // The ditch is set to 3 while dimensions are off, so a plain copy of the fields would carry
    // the 3 across; the zero expected below shows that it does not.
    edited.SetTombowDitch(UCLength(3, 2));
    CPropertyTombowView &v = *p.palette->GetTombowView();
    ASSERT_EQ(v.SetCropMarks(edited, 0), 1);
    const QVPageInfo &d = *p.page->GetPageInfo();
    EXPECT_FALSE(d.IsEnableDimension());
    // Dimensions are switched on in a copy, so that the stored ditch can be read without altering
    // the page's own settings.
    QVPageInfo probe = d;
    probe.EnableDimension(1);
    EXPECT_DOUBLE_EQ(probe.GetTombowDitch().GetAs(2), 0);  // the stored ditch became 0 mm
    EXPECT_DOUBLE_EQ(probe.GetTombowHeight().GetAs(2), edited.GetTombowHeight().GetAs(2));
    const int items = p.History();
    v.Cancel();
    EXPECT_EQ(p.History(), items);
    // Cancel after a finished change must put the page back to the settings the view saved, again
    // without adding a step.
    EXPECT_EQ(p.page->GetPageInfo()->IsEnableDimension(), v.GetSavedSettings().IsEnableDimension());
  });
}

// Visibility decides here: the nested ruler layer exists, but while it is hidden the folder counts
// as having no rulers, and Update must leave the view without a target even though the folder is
// current.
TEST_F(PropertyTest, AHiddenNestedRulerLayerIsNoTarget) {
  Run([](PropertyPage &p) {
    QVLayer *folder = p.Add(QVKIND_RASTER_V3, 8, "folder");
    QVLayer *rulers = p.Add(QVKIND_RULER, 8, "rulers", 1);
    rulers->SetVisibility(0);
    CPropertyRulerView &v = *p.palette->GetRulerView(0);
    EXPECT_EQ(v.HasRulers(folder), 0);
    p.MakeCurrent(folder);
    v.Update();
    EXPECT_EQ(v.GetTargetLayer(), nullptr);
  });
}

// ---- tones and materials

TEST_F(PropertyTest, ToneEditsCancelCleanlyAndRenameOnApply) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    auto *tone = dynamic_cast<QVToneLayer *>(p.Add(QVKIND_TONE, 8, "my tone"));
    ASSERT_NE(tone, nullptr);
    p.MakeCurrent(tone);
    ASSERT_TRUE(p.Click(PROPERTY_TONE));
    CPropertyToneView &v = *p.palette->GetToneView();
    const UCPointD angle = tone->GetToneAnglePoint();
    // The angle is changed on the layer itself, behind the view's back, so HasChanges has to
    // notice it by itself and Cancel has to restore the angle from before the tab was opened.
    tone->SetToneAnglePoint(UCPointD(angle.x + 5, angle.y + 7));
    EXPECT_EQ(v.HasChanges(), 1);
    const int items = p.History();
    v.Cancel();
    EXPECT_EQ(tone->GetToneAnglePoint(), angle);
    EXPECT_EQ(p.History(), items);
    struct Case {
      int type;
      int renamed;
    } cases[] = {{1, 1}, {2, 1}, {7, 1}, {3, 0}};
    for (const Case &c : cases) {
      tone->SetName("my tone");
      tone->SetToneType(c.type);
      // The layer is selected and the tab opened again after the type is set, so each round's edit
      // begins from the new type and the reset name.
      p.MakeCurrent(tone);
      ASSERT_TRUE(p.Click(PROPERTY_TONE)) << c.type;
      // Nothing in this round edits the tone after the tab opens, so the change is forced for
      // Apply to have something to do.
      v.SetForcedChanges(1);
      v.Apply();
      EXPECT_EQ(tone->GetName() != "my tone", c.renamed != 0) << c.type;
      if (c.renamed) {
        EXPECT_EQ(tone->GetName(), tone->GetTone().GetName()) << c.type;
      }
    }
  });
}

TEST_F(PropertyTest, PastingDuringAPreviewAddsNoSecondLayer) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    p.MakeCurrent(p.Add(QVKIND_RASTER_V3));
    CPropertyMaterialView &v = *p.palette->GetMaterialView();
    const int layers = p.page->GetLayerCount();
    if (!v.SetPreview(1)) GTEST_SKIP() << "the default tone has no image to show";
    // The preview is itself a layer on the page, which is why pasting must take it over instead of
    // adding another.
    EXPECT_EQ(p.page->GetLayerCount(), layers + 1);
    // Counted after the preview began, so the one step expected below is the paste's own.
    const int items = p.History();
    EXPECT_EQ(v.PasteTone(0), 1);
    EXPECT_EQ(p.page->GetLayerCount(), layers + 1);
    EXPECT_EQ(v.IsPreview(), 0);
    EXPECT_EQ(p.History(), items + 1);
    // A preview that ended properly leaves no modal level open in the application.
    EXPECT_EQ(p.app.GetModalDepth(), 0);
  });
}

TEST_F(PropertyTest, AMaterialFolderItemSwitchesFromTheToneFileDialog) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    MaterialTree tree;
    tree.Tone("Settings/Tone/t.tne", "Dots");
    tree.Material("User/Material/m", MATERIAL_KIND_IMAGE, "Pic", "pic.png");
    tree.File("User/Material/m/pic.png");
    CPropertyMaterialView &v = *p.palette->GetMaterialView();
    CBrowseItem tone(tree.Path("Settings/Tone/t.tne")), folder(tree.Path("User/Material/m"));
    ASSERT_TRUE(tone.IsTone());
    ASSERT_TRUE(folder.IsMaterial());
    v.SetItem(tone, 0);
    ASSERT_TRUE(p.Click(PROPERTY_MATERIAL));
    // IsWindowVisible also needs every parent window to be visible, so a dialog counts as shown
    // only when the palette is too.
    const auto shown = [](CWPropertyDlg *d) { return d && d->IsValid() && IsWindowVisible(*d) ? 1 : 0; };
    EXPECT_EQ(shown(v.GetToneFileDialog()), 1);
    EXPECT_EQ(shown(v.GetMaterialDialog()), 0);
    v.SetItem(folder, 0);
    // No second click on the tab: Update alone must swap the dialogs when the item's kind has
    // changed.
    v.Update();
    EXPECT_EQ(shown(v.GetToneFileDialog()), 0);
    EXPECT_EQ(shown(v.GetMaterialDialog()), 1);
    EXPECT_EQ(v.IsNotice(), 0);
    // The palette takes the material dialog's size below its tab strip.
    RECT client{}, dialog{};
    GetClientRect(*p.palette, &client);
    GetWindowRect(*v.GetMaterialDialog(), &dialog);
    // The client rectangle starts at 0, so its bottom is the height. The dialog's rectangle is in
    // screen coordinates, so its height has to be taken as a difference.
    EXPECT_EQ(client.bottom, CPropertyPalette::kStripHeight + dialog.bottom - dialog.top);
  });
}

// ---- selection and transform

TEST_F(PropertyTest, TheTransformViewFollowsItsTransform) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *l = p.Add(QVKIND_RASTER_V3);
    p.MakeCurrent(l);
    CPageEditView *view = p.window->GetPageView();
    ASSERT_EQ(p.handler->StartTransform(view, TRANSFORM_MODE_FREE, 0, 0, 1, nullptr, 1, nullptr, nullptr), 1);
    // The palette has to learn of the new transform before its tab can be clicked.
    p.palette->Update(0, nullptr);
    ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
    CPropertyTransformView &v = *p.palette->GetTransformView();
    ASSERT_EQ(v.GetTransform(), p.handler->GetTransform());
    struct Case {
      double total, step, expected;
    } cases[] = {{350, 30, 20}, {-350, -30, -20}, {100, 30, 130}};
    for (const Case &c : cases) {
      v.SetTotalRotation(c.total);
      v.SetStepRotation(c.step);
      v.TransformChanged(0, 5);
      EXPECT_DOUBLE_EQ(v.GetTotalRotation(), c.expected) << c.total;
    }
    v.SetStepScale(200, 50);
    v.TransformChanged(0, 5);
    EXPECT_DOUBLE_EQ(v.GetTotalWidth(), 200);
    EXPECT_DOUBLE_EQ(v.GetTotalHeight(), 50);
    // Leaving the tab without changes cancels the transform.
    EXPECT_EQ(v.HasChanges(), 0);
    EXPECT_TRUE(p.Click(PROPERTY_LAYER));
    // With no changes pending, leaving must not ask the user anything.
    EXPECT_TRUE(winDriverMessageBoxes().empty());
    EXPECT_EQ(p.handler->GetTransform(), nullptr);
    EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_LAYER);
    // A mesh transform ignores the page view's news.
    ASSERT_EQ(p.handler->StartTransform(view, TRANSFORM_MODE_MESH, 0, 0, 1, nullptr, 1, nullptr, nullptr), 1);
    p.palette->Update(0, nullptr);
    ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
    EXPECT_EQ(v.GetTransformType(), TRANSFORM_MODE_MESH);
    v.SetTotalRotation(10);
    v.SetStepRotation(30);
    v.TransformChanged(0, 5);
    // A free transform would have reached 10 + 30 = 40 here; the mesh keeps its 10.
    EXPECT_DOUBLE_EQ(v.GetTotalRotation(), 10);
    v.Cancel();
    EXPECT_EQ(p.handler->GetTransform(), nullptr);
  });
}

TEST_F(PropertyTest, TheTransformTabPlacesATemplateAgainFromItsSourceAndApplyReplacesIt) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *t = p.Add(QVKIND_TEMPLATE, 8, "template");
    p.MakeCurrent(t);
    EXPECT_EQ(p.LowerTitles(), (std::vector<std::string>{"Layer", "Template Layout"}));
    CPropertyTransformView &v = *p.palette->GetTransformView();
    const int history = p.History();
    // A locked template must not be placed: the tab still opens, but no transform or image state
    // arises and the template stays visible.
    t->Lock(1);
    ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
    EXPECT_EQ(p.handler->GetTransform(), nullptr) << "a locked template was placed again";
    EXPECT_EQ(p.handler->GetReadImageInfo(), nullptr);
    EXPECT_EQ(t->IsVisibility(), 1);
    // Going back to the layer tab lets the next click open the transform tab afresh, now with the
    // template unlocked.
    ASSERT_TRUE(p.Click(PROPERTY_LAYER));
    t->Lock(0);
    // Without a picture of its own the template takes a blank 256 x 256 source at the page's top-left.
    const UCPointD source[4] = {{0, 0}, {0, 256}, {256, 256}, {256, 0}};
    // The same square shifted by (100, 50), so 256 becomes 356 across and 306 down. The corners
    // run top-left, bottom-left, bottom-right, top-right, and both arrays must keep that order.
    const UCPointD moved[4] = {{100, 50}, {100, 306}, {356, 306}, {356, 50}};
    // Cancel comes first because it must leave the page as it was, which the Apply round then
    // starts from; Apply takes the template off the page.
    for (int apply : {0, 1}) {
      SCOPED_TRACE(apply);
      ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
      CTransform *transform = p.handler->GetTransform();
      ASSERT_NE(transform, nullptr) << "the tab left the template without a placement";
      ASSERT_NE(p.handler->GetReadImageInfo(), nullptr);
      EXPECT_EQ(p.handler->GetReadImageInfo()->targetLayer, t);
      EXPECT_EQ(v.GetTransform(), transform);
      EXPECT_EQ(t->IsVisibility(), 0) << "the template hides behind its placement";
      for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(transform->GetCorners()[i].x, source[i].x, 1) << i;
        EXPECT_NEAR(transform->GetCorners()[i].y, source[i].y, 1) << i;
      }
      transform->SetCorners(moved);
      if (!apply) {
        v.Cancel();
        EXPECT_EQ(p.handler->GetTransform(), nullptr);
        EXPECT_EQ(p.handler->GetReadImageInfo(), nullptr) << "a cancelled placement leaves no state behind";
        EXPECT_EQ(p.page->GetLayerArray()->GetIndex(t), 0);
        EXPECT_EQ(t->IsVisibility(), 1);
        EXPECT_EQ(p.History(), history);
        continue;
      }
      v.Apply();
      EXPECT_EQ(p.handler->GetReadImageInfo(), nullptr);
      EXPECT_EQ(p.page->GetLayerArray()->GetIndex(t), -1) << "the old template left the page";
      ASSERT_EQ(p.page->GetLayerCount(), 1);
      auto *made = dynamic_cast<QVTemplateLayer *>(p.page->GetLayer(0));
      ASSERT_NE(made, nullptr);
      EXPECT_STREQ(made->GetName().GetStr(), "template");
      UCPointD points[4];
      made->GetTransformPoint(points);
      // The new template's points are in millimetres: 100 pixels at 600 to the inch are 100 * 25.4
      // / 600, about 4.233.
      EXPECT_NEAR(points[0].x, 100 * 25.4 / 600, 1e-6);
      EXPECT_NEAR(points[2].y, 306 * 25.4 / 600, 1e-6);
      EXPECT_EQ(p.History(), history + 1) << "one undo step";
      p.handler->GetDoManager()->Undo(p.window->GetPageView(), 0);
      ASSERT_EQ(p.page->GetLayerCount(), 1);
      // Pointers are compared, so undo must return the very same layer object and not a copy,
      // which means it has to outlive its removal from the page.
      EXPECT_EQ(p.page->GetLayer(0), t) << "undo brings the old template back";
    }
  });
}

}  // namespace propertyviews_test
