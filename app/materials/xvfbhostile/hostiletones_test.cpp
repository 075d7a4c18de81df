// The material palette on a virtual X server lists a folder of damaged and extreme tone files: the tone
// reader's fuzz seeds without their mode byte, each cut short, and circular gradations stretched past
// any number. The list fills, its pictures are drawn, and the palette lives on. Runs in its own process,
// as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/materialpalette.h"
#include "app/materials/materialview.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "core/tones/qvtone.h"
#include "platform/win/testsupport/pumploop.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A circular gradation whose stretch is as given, saved as a material file.
void StretchedCircle(const MaterialTree &tree, const std::string &relative, double flatness) {
  QVTone tone;
  tone.SetName("stretched");
  tone.SetToneType(QVTone::TONE_GRADATION);
  tone.SetGradationType(2);
  tone.SetCircleFlatness(flatness);
  UCFilePath path = tree.Path(relative);
  tone.OnSaveDocument(&path);
}

TEST(HostileTonesOnScreen, AFolderOfDamagedAndExtremeTonesIsListedWithoutHarm) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  WinDriverMonitor screen{{0, 0, 800, 600}, {0, 0, 800, 600}};
  winDriverSetMonitors(&screen, 1);
  const char *source = std::getenv("QV_SOURCE_DIR");
  ASSERT_TRUE(source);
  winDriverSubstituteFace("MS UI Gothic",
                          winDriverAddFont((std::string(source) + "/platform/win/testdata/DejaVuSansMono.ttf").c_str()));
  ShellHome home;
  HostApp app;
  int listed = 0, files = 0;
  bool alive = false;
  QImage shot;
  app.body = [&](HostApp &host) {
    MaterialTree tree;
    tree.ToneFolder("User/Tone", 1, 0);
    tree.Folder("User/Tone/hostile");
    for (const auto &seed : fs::directory_iterator(fs::path(source) / "fuzz/seeds/tonefile")) {
      const std::string bytes = ReadAll(seed.path());
      if (bytes.size() < 2) continue;
      const std::string name = seed.path().filename().string();
      WriteAll(tree.Native("User/Tone/hostile/" + name + ".tne"), bytes.substr(1));
      WriteAll(tree.Native("User/Tone/hostile/" + name + "_cut.tne"), bytes.substr(1, bytes.size() / 2));
      files += 2;
    }
    for (double flatness : {std::nan(""), 1e300, -1e300}) {
      StretchedCircle(tree, "User/Tone/hostile/circle" + std::to_string(files) + ".tne", flatness);
      ++files;
    }
    auto *palette = new CMaterialPalette;
    host.AddPalette(palette);
    const RECT r{20, 20, 780, 580};
    palette->Create(host.frame, &r);
    ShowWindow(*palette, SW_SHOW);
    palette->ShowFolder(tree.Path("User/Tone/hostile"));
    CMaterialView &view = *palette->GetMaterialView();
    // Every file is listed, the broken ones too; the worker then draws each picture.
    QvPumpUntil([&] { return view.GetItemCount() > 0 && !view.GetWorker().IsRunning(); }, 20000);
    listed = view.GetItemCount();
    const auto drawn = [&] {
      shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
      RECT list;
      GetWindowRect(view, &list);
      int lit = 0;
      for (int y = list.top + 4; !shot.isNull() && y < list.bottom - 4; ++y)
        for (int xx = list.left + 4; xx < list.right - 4; ++xx) lit += qGray(shot.pixel(xx, y)) < 128;
      return lit > 200;
    };
    QvPumpUntil(drawn, 10000);
    alive = IsWindow(*palette) && IsWindow(view);
  };
  ASSERT_EQ(RunApplication(app), 0);
  // Beside the test's build folder, where the test runs.
  EXPECT_TRUE(!shot.isNull() && shot.save("hostile_tones_listed.png"));
  EXPECT_TRUE(alive);
  EXPECT_EQ(listed, files) << "every file has its cell, the refused ones too";
}

}  // namespace
