/*
 * Checks how the write settings start out, take their source size from a page, and pass through
 * the settings store and the archive form. Each round trip fills one object with values unlike the
 * defaults, writes it, and reads it into a fresh object. The remaining cases feed partial, shorter
 * or cut-off input and check which fields fall back to defaults, which keep their value, and that
 * a failed read changes nothing.
 */
#include "core/documents/qvwritesettings.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvarchivetest.h"

namespace {

TEST(QVWriteSettings, StartsFromTheExportPreset) {
  QVWriteSettings w;
  EXPECT_EQ(w.m_zoom, 0);
  EXPECT_EQ(w.m_dstWidth.GetUnit(), 2);
  EXPECT_EQ(w.m_dstWidth.GetResolution(), 600);
  EXPECT_EQ(w.m_details.m_area, 2u);
  EXPECT_EQ(w.m_details.m_mergeLayer, 1);
  EXPECT_EQ(w.m_details.m_outputResolution, 600);
}

TEST(QVWriteSettings, SourceSizeFromThePage) {
  QVPageInfo page;
  page.SetBaseResolution(350);
  QVWriteSettings w;
  // Resolution 72 is a marker: SetSrcSize replaces the unit and value of this length but must
  // leave its resolution alone.
  w.m_srcTombowWidth = UCLength(1, 2, 72);
  w.SetSrcSize(&page);
  EXPECT_EQ(w.m_srcWidth.GetAs(2), 210);
  EXPECT_EQ(w.m_srcTombowWidth.GetUnit(), 1);
  EXPECT_NEAR(w.m_srcTombowWidth.GetData(), 18.2, 1e-9);
  EXPECT_EQ(w.m_srcTombowWidth.GetResolution(), 72);  // kept
  EXPECT_NEAR(w.m_srcTombowAreaHeight.GetData(), 26.7, 1e-9);
  EXPECT_EQ(w.m_cropWidth.GetData(), 0);
  EXPECT_EQ(w.m_cropWidth.GetUnit(), 1);
  EXPECT_EQ(w.m_srcResolution, 350);
  EXPECT_EQ(w.m_details.m_dimension, 1);
}

TEST(QVWriteSettings, SettingsStore) {
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  QVWriteSettings w;
  // 3 differs from the 1 that a key without this value yields, as the end of this test shows, so a
  // unit that was not stored would be noticed.
  w.m_globalUnit = 3;
  w.m_zoom = 50;
  w.m_sizeBase = 2;
  w.m_dstWidth = UCLength(100, 2, 300);
  w.m_dstResolution = 300;
  w.m_details.m_quality = 60;
  {
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Whole", UCRegKey::kWrite));
    w.RegSetValueA(key);
    key.Close();
  }
  QVWriteSettings back;
  {
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Whole", UCRegKey::kRead));
    back.RegQueryValueA(key);
  }
  EXPECT_EQ(back.m_globalUnit, 3u);
  EXPECT_EQ(back.m_zoom, 50);
  EXPECT_EQ(back.m_sizeBase, 2u);
  // Compares the whole length, so the unit and resolution have to survive as well as the number.
  EXPECT_TRUE(back.m_dstWidth == w.m_dstWidth);
  EXPECT_EQ(back.m_details.m_quality, 60);

  // Without the destination resolution the size cannot be used: size base 0 and zoom 100.
  {
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Partial", UCRegKey::kWrite));
    // The stored zoom of 50 is dropped together with size base 2, so the read below gives 100.
    key.SetValue(50.0, "_WriteZoom");
    key.SetValue(uint32_t{2}, "_WriteSizeBase");
    key.SetValue(w.m_dstWidth, "_WriteDstWidth");
    key.SetValue(w.m_dstWidth, "_WriteDstHeight");
    key.Close();
  }
  QVWriteSettings partial;
  UCRegKey key;
  ASSERT_TRUE(key.Open(root, "Partial", UCRegKey::kRead));
  partial.RegQueryValueA(key);
  EXPECT_EQ(partial.m_sizeBase, 0u);
  EXPECT_EQ(partial.m_zoom, 100);
  EXPECT_EQ(partial.m_globalUnit, 1u);
}

TEST(QVWriteSettings, ArchiveFormRoundTrip) {
  QVWriteSettings w;
  w.m_selection = -5;
  w.m_hostWord4 = 9;
  // Zoom 100 beside size base 3 shows that a stored size base wins: derived from the zoom, as in
  // the older form below, it would be 0.
  w.m_zoom = 100;
  w.m_sizeBase = 3;
  w.m_dstResolution = 1200;
  w.m_details.m_paper = 0;
  w.m_details.m_useSubset = 1;
  w.m_details.m_subsets.AddSubsetEntry(UCString("A"), UCString("x"));
  w.m_details.m_lumoraAttribute[2] = 0;
  w.m_details.m_pngAlphaOutput = 1;
  // Order 8 must be given to the storing and the loading archive alike, or the loader takes the
  // bytes in the wrong order.
  auto out = qvStoringArchive(8);
  w.WriteForSettings(*out);
  QVWriteSettings back;
  auto in = qvLoadingArchive(qvStoredBytes(*out), 8);
  back.ReadForSettings(*in);
  EXPECT_EQ(back.m_selection, -5);
  EXPECT_EQ(back.m_hostWord4, 9u);
  EXPECT_EQ(back.m_sizeBase, 3u);
  EXPECT_EQ(back.m_dstResolution, 1200);
  EXPECT_EQ(back.m_details.m_paper, 0);
  // Added as "A" and looked up as "a": the name has to match in either case after the trip.
  EXPECT_EQ(back.m_details.m_subsets.GetSubsetEntryCount(UCString("a")), 1);
  EXPECT_EQ(back.m_details.m_lumoraAttribute[2], 0);
  EXPECT_EQ(back.m_details.m_pngAlphaOutput, 1);
  // The reader has consumed exactly what the writer produced, so a field missing on one side shows
  // up here.
  EXPECT_EQ(in->GetPosition(), out->GetDataSize());
}

// An archive form that ends after the base group of the output details.
QVBytes EndsAfterBase(double zoom) {
  QVWriteSettings w;
  auto out = qvStoringArchive();
  out->BeginSection();
  *out << int32_t{0} << uint32_t{0} << 600.0 << zoom;
  w.m_details.WriteBaseInfo(*out);
  out->EndSection();
  return qvStoredBytes(*out);
}

TEST(QVWriteSettings, OlderArchiveFormTakesItsDefaults) {
  // The shorter form holds no size base, so it follows from the zoom: 100 gives 0, 75 gives 1.
  for (double zoom : {100.0, 75.0}) {
    QVWriteSettings w;
    // These values differ from the defaults on purpose; otherwise a read that forgot to reset them
    // would pass.
    w.m_details.m_useSubset = 1;
    w.m_details.m_subsets.AddSubset(UCString("gone"));
    w.m_details.m_useLumoraAttribute = 1;
    w.m_details.m_lumoraAttribute[4] = 0;
    w.m_details.m_paper = 0;
    w.m_details.m_quality = 55;
    auto in = qvLoadingArchive(EndsAfterBase(zoom));
    w.ReadForSettings(*in);
    EXPECT_EQ(w.m_details.m_useSubset, 0);
    EXPECT_EQ(w.m_details.m_subsets.GetSubsetCount(), 0);
    EXPECT_EQ(w.m_details.m_useLumoraAttribute, 0);
    EXPECT_EQ(w.m_details.m_lumoraAttribute[4], 1);
    EXPECT_EQ(w.m_details.m_paper, 1);
    EXPECT_EQ(w.m_details.m_quality, 55);  // the plug-in group keeps its values
    EXPECT_EQ(w.m_sizeBase, zoom != 100.0 ? 1u : 0u) << zoom;
  }
}

TEST(QVWriteSettings, DamagedArchiveFormChangesNothing) {
  const QVBytes whole = EndsAfterBase(80);
  QVWriteSettings w;
  w.m_zoom = 33;
  // The four leading values alone take 24 bytes, so a cut at 30 ends the data in the middle of the
  // form.
  auto in = qvLoadingArchive(QVBytes(whole.begin(), whole.begin() + 30));
  EXPECT_EQ(qvErrorOf([&] { w.ReadForSettings(*in); }), UC_ERR_FILE_FORMAT);
  // Still 33 and not the archive's 80: fields may reach the object only once the read has
  // succeeded.
  EXPECT_EQ(w.m_zoom, 33);
}

}  // namespace
