/*
 * Runs a scripted filter function through the program's plug-in run and checks the result code,
 * the one-byte setting in the layer, the pixels and the undo history. The script and what the
 * filter saw lie in one static object, because the filter is a plain function with no context of
 * its own. Constructing the page fixture resets that object, so a test changes the script only
 * after it has built its fixture. History and message boxes are compared with counts taken before
 * the run.
 */
#include "app/fileio/filterplugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commands/testsupport/layerpage.h"
#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/windows/testsupport/storytest.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uchandle.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/plugins/qvfilter.h"
#include "core/plugins/qvlpimodule.h"
#include "platform/win/dialog/windialog.h"

namespace {

// The test filter: what its dialog answers and what its run returns, and what it saw.
struct FilterScript {
  // Copied into the record on the dialog call: in the cases below 1 lets the run go on and 2
  // stands for Cancel.
  int32_t dialogResult = 1;
  int32_t dialogAnswer = 0;
  // Anything but 0 is returned before the paint and the increment, so a failing run leaves both
  // pixels and setting alone.
  int32_t runAnswer = 0;
  // With null the record's error info stays untouched and the plug-in reports its code only by the
  // return value.
  const char *errorText = nullptr;
  std::vector<int32_t> selectors;
  // Noted on the dialog call alone; the tests only ask whether it was set.
  void *layerHandle = nullptr;
  QVBitmapLayer *inked = nullptr;  // the run paints this layer's top-left corner black
};

FilterScript &FilterRun() {
  static FilterScript script;
  return script;
}

// Its setting is one byte; the run adds one to it.
int32_t TestFilter(int32_t selector, _FILTERRECORD *record) {
  FilterScript &s = FilterRun();
  s.selectors.push_back(selector);
  if (selector == QVLPI_DIALOG) {
    s.layerHandle = record->layer;
    record->dialogResult = s.dialogResult;
    return s.dialogAnswer;
  }
  if (selector == QVLPI_RUN) {
    if (s.errorText) {
      record->errorInfo->SetErrorCode(s.runAnswer);
      record->errorInfo->SetErrorMessage(s.errorText, 0);
    }
    // Must stay ahead of the paint and the increment: the failing cases expect the setting to be
    // 40 still.
    if (s.runAnswer) return s.runAnswer;
    if (s.inked) {
      UCVOffscreen *image = s.inked->GetOffscreenImage();
      UCVOffscreenAutoLock lock(image, 1);
      // The square covers pixel (10, 10), the one the undo test samples.
      image->RectFill(UCRect(0, 0, 40, 40), 0, 0xFF000000u);
    }
    auto *settings = static_cast<UCHandle *>(record->settingParam);
    // A run may come without a settings handle, and then there is no byte to count up.
    if (settings && settings->IsValid()) {
      auto *bytes = static_cast<unsigned char *>(settings->Lock());
      ++bytes[0];
      settings->Unlock();
    }
  }
  return 0;
}

// A page with one raster layer that carries the test module and a setting of 40. The page is
// declared first because the layer is created on it while the members are initialised.
struct FilterPage {
  LayerPage page;
  QVBitmapLayer *layer;
  std::unique_ptr<QVLPIModule> module;
  explicit FilterPage(uint32_t flags = QVLPI_USE_SETTING_PARAM)
      : layer(dynamic_cast<QVBitmapLayer *>(qvAddLayer(*page.page, QVKIND_RASTER_V3, 8, "ink"))),
        module(std::make_unique<QVLPIModule>(7, flags, TestFilter, "Test", "Sharpen")) {
    qvTestProgramTexts();
    // Clears what an earlier test or case left in the shared script.
    FilterRun() = FilterScript{};
    UCHandle settings;
    settings.Alloc(1);
    *static_cast<unsigned char *>(settings.Lock()) = 40;
    settings.Unlock();
    layer->SetLPIFilter(module.get());
    layer->SetLPISettingParam(settings);
  }
  // The module is destroyed before the page, so the layer must let go of it here or it would hold
  // a pointer to a dead module.
  ~FilterPage() { layer->ClearFilter(0); }
  int Setting() {
    UCHandle &h = layer->GetLPISettingParam();
    const int v = *static_cast<unsigned char *>(h.Lock());
    h.Unlock();
    return v;
  }
  CPageView *View() { return page.window.GetPageView(); }
};

TEST(FilterRun, TheRunKeepsItsSettingsAsOneUndoStepAndACancelLeavesNothing) {
  struct Case {
    const char *what;
    uint32_t flags;
    int32_t dialogResult, dialogAnswer, runAnswer;
    const char *errorText;
    int32_t result;
    int setting;
    int steps;
    size_t alerts;
  } cases[] = {
      {"run", QVLPI_USE_SETTING_PARAM, 1, 0, 0, nullptr, FILTERRUN_DONE, 41, 1, 0},
      {"Cancel in the dialog", QVLPI_USE_SETTING_PARAM, 2, 0, 0, nullptr, FILTERRUN_CANCELLED, 40, 0, 0},
      {"cancelled in the dialog by the plug-in", QVLPI_USE_SETTING_PARAM, 1, QVLPI_RESULT_CANCELLED, 0, nullptr,
       FILTERRUN_CANCELLED, 40, 0, 0},
      {"a failing run shows its text", QVLPI_USE_SETTING_PARAM, 1, 0, QVLPI_RESULT_FAILED, "the filter broke",
       FILTERRUN_FAILED, 40, 0, 1},
      {"no layer attachment", QVLPI_USE_SETTING_PARAM | QVLPI_NO_ATTACH_LAYER, 1, 0, 0, nullptr, FILTERRUN_DONE, 41,
       1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh page for each case, built before the script is filled in, since its constructor
    // wipes the script.
    FilterPage f(c.flags);
    FilterRun().dialogResult = c.dialogResult;
    FilterRun().dialogAnswer = c.dialogAnswer;
    FilterRun().runAnswer = c.runAnswer;
    FilterRun().errorText = c.errorText;
    const size_t boxes = winDriverMessageBoxes().size();
    const int before = f.page.History().GetCount();
    EXPECT_EQ(RunFilterPlugInWithUndo(f.module.get(), f.View(), f.layer), c.result);
    EXPECT_EQ(f.Setting(), c.setting);
    EXPECT_TRUE(FilterRun().layerHandle) << "the plug-in was not handed the layer";
    // Stops the case on a wrong count, because the lookup below needs the new step to exist.
    ASSERT_EQ(f.page.History().GetCount() - before, c.steps);
    EXPECT_EQ(winDriverMessageBoxes().size() - boxes, c.alerts);
    if (c.steps) {
      // The count before the run is also the index of the step the run added.
      auto *group = dynamic_cast<CDoItemMulti *>(f.page.History().GetItem(before));
      ASSERT_TRUE(group);
      EXPECT_EQ(std::string(group->GetName().GetStr()), "Filter: Sharpen");
      // The step's first child is the one that attaches the filter; with the no-attach flag it
      // must be missing, though the setting still goes to 41.
      const bool attached = group->GetChildCount() > 0 && dynamic_cast<CDoItemFilterPlugIn *>(group->GetChild(0));
      EXPECT_EQ(attached, !(c.flags & QVLPI_NO_ATTACH_LAYER));
    }
  }
}

// The run's pixels on a layer nothing was drawn on since the page opened: the step still takes them back.
TEST(FilterRun, UndoTakesBackThePixelsTheRunDrew) {
  FilterPage f;
  FilterRun().inked = f.layer;
  UCVOffscreen *image = f.layer->GetOffscreenImage();
  // A block may not exist where nothing was drawn; that counts as not black and is tested before
  // the pixel is read. The lock is released on either return.
  const auto black = [&] {
    UCVOffscreenAutoLock lock(image, 0);
    if (!image->GetBlockExist(10, 10)) return false;
    image->MoveCursor(10, 10);
    return image->Get32BitColor() == 0xFF000000u;
  };
  ASSERT_EQ(RunFilterPlugInWithUndo(f.module.get(), f.View(), f.layer), FILTERRUN_DONE);
  ASSERT_TRUE(black());
  f.page.History().Undo(f.View(), 1);
  EXPECT_FALSE(black());
  EXPECT_EQ(f.Setting(), 40);
  f.page.History().Redo(f.View(), 1);
  EXPECT_TRUE(black());
  EXPECT_EQ(f.Setting(), 41);
}

// Chosen in the Filter menu: the current layer takes the module, starting from its defaults, and the step
// gives back what the layer carried before (nothing, or a page filter).
TEST(FilterRun, FromTheMenuTheCurrentLayerTakesTheModuleAndUndoGivesBackWhatItCarried) {
  for (const bool pageFilter : {false, true}) {
    SCOPED_TRACE(pageFilter ? "a page filter" : "nothing");
    FilterPage f;
    // Drops the module the fixture attached, so that undo has either nothing or the page filter to
    // give back.
    f.layer->ClearFilter(0);
    if (pageFilter) f.layer->SetFilter(QVFilter::CreateFilter(QVFILTER_FOCUS_LINE));
    f.page.Layers().SetCurrentLayer(f.layer, 0, 1);
    ASSERT_EQ(CanRunFilterPlugIn(f.View()), 1);
    ASSERT_EQ(RunFilterPlugInOnCurrentLayer(f.module.get(), f.View()), FILTERRUN_DONE);
    EXPECT_EQ(f.layer->GetLPIModule(), f.module.get());
    EXPECT_EQ(f.layer->GetFilter(), nullptr);
    f.page.History().Undo(f.View(), 1);
    EXPECT_EQ(f.layer->GetLPIModule(), nullptr);
    ASSERT_EQ(f.layer->GetFilter() != nullptr, pageFilter);
    if (pageFilter) {
      EXPECT_EQ(f.layer->GetFilter()->GetType(), static_cast<uint32_t>(QVFILTER_FOCUS_LINE));
    }
    f.page.History().Redo(f.View(), 1);
    EXPECT_EQ(f.layer->GetLPIModule(), f.module.get());
    EXPECT_EQ(f.layer->GetFilter(), nullptr);
  }
}

TEST(FilterRun, FromTheMenuALayerThatCannotBeDrawnOnRunsNothing) {
  FilterPage f;
  f.layer->ClearFilter(0);
  f.page.Layers().SetCurrentLayer(f.layer, 0, 1);
  // Hiding the layer is enough to make it one that cannot be drawn on.
  f.layer->SetVisibility(0);
  EXPECT_EQ(CanRunFilterPlugIn(f.View()), 0);
  const int before = f.page.History().GetCount();
  EXPECT_EQ(RunFilterPlugInOnCurrentLayer(f.module.get(), f.View()), FILTERRUN_FAILED);
  // Not even the dialog was asked for.
  EXPECT_TRUE(FilterRun().selectors.empty());
  EXPECT_EQ(f.page.History().GetCount(), before);
  EXPECT_EQ(f.layer->GetLPIModule(), nullptr);
  EXPECT_EQ(CanRunFilterPlugIn(nullptr), 0);
}

TEST(FilterRun, AnErrorThatIsNotThePlugInsOwnReachesTheCaller) {
  FilterPage f;
  FilterRun().runAnswer = ERROR_NOT_ENOUGH_MEMORY;
  const int before = f.page.History().GetCount();
  try {
    RunFilterPlugInWithUndo(f.module.get(), f.View(), f.layer);
    // Reached only if the run returns instead of throwing.
    ADD_FAILURE() << "no error";
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), ERROR_NOT_ENOUGH_MEMORY);
  }
  EXPECT_EQ(f.page.History().GetCount(), before);
  EXPECT_EQ(f.Setting(), 40);
}

