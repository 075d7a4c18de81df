#include "app/tools/brushpattern.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/controls/testsupport/patternfolders.h"
#include "app/tools/brushparam.h"
#include "app/tools/brushrender.h"
#include "common/base/ucexception.h"
#include "common/bitmap/ucbitmap.h"
#include "common/brush/ucpattern.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/window/ucgdi.h"
#include "platform/win/menu/winmenu.h"

namespace {

TEST(BrushPattern, RoundTripKeepsNameDepthAndPicture) {
  QvPatternFolders dir;
  CBrushPattern saved;
  saved.SetName("Leaf");
  saved.SetBitDepth(24);
  saved.GetCoverage()[5 * 64 + 7] = 200;
  const UCFilePath path = dir.Path("leaf.brp");
  saved.Save(path);
  CBrushPattern read;
  read.Open(path);
  EXPECT_STREQ(read.GetName(), "Leaf");
  EXPECT_EQ(read.GetBitDepth(), 24);
  EXPECT_EQ(read.GetCoverage()[5 * 64 + 7], 200);
  EXPECT_EQ(read.GetCoverage()[0], 0);
}

TEST(BrushPattern, DamagedDocumentsRaiseAndChangeNothing) {
  QvPatternFolders dir;
  const UCFilePath good = dir.Tip("good.brp", "Good");
  std::ifstream in(dir.Native("good.brp"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Case {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in the picture", bytes.substr(0, bytes.size() - 100)},
      {"another magic", "XXXX" + bytes.substr(4)},
      {"bit depth 7", bytes.substr(0, bytes.size() - 4096 - 4) + std::string("\x07\0\0\0", 4) + bytes.substr(bytes.size() - 4096)},
  };
  for (const Case &c : cases) {
    std::ofstream(dir.Native("bad.brp"), std::ios::binary | std::ios::trunc) << c.bytes;
    CBrushPattern pattern;
    pattern.SetName("Kept");
    EXPECT_THROW(pattern.Open(dir.Path("bad.brp")), UCException) << c.what;
    EXPECT_STREQ(pattern.GetName(), "Kept") << c.what;
  }
  CBrushPattern missing;
  EXPECT_THROW(missing.Open(dir.Path("none.brp")), UCException);
}

TEST(BrushPattern, ScanReadsTipsInPathOrderAndSkipsUnreadableOnes) {
  QvPatternFolders dir;
  dir.Folder("set/sub");
  dir.Tip("set/b.brp", "Bee", 10, 24);
  dir.Tip("set/a.brp", "Ay");
  dir.Tip("set/sub/c.brp", "Sea");
  std::ofstream(dir.Native("set/broken.brp")) << "not a tip";
  std::ofstream(dir.Native("set/note.txt")) << "text";
  std::vector<PATTERNFILEINFO> flat, deep;
  ASSERT_TRUE(ScanPatternFolder(dir.Path("set"), flat, 0));
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_STREQ(flat[0].name, "Ay");
  EXPECT_EQ(flat[0].kind, 3);
  EXPECT_STREQ(flat[1].name, "Bee");
  EXPECT_EQ(flat[1].bitDepth, 24);
  ASSERT_TRUE(ScanPatternFolder(dir.Path("set"), deep, 1));
  EXPECT_EQ(deep.size(), 3u);
  std::vector<PATTERNFILEINFO> none;
  EXPECT_FALSE(ScanPatternFolder(dir.Path("missing"), none, 0));
}

TEST(BrushPattern, HeadNamesMenusAndTheUserSetFolder) {
  QvPatternFolders dir;
  UCString text;
  for (int kind = 0; kind < 4; ++kind) {
    EXPECT_TRUE(LoadBrushHeadTypeName(text, kind));
    EXPECT_FALSE(text.IsEmpty()) << kind;
  }
  EXPECT_FALSE(LoadBrushHeadTypeName(text, 4));
  EXPECT_FALSE(LoadBrushHeadTypeName(text, -1));

  std::vector<UINT> checkedIds;
  winDriverSetMenuChooser([&](HMENU menu, POINT, UINT) -> UINT {
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
      if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) checkedIds.push_back(GetMenuItemID(menu, i));
    return 63001;
  });
  const std::vector<UCString> texts{"One", "Two", "Three"};
  HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(TrackStringMenu(0, POINT{5, 5}, owner, 0, texts, 2), 1);
  EXPECT_EQ(checkedIds, (std::vector<UINT>{63002}));
  winDriverSetMenuChooser([](HMENU, POINT, UINT) -> UINT { return 0; });
  EXPECT_EQ(TrackStringMenu(0, POINT{5, 5}, owner, 0, texts, 7), -1);
  winDriverSetMenuChooser(nullptr);
  DestroyWindow(owner);

  UCFilePath folder;
  SetUserBrushPatternFolderForTests(dir.Path("BrushPattern"));
  ASSERT_TRUE(GetUserBrushPatternSubFolder(folder));
  UCString own;
  own.LoadStringA(4790);
  UCFilePath expected = dir.Path("BrushPattern");
  expected.CatSubPath(own);
  EXPECT_STREQ(folder, expected);
}

TEST(BrushPattern, HeadDabAndImageTip) {
  QvPatternFolders dir;
  CBrushShapeParam shape;
  EXPECT_EQ(shape.m_cornerCount, 3);
  EXPECT_EQ(shape.m_corners[1].x, -30);
  EXPECT_EQ(shape.GetHeadPattern(), nullptr);
  PREVIEWGEOMETRY geometry;
  geometry.width = 40;
  geometry.height = 40;
  UCPattern *circle = shape.MakePattern();
  ASSERT_NE(circle, nullptr);
  UCVOffscreen *dab = RenderHeadPattern(geometry, circle, 20, 255, 255);
  CBrushShapeParam::ReleasePattern(circle);
  ASSERT_NE(dab, nullptr);
  {
    UCVOffscreenAutoLock lock(dab, 0);
    dab->MoveCursor(20, 20);
    EXPECT_EQ(dab->Get24BitColor() & 0xFFFFFF, 0u) << "ink at the centre";
    dab->MoveCursor(2, 2);
    EXPECT_EQ(dab->Get24BitColor() & 0xFFFFFF, 0xFFFFFFu) << "paper in the corner";
  }
  UCVOffscreen::DeleteOffscreen(dab);

  shape.m_headType = 3;
  EXPECT_EQ(shape.MakePattern(), nullptr);
  CBrushPattern tip;
  tip.GetCoverage()[32 * 64 + 32] = 255;
  UCImagePattern *image = tip.GetImagePattern();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(tip.GetImagePattern(), image) << "made once";
  int w = 0, h = 0;
  image->GetPatternOffscreenSize(&w, &h);
  EXPECT_EQ(w, 64);
  UCVOffscreen *tipImage = image->GetPatternOffscreen();
  UCVOffscreenAutoLock lock(tipImage, 0);
  tipImage->MoveCursor(32, 32);
  EXPECT_EQ(tipImage->Get8BitColor(), 255);
  tipImage->MoveCursor(31, 32);
  EXPECT_EQ(tipImage->Get8BitColor(), 0);
}

}  // namespace
