// The material palette's commands driven from outside on a virtual X server as a person would: the
// palette shown from the Window menu, the user's tone folder chosen in its tree, a tone pasted onto the
// page with the palette's paste button, the user's material folder chosen and a picture material pasted
// from the palette's own menu; the page saved and read back holds the tone layer and the material's layer.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialpalette.h"
#include "app/materials/materialview.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtonelayer.h"
#include "platform/ulw/ulfile.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/materialpalettescreen.h"

namespace palettecommands_test {

class PaletteCommandsJourney : public QvProgramJourney {
 protected:
  PaletteCommandsJourney() : QvProgramJourney("palettecommands") {}
};

// The program's form of a path of the file system.
UCFilePath ProgramPath(const std::string &native) {
  std::string path;
  EXPECT_TRUE(ulPathFromNative(native.c_str(), path)) << native;
  return UCFilePath(path.c_str());
}

// A picture material: a grey picture with a black square, described as an image of its folder.
void WritePictureMaterial(const std::string &folder, const char *name) {
  std::filesystem::create_directories(folder);
  QImage image(1600, 1200, QImage::Format_Grayscale8);
  image.fill(200);
  for (int y = 300; y < 900; ++y)
    for (int x = 500; x < 1100; ++x) image.scanLine(y)[x] = 0;
  ASSERT_TRUE(image.save(QString::fromStdString(folder + "/picture.jpg"), "JPG", 95));
  QVTestMain core;
  MATERIALFOLDERINFO info;
  info.materialKind = MATERIAL_KIND_IMAGE;
  info.name = name;
  info.descriptorPath = ProgramPath(folder + "/" + MATERIAL_DESCRIPTOR_NAME);
  info.mainFilePath = ProgramPath(folder + "/picture.jpg");
  info.Write();
}

// The tree's rows in client coordinates of the palette: the first row's middle and the rows' pitch, a
// line of the tree's 16-pixel face and two pixels, below the tool bar.
constexpr int kTreeRowPitch = 16 + 2, kTreeRow0 = 26 + kTreeRowPitch / 2, kTreeTextX = 60;

TEST_P(PaletteCommandsJourney, ATonePastedByTheButtonAndAMaterialByThePaletteMenuAreSavedWithThePage) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const std::string saved = Home().Tmp() + "/pasted/pasted.qpg";
  std::string toneName;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_TRUE(x.AwaitByName("Material", 5000)) << "no material palette at the first start";

    // The person's own tone and picture material, put in the folders the first start made.
    const std::string tones = QvUserToneFolder(Home().Data());
    ASSERT_FALSE(tones.empty()) << "no user tone folder after the first start";
    const char *source = std::getenv("QV_SOURCE_DIR");
    ASSERT_TRUE(source);
    const std::string seed = ShellHome::ReadFile(std::string(source) + "/fuzz/seeds/tonefile/current_halftone");
    ASSERT_GT(seed.size(), 1u);
    ShellHome::WriteFile(tones + "/dots.tne", seed.substr(1));
    {
      QVTestMain core;
      QVTone tone;
      UCFilePath path = ProgramPath(tones + "/dots.tne");
      ASSERT_TRUE(tone.OnOpenDocument(path));
      toneName = static_cast<const char *>(tone.GetName());
    }
    const std::string materials = std::filesystem::path(tones).parent_path().string() + "/Material";
    WritePictureMaterial(materials + "/square", "Square");

