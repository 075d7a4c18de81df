/*
 * Checks tone folders in two ways: the descriptor through real files in a MaterialTree, and the
 * icon through the pixels of a memory bitmap. The file tests write or compare raw bytes, so Read,
 * Write and Create are held to the format itself and not just to each other. Drawn renders into a
 * white picture, and the last test compares such pictures with one another and with
 * CreateToneFolderIconBitmap. Each test builds its own tree or pictures, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/materials/testsupport/materialtree.h"
#include "app/materials/tonefolder.h"
#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "platform/win/windows.h"

namespace tonefolder_test {

using Bytes = std::vector<unsigned char>;

TEST(ToneFolder, TheDescriptorIsEightBytesLowByteFirstAndRewritingTheIconKeepsTheKind) {
  MaterialTree tree;
  tree.Folder("f");
  // Two 32-bit numbers: icon index 5, then kind 2, which is TONEFOLDER_LOCKED.
  UCTestFolder::WriteBytes(tree.Native("f/tzw.fif"), Bytes{5, 0, 0, 0, 2, 0, 0, 0});
  CToneFolder folder;
  folder.SetDescriptorPath(tree.Path("f/tzw.fif"));
  EXPECT_TRUE(folder.GetFolderPath() == tree.Path("f"));
  folder.Read();
  EXPECT_EQ(folder.GetIconIndex(), 5);
  EXPECT_TRUE(folder.IsLocked());
  // 300 is 0x12C, so it spills into the second byte: 0x2C, 1. It lies beyond the 22 icons of the
  // table and is still stored as given.
  folder.SetIconIndex(300);
  folder.Write();
  EXPECT_EQ(UCTestFolder::ReadBytes(tree.Native("f/tzw.fif")), (Bytes{0x2C, 1, 0, 0, 2, 0, 0, 0}));

  // Seven bytes are no descriptor.
  UCTestFolder::WriteBytes(tree.Native("f/tzw.fif"), Bytes{1, 0, 0, 0, 2, 0, 0});
  EXPECT_THROW(folder.Read(), UCException);
}

TEST(ToneFolder, CreateRefusesAnExistingPathAndLeavesNoFolderWhenTheDescriptorCannotBeWritten) {
  MaterialTree tree;
  tree.File("taken/keep.tne", "tone");
  CToneFolder folder;
  EXPECT_FALSE(folder.Create(tree.Path("taken"), 3));
  EXPECT_FALSE(std::filesystem::exists(tree.Native("taken/tzw.fif")));

  ASSERT_TRUE(folder.Create(tree.Path("made"), 3));
  // The last four bytes are 0 because this object has neither read a kind nor been given one.
  EXPECT_EQ(UCTestFolder::ReadBytes(tree.Native("made/tzw.fif")), (Bytes{3, 0, 0, 0, 0, 0, 0, 0}));
  CToneFolder found(tree.Path("made"));
  ASSERT_TRUE(found.FindDescriptor());
  EXPECT_EQ(found.GetIconIndex(), 3);

  // A folder name that leaves no room for the descriptor's name in a path.
  const std::string base = tree.Native("");
  // The folder's own path still fits under kMaxPathBytes, but "/tzw.fif" adds eight bytes and
  // passes it.
  const std::string longName(static_cast<size_t>(UCFilePath::kMaxPathBytes) - base.size() - 2, 'n');
  CToneFolder tooLong;
  EXPECT_THROW(tooLong.Create(tree.Path(longName), 0), UCException);
  EXPECT_FALSE(std::filesystem::exists(tree.Native(longName)));
}

TEST(ToneFolder, FindDescriptorTakesAnyFifFileAndNothingElse) {
  MaterialTree tree;
  // The length is given because the text would otherwise end at its first zero byte.
  tree.File("a/other.fif", std::string("\x07\0\0\0\0\0\0\0", 8));
  tree.File("b/notes.txt");
  tree.Folder("b/sub.fif");
  CToneFolder a(tree.Path("a")), b(tree.Path("b")), missing(tree.Path("none")), empty;
  ASSERT_TRUE(a.FindDescriptor());
  EXPECT_EQ(a.GetIconIndex(), 7);
  EXPECT_TRUE(a.GetDescriptorPath() == tree.Path("a/other.fif"));
  EXPECT_FALSE(b.FindDescriptor());
  EXPECT_FALSE(missing.FindDescriptor());
  EXPECT_FALSE(empty.FindDescriptor());
}

// The pixels of a 64 x 64 white picture after the draw.
std::vector<uint32_t> Drawn(int index, int locked) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 64;
  // A negative height stores the top row first, so pixel (x, y) is found at y * 64 + x.
  info.bmiHeader.biHeight = -64;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  RECT all{0, 0, 64, 64};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawToneFolderIcon(dc, all, index, locked);
  // GDI may hold drawing back in a batch; the bits are read directly below, so it must be finished
  // first.
  GdiFlush();
  std::vector<uint32_t> out(static_cast<const uint32_t *>(bits), static_cast<const uint32_t *>(bits) + 64 * 64);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  for (uint32_t &p : out) p &= 0xFFFFFFu;
  return out;
}

TEST(ToneFolder, TheIconIsCentredOverItsBackgroundAndTheLockMarkSitsOnItsLowerLeft) {
  // The icons are 32 x 32: centred in 64 x 64 they cover 16..47.
  const std::vector<uint32_t> plain = Drawn(0, 0), locked = Drawn(0, 1), none = Drawn(22, 1);
  HBITMAP alone = CreateToneFolderIconBitmap(0, RGB(255, 255, 255));
  ASSERT_NE(alone, nullptr);
  BITMAP b{};
  GetObjectA(alone, sizeof b, &b);
  ASSERT_EQ(b.bmWidth, 32);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, alone);
  int differing = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
      const COLORREF c = inside ? GetPixel(dc, x - 16, y - 16) : RGB(255, 255, 255);
      // A COLORREF has red in its low byte, the picture has it in bits 16 to 23: red 0x0000FF
      // becomes 0xFF0000.
      const uint32_t expected = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      if (plain[static_cast<size_t>(y * 64 + x)] != expected) ++differing;
    }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(alone);
  EXPECT_EQ(differing, 0);

  // The mark changes pixels only in the icon's lower left corner; an index outside the table draws nothing.
  int changed = 0, outside = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const size_t i = static_cast<size_t>(y * 64 + x);
      if (plain[i] == locked[i]) continue;
      ++changed;
      // The corner allowed is x 16..31 and y 32..47, a quarter of the icon.
      if (x < 16 || y >= 48 || x >= 32 || y < 32) ++outside;
    }
  EXPECT_GT(changed, 20);
  EXPECT_EQ(outside, 0);
  // Index 22 is one past the last icon, and the lock mark asked for with it stays away too.
  EXPECT_EQ(none, std::vector<uint32_t>(64 * 64, 0xFFFFFFu));
}

}  // namespace tonefolder_test
