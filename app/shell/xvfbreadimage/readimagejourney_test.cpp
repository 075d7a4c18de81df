// A picture placed by hand, driven from outside on a virtual X server: File, Import, Import Image of a
// black picture; the placement's frame dragged away from the page's middle with the mouse and its
// bottom-right corner dragged out; Enter applies it; the page saved. The saved layer holds the picture
// where the screen showed it, at the size it was given, and the open dialog's preview of it shows the
// picture.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>

#include "core/layers/qvlayerarray.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/xvfbreadimage/readimagejourney.h"

namespace readimagejourney_test {

class ReadImageJourney : public QvReadImageJourney {
 protected:
  ReadImageJourney() : QvReadImageJourney("readimagejourney") {}
};

TEST_P(ReadImageJourney, APictureMovedAndScaledWithTheMouseIsSavedWhereItWasPut) {
  const std::string picture = BlackPicture(), saved = Home().Tmp() + "/placed/placed.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QV_START_ON_PAPER(program, f, paper);
  const int cx = (paper.left + paper.right) / 2;

  ASSERT_TRUE(ImportImage(f, picture));
  const QvBox start = AwaitPicture(paper);
  ASSERT_GT(start.Width(), 60) << "the picture did not come in at the page's middle";
  EXPECT_NEAR((start.left + start.right) / 2, cx, 2) << "not centred on what the view shows of the page";

  // Moved by a drag inside the frame.
  const int dx = -start.Width() / 2, dy = start.Height() / 2;
  const QvBox after = DragDarkBox(start, dx, dy, "moved");
  ASSERT_NEAR(after.left, start.left + dx, 2) << "the drag did not move the picture";

  // Scaled by its bottom-right corner dragged out.
  const int grow = 30;
  DragLine(after.right - 3, after.bottom - 3, after.right - 3 + grow, after.bottom - 3 + grow, 80);
  const QImage scaled = s.AwaitShot("scaled", [&](const QImage &shot) {
    return QvDarkAround(shot, after.left + after.Width() / 4, after.top + after.Height() / 4).Width() >=
           after.Width() + grow / 2;
  });
  const QvBox placed = QvDarkAround(scaled, after.left + after.Width() / 4, after.top + after.Height() / 4);
  ASSERT_GE(placed.Width(), after.Width() + grow / 2) << "the corner drag did not scale the picture";

  x.Key(XK_Return);
  QvSettle(x);
  const QImage applied = s.Shot("applied");
  const QvBox kept = QvDarkAround(applied, placed.left + placed.Width() / 4, placed.top + placed.Height() / 4);
  EXPECT_NEAR(kept.Width(), placed.Width(), 2) << "the placement's end changed the picture";
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";

  // File, Open in the saved page's folder, the page chosen in the list: its preview shows the picture.
  const Window open = QvOpenTyped(x, Home().Tmp() + "/placed");
  ASSERT_TRUE(open) << "no open dialog";
  s.Shot("open_folder");
  const POINT row = QvQuestionButtonCentre(x, QvShownQuestion{open, &kQvOpenList});
  x.Click(row.x, row.y);
  QvSettle(x);
  // The page file sorts after its picture.
  x.Key(XK_End);
  const QvXWindow od = x.Geometry(open);
  // The preview's page, above its texts.
  const QvBox pane{od.x + 20, od.y + od.height * 52 / 100, od.x + od.width * 45 / 100, od.y + od.height * 77 / 100};
  // The rows of the preview crossed by a black run narrower than the paper: the picture's, not the
  // paper's outline (as wide as the paper, or a pixel) nor the blue frame and crop marks.
  auto pictureRows = [&](const QImage &shot) {
    int rows = 0;
    for (int y = pane.top; y <= pane.bottom; ++y) {
      int run = 0, widest = 0;
      for (int x = pane.left; x <= pane.right; ++x) {
        const QRgb c = shot.pixel(x, y);
        run = qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60 ? run + 1 : 0;
        if (run > widest && run < 60) widest = run;
      }
      rows += widest >= 8;
    }
    return rows;
  };
  const QImage &previewed = s.AwaitShot("open_preview", [&](const QImage &shot) { return pictureRows(shot) >= 5; });
  EXPECT_GE(pictureRows(previewed), 5) << "the open dialog's preview does not show the picture";
  x.Key(XK_Escape);
  QvXWait::Poll([&] { return x.StackIndex(open) < 0; }, 5000);
  s.QuitProgram(program, f);

  QvSavedPage page(saved);
  ASSERT_TRUE(page.opened) << saved;
  QVLayerArray *layers = page.page.GetLayerArray();
  QVLayer *layer = nullptr;
  for (int i = 0; i < layers->GetCount(); ++i)
    if (std::string(layers->GetLayer(i)->GetName().GetStr()) == "black") layer = layers->GetLayer(i);
  ASSERT_TRUE(layer) << "no layer of the picture in the saved page";
  // The picture came in centred on the page at its own size (600 per inch, as the page): the screen's
  // scale is its width over what the screen showed of it.
  const double perScreen = double(kQvBlackPictureWidth) / (start.Width() + 1);
  const int pageWidth = page.page.GetPageInfo()->GetWidthAsPixel(), pageHeight = page.page.GetPageInfo()->GetHeightAsPixel();
  UCRect drawn;
  ASSERT_TRUE(layer->GetOffscreenImage());
  layer->GetOffscreenImage()->GetExtentRect(drawn, nullptr);
  drawn = layer->LayerToPage(drawn);
  const double tolerance = 3 * perScreen + 2;
  EXPECT_NEAR(drawn.left, (pageWidth - kQvBlackPictureWidth) / 2 + (placed.left - start.left) * perScreen, tolerance);
  EXPECT_NEAR(drawn.top, (pageHeight - kQvBlackPictureHeight) / 2 + (placed.top - start.top) * perScreen, tolerance);
  EXPECT_NEAR(drawn.Width(), (placed.Width() + 1) * perScreen, tolerance);
  EXPECT_NEAR(drawn.Height(), (placed.Height() + 1) * perScreen, tolerance);
  EXPECT_EQ(layer->GetBitCount(), 2) << "the remembered depth of a first import";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ReadImageJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace readimagejourney_test
