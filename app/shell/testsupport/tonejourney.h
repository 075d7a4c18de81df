// Tone layers made on the running program from outside: the simple tone dialog answered from the
// selection launcher's new-tone button, and the tone layers of a saved page read back. Include it after
// every other header: it brings in Xlib through layerpalettescreen.h.
#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"

#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"
#include "app/shell/testsupport/layerpalettescreen.h"

// A page of one 32-bit picture at 600 pixels per inch, white, with the rectangle black when inked, and
// a selection layer holding the rectangle.
inline void QvWriteSelectionPage(const std::string &path, int width, int height, const UCRect &rectangle, bool inked) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> picture(UCVOffscreen::CreateOffscreen(32),
                                                                    UCVOffscreen::DeleteOffscreen);
  picture->Create(ucGetVirtualMemory(), width, height, 600);
  {
    UCVOffscreenAutoLock lock(picture.get(), 1);
    picture->RectFill(picture->GetRect(), 0, UCVOffscreen::ccrWhite32Bit);
    if (inked) picture->RectFill(rectangle, 0, UCVOffscreen::ccrBlack32Bit);
  }
  QVPageDocument page;
  page.ShowProgress(0);
  ASSERT_EQ(page.CreateNewPageFromOffscreen(picture.get(), "picture", 1), 1);
  QVLayer *area = page.CreateNewLayer(width, height, 1, 600, "rectangle", QVKIND_SELECT_AREA, 0);
  ASSERT_TRUE(area && area->GetOffscreenImage());
  {
    UCVOffscreenAutoLock lock(area->GetOffscreenImage(), 1);
    area->GetOffscreenImage()->RectFill(rectangle, 0, UCVOffscreen::ccrBlack32Bit);
  }
  page.InsertLayer(area, -1, 0);
  page.SetDocumentFilePath(UCFilePath(path.c_str()));
  ASSERT_TRUE(page.OnSaveDocument(nullptr));
}

struct QvSavedTone {
  int density = 0;
  double line = 0;
  std::string name;
  // The mask's drawn part, in page pixels.
  UCRect mask;
};

// The page's tone layers, bottom first.
inline std::vector<QvSavedTone> QvReadTones(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<QvSavedTone> out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i)
    // Raster layers share the tone layer's class; the kind tells them apart.
    if (auto *tone = dynamic_cast<QVToneLayer *>(layers->GetLayer(i)); tone && tone->GetLayerType() == QVKIND_TONE) {
      QvSavedTone t{tone->GetTone().GetDensity(), tone->GetTone().GetLine(), tone->GetName().GetStr(), UCRect()};
      if (UCVOffscreen *image = tone->GetOffscreenImage()) {
        tone->DecodeStoredImage();
        image->GetExtentRect(t.mask, nullptr);
        t.mask = tone->LayerToPage(t.mask);
      }
      out.push_back(t);
    }
  return out;
}

class QvToneJourney : public QvProgramJourney {
 protected:
  explicit QvToneJourney(std::string shotPrefix) : QvProgramJourney(std::move(shotPrefix)) {}

  // The simple tone dialog (252 x 146 dialog units): its density and line count edits, OK.
  static inline const QvStartupQuestion kDensity{"Tone", "", 252, 146, RECT{60, 7, 100, 19}};
  static inline const QvStartupQuestion kLines{"Tone", "", 252, 146, RECT{60, 23, 100, 35}};
  static inline const QvStartupQuestion kToneOk{"Tone", "OK", 252, 146, RECT{140, 125, 190, 139}};

  // The launcher's last button, the first launcher grey in the column below fromY, clicked; the simple
  // tone dialog answered with the density and line count. False, with the failure recorded, when a step
  // did not come.
  bool MakeTone(const QImage &shot, int button, int fromY, const char *density, const char *lines) {
    QvXInput &x = X();
    const auto launcherTop = [&](const QImage &on) {
      for (int y = fromY; y < fromY + 300 && y < on.height(); ++y) {
        const QRgb c = on.pixel(button, y);
        if (qBlue(c) < qRed(c) + 40 && qGray(c) < 235 && !QvDark(c)) return y;
      }
      return 0;
    };
    // A loaded machine draws the launcher some time after the selection it follows.
    int top = launcherTop(shot);
    if (!top) QvXWait::Poll([&] { return (top = launcherTop(x.Screen())) != 0; }, 10000);
    if (!top) {
      ADD_FAILURE() << "no launcher row below the selection";
      return false;
    }
    x.Move(button, top + 12);
    QvSettle(x);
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
    QvSettle(x);
    Screen().Shot("toned");
    return true;
  }

  // The page's top raster row in the layer palette hidden by its eye; the screen after, or an empty
  // image, with the failure recorded, when the palette did not show.
  // With `hidden`, the screen is taken once it passes that test (or the time is up).
  QImage HideTopRasterRow(const QImage &shot, const std::function<bool(const QImage &)> &hidden = {}) {
    QvXInput &x = X();
    const Window palette = x.AwaitByName("Layers");
    int cx = 0, cy = 0;
    if (!palette || !QvLayerPaletteClient(shot, x.Geometry(palette), cx, cy)) {
      ADD_FAILURE() << "no layer palette with its opacity edit";
      return {};
    }
    const QvLayerRows rows(cx, cy);
    x.Click(rows.EyeX(), rows.Y(0));
    if (hidden) return Screen().AwaitShot("picture_hidden", hidden);
    QvSettle(x);
    return Screen().Shot("picture_hidden");
  }

  // The saved page holds one tone layer of the density and line count whose mask is the rectangle (page
  // pixels, within 4), and the exported image, of the page's size, is about density % ink inside it
  // and has none outside; the export's ink is left as png for the eye.
  void ExpectToneOver(const std::string &saved, const std::string &exported, const UCRect &rectangle, int width,
                      int height, int density, double line, const std::string &png) {
    const std::vector<QvSavedTone> tones = QvReadTones(saved);
    ASSERT_EQ(tones.size(), 1u) << "the saved page's tone layers";
    const QvSavedTone &tone = tones[0];
    EXPECT_EQ(tone.density, density);
    EXPECT_DOUBLE_EQ(tone.line, line);
    EXPECT_NEAR(tone.mask.left, rectangle.left, 4);
    EXPECT_NEAR(tone.mask.top, rectangle.top, 4);
    EXPECT_NEAR(tone.mask.right, rectangle.right, 4);
    EXPECT_NEAR(tone.mask.bottom, rectangle.bottom, 4);

    const QvSavedLayer image = QvExportedImage(exported);
    QvSaveInk(image, png);
    ASSERT_EQ(image.width, width) << exported;
    ASSERT_EQ(image.height, height);
    UCRect core = rectangle;
    core.InflateRect(-8, -8);
    EXPECT_NEAR(QvMeanInk(image, core), density / 100.0, 0.06) << "the tone's ink inside the rectangle";
    UCRect around = rectangle;
    around.InflateRect(8, 8);
    long outside = 0;
    for (int y = 0; y < image.height; ++y)
      for (int px = 0; px < image.width; ++px)
        outside += image.Ink(px, y) > 128 && !around.PtInRect(UCPoint(px, y));
    EXPECT_EQ(outside, 0) << "exported ink outside the rectangle";
  }
};
