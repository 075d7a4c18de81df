/*
 * Checks the numbered preset files of the line filters and the life of a line filter edit inside
 * the palette. The preset tests write small files into a temporary folder, let a stream view load
 * or save them, and compare line counts that tell the files apart. The edit tests call
 * RunLineFilter, which returns only when the edit is over, so each registers an idle handler
 * beforehand to act from within the edit's loop. That handler applies, cancels or quits, and the
 * checks after the call look at the layer, the undo history and the palette. Handlers live on the
 * stack and are registered by address, so each is removed before it goes out of scope.
 */
#include "app/palettes/propertyfilterview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands/filtercommands.h"
#include "app/history/domanager.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/windows/testsupport/storytest.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/pref/ucpreferencefile.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/render/qvbitmap.h"
#include "app/view/pageeditview.h"
#include "core/plugins/qvfilter.h"
#include "core/plugins/qvfilterlines.h"

namespace propertylineview_test {

namespace fs = std::filesystem;

// A folder of preset files for one speed-line view.
struct PresetFolder {
  // mkdtemp writes the generated name over the X characters, so the pattern must be a writable
  // array and not a literal. The SL folder has to exist before Write or Damage can create files in
  // it.
  PresetFolder() {
    char pattern[] = "/tmp/qvpresets-XXXXXX";
    root = mkdtemp(pattern);
    fs::create_directories(root / "SL");
    view.SetPresetRoot(UCFilePath(root.c_str()));
  }
  ~PresetFolder() { fs::remove_all(root); }
  // The number is padded to three digits: File(3) is SL/SLine003.pff under the root.
  fs::path File(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "SLine%03d.pff", n);
    return root / "SL" / name;
  }
  // Everything except the line count keeps its default, so that count is what identifies a preset
  // in the checks.
  void Write(int n, int32_t lineCount, const char *name = "preset") {
    UCPreferenceFile file;
    file.OpenPreferenceFile(1, UCFilePath(File(n).c_str()));
    QVFilterSLData d;
    d.LineCount = lineCount;
    WriteLinePreset(file, UCString(name), d);
    file.ClosePreferenceFile();
  }
  // Truncates the file first, so nothing of the valid preset stays behind the bad text.
  void Damage(int n) { std::ofstream(File(n), std::ios::binary | std::ios::trunc) << "not a preset"; }
  // Keeps two failures apart in a test's output: -1 when the file can't be opened, -2 when it
  // opens but holds no readable preset. Neither can be mistaken for the counts used here, which
  // are all positive.
  int32_t Read(int n) {
    UCPreferenceFile file;
    if (!file.OpenPreferenceFile(0, UCFilePath(File(n).c_str()))) return -1;
    UCString name;
    QVFilterSLData d;
    return ReadLinePreset(file, name, d) ? d.LineCount : -2;
  }
  fs::path root;
  // Made without a palette; loading and saving presets in these tests goes through the view alone.
  CPropertyStreamView view{nullptr};
};

TEST(LineFilterPresets, LoadingStopsAtTheFirstMissingNumberAndSkipsDamagedFiles) {
  qvTestProgramTexts();
  // File n holds the count 10 + n. With 000, 001 and 003 the gap at 002 ends the scan, so 13 is
  // never loaded. A damaged 001 is passed over and 12 still follows 10. A missing 000 is the
  // exception to the gap rule: a default preset takes its place and 11 and 12 are still read. When
  // nothing loads, one default preset remains, so the list is not empty.
  struct Case {
    const char *what;
    std::vector<int> files, damaged;
    std::vector<int32_t> counts;  // the line counts loaded, in order
  } cases[] = {
      {"000, 001 and 003", {0, 1, 3}, {}, {10, 11}},
      {"a damaged 001", {0, 1, 2}, {1}, {10, 12}},
      {"none", {}, {}, {QVFilterSLData().LineCount}},
      {"only a damaged 000", {0}, {0}, {QVFilterSLData().LineCount}},
      {"no 000", {1, 2}, {}, {QVFilterSLData().LineCount, 11, 12}},
  };
  for (const Case &c : cases) {
    PresetFolder f;
    for (int n : c.files) f.Write(n, 10 + n);
    // Damaging comes after writing, since Write would otherwise put a valid preset back.
    for (int n : c.damaged) f.Damage(n);
    f.view.LoadPresets(0);
    std::vector<int32_t> got;
    for (const auto &p : f.view.GetPresets()) got.push_back(p.data.LineCount);
    EXPECT_EQ(got, c.counts) << c.what;
    EXPECT_EQ(f.view.GetPresetCount(), static_cast<int>(c.counts.size())) << c.what;
    if (c.files.empty()) {
      EXPECT_STREQ(f.view.GetPresets()[0].name, "Default");
    }
  }
}