TEST(FilterRun, PagePointsGoToTheLayerAndBackAndTheLayerRendersWhole) {
  FilterPage f;
  // A layer at a third of the page's resolution, moved.
  f.layer->SetResolution(200);
  f.layer->SetOffset(UCPoint(30, -12));
  FILTERPLUGIN_HOSTRECORD host;
  InitFilterRecord(host);
  host.page.SetView(f.View());
  host.layer.SetLayer(f.layer, f.View());
  ASSERT_EQ(host.core.GetRecord()->pageSuite, &host.pageSuite);
  // One layer pixel spans three page pixels, so a trip through whole layer pixels may shift a
  // point by up to three.
  for (const POINT p : {POINT{0, 0}, POINT{300, 150}, POINT{123, 377}}) {
    POINT inLayer{}, back{};
    host.pageSuite.PageToLayerPoint(&host.page, &inLayer, &p, &host.layer);
    host.pageSuite.LayerToPagePoint(&host.page, &back, &inLayer, &host.layer);
    EXPECT_NEAR(back.x, p.x, 3) << p.x;
    EXPECT_NEAR(back.y, p.y, 3) << p.y;
  }
  auto *image = static_cast<QVOffscreenForPlugIn *>(host.layerSuite.Render1(&host.layer, 100, nullptr));
  ASSERT_TRUE(image);
  // Half the layer's size with the fraction cut off: 301 pixels at 200 become 150 at 100.
  EXPECT_EQ(image->GetWidth(), static_cast<int>(f.layer->GetWidth() * 100 / 200.0));
  EXPECT_EQ(image->GetHeight(), static_cast<int>(f.layer->GetHeight() * 100 / 200.0));
  EXPECT_EQ(image->GetBitCount(), 32);
  EXPECT_EQ(image->GetResolution(), 100);
  // The rendered image belongs to the caller. The checks above do not end the test when they fail,
  // so this line is still reached.
  delete image;
}

}  // namespace
