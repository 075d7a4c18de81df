// A new tone layer made from outside on a virtual X server: everything selected, the selection
// launcher's new-tone button clicked, a density and a line count typed into the simple tone dialog, OK;
// the page saved and read back holds a tone layer with those values, named after them. And a tone over a
// picture's rectangle, saved and exported as a TIFF image.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "app/palettes/layerpalette.h"
#include "core/tones/qvtonelayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace tonelayer_test {

// The simple tone dialog (252 x 146 dialog units): its density and line count edits, OK.
const QvStartupQuestion kDensity{"Tone", "", 252, 146, RECT{60, 7, 100, 19}};
const QvStartupQuestion kLines{"Tone", "", 252, 146, RECT{60, 23, 100, 35}};
const QvStartupQuestion kToneOk{"Tone", "OK", 252, 146, RECT{140, 125, 190, 139}};

struct SavedTone {
  int found = 0, density = 0;
  double line = 0;
  std::string name;
  // The mask's drawn part, in page pixels.
  UCRect mask;
};

SavedTone ReadTone(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  UCFilePath file(path.c_str());
  SavedTone out;
  if (!page.OnOpenDocument(file)) return out;
  QVLayerArray *layers = page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i)
    if (auto *tone = dynamic_cast<QVToneLayer *>(layers->GetLayer(i))) {
      out.found = 1;
      out.density = tone->GetTone().GetDensity();
      out.line = tone->GetTone().GetLine();
      out.name = tone->GetName().GetStr();
      if (UCVOffscreen *image = tone->GetOffscreenImage()) {
        tone->DecodeStoredImage();
        image->GetExtentRect(out.mask, nullptr);
      }
    }
  return out;
}

class ToneLayerJourney : public QvProgramJourney {
 protected:
  ToneLayerJourney() : QvProgramJourney("tonelayer") {}
  // The launcher's last button, the first launcher grey in the column below fromY, clicked; the simple
  // tone dialog answered with the density and line count. False, with the failure recorded, when a step
  // did not come.
  bool MakeTone(const QImage &shot, int button, int fromY, const char *density, const char *lines) {
    QvXInput &x = X();
    int top = 0;
    for (int y = fromY; y < fromY + 300 && y < shot.height() && !top; ++y) {
      const QRgb c = shot.pixel(button, y);
      if (qBlue(c) < qRed(c) + 40 && qGray(c) < 235 && !QvDark(c)) top = y;
    }
    if (!top) {
      ADD_FAILURE() << "no launcher row below the selection";
      return false;
    }
    x.Move(button, top + 12);
    QvXInput::Pause(300);
    x.Click(button, top + 12);
    const Window dialog = x.AwaitByName(kToneOk.name);
    if (!dialog) {
      ADD_FAILURE() << "no simple tone dialog";
      return false;
    }
    TypeInto(dialog, kDensity, density);
    TypeInto(dialog, kLines, lines);
    Screen().Shot("tone_dialog");
    if (!QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kToneOk})) {
      ADD_FAILURE() << "the tone dialog stayed";
      return false;
    }
    QvXInput::Pause(800);
    Screen().Shot("toned");
    return true;
  }
  // Clicks into the dialog's edit, clears it and types.
  void TypeInto(Window dialog, const QvStartupQuestion &edit, const char *text) {
    QvXInput &x = X();
    const POINT at = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &edit});
    x.Click(at.x, at.y);
    QvXInput::Pause(200);
    x.Key(XK_End);
    for (int k = 0; k < 8; ++k) x.Key(XK_BackSpace);
    x.Type(text);
    QvXInput::Pause(200);
  }
};

TEST_P(ToneLayerJourney, ANewToneLayerFromTheSelectionLauncherKeepsTheTypedValues) {
  const std::string saved = Home().Tmp() + "/toned.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);
    x.Move((paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2);
    x.Key(XK_a, {XK_Control_L});
    QvXInput::Pause(500);
    const QImage selected = s.Shot("all_selected");
    // The launcher centres its ten 30-pixel buttons under the selection (near the view's bottom when the
    // selection reaches it); the new tone layer is the last. Its face is the first grey below the paper
    // in its column (the crop marks are blue).
    ASSERT_TRUE(MakeTone(selected, (paper.left + paper.right) / 2 + 30 * 4 + 15, paper.bottom + 4, "70", "42.5"));
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.Quit(f);
    EXPECT_TRUE(s.DeclineKeepingTheStory());
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }
  const SavedTone tone = ReadTone(saved);
  ASSERT_TRUE(tone.found) << "the saved page has no tone layer";
  EXPECT_EQ(tone.density, 70);
  EXPECT_DOUBLE_EQ(tone.line, 42.5);
  EXPECT_NE(tone.name.find("70"), std::string::npos) << tone.name;
}

// A page of one picture, as imported: white with a black rectangle, 600 pixels per inch.
const UCRect kRectangle(600, 800, 1400, 1600);

