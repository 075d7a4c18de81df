// The assistant's layer lists over a real page window of a running application.
#include "app/assistant/easylayerview.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell/testsupport/apphost.h"
#include "app/view/pageeditview.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"

namespace easylayerview_test {

class ListApp : public HostApp {
 public:
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }
};

struct Views {
  CEasyLayerViewObject list[CEasyLayerView::kModeCount];
  CEasyLayerView &operator[](int mode) { return list[mode]; }
};

// Runs the body with a page window open (its own layers removed) and one list per mode, 200 x 100.
void WithLists(const std::function<void(ListApp &, CPageWindow *, QVPageDocument &, Views &)> &body) {
  ShellHome home;
  ListApp app;
  app.body = [&](HostApp &) {
    CPageWindowObject *window = NewTestPageWindow(300, 400, 600);
    ASSERT_TRUE(window);
    QVPageDocument &page = *window->GetPageDocument();
    QVLayerArray &layers = *page.GetLayerArray();
    layers.SetCurrentLayer(nullptr, 0, 1);
    while (layers.GetCount() > 0) layers.SimpleDelete(0, 1);
    {
      Views views;
      for (int mode = 0; mode < CEasyLayerView::kModeCount; ++mode) {
        views[mode].SetListMode(mode);
        const RECT r{0, 0, 200, 100};
        views[mode].Create(app.frame, &r);
        ::ShowWindow(views[mode], SW_SHOW);
      }
      body(app, window, page, views);
      layers.SetCurrentLayer(nullptr, 0, 1);
    }
    window->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

QVLayer *Add(QVPageDocument &page, uint32_t kind, const char *name, int indent = 0, int bits = 1) {
  QVLayer *layer = qvAddLayer(page, kind, bits, name, indent);
  EXPECT_NE(layer, nullptr) << name;
  return layer;
}

std::vector<std::string> Names(CEasyLayerView &view) {
  view.Update(0, nullptr);
  std::vector<std::string> out;
  for (int i = 0; i < view.GetList().GetSize(); ++i) out.push_back(static_cast<const char *>(view.GetList()[i]->GetName()));
  return out;
}

// The offscreen pixel at (x, y) as a COLORREF.
COLORREF PixelAt(CEasyLayerView &view, int x, int y) {
  UCBitmap &image = const_cast<UCBitmap &>(view.GetImage());
  image.Lock();
  const int row = image.IsTopDown() ? y : image.GetHeight() - 1 - y;
  const BYTE *p = image.GetBaseAddress() + row * image.GetRowBytes() + x * 4;
  const COLORREF c = RGB(p[2], p[1], p[0]);
  image.Unlock();
  return c;
}

int DarkPixels(CEasyLayerView &view, const RECT &r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = PixelAt(view, x, y);
      n += GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80;
    }
  return n;
}

// A page of every kind the modes sort, bottom first.
struct MixedPage {
  QVLayer *paper, *sketch, *tone, *grayTone, *text, *inFrame, *frame, *crop;
  explicit MixedPage(QVPageDocument &page) {
    paper = Add(page, QVKIND_RASTER_V3, "paper");
    sketch = Add(page, QVKIND_RASTER_V3, "sketch");
    sketch->SetPrintability(2);
    Add(page, QVKIND_RASTER_V3, "gray sketch", 0, 8)->SetPrintability(2);
    tone = Add(page, QVKIND_TONE, "tone");
    grayTone = Add(page, QVKIND_RASTER_V3, "gray tone", 0, 8);
    static_cast<QVRasterV3Layer *>(grayTone)->SetMonoTraceType(QVTRACE_TONE, 100);
    text = Add(page, QVKIND_TEXT, "text");
    Add(page, QVKIND_RASTER_V3, "in the layout", 1);
    QVLayer *layout = Add(page, QVKIND_FOLDER, "layout");
    static_cast<QVFolderLayer *>(layout)->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
    layout->SetOpen(1);
    Add(page, QVKIND_RASTER_V3, "in the folder", 1);
    Add(page, QVKIND_FOLDER, "folder")->SetOpen(1);
    inFrame = Add(page, QVKIND_RASTER_V3, "in the frame", 1);
    frame = Add(page, QVKIND_FRAME_FOLDER, "frame");
    frame->SetOpen(1);
    crop = Add(page, QVKIND_TOMBOW, "crop");
    crop->SetCommonLayer(1);
    Add(page, QVKIND_RASTER_V3, "common")->SetCommonLayer(1);
    Add(page, QVKIND_RASTER_V3, "temporary")->SetSettingTemp(1);
  }
};

using NameList = std::vector<std::string>;

TEST(EasyLayerView, EachModeListsItsKindsInPageOrderAndFramesOnlyWhileEdited) {
  WithLists([](ListApp &, CPageWindow *window, QVPageDocument &page, Views &views) {
    MixedPage p(page);
    page.GetLayerArray()->SetCurrentLayer(p.paper, 0, 1);
    const NameList whole[] = {
        {"sketch", "gray sketch"},
        {"frame", "crop"},
        {"paper", "gray tone", "layout", "in the folder"},
        {"gray sketch", "tone", "gray tone"},
        {"text"},
    };
    for (int mode = 0; mode < CEasyLayerView::kModeCount; ++mode) EXPECT_EQ(Names(views[mode]), whole[mode]) << mode;

    // Editing the frame lists its contents in the content modes only.
    window->GetPageView()->SetTargetLayer(p.frame);
    const NameList edited[] = {{"sketch", "gray sketch"}, {"frame", "crop"}, {"in the frame"}, {}, {}};
    for (int mode = 0; mode < CEasyLayerView::kModeCount; ++mode) EXPECT_EQ(Names(views[mode]), edited[mode]) << mode;
    window->GetPageView()->SetTargetLayer(nullptr);
    // A current layer inside the frame edits that frame too.
    page.GetLayerArray()->SetCurrentLayer(p.inFrame, 0, 1);
    EXPECT_EQ(Names(views[2]), NameList{"in the frame"});
  });
}

TEST(EasyLayerView, AnEmptyListShowsItsTwoLinesExceptForFrames) {
  WithLists([](ListApp &, CPageWindow *, QVPageDocument &page, Views &views) {
    page.GetLayerArray()->SetCurrentLayer(Add(page, QVKIND_RASTER_V3, "paper"), 0, 1);
    for (int mode : {0, 1, 4}) {
      views[mode].Update(0, nullptr);
      ASSERT_EQ(views[mode].GetList().GetSize(), 0);
    }
    const RECT lines{4, 4, 196, 46};
    EXPECT_GT(DarkPixels(views[0], lines), 20);
    EXPECT_GT(DarkPixels(views[4], lines), 20);
    EXPECT_EQ(DarkPixels(views[1], lines), 0) << "frames show nothing but the face";
    EXPECT_EQ(PixelAt(views[1], 50, 50), GetSysColor(COLOR_3DFACE));
  });
}

TEST(EasyLayerView, RowsAlternateAndTheCurrentOneTakesTheSelectionColour) {
  WithLists([](ListApp &app, CPageWindow *, QVPageDocument &page, Views &views) {
    Add(page, QVKIND_RASTER_V3, "zero");
    QVLayer *one = Add(page, QVKIND_RASTER_V3, "one");
    Add(page, QVKIND_RASTER_V3, "two");
    page.GetLayerArray()->SetCurrentLayer(one, 0, 1);
    app.Preferences()->m_otherSelectedItemColor = RGB(10, 200, 120);
    CEasyLayerView &v = views[2];
    v.Update(0, nullptr);
    // Top row is index 2 (even), then the current one, then index 0; sampled right of the name.
    EXPECT_EQ(PixelAt(v, 190, 11), RGB(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(PixelAt(v, 190, 34), RGB(10, 200, 120));
    EXPECT_EQ(PixelAt(v, 190, 57), RGB(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(v.HitTestRow(UCPoint(50, 30)), 1);
    EXPECT_EQ(v.HitTestRow(UCPoint(50, 80)), -1);
    // The drop line under the lowest row.
    v.SetDropTarget(-1);
    v.RenderRows();
    EXPECT_EQ(PixelAt(v, 100, 67), RGB(255, 0, 0));
  });
}

TEST(EasyLayerView, ScrollingStepsByRowsAndResizingLeavesNoSpaceBelowTheLowestRow) {
  WithLists([](ListApp &, CPageWindow *, QVPageDocument &page, Views &views) {
    for (int i = 0; i < 10; ++i) Add(page, QVKIND_RASTER_V3, "row");
    page.GetLayerArray()->SetCurrentLayer(page.GetLayer(0), 0, 1);
    CEasyLayerView &v = views[2];
    v.Update(0, nullptr);
    ASSERT_EQ(v.GetListRect().Height(), 100);
    EXPECT_TRUE(v.ScrollTo(0, CEasyLayerView::kRowDown));
    EXPECT_EQ(v.GetScrollPos(), 23);
    v.ScrollTo(30, 0);
    EXPECT_TRUE(v.ScrollTo(0, CEasyLayerView::kRowUp));
    EXPECT_EQ(v.GetScrollPos(), 23);
    EXPECT_TRUE(v.ScrollTo(0, CEasyLayerView::kRowUp));
    EXPECT_EQ(v.GetScrollPos(), 0);
    EXPECT_FALSE(v.ScrollTo(0, CEasyLayerView::kRowUp)) << "already at the top";
    EXPECT_TRUE(v.ScrollTo(0, CEasyLayerView::kToEnd));
    EXPECT_EQ(v.GetScrollPos(), 130);
    EXPECT_FALSE(v.ScrollTo(500, 0));

    ::MoveWindow(v, 0, 0, 200, 200, TRUE);
    EXPECT_EQ(v.GetScrollPos(), 30);
    ::MoveWindow(v, 0, 0, 200, 300, TRUE);
    EXPECT_EQ(v.GetScrollPos(), 0);
    EXPECT_FALSE(v.ScrollTo(0, CEasyLayerView::kRowDown)) << "no scrolling without the bar";
  });
}

TEST(EasyLayerView, TheButtonQueriesFollowTheModeAndTheCurrentLayer) {
  WithLists([](ListApp &, CPageWindow *, QVPageDocument &page, Views &views) {
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *only = Add(page, QVKIND_RASTER_V3, "only");
    layers.SetCurrentLayer(only, 0, 1);
    for (int m = 0; m < 5; ++m) views[m].Update(0, nullptr);
    EXPECT_FALSE(views[2].CanDeleteLayer()) << "the last drawing layer stays";
    EXPECT_EQ(views[2].GetMoveFlags(), 0);
    QVLayer *top = Add(page, QVKIND_RASTER_V3, "top");
    QVLayer *frame = Add(page, QVKIND_FRAME_FOLDER, "frame");
    QVLayer *text = Add(page, QVKIND_TEXT, "text");
    views[2].Update(0, nullptr);
    EXPECT_TRUE(views[2].CanDeleteLayer());
    // The lowest drawing layer moves up; the free layers above it in the page count as well.
    EXPECT_EQ(views[2].GetMoveFlags(), CEasyLayerView::kMoveTop | CEasyLayerView::kMoveUp);
    layers.SetCurrentLayer(top, 0, 1);
    EXPECT_EQ(views[2].GetMoveFlags(),
              CEasyLayerView::kMoveDown | CEasyLayerView::kMoveBottom | CEasyLayerView::kMoveTop);
    layers.SetCurrentLayer(frame, 0, 1);
    views[1].Update(0, nullptr);
    EXPECT_FALSE(views[1].CanDeleteLayer()) << "frames are never deleted from the tab";
    EXPECT_TRUE(views[1].IsCurrentLayerListed());
    layers.SetCurrentLayer(text, 0, 1);
    views[4].Update(0, nullptr);
    EXPECT_TRUE(views[4].CanDeleteLayer());
    const bool add[] = {true, false, true, true, false};
    for (int m = 0; m < 5; ++m) EXPECT_EQ(views[m].CanAddLayer(), add[m]) << m;
  });
}

TEST(EasyLayerView, SelectingShowsAHiddenLayerUnlessKeptAndTheDefaultIsTheTopRow) {
  WithLists([](ListApp &, CPageWindow *, QVPageDocument &page, Views &views) {
    QVLayerArray &layers = *page.GetLayerArray();
    QVLayer *paper = Add(page, QVKIND_RASTER_V3, "paper");
    QVLayer *hidden = Add(page, QVKIND_RASTER_V3, "hidden");
    Add(page, QVKIND_TONE, "tone");
    QVLayer *upper = Add(page, QVKIND_TONE, "upper tone");
    layers.SetCurrentLayer(paper, 0, 1);
    hidden->SetVisibility(0);
    views[2].SelectLayer(hidden, 1, 1);
    EXPECT_EQ(layers.GetCurrentLayer(), hidden);
    EXPECT_FALSE(hidden->IsVisibility());
    views[2].SelectLayer(hidden, 1, 0);
    EXPECT_TRUE(hidden->IsVisibility());

    CEasyLayerView &tones = views[3];
    tones.Update(0, nullptr);
    upper->SetVisibility(0);
    EXPECT_TRUE(tones.SelectDefaultLayer(1));
    EXPECT_EQ(layers.GetCurrentLayer(), upper);
    EXPECT_FALSE(upper->IsVisibility()) << "the default choice keeps a hidden layer hidden";
    EXPECT_FALSE(tones.SelectDefaultLayer(1)) << "the current layer is listed already";
  });
}

}  // namespace easylayerview_test