TEST(LineFilterPresets, SavingRewritesTheNumbersAndRemovesTheRest) {
  PresetFolder f;
  for (int n = 0; n < 5; ++n) f.Write(n, 10 + n);
  f.view.LoadPresets(0);
  // Five files are on disk but three presets remain in memory, so saving must rewrite 000 to 002
  // and delete 003 and 004.
  f.view.Presets().resize(3);
  // Counts from 20 up can't be confused with the 10 to 14 on disk, so a file that was not
  // rewritten shows up.
  for (int i = 0; i < 3; ++i) f.view.Presets()[i].data.LineCount = 20 + i;
  EXPECT_EQ(f.view.SavePresets(0), 1);
  EXPECT_EQ(f.Read(0), 20);
  EXPECT_EQ(f.Read(1), 21);
  EXPECT_EQ(f.Read(2), 22);
  EXPECT_FALSE(fs::exists(f.File(3)));
  EXPECT_FALSE(fs::exists(f.File(4)));
  for (const auto &e : fs::directory_iterator(f.root / "SL"))
    EXPECT_EQ(e.path().extension(), ".pff") << e.path();  // no work files left behind
}

TEST(LineFilterPresets, AFailedWriteKeepsEveryOldFile) {
  PresetFolder f;
  for (int n = 0; n < 4; ++n) f.Write(n, 10 + n);
  f.view.LoadPresets(0);
  // A save that went through would write 99 into two files and delete the other two; both effects
  // must be absent after the failure.
  f.view.Presets().resize(2);
  for (auto &p : f.view.Presets()) p.data.LineCount = 99;
  // A folder where preset 1's work file would go makes its writing fail.
  fs::create_directories(fs::path(f.File(1).string() + ".new"));
  EXPECT_EQ(f.view.SavePresets(0), 0);
  // Preset 0 comes before the one that fails, so its old count of 10 shows that no file is
  // replaced until all the work files are written. Files 2 and 3 show that the removal did not run
  // either.
  for (int n = 0; n < 4; ++n) EXPECT_EQ(f.Read(n), 10 + n) << n;
  EXPECT_FALSE(fs::exists(f.File(0).string() + ".new"));
}