    // Window, Material hides the palette and shows it again.
    for (int round = 0; round < 2; ++round) {
      s.OpenMenu(f, QvPageScreen::kWindowTitleX, "window_menu");
      for (int i = 0; i < kQvMaterialWindowItem; ++i) x.Key(XK_Down);
      x.Key(XK_Return);
      QvXWait::Poll([&] { return (x.FindByName("Material") != 0) != (round == 0); }, 5000);
      if (round == 0) {
        EXPECT_FALSE(x.FindByName("Material")) << "Window, Material left the palette shown";
      }
    }
    const Window palette = x.AwaitByName("Material");
    ASSERT_TRUE(palette) << "the Window menu showed no material palette";
    QvSettle(x);
    QvXWindow q;
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvRaiseMaterialPalette(x, s, palette, GetParam() == QvTestWm::kNone, q, cx, cy, "palette"));
    POINT items{};
    ASSERT_TRUE(QvMaterialViewCorner(s.Last(), cx, cy, items)) << "no list beside the material tree";
    QvBox view{items.x, items.y, q.x + q.width - 30, q.y + q.height - 40};
    const int cellW = CMaterialView::MetricsOf(2).cellWidth;
    POINT first{items.x + cellW / 2, items.y + 20};

    // The user's tone folder, the tone root's second row, chosen in the tree: its one tone is listed.
    {
      const QImage before = s.Shot("before_user_tones");
      x.Click(cx + kTreeTextX, cy + kTreeRow0 + 2 * kTreeRowPitch);
      EXPECT_TRUE(s.AwaitChange(before, view, 100)) << "choosing the user's tone folder changed no list";
      QvSettle(x);
      s.Shot("user_tones");
    }
    x.Click(first.x, first.y);
    QvSettle(x);
    s.Shot("tone_selected");

    // The paste button (the first at the client's 2, 2) puts the tone onto the page as a tone layer: a
    // row more in the layer palette. Without a selection the layer covers nothing yet.
    const Window layerPalette = x.AwaitByName("Layers");
    ASSERT_TRUE(layerPalette) << "no layer palette";
    const QvXWindow lp = x.Geometry(layerPalette);
    const QvBox rows{lp.x, lp.y + 40, lp.x + lp.width, lp.y + lp.height};
    {
      const QImage before = s.Shot("before_tone_paste");
      x.Click(cx + 12, cy + 12);
      EXPECT_TRUE(s.AwaitChange(before, rows, 100)) << "the pasted tone made no layer";
      QvSettle(x);
      s.Shot("tone_pasted");
    }

    // The tone root folded by its button; the user's material folder, the third root, chosen.
    x.Click(cx + 14, cy + kTreeRow0);
    QvSettle(x);
    {
      const QImage before = s.Shot("tones_folded");
      x.Click(cx + kTreeTextX, cy + kTreeRow0 + 2 * kTreeRowPitch);
      EXPECT_TRUE(s.AwaitChange(before, view, 100)) << "choosing the user's materials changed no list";
      QvSettle(x);
      // The list's split follows the tree's labels, which the fold made fewer.
      ASSERT_TRUE(QvMaterialViewCorner(s.Shot("user_materials"), cx, cy, items)) << "no list beside the material tree";
      view.left = items.x;
      first = POINT{items.x + cellW / 2, items.y + 20};
    }
    x.Click(first.x, first.y);
    QvSettle(x);
    s.Shot("material_selected");

    // The palette's menu button (the last of the row, at 278, 2): its first row pastes the material.
    {
      const QImage before = s.Shot("before_material_paste");
      x.Click(cx + 288, cy + 12);
      x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU");
      QvSettle(x);
      s.Shot("palette_menu");
      x.Key(XK_Down);
      x.Key(XK_Return);
      const QvBox paper = FindPaper(f);
      EXPECT_TRUE(s.AwaitChange(before, paper, 400)) << "the pasted material did not show on the page";
      QvSettle(x);
      s.Shot("material_pasted");
    }

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }

  // Read back: a tone layer with the pasted tone and a raster layer named after the material.
  QvSavedPage page(saved);
  ASSERT_TRUE(page.opened) << saved;
  QVLayerArray &layers = *page.page.GetLayerArray();
  int toned = 0, pictures = 0;
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *layer = layers.GetLayer(i);
    if (auto *tone = dynamic_cast<QVToneLayer *>(layer))
      toned += std::string(static_cast<const char *>(tone->GetTone().GetName())) == toneName;
    pictures += std::string(static_cast<const char *>(layer->GetName())) == "Square";
  }
  EXPECT_EQ(toned, 1) << "no tone layer of the pasted tone in the saved page";
  EXPECT_EQ(pictures, 1) << "no layer of the pasted material in the saved page";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PaletteCommandsJourney,
                         ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace palettecommands_test
