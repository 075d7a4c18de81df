#include "core/documents/qvoutputdetails.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvarchivetest.h"

namespace {

using Preset = void (QVOutputDetails::*)(const QVPageInfo *);
const Preset kPresets[] = {&QVOutputDetails::SetDefault1,     &QVOutputDetails::SetDefault2,
                           &QVOutputDetails::SetDefault3,     &QVOutputDetails::SetDefault4,
                           &QVOutputDetails::SetDefaultPrint, &QVOutputDetails::SetDefaultWrite,
                           &QVOutputDetails::SetDefaultWrite2};

std::string Subsets(const QVOutputDetails &d) {
  std::string out;
  for (int i = 0; i < d.m_subsets.GetSubsetCount(); ++i) {
    UCString text;
    d.m_subsets.GetSubsetName(i, text);
    out += std::string(text.GetStr()) + ":";
    const QVLayerLumoraSubset *s = d.m_subsets.GetAt(i);
    for (int j = 0; j < s->GetSubsetEntryCount(); ++j) {
      s->GetSubsetEntry(j, text);
      out += std::string(text.GetStr()) + ",";
    }
    out += ";";
  }
  return out;
}

// Every field the settings store keeps, as numbers.
std::vector<double> StoredFields(const QVOutputDetails &d) {
  std::vector<double> v = {
      double(d.m_draft), double(d.m_template), double(d.m_finish), double(d.m_paper), double(d.m_tone),
      double(d.m_toneMono), double(d.m_text), double(d.m_tombow), double(d.m_edge), double(d.m_grid),
      double(d.m_pageNumber), double(d.m_storyName), double(d.m_nombre), double(d.m_draftColor),
      double(d.m_templateColor), double(d.m_textColor), double(d.m_otherColor), double(d.m_tombowColor),
      double(d.m_edgeColor), double(d.m_gridColor), double(d.m_pageNumberColor), double(d.m_storyNameColor),
      double(d.m_nombreColor), double(d.m_area), double(d.m_colorMode), double(d.m_monoTraceType),
      double(d.m_monoTraceThreshold), double(d.m_revisionBlack), d.m_revisionBlackValue, double(d.m_revisionWhite),
      d.m_revisionWhiteValue, double(d.m_revisionTrans), double(d.m_toneViewType), double(d.m_toneLineType),
      double(d.m_mergeLayer), double(d.m_useLayerSet), double(d.m_layerClass), double(d.m_outputTextLayer),
      double(d.m_quality), double(d.m_tiffCmykOutput), double(d.m_outputLayerMask), double(d.m_pngAlphaOutput),
      double(d.m_useSubset), double(d.m_useLumoraAttribute), double(d.m_autoColorSetting)};
  for (int32_t f : d.m_lumoraAttribute) v.push_back(f);
  return v;
}

QVOutputDetails Unusual(Preset preset) {
  QVOutputDetails d;
  (d.*preset)(nullptr);
  d.m_toneMono = 1;
  d.m_revisionTrans = 1;
  d.m_revisionBlack = 1;
  d.m_revisionBlackValue = 0.25;
  d.m_otherColor = 1;
  d.m_autoColorSetting = 7;
  d.m_useSubset = 1;
  d.m_subsets.AddSubsetEntry(UCString("Lang"), UCString("ja"));
  d.m_subsets.AddSubsetEntry(UCString("Lang"), UCString("en"));
  d.m_subsets.AddSubset(UCString("Empty"));
  d.m_subsets.AddSubsetEntry(UCString("Colour"), UCString("mono"));
  d.m_useLumoraAttribute = 1;
  d.m_lumoraAttribute[3] = 0;
  d.m_lumoraAttribute[31] = 0;
  return d;
}

TEST(QVOutputDetails, InitStructAndPresets) {
  QVOutputDetails d;
  EXPECT_EQ(d.m_toneLineType, 1);
  EXPECT_EQ(d.m_quality, 100);
  EXPECT_EQ(d.m_lumoraAttribute[0], 1);
  EXPECT_EQ(d.m_outputResolution, 0);
  QVPageInfo page;
  page.EnableDimension(1);
  d.m_subsets.AddSubset(UCString("kept"));
  d.m_useLumoraAttribute = 1;
  d.SetDefaultPrint(&page);
  EXPECT_EQ(d.m_dimension, 1);
  EXPECT_EQ(d.m_tombow, 1);
  EXPECT_EQ(d.m_pageNumber, 1);
  EXPECT_EQ(d.m_draft, 0);
  EXPECT_EQ(d.m_area, 1u);
  EXPECT_EQ(d.m_monoTraceType, -1);
  EXPECT_EQ(d.m_monoTraceThreshold, 127);
  EXPECT_EQ(d.m_outputResolution, 600);
  EXPECT_EQ(d.m_subsets.GetSubsetCount(), 1);  // presets leave subsets and attributes alone
  EXPECT_EQ(d.m_useLumoraAttribute, 1);
  d.SetDefault1(nullptr);
  EXPECT_EQ(d.m_dimension, 0);
  EXPECT_EQ(d.m_nombreColor, 2u);
  EXPECT_EQ(d.m_mergeLayer, 1);
  d.SetDefaultWrite2(nullptr);
  EXPECT_EQ(d.m_nombreColor, 0u);
  EXPECT_EQ(d.m_useLayerSet, 1);
  EXPECT_EQ(d.m_reserved43, 1);
  EXPECT_EQ(d.m_colorMode, 2u);
  EXPECT_EQ(d.m_mergeLayer, 0);
  d.SetDefault2(nullptr);
  EXPECT_EQ(d.m_colorMode, 1u);
  EXPECT_EQ(d.m_useLayerSet, 1);  // not named by this preset
}

TEST(QVOutputDetails, SettingsRoundTripOfEveryPreset) {
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  int n = 0;
  for (Preset preset : kPresets) {
    const std::string keyName = "Out" + std::to_string(n++);
    const QVOutputDetails d = Unusual(preset);
    {
      UCRegKey key;
      ASSERT_TRUE(key.Open(root, keyName.c_str(), UCRegKey::kWrite));
      d.RegSetValueA(key);
      key.Close();
    }
    for (Preset other : {&QVOutputDetails::SetDefaultWrite, &QVOutputDetails::SetDefault3}) {
      QVOutputDetails back;
      (back.*other)(nullptr);
      back.m_subsets.AddSubset(UCString("stale"));
      UCRegKey key;
      ASSERT_TRUE(key.Open(root, keyName.c_str(), UCRegKey::kRead));
      back.RegQueryValueA(key);
      EXPECT_EQ(StoredFields(back), StoredFields(d)) << keyName;
      EXPECT_EQ(Subsets(back), "Lang:ja,en,;Empty:;Colour:mono,;") << keyName;
    }
  }
}

TEST(QVOutputDetails, EmptyKeyChangesOnlyTheSubsets) {
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  QVOutputDetails d = Unusual(&QVOutputDetails::SetDefault2);
  const std::vector<double> before = StoredFields(d);
  UCRegKey key;
  ASSERT_TRUE(key.Open(root, "Empty", UCRegKey::kWrite));
  d.RegQueryValueA(key);
  EXPECT_EQ(StoredFields(d), before);
  EXPECT_EQ(d.m_subsets.GetSubsetCount(), 0);
}

TEST(QVOutputDetails, SettingsWithMoreThan32AttributesKeepTheFirst32) {
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  {
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Many", UCRegKey::kWrite));
    key.SetValue(int32_t{40}, "_DetailsLumoraAttributeCount");
    for (int i = 0; i < 40; ++i) {
      UCString name;
      name.Format("_DetailsLumoraAttribute_%d", i);
      key.SetValue(int32_t{i % 2}, name.GetStr());
    }
    key.Close();
  }
  QVOutputDetails d;
  UCRegKey key;
  ASSERT_TRUE(key.Open(root, "Many", UCRegKey::kRead));
  d.RegQueryValueA(key);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(d.m_lumoraAttribute[i], i % 2) << i;
}

TEST(QVOutputDetails, SubsetGroupDropsEmptySubsetsAndAddsWithoutDuplicates) {
  const QVOutputDetails d = Unusual(&QVOutputDetails::SetDefault1);
  auto out = qvStoringArchive();
  d.WriteSubsetInfo(*out);
  QVOutputDetails fresh;
  auto in = qvLoadingArchive(qvStoredBytes(*out));
  fresh.ReadSubsetInfo(*in);
  EXPECT_EQ(fresh.m_useSubset, 1);
  EXPECT_EQ(Subsets(fresh), "Lang:ja,en,;Colour:mono,;");

  QVOutputDetails holding;
  holding.m_subsets.AddSubsetEntry(UCString("colour"), UCString("MONO"));
  holding.m_subsets.AddSubsetEntry(UCString("colour"), UCString("full"));
  auto in2 = qvLoadingArchive(qvStoredBytes(*out));
  holding.ReadSubsetInfo(*in2);
  EXPECT_EQ(Subsets(holding), "colour:MONO,full,;Lang:ja,en,;");
}

TEST(QVOutputDetails, WholeRecordRoundTripAndItsOlderForms) {
  QVOutputDetails d = Unusual(&QVOutputDetails::SetDefault1);
  d.m_reserved24 = 9;
  d.m_paper = 0;
  for (uint32_t order : {4u, 8u}) {
    auto out = qvStoringArchive(order);
    d.WriteAll(*out);
    QVOutputDetails back;
    auto in = qvLoadingArchive(qvStoredBytes(*out), order);
    back.ReadAll(*in);
    EXPECT_EQ(StoredFields(back), StoredFields(d));
    EXPECT_EQ(Subsets(back), "Lang:ja,en,;Colour:mono,;");
    EXPECT_EQ(back.m_reserved24, 9);
    EXPECT_EQ(in->GetPosition(), out->GetDataSize());
  }
  // A record that ends after its base group.
  auto out = qvStoringArchive();
  out->BeginSection();
  d.WriteBaseInfo(*out);
  out->EndSection();
  QVOutputDetails old = d;
  auto in = qvLoadingArchive(qvStoredBytes(*out));
  old.ReadAll(*in);
  EXPECT_EQ(old.m_paper, 1);
  EXPECT_EQ(old.m_toneMono, 0);
  EXPECT_EQ(old.m_reserved24, 0);
  EXPECT_EQ(old.m_revisionTrans, 0);
}

TEST(QVOutputDetails, OlderPluginGroup) {
  for (int32_t flag : {0, 1, 2}) {
    auto out = qvStoringArchive();
    out->BeginSection();
    *out << int32_t{1} << int32_t{1} << int32_t{3} << int32_t{1} << int32_t{80} << int32_t{1} << flag;
    out->EndSection();
    QVOutputDetails d;
    d.m_outputLayerMask = d.m_pngAlphaOutput = 1;
    d.m_autoColorSetting = 5;
    auto in = qvLoadingArchive(qvStoredBytes(*out));
    d.ReadFPISettingsInfo(*in);
    EXPECT_EQ(d.m_autoColorSetting, flag == 1 ? 1u : 0u) << flag;
    EXPECT_EQ(d.m_outputLayerMask, 0);
    EXPECT_EQ(d.m_pngAlphaOutput, 0);
    EXPECT_EQ(d.m_quality, 80);
    EXPECT_EQ(d.m_layerClass, 3);
  }
}

TEST(QVOutputDetails, AttributeGroupKeepsTheFirst32Flags) {
  auto out = qvStoringArchive();
  out->BeginSection();
  *out << int32_t{1} << int32_t{34};
  for (int i = 0; i < 34; ++i) *out << int32_t{i == 5 ? 0 : 1};
  out->EndSection();
  *out << int32_t{0x7777};
  QVOutputDetails d;
  auto in = qvLoadingArchive(qvStoredBytes(*out));
  d.ReadLumoraAttributeInfo(*in);
  int32_t after = 0;
  *in >> after;
  EXPECT_EQ(after, 0x7777);
  EXPECT_EQ(d.m_useLumoraAttribute, 1);
  EXPECT_EQ(d.m_lumoraAttribute[5], 0);
  EXPECT_EQ(d.m_lumoraAttribute[31], 1);
}

TEST(QVOutputDetails, DamagedGroupsChangeNothing) {
  const QVOutputDetails before = Unusual(&QVOutputDetails::SetDefaultWrite);
  auto whole = qvStoringArchive();
  before.WriteAll(*whole);
  const QVBytes all = qvStoredBytes(*whole);
  auto negative = qvStoringArchive();
  negative->BeginSection();
  *negative << int32_t{1} << int32_t{-1};
  negative->EndSection();
  auto huge = qvStoringArchive();
  huge->BeginSection();
  *huge << int32_t{1} << int32_t{1} << UCString("a") << int32_t{0x7FFFFFFF};
  huge->EndSection();
  const struct {
    QVBytes bytes;
    void (QVOutputDetails::*read)(UCArchive &);
  } cases[] = {
      {QVBytes(all.begin(), all.begin() + 40), &QVOutputDetails::ReadAll},
      {QVBytes(all.begin(), all.end() - 3), &QVOutputDetails::ReadAll},
      {qvStoredBytes(*negative), &QVOutputDetails::ReadSubsetInfo},
      {qvStoredBytes(*negative), &QVOutputDetails::ReadLumoraAttributeInfo},
      {qvStoredBytes(*huge), &QVOutputDetails::ReadSubsetInfo},
      {QVBytes{1, 2, 3}, &QVOutputDetails::ReadBaseInfo},
  };
  for (const auto &c : cases) {
    QVOutputDetails d = before;
    auto in = qvLoadingArchive(c.bytes);
    EXPECT_EQ(qvErrorOf([&] { (d.*c.read)(*in); }), UC_ERR_FILE_FORMAT);
    EXPECT_EQ(StoredFields(d), StoredFields(before));
    EXPECT_EQ(Subsets(d), Subsets(before));
  }
}

TEST(QVOutputDetails, CopiesOwnTheirSubsets) {
  auto a = std::make_unique<QVOutputDetails>(Unusual(&QVOutputDetails::SetDefault1));
  QVOutputDetails b(*a);
  QVOutputDetails c;
  c = *a;
  EXPECT_NE(b.m_subsets.GetAt(0), a->m_subsets.GetAt(0));
  a.reset();
  EXPECT_EQ(Subsets(b), "Lang:ja,en,;Empty:;Colour:mono,;");
  EXPECT_EQ(Subsets(c), Subsets(b));
}

}  // namespace