// The filter edit of the running program: the filter command waits in the view until it ends.
TEST_F(PropertyTest, ALineFilterEditEndsAsOneUndoStepOrAsItWas) {
  qvTestProgramTexts();
  Run([&](PropertyPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, "paper");
    auto *layer = dynamic_cast<QVBitmapLayer *>(p.Add(QVKIND_RASTER_V3));
    ASSERT_NE(layer, nullptr);
    // Ends the edit from inside its own loop, in the way the running case chooses.
    struct Ender : UCWIdleHandler {
      CPropertyPalette *palette = nullptr;
      int how = 0;  // 1 apply, 2 cancel, 3 quit, 4 the page window closed, then quit
      CPageWindow *window = nullptr;
      int seen = 0;
      BOOL OnIdle() override {
        auto *view = dynamic_cast<CPropertyFilterView *>(palette->GetCurrentView());
        // Idle calls can come before the edit has started and again after it was told to end; seen
        // lets the handler act once per run.
        if (!view || !view->IsEditing() || seen) return FALSE;
        seen = 1;
        if (how == 1) view->Apply();
        if (how == 2) view->Cancel();
        // Case 4 goes on to the quit below, so the window is already deleted when the quit message
        // is posted.
        if (how == 4) {
          window->DeleteWindow();
          window = nullptr;
        }
        if (how >= 3) PostQuitMessage(0);
        return FALSE;
      }
    } ender;
    ender.palette = p.palette;
    GetApp()->AddIdleHandler(&ender);
    // Takes a copy of the layer's pixels for comparison. The cursor must be moved before GetColor,
    // and a pixel in a block that doesn't exist counts as 0.
    const auto bytes = [&] {
      std::vector<uint32_t> v;
      UCVOffscreen *img = layer->GetOffscreenImage();
      UCVOffscreenAutoLock lock(img, 0);
      for (int y = 0; y < img->GetHeight(); ++y)
        for (int x = 0; x < img->GetWidth(); ++x) {
          img->MoveCursor(x, y);
          v.push_back(img->GetBlockExist(x, y) ? img->GetColor() : 0);
        }
      return v;
    };
    const auto before = bytes();
    // The order matters, since the cases share one layer. Cancel runs while the layer has no
    // filter and must leave none. Apply adds one, and the redo below puts it back after the undo.
    // Quit therefore starts with a filter attached and must leave it there without adding an undo
    // step.
    struct Case {
      int how;
      int steps;      // undo items added
      int hasFilter;  // the layer's filter afterwards
    } cases[] = {{2, 0, 0}, {1, 1, 1}, {3, 0, 1}};
    int quits = 0;
    for (const Case &c : cases) {
      p.MakeCurrent(layer);
      ender.how = c.how;
      ender.seen = 0;
      // Taken anew for each case, because the applied case leaves the history longer for the one
      // after it.
      const int items = p.History();
      const int layers = p.page->GetLayerCount();
      RunLineFilter(p.window->GetPageView(), QVFILTER_SPEED_LINE, 1, 5378, nullptr);
      EXPECT_EQ(ender.seen, 1) << c.how;
      EXPECT_EQ(p.History(), items + c.steps) << c.how;
      EXPECT_EQ(p.page->GetLayerCount(), layers) << c.how;  // the preview went in every case
      EXPECT_EQ(layer->GetFilter() != nullptr, c.hasFilter != 0) << c.how;
      EXPECT_TRUE(layer->IsVisibility()) << c.how;
      EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_LAYER) << c.how;
      EXPECT_EQ(p.palette->GetStreamView()->IsEditing(), 0) << c.how;
      if (c.how == 1) {
        EXPECT_NE(bytes(), before);
        // Undo takes the lines and the filter away together.
        p.handler->GetDoManager()->Undo(p.window->GetPageView(), 1);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(layer->GetFilter(), nullptr);
        p.handler->GetDoManager()->Redo(p.window->GetPageView(), 1);
        EXPECT_NE(layer->GetFilter(), nullptr);
      }
      if (c.how == 3) {
        // The quit is posted again for the loops outside; swallow it here.
        MSG m;
        while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) ++quits;
      }
    }
    // Only the quit case posts one, and it must come back exactly once: none would lose the user's
    // quit, and two would mean it was repeated.
    EXPECT_EQ(quits, 1);

    // The page window closes while the edit runs, as a quit closes it before the edit's loop ends.
    p.MakeCurrent(layer);
    ender.how = 4;
    ender.seen = 0;
    ender.window = p.window;
    RunLineFilter(p.window->GetPageView(), QVFILTER_SPEED_LINE, 1, 5378, nullptr);
    // The handler deleted this window during the call, so the pointer must not be used again; the
    // checks below go through the palette only.
    p.window = nullptr;
    EXPECT_EQ(ender.seen, 1);
    EXPECT_EQ(p.palette->GetStreamView()->IsEditing(), 0);
    EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_LAYER);
    MSG m;
    // Removes the quit of this last case too, so it can't end a message loop that runs later.
    while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    GetApp()->RemoveIdleHandler(&ender);
  });
}

// With the other layers hidden while the lines are edited, the page still shows the lines: the preview the
// edit draws on stays, the other layers go, and come back when the edit ends.
TEST_F(PropertyTest, HidingTheOtherLayersDuringALineEditKeepsThePreviewOfTheLines) {
  qvTestProgramTexts();
  Run([&](PropertyPage &p) {
    QVLayer *paper = p.Add(QVKIND_RASTER_V3, 8, "paper");
    auto *layer = dynamic_cast<QVBitmapLayer *>(p.Add(QVKIND_RASTER_V3));
    ASSERT_NE(layer, nullptr);
    struct Look : UCWIdleHandler {
      CPropertyPalette *palette = nullptr;
      QVLayer *paper = nullptr;
      // Both flags start at the failing value, so a handler that never looked can't make the test
      // pass.
      int seen = 0, previewShown = 0, paperShown = 1;
      BOOL OnIdle() override {
        auto *view = dynamic_cast<CPropertyFilterView *>(palette->GetCurrentView());
        if (!view || !view->IsEditing() || seen) return FALSE;
        seen = 1;
        // The preview is reached through the filter being edited, and only while the edit runs, so
        // it has to be examined here and not after RunLineFilter returns.
        QVLayer *preview = view->GetFilter() ? view->GetFilter()->GetLayer() : nullptr;
        previewShown = preview && preview->IsVisibility();
        paperShown = paper->IsVisibility();
        view->Cancel();
        return FALSE;
      }
    } look;
    look.palette = p.palette;
    look.paper = paper;
    GetApp()->AddIdleHandler(&look);
    // Zero makes an edit hide the other layers. It is set back to 1 at the end of the test.
    p.palette->SetShowImage(0);
    for (int kind : {QVFILTER_SPEED_LINE, QVFILTER_FOCUS_LINE}) {
      look.seen = 0;
      p.MakeCurrent(layer);
      RunLineFilter(p.window->GetPageView(), kind, 1, kind == QVFILTER_SPEED_LINE ? 5378 : 5377, nullptr);
      EXPECT_EQ(look.seen, 1) << kind;
      EXPECT_TRUE(look.previewShown) << "the lines' preview was hidden with the other layers, " << kind;
      EXPECT_FALSE(look.paperShown) << kind;
      EXPECT_TRUE(paper->IsVisibility()) << "the other layers came back, " << kind;
    }
    p.palette->SetShowImage(1);
    GetApp()->RemoveIdleHandler(&look);
  });
}