void WritePicturePage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> picture(UCVOffscreen::CreateOffscreen(32),
                                                                    UCVOffscreen::DeleteOffscreen);
  picture->Create(ucGetVirtualMemory(), 2000, 2400, 600);
  {
    UCVOffscreenAutoLock lock(picture.get(), 1);
    picture->RectFill(picture->GetRect(), 0, UCVOffscreen::ccrWhite32Bit);
    picture->RectFill(kRectangle, 0, UCVOffscreen::ccrBlack32Bit);
  }
  QVPageDocument page;
  page.ShowProgress(0);
  ASSERT_EQ(page.CreateNewPageFromOffscreen(picture.get(), "picture", 1), 1);
  // The picture's painted area, kept as a selection layer.
  QVLayer *area = page.CreateNewLayer(2000, 2400, 1, 600, "rectangle", QVKIND_SELECT_AREA, 0);
  ASSERT_TRUE(area && area->GetOffscreenImage());
  {
    UCVOffscreenAutoLock lock(area->GetOffscreenImage(), 1);
    area->GetOffscreenImage()->RectFill(kRectangle, 0, UCVOffscreen::ccrBlack32Bit);
  }
  page.InsertLayer(area, -1, 0);
  page.SetDocumentFilePath(UCFilePath(path.c_str()));
  ASSERT_TRUE(page.OnSaveDocument(nullptr));
}

// The picture's rectangle selected from the page's selection layer, the picture hidden by its eye in the layer palette, a
// tone layer of 30 % at 60 lines made from the selection launcher: the saved page holds the tone over the
// rectangle, and the exported image is about 30 % ink inside it and white outside.
TEST_P(ToneLayerJourney, AToneOverTheSelectedRectangleIsSavedAndExported) {
  const std::string page = Home().Tmp() + "/picture.qpg", saved = Home().Tmp() + "/toned.qpg";
  WritePicturePage(page);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {page}, 40000);
  ASSERT_GT(f.width, 0);
  QvXInput::Pause(1000);
  const QImage opened = s.Shot("opened");
  // The rectangle on the screen: along the frame's middle row, right of the tool palette, the paper's
  // white and then the picture's black; up and down from there while it stays black.
  const int middle = f.y + f.height / 2;
  int left = f.x + 80;
  while (left < f.x + f.width / 2 && !QvWhite(opened.pixel(left, middle))) ++left;
  int black = left;
  while (black < f.x + f.width / 2 && !QvDark(opened.pixel(black, middle))) ++black;
  ASSERT_LT(black, f.x + f.width / 2) << "no picture on the frame's middle row";
  int right = black;
  while (QvDark(opened.pixel(right + 1, middle))) ++right;
  int top = middle, bottom = middle;
  while (top > f.y && QvDark(opened.pixel(black + 2, top - 1))) --top;
  while (bottom < f.y + f.height - 1 && QvDark(opened.pixel(black + 2, bottom + 1))) ++bottom;
  const int inside = (black + right) / 2;

  // Selection, to Select: the selection from the page's selection layer, which holds the rectangle.
  s.OpenMenu(f, QvPageScreen::kSelectionTitleX, "selection_menu");
  for (int i = 0; i < 8; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  QvXInput::Pause(1000);
  const QImage selected = s.Shot("rectangle_selected");

  // The picture, the page's top raster row in the layer palette, is hidden by its eye.
  const Window palette = x.AwaitByName("Layers");
  ASSERT_TRUE(palette) << "no layer palette";
  const QvXWindow p = x.Geometry(palette);
  int cx = 0, cy = 0;
  ASSERT_TRUE(QvLayerPaletteClient(selected, p, cx, cy)) << "no opacity edit in the palette";
  const QvLayerRows rows{cx + 1, cy + CLayerPalette::kBarHeight + CLayerPalette::kSplitter + 1};
  x.Click(rows.EyeX(), rows.Y(0));
  QvXInput::Pause(800);
  const QImage hidden = s.Shot("picture_hidden");

  // The launcher centred under the selection: its last button makes a tone layer.
  ASSERT_TRUE(MakeTone(hidden, inside + 30 * 4 + 15, bottom + 2, "30", "60"));
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
  const std::string exported = s.ExportImage(f, Home().Tmp() + "/exported");
  ASSERT_FALSE(exported.empty()) << "File, Export wrote no image";
  s.Quit(f);
  EXPECT_TRUE(s.DeclineKeepingTheStory());
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";

  const SavedTone tone = ReadTone(saved);
  ASSERT_TRUE(tone.found) << "the saved page has no tone layer";
  EXPECT_EQ(tone.density, 30);
  EXPECT_DOUBLE_EQ(tone.line, 60);
  EXPECT_NEAR(tone.mask.left, kRectangle.left, 4);
  EXPECT_NEAR(tone.mask.top, kRectangle.top, 4);
  EXPECT_NEAR(tone.mask.right, kRectangle.right, 4);
  EXPECT_NEAR(tone.mask.bottom, kRectangle.bottom, 4);

  const QvSavedLayer image = QvExportedImage(exported);
  QvSaveInk(image, "tonelayer_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0)) + "_export.png");
  ASSERT_EQ(image.width, 2000) << exported;
  ASSERT_EQ(image.height, 2400);
  UCRect core = kRectangle;
  core.InflateRect(-8, -8);
  EXPECT_NEAR(QvMeanInk(image, core), 0.30, 0.06) << "the tone's ink inside the rectangle";
  UCRect around = kRectangle;
  around.InflateRect(8, 8);
  long outside = 0;
  for (int y = 0; y < image.height; ++y)
    for (int px = 0; px < image.width; ++px)
      outside += image.Ink(px, y) > 128 && !around.PtInRect(UCPoint(px, y));
  EXPECT_EQ(outside, 0) << "exported ink outside the rectangle";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ToneLayerJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace tonelayer_test
