/*
 * Checks template layers and their file links with byte archives, files in temporary folders and
 * small bitmaps. The bitmaps use a resolution at which corner positions in millimetres can be
 * worked out by hand. Archive tests write a layer at a chosen version, set the same version on a
 * fresh layer and read the bytes back into it. Link tests drive QVOrgFileManager directly and
 * change the file's size or its time separately, so that each kind of change is noticed by itself.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvtemplatelayer.h"
#include "core/layers/testsupport/qvtestimage.h"

namespace qvtemplatelayer_test {

namespace {

constexpr double kRes = 254;  // 10 pixels a millimetre

QVBytes Written(QVLayer &layer, uint16_t version) {
  layer.SetSerializeVersion(version);
  auto ar = qvStoringArchive();
  layer.Write(*ar);
  return qvStoredBytes(*ar);
}

// The colour's top byte is full coverage, which is what the pixel checks look at when they shift
// by 24.
void Ink(UCVOffscreen *image, const UCRect &r) { image->RectFill(r, 0, 0xFF000000u); }

TEST(QVTemplateLayer, WithoutASourceTheSectionIsZeroAndReadingMakesOne) {
  QVTestMain main;
  QVTemplateLayer layer;
  layer.Create(64, 64, 32, kRes, "tpl");
  Ink(layer.GetOffscreenImage(), UCRect(10, 20, 30, 50));
  // A twin with the same picture; written at 0x300, it gives the size without a template section.
  QVTemplateLayer plain;
  plain.Create(64, 64, 32, kRes, "tpl");
  Ink(plain.GetOffscreenImage(), UCRect(10, 20, 30, 50));
  // Only the int 0 follows the raster section (inside its own section frame).
  const QVBytes with = Written(layer, 0x500), without = Written(plain, 0x300);
  // The section frame and the int 0 are all that the template adds.
  EXPECT_EQ(with.size(), without.size() + 8);

  QVTemplateLayer back;
  back.SetSerializeVersion(0x500);
  back.Read(*qvLoadingArchive(with));
  ASSERT_TRUE(back.GetOrgImage());
  // The source made on reading is cut to the inked box: 30 - 10 = 20 wide and 50 - 20 = 30 high.
  EXPECT_EQ(back.GetOrgImage()->GetWidth(), 20);
  EXPECT_EQ(back.GetOrgImage()->GetHeight(), 30);
  UCPointD c[4];
  back.GetTransformPoint(c);
  EXPECT_DOUBLE_EQ(c[0].x, 1.0);
  EXPECT_DOUBLE_EQ(c[0].y, 2.0);
  EXPECT_DOUBLE_EQ(c[2].x, 3.0);
  EXPECT_DOUBLE_EQ(c[2].y, 5.0);
  EXPECT_EQ(back.GetLayerCategory(), 1u);
  EXPECT_FALSE(back.IsCommonLayer());
}

TEST(QVTemplateLayer, SourceFiltersAndLinkRoundTrip) {
  QVTestMain main;
  UCTestFolder folder;
  // The link records paths, size and times, so 123 arbitrary bytes can stand for a picture.
  UCTestFolder::WriteBytes(folder.Native("pic.png"), std::vector<unsigned char>(123, 7));
  QVTemplateLayer layer;
  layer.Create(32, 32, 32, kRes, "tpl");
  QVTestImage pic = qvTestImage(32, 16, 8, kRes);
  Ink(pic.get(), UCRect(0, 0, 4, 4));
  // 300 differs from the picture's own 254, so the later resolution check proves that the argument
  // decides, not the image.
  layer.SetOrgImage(pic.get(), 300, 4);
  const UCPointD corners[4] = {UCPointD(1, 2), UCPointD(1, 9), UCPointD(8, 9), UCPointD(8, 2)};
  layer.SetTransformPoint(corners, 1);
  QVLayerFilterData filter;
  layer.SetFilterData(3, 1, filter);
  layer.SetWhiteTrans(1);
  // The file lies inside the base folder, so a relative path is stored and both paths take part in
  // the round trip.
  layer.GetOrgFile().UpdateMember(UCFilePath(folder.Path().c_str()), UCFilePath(folder.Native("pic.png").c_str()));
  layer.SetOrgFileNoUpdate(1);

  for (uint16_t version : {0x500, 0x400}) {
    const QVBytes bytes = Written(layer, version);
    QVTemplateLayer back;
    back.SetSerializeVersion(version);
    back.Read(*qvLoadingArchive(bytes));
    ASSERT_TRUE(back.GetOrgImage()) << version;
    EXPECT_TRUE(UCVOffscreen::IsEqual(back.GetOrgImage(), layer.GetOrgImage()));
    EXPECT_EQ(back.GetOrgImage()->GetResolution(), 300.0);
    UCPointD c[4];
    back.GetTransformPoint(c);
    EXPECT_EQ(c[1], corners[1]);
    EXPECT_EQ(back.GetFixRatio(), 1);
    int enabled = 0;
    QVLayerFilterData f;
    back.GetFilterData(3, enabled, f);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(back.GetWhiteTrans(), 1);
    EXPECT_EQ(back.GetOrgFileColorSpace(), 4);
    const QVOrgFileManager &a = layer.GetOrgFile(), &b = back.GetOrgFile();
    EXPECT_EQ(std::string(b.absolutePath), folder.Native("pic.png"));
    EXPECT_EQ(std::string(b.relativePath), std::string(a.relativePath));
    EXPECT_FALSE(b.relativePath.IsEmpty());
    EXPECT_EQ(b.fileSize, 123);
    EXPECT_EQ(b.writeTime.tm_year, a.writeTime.tm_year);
    EXPECT_EQ(b.writeTime.tm_mday, a.writeTime.tm_mday);
    EXPECT_EQ(b.writeTime.tm_sec, a.writeTime.tm_sec);
    EXPECT_EQ(b.createTime.tm_min, a.createTime.tm_min);
    EXPECT_EQ(b.noUpdate, 1);
    // Colours read from files gain full coverage, so the read layer's bytes are the stable ones.
    const QVBytes stable = Written(back, version);
    QVTemplateLayer again;
    again.SetSerializeVersion(version);
    again.Read(*qvLoadingArchive(stable));
    EXPECT_TRUE(Written(again, version) == stable);

    // With the last 40 bytes gone, reading must report an error and must not leave a half-read
    // source on the layer.
    QVBytes cut(bytes.begin(), bytes.end() - 40);
    QVTemplateLayer damaged;
    damaged.SetSerializeVersion(version);
    EXPECT_NE(qvErrorOf([&] { damaged.Read(*qvLoadingArchive(cut)); }), 0);
    EXPECT_FALSE(damaged.GetOrgImage());
  }
}

TEST(QVTemplateLayer, NoticesChangesOfTheLinkedFile) {
  UCTestFolder folder;
  const std::string file = folder.Native("pic.png");
  UCTestFolder::WriteBytes(file, std::vector<unsigned char>(100, 1));
  // Access and write times are pinned to one second so that the write time can be put back after
  // an edit.
  const struct timespec fixed[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), fixed, 0), 0);
  QVOrgFileManager link;
  link.UpdateMember(UCFilePath(), UCFilePath(file.c_str()));
  EXPECT_TRUE(link.relativePath.IsEmpty());
  EXPECT_EQ(link.CheckExistOrgFile(), 1);
  EXPECT_EQ(link.CheckUpdateOrgFile(), 0);

  ASSERT_EQ(truncate(file.c_str(), 50), 0);  // size only
  // Truncating also moves the write time; restoring it leaves the size, 100 against 50, as the
  // sole difference.
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), fixed, 0), 0);
  EXPECT_EQ(link.CheckUpdateOrgFile(), 1);
  // Linking again takes over the current size and time, so the file counts as unchanged until the
  // next edit.
  link.UpdateMember(UCFilePath(), UCFilePath(file.c_str()));
  EXPECT_EQ(link.CheckUpdateOrgFile(), 0);
  const struct timespec later[2] = {{1600000100, 0}, {1600000100, 0}};  // time only
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
  EXPECT_EQ(link.CheckUpdateOrgFile(), 1);
  unlink(file.c_str());
  // A deleted file does not count as changed, so a caller needs CheckExistOrgFile to tell it from
  // an untouched one.
  EXPECT_EQ(link.CheckUpdateOrgFile(), 0);
  EXPECT_EQ(link.CheckExistOrgFile(), 0);
}

TEST(QVTemplateLayer, RelativeToAbsPath) {
  UCTestFolder a, b;
  UCTestFolder::WriteBytes(a.Native("pic.png"), {1});
  QVOrgFileManager link;
  // Setting the path directly leaves the relative path empty.
  link.absolutePath.SetFullPath(a.Native("pic.png").c_str());
  EXPECT_EQ(link.RelativeToAbsPath(UCFilePath(b.Path().c_str())), 1);  // no relative path: kept
  EXPECT_EQ(std::string(link.absolutePath), a.Native("pic.png"));
  link.UpdateMember(UCFilePath(a.Path().c_str()), UCFilePath(a.Native("pic.png").c_str()));
  ASSERT_FALSE(link.relativePath.IsEmpty());
  // Folder b holds no pic.png, yet the result is 1: the path is rebuilt without requiring the file
  // to exist.
  EXPECT_EQ(link.RelativeToAbsPath(UCFilePath(b.Path().c_str())), 1);
  EXPECT_EQ(std::string(link.absolutePath), b.Native("pic.png"));
}

TEST(QVTemplateLayer, SettingMakeOrgOffscrOnAnEmptyImage) {
  QVTestMain main;
  QVTemplateLayer layer;
  layer.Create(64, 64, 8, kRes, "tpl");
  layer.SettingMakeOrgOffscr();
  ASSERT_TRUE(layer.GetOrgImage());
  EXPECT_EQ(layer.GetOrgImage()->GetBitCount(), 32);
  // With nothing drawn there is no inked box to cut out; the source is 256 by 256, not the layer's
  // 64 by 64, and its corners reach 256 / 10 = 25.6 mm.
  EXPECT_EQ(layer.GetOrgImage()->GetWidth(), 256);
  EXPECT_EQ(layer.GetOrgImage()->GetHeight(), 256);
  UCPointD c[4];
  layer.GetTransformPoint(c);
  EXPECT_EQ(c[0], UCPointD(0, 0));
  EXPECT_DOUBLE_EQ(c[2].x, 25.6);
  EXPECT_DOUBLE_EQ(c[2].y, 25.6);
  // A second call must keep the same image and corners, or an existing placement would be lost.
  UCVOffscreen *first = layer.GetOrgImage();
  layer.SettingMakeOrgOffscr();
  EXPECT_EQ(layer.GetOrgImage(), first);
  UCPointD again[4];
  layer.GetTransformPoint(again);
  EXPECT_EQ(again[2], c[2]);
}

TEST(QVTemplateLayer, SetOrgImage2OfAnotherSizeCopiesTheCommonPart) {
  QVTestMain main;
  QVTemplateLayer layer;
  layer.Create(20, 20, 32, kRes, "tpl");
  Ink(layer.GetOffscreenImage(), UCRect(0, 0, 20, 20));
  // Held by a plain pointer because SetOrgImage2 takes it over; deleting it here would free it
  // twice.
  UCVOffscreen *pic = UCVOffscreen::CreateOffscreen(32);
  pic->Create(ucGetVirtualMemory(), 10, 30, kRes);
  Ink(pic, UCRect(0, 0, 10, 30));
  layer.SetOrgImage2(pic, kRes, 4);  // handed over
  // The common part of 20 by 20 and 10 by 30 is 10 by 20. Pixel (5, 15) lies inside it; (15, 5)
  // lies to its right, was inked before and must now be clear.
  EXPECT_NE(qvTestPixel(layer.GetOffscreenImage(), 5, 15) >> 24, 0u);
  EXPECT_EQ(qvTestPixel(layer.GetOffscreenImage(), 15, 5) >> 24, 0u);
  UCPointD c[4];
  layer.GetTransformPoint(c);
  // The corners span the whole source, 1 by 3 mm, although the layer image has room for just 20 of
  // its 30 rows.
  EXPECT_DOUBLE_EQ(c[2].x, 1.0);
  EXPECT_DOUBLE_EQ(c[2].y, 3.0);
  EXPECT_EQ(layer.GetFixRatio(), 1);
  ASSERT_TRUE(layer.GetOrgImage());
  EXPECT_EQ(layer.GetOrgImage()->GetHeight(), 30);
}

TEST(QVTemplateLayer, SettingReadImageInfoFillsThePlacementRecords) {
  QVTestMain main;
  QVTemplateLayer layer;
  layer.Create(20, 20, 8, kRes, "tpl");  // no page: corners go to pixels at the layer's 254 dpi
  UCVOffscreen *pic = UCVOffscreen::CreateOffscreen(32);
  pic->Create(ucGetVirtualMemory(), 10, 30, kRes);
  layer.SetOrgImage2(pic, kRes, 4);
  // Two values fall between pixels to show rounding to the nearest: 1.04 mm is 10.4 pixels and
  // gives 10, while 5.06 mm is 50.6 and gives 51.
  const UCPointD mm[4] = {{1.04, 2}, {1, 5.06}, {4, 5}, {4, 2}};
  layer.SetTransformPoint(mm, 0);
  _SETDATAINFO data;
  _IMPORTIMAGEFILE_INFO info;
  UCPointD points[4];
  // The corners are written through this pointer, so it must refer to four points before the call.
  data.points = points;
  layer.SettingReadImageInfo(data, info);
  // The caller owns the copy; this holder frees it even when a later assertion leaves the test.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> copy(data.image, UCVOffscreen::DeleteOffscreen);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), layer.GetOrgImage());
  EXPECT_EQ(copy->GetHeight(), 30);
  EXPECT_STREQ(data.name.GetStr(), "tpl");
  EXPECT_EQ((std::vector<int>{data.pointKind, data.opaqueFill, data.transformOption, data.immediate}),
            (std::vector<int>{4, 0, 1, 0}));
  EXPECT_EQ(points[0], UCPointD(10, 20));
  EXPECT_EQ(points[1], UCPointD(10, 51));
  EXPECT_EQ(points[2], UCPointD(40, 50));
  // The bit count expected here is the layer's 8, not the source image's 32.
  EXPECT_EQ((std::vector<double>{double(info.layerKind), info.resolution, double(info.bitCount), double(info.draft),
                                 double(info.monoTraceType), double(info.threshold), double(info.whiteTrans)}),
            (std::vector<double>{1283, kRes, 8, 1, 0, 128, 0}));
}

}  // namespace

}  // namespace qvtemplatelayer_test