// Speed lines applied in a closed folder (a panel) with a stroke of its own: the page shows at once what
// it shows after Undo and Redo, the stroke and the lines.
TEST_F(PropertyTest, SpeedLinesAppliedInAClosedFolderAreShownAtOnceWithItsStroke) {
  qvTestProgramTexts();
  Run([&](PropertyPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, "paper");
    QVLayer *stroke = p.Add(QVKIND_RASTER_V3, 8, "stroke", 1);
    auto *layer = dynamic_cast<QVBitmapLayer *>(p.Add(QVKIND_RASTER_V3, 8, "lines", 1));
    auto *folder = dynamic_cast<QVFolderLayer *>(p.Add(QVKIND_FOLDER, 8, "panel"));
    ASSERT_TRUE(stroke && layer && folder);
    p.page->GetLayerArray()->RefreshLowerStatus();
    const UCRect mark(10, 10, 30, 30);
    stroke->GetOffscreenImage()->RectFill(mark, 0, 0xFF000000u);
    stroke->PushModify();
    // The closed folder gets its preview picture now, before any lines exist. If applying the
    // filter did not renew that picture, the page would go on showing this one.
    folder->SetUsePreview(1);
    folder->SetOpen(0);
    folder->RefreshPreview(1);
    ASSERT_TRUE(folder->IsNormalFolderLayer());
    CPageEditView *view = p.window->GetPageView();
    // What the view shows, as presented from what it has rendered.
    const auto shown = [&] {
      view->Update(PAGEVIEW_IMMEDIATE, nullptr);
      const QVBitmap *image = view->GetBaseImage();
      std::vector<uint32_t> out;
      for (int y = 0; image && y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
          out.push_back(*reinterpret_cast<const uint32_t *>(image->GetBaseAddress() + y * image->GetRowBytes() + x * 4));
      return out;
    };
    view->Update(PAGEVIEW_RENDER, nullptr);
    const auto before = shown();
    // Needs no flag to act once: after Apply the view is no longer editing, so later idle calls do
    // nothing.
    struct Ender : UCWIdleHandler {
      CPropertyPalette *palette = nullptr;
      BOOL OnIdle() override {
        auto *view = dynamic_cast<CPropertyFilterView *>(palette->GetCurrentView());
        if (view && view->IsEditing()) view->Apply();
        return FALSE;
      }
    } ender;
    ender.palette = p.palette;
    GetApp()->AddIdleHandler(&ender);
    p.MakeCurrent(layer);
    RunLineFilter(p.window->GetPageView(), QVFILTER_SPEED_LINE, 1, 5378, nullptr);
    GetApp()->RemoveIdleHandler(&ender);
    ASSERT_NE(layer->GetFilter(), nullptr) << "the lines went in";
    const auto applied = shown();
    ASSERT_FALSE(applied.empty());
    EXPECT_TRUE(applied != before) << "the lines were not drawn";
    // Undo and redo bring the page to the same state by another route, so a picture that was stale
    // right after Apply would differ from this one.
    p.handler->GetDoManager()->Undo(view, 1);
    p.handler->GetDoManager()->Redo(view, 1);
    const auto again = shown();
    EXPECT_TRUE(applied == again) << "the page showed the folder's picture from before the lines";
    UCPoint at;
    view->PageToWindowPoint(at, mark.CenterPoint().x, mark.CenterPoint().y);
    const QVBitmap *image = view->GetBaseImage();
    // Checked before the index below is formed, since a point outside the image would read beyond
    // the vector.
    ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < image->GetWidth() && at.y < image->GetHeight());
    // The mask drops the top byte, leaving 0 for the black the stroke was filled with.
    EXPECT_EQ(applied[size_t(at.y * image->GetWidth() + at.x)] & 0xFFFFFF, 0u) << "the stroke";
  });
}

