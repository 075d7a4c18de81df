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

// The lock covers both the cursor move and the read, and ends on return. x is the column and y the
// row.
uint8_t pixelOf(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->Get8BitColor();
}

TEST(BrushPattern, DocumentRoundTripReadsImagesOnDemand) {
  QvPatternFolders dir;
  CBrushPattern saved;
  saved.SetName("Leaf");
  // Coverage is 64 wide and stored row by row, so this is row 5, column 7, index 327. It is read
  // back below as pixel (7, 5), which would catch swapped axes.
  saved.GetCoverage()[5 * 64 + 7] = 200;
  saved.Changed();
  const UCFilePath path = dir.Path("leaf.brp");
  saved.Save(path);
  CBrushPattern read;
  read.Open(path);
  EXPECT_STREQ(read.GetName(), "Leaf");
  EXPECT_EQ(read.GetBitDepth(), 8);
  EXPECT_GT(read.m_thumbnailPos, 0);
  // The thumbnail comes before the image in the file, and opening records where both start without
  // reading the image.
  EXPECT_GT(read.m_imagePos, read.m_thumbnailPos);
  EXPECT_GT(read.m_imageSize, 0);
  EXPECT_EQ(read.GetImagePattern()->GetPatternOffscreen(), nullptr);  // not read on opening
  ASSERT_EQ(read.EnsureImageLoaded(), 1);
  UCVOffscreen *image = read.GetImagePattern()->GetPatternOffscreen();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(pixelOf(image, 7, 5), 200);
  EXPECT_EQ(pixelOf(image, 0, 0), 0);
  // Releasing drops the pixels but keeps the path and positions, so the thumbnail can still be
  // read afterwards.
  read.ReleaseImage();
  EXPECT_EQ(read.GetImagePattern()->GetPatternOffscreen(), nullptr);
  EXPECT_EQ(read.LoadThumbnail(), 1);
  ASSERT_NE(read.GetThumbnail(), nullptr);
  EXPECT_EQ(read.GetThumbnail()->GetWidth(), 64);

  // A copy reads the images from the same file.
  CBrushPattern copy;
  copy.Assign(read);
  EXPECT_STREQ(copy.GetFilePath(), path);
  EXPECT_EQ(copy.EnsureImageLoaded(), 1);

  // Renaming writes the document over its own file.
  read.SetName("Oak");
  // The image of this object was released above, so the pixels have to come out of the very file
  // being overwritten. The 200 read back below shows that they survive.
  read.Save(path);
  CBrushPattern renamed;
  renamed.Open(path);
  EXPECT_STREQ(renamed.GetName(), "Oak");
  ASSERT_EQ(renamed.EnsureImageLoaded(), 1);
  EXPECT_EQ(pixelOf(renamed.GetImagePattern()->GetPatternOffscreen(), 7, 5), 200);
}

TEST(BrushPattern, AnEmptyNameIsStoredAsTheDefaultText) {
  QvPatternFolders dir;
  CBrushPattern saved;
  saved.Changed();
  saved.Save(dir.Path("unnamed.brp"));
  UCString fallback;
  fallback.LoadStringA(15543);
  // Saving puts the default text into the document in memory too, not just into the file.
  EXPECT_STREQ(saved.GetName(), fallback);
  CBrushPattern read;
  read.Open(dir.Path("unnamed.brp"));
  EXPECT_STREQ(read.GetName(), fallback);
}

TEST(BrushPattern, DamagedDocumentsRaiseAndLeaveAnEmptyDocument) {
  QvPatternFolders dir;
  dir.Tip("good.brp", "Good");
  std::ifstream in(dir.Native("good.brp"), std::ios::binary);
  // The broken files are cut from the bytes of one good document, so each case differs from a
  // readable file in one respect only.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Case {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in the name", bytes.substr(0, 20)},
      {"another type", "XXXX" + bytes.substr(4)},
      {"newer major version", bytes.substr(0, 4) + std::string("\xFF\xFF", 2) + bytes.substr(6)},
  };
  for (const Case &c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // Open reads them.
    std::ofstream(dir.Native("bad.brp"), std::ios::binary | std::ios::trunc) << c.bytes;
    CBrushPattern pattern;
    EXPECT_THROW(pattern.Open(dir.Path("bad.brp")), UCException) << c.what;
    EXPECT_STREQ(pattern.GetName(), "") << c.what;
    EXPECT_EQ(pattern.EnsureImageLoaded(), 0) << c.what;
  }
  // The image section cut off: opening still works from the header, the image cannot be read.
  std::ofstream(dir.Native("cut.brp"), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 50);
  CBrushPattern cut;
  if (cut.OpenDocument(dir.Path("cut.brp"))) {
    EXPECT_EQ(cut.EnsureImageLoaded(), 0);
  }
  CBrushPattern missing;
  EXPECT_THROW(missing.Open(dir.Path("none.brp")), UCException);
}