// The palette closed by its close box gives the modal state up; a quit then would free the page and
// the palette under the edit's loop.
TEST_F(PropertyTest, AQuitDuringALineFilterEditEndsTheEditFirstAndComesAgainFromTheMainLoop) {
  qvTestProgramTexts();
  Run([&](PropertyPage &p) {
    auto *layer = dynamic_cast<QVBitmapLayer *>(p.Add(QVKIND_RASTER_V3));
    ASSERT_NE(layer, nullptr);
    struct Quitter : UCWIdleHandler {
      CPropertyPalette *palette = nullptr;
      int seen = 0;
      BOOL OnIdle() override {
        auto *view = dynamic_cast<CPropertyFilterView *>(palette->GetCurrentView());
        if (!view || !view->IsEditing() || seen) return FALSE;
        seen = 1;
        // The palette's window goes first and the quit follows while the edit's loop is still
        // running, which is the order this test is about.
        DestroyWindow(*palette);
        GetApp()->Quit();
        return FALSE;
      }
    } quitter;
    quitter.palette = p.palette;
    GetApp()->AddIdleHandler(&quitter);
    p.MakeCurrent(layer);
    const int layers = p.page->GetLayerCount();
    RunLineFilter(p.window->GetPageView(), QVFILTER_SPEED_LINE, 1, 5378, nullptr);
    GetApp()->RemoveIdleHandler(&quitter);
    EXPECT_EQ(quitter.seen, 1);
    EXPECT_EQ(p.palette->GetStreamView()->IsEditing(), 0);
    // The page window must outlive RunLineFilter: the quit may end the edit but not close the page
    // beneath it.
    EXPECT_TRUE(IsWindow(*p.window));
    EXPECT_EQ(p.page->GetLayerCount(), layers);
    EXPECT_EQ(layer->GetFilter(), nullptr);
    MSG m;
    // The quit returns as a close message to the main window. It is taken out of the queue here so
    // that it is not acted on after the test.
    EXPECT_TRUE(PeekMessageA(&m, GetApp()->GetMainWindow(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
  });
}

TEST_F(PropertyTest, CancellingAnEditOfAnAttachedFilterKeepsItsParameters) {
  qvTestProgramTexts();
  Run([&](PropertyPage &p) {
    auto *layer = dynamic_cast<QVBitmapLayer *>(p.Add(QVKIND_RASTER_V3));
    auto *own = static_cast<QVFilterStreamLine *>(QVFilter::CreateFilter(QVFILTER_SPEED_LINE));
    // A count of 77 on the attached filter, against the 5 set during the edit, shows whose
    // parameters are left after the cancel.
    own->m_slData.LineCount = 77;
    layer->SetFilter(own);
    struct Ender : UCWIdleHandler {
      CPropertyPalette *palette = nullptr;
      BOOL OnIdle() override {
        auto *view = dynamic_cast<CPropertyStreamView *>(palette->GetCurrentView());
        if (!view || !view->IsEditing()) return FALSE;
        if (QVFilterSLData *d = view->FilterData()) d->LineCount = 5;
        // Recomputing with the changed count makes the cancel undo an edit that has really been
        // carried out, not just a changed number.
        view->Recompute(1);
        view->Cancel();
        return FALSE;
      }
    } ender;
    ender.palette = p.palette;
    GetApp()->AddIdleHandler(&ender);
    p.MakeCurrent(layer);
    const int items = p.History();
    RunLineFilter(p.window->GetPageView(), QVFILTER_SPEED_LINE, 1, 5378, nullptr);
    GetApp()->RemoveIdleHandler(&ender);
    // The same object must still be attached, not an equal copy. This is an ASSERT because the
    // next line reads through own.
    ASSERT_EQ(layer->GetFilter(), own);
    EXPECT_EQ(own->m_slData.LineCount, 77);
    EXPECT_EQ(p.History(), items);
  });
}

}  // namespace propertylineview_test