TEST(BrushPattern, HeadNamesMenusAndTheUserSetFolder) {
  QvPatternFolders dir;
  UCString text;
  // Kinds 0 to 3 have a name; the values just outside, 4 and -1, are refused.
  for (int kind = 0; kind < 4; ++kind) {
    EXPECT_TRUE(LoadBrushHeadTypeName(text, kind));
    EXPECT_FALSE(text.IsEmpty()) << kind;
  }
  EXPECT_FALSE(LoadBrushHeadTypeName(text, 4));
  EXPECT_FALSE(LoadBrushHeadTypeName(text, -1));

  std::vector<UINT> checkedIds;
  // The chooser answers in place of a user and notes which items carry a check mark.
  winDriverSetMenuChooser([&](HMENU menu, POINT, UINT) -> UINT {
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
      if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) checkedIds.push_back(GetMenuItemID(menu, i));
    return 63001;
  });
  const std::vector<UCString> texts{"One", "Two", "Three"};
  HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Item ids start at 63000, so the answer 63001 is index 1 and the checked index 2 shows up as
  // 63002.
  EXPECT_EQ(TrackStringMenu(0, POINT{5, 5}, owner, 0, texts, 2), 1);
  EXPECT_EQ(checkedIds, (std::vector<UINT>{63002}));
  winDriverSetMenuChooser([](HMENU, POINT, UINT) -> UINT { return 0; });
  // A chooser answer of 0 means nothing was picked and gives -1. Checked index 7 lies past the
  // three texts and must do no harm.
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
  // The dab is examined after the circle is gone, so it must not depend on the pattern it was
  // drawn with.
  CBrushShapeParam::ReleasePattern(circle);
  ASSERT_NE(dab, nullptr);
  {
    // The inner block ends the lock before DeleteOffscreen runs.
    UCVOffscreenAutoLock lock(dab, 0);
    dab->MoveCursor(20, 20);
    // The mask drops the top byte, leaving the three colour bytes to compare.
    EXPECT_EQ(dab->Get24BitColor() & 0xFFFFFF, 0u) << "ink at the centre";
    dab->MoveCursor(2, 2);
    EXPECT_EQ(dab->Get24BitColor() & 0xFFFFFF, 0xFFFFFFu) << "paper in the corner";
  }
  UCVOffscreen::DeleteOffscreen(dab);

  shape.m_headType = 3;
  // Head type 3 gets nothing from MakePattern, so the image tip is taken from a CBrushPattern
  // instead.
  EXPECT_EQ(shape.MakePattern(), nullptr);
  CBrushPattern tip;
  tip.GetCoverage()[32 * 64 + 32] = 255;
  tip.Changed();
  UCImagePattern *image = tip.GetImagePattern();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(tip.GetImagePattern(), image) << "made once";
  int w = 0, h = 0;
  image->GetPatternOffscreenSize(&w, &h);
  EXPECT_EQ(w, 64);
  UCVOffscreen *tipImage = image->GetPatternOffscreen();
  // Declared after tip, so it is destroyed first and unlocks while the image still exists.
  UCVOffscreenAutoLock lock(tipImage, 0);
  tipImage->MoveCursor(32, 32);
  EXPECT_EQ(tipImage->Get8BitColor(), 255);
  // The left neighbour stays 0, so the one covered pixel is neither spread nor shifted.
  tipImage->MoveCursor(31, 32);
  EXPECT_EQ(tipImage->Get8BitColor(), 0);
}

}  // namespace
