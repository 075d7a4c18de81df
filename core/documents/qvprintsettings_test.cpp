/*
 * Checks that print settings come back unchanged from both places that store them, the document
 * archive and the settings store, and pins down how placements are compared, copied and moved
 * between the sides. Most tests start from one record full of distinctive values, pass it through
 * the operation and compare the result with a second such record. Archive bytes are also built by
 * hand in the older layout, then read whole or cut short. The numbers expected further down, such
 * as 110, 114 or 4961, come from that shared record.
 */
#include "core/documents/qvprintsettings.h"

#include <gtest/gtest.h>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvarchivetest.h"

namespace qvprintsettings_test {

namespace {

// Placement i carries i in its centre coordinates, so a mix-up of placements shows in the
// comparison. On the left only 1 and 3 are enabled (i % 2), while on the right all five are;
// several tests rely on this pattern.
QVPrintSettings Unusual() {
  QVPrintSettings p;
  p.m_outputPage = 2;
  p.m_outputSize = 5;
  p.m_rotate = 3;
  p.m_separate = 2;
  p.m_separateCount = 4;
  p.m_paperWidth = 4961;
  p.m_paperHeight = 7016;
  p.m_paperResolution = 600;
  p.m_printerName = "Printer";
  for (int i = 0; i < QVPRINT_PLACEMENTS; ++i) {
    p.GetLeftData(i) = QVPrintPlacement{i % 2, 10.0 + i, 20.0 + i, 100.5, 150.25};
    p.GetRightData(i) = QVPrintPlacement{1, 110.0 + i, 20.0 + i, 90, 140};
  }
  return p;
}

// The comparison skips placements disabled in the record it is called on, so it runs both ways.
// The loop then checks flags and some values directly, which also covers placements disabled in
// both records.
void ExpectSameDocumentPart(const QVPrintSettings &a, const QVPrintSettings &b) {
  EXPECT_EQ(a.CompForDocument(b), 0);
  EXPECT_EQ(b.CompForDocument(a), 0);
  for (int i = 0; i < QVPRINT_PLACEMENTS; ++i) {
    EXPECT_EQ(a.GetLeftData(i).enable, b.GetLeftData(i).enable) << i;
    EXPECT_EQ(a.GetLeftData(i).centerX, b.GetLeftData(i).centerX) << i;
    EXPECT_EQ(a.GetRightData(i).height, b.GetRightData(i).height) << i;
  }
}

TEST(QVPrintSettings, StartsFromThePrintPreset) {
  QVPrintSettings p;
  EXPECT_EQ(p.m_outputSize, 0u);
  EXPECT_TRUE(p.m_printerName.IsEmpty());
  EXPECT_EQ(p.m_details.m_tombow, 1);
  EXPECT_EQ(p.m_details.m_area, 1u);
}

TEST(QVPrintSettings, OutputSizeCodes) {
  // Codes 2, 4 and 5 count both as reduction and as several in a paper, code 1 as reduction only.
  // Code 6 answers 0 to both, like 0, and is the one code here that the reset changes.
  const struct {
    uint32_t size;
    int reduction, multi;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 0}, {4, 1, 1}, {5, 1, 1}, {6, 0, 0}};
  for (const auto &c : cases) {
    QVPrintSettings p;
    p.m_outputSize = c.size;
    EXPECT_EQ(p.IsPaperReduction(), c.reduction) << c.size;
    EXPECT_EQ(p.IsMultiInPaper(), c.multi) << c.size;
    p.ResetEqualSize();
    EXPECT_EQ(p.m_outputSize, c.size == 6 ? 0u : c.size);
  }
}

TEST(QVPrintSettings, DocumentFormRoundTrip) {
  const QVPrintSettings p = Unusual();
  for (uint32_t order : {4u, 8u}) {
    int32_t word = 7;
    auto out = qvStoringArchive(order);
    p.WriteForDocument(*out, word);
    QVPrintSettings back;
    // Starts at 0, so the 7 expected below can come only from the archive.
    int32_t readWord = 0;
    auto in = qvLoadingArchive(qvStoredBytes(*out), order);
    back.ReadForDocument(*in, readWord);
    EXPECT_EQ(readWord, 7);
    ExpectSameDocumentPart(p, back);
    EXPECT_EQ(back.m_separate, 2u);
    EXPECT_EQ(back.m_rotate, 3u);
    // Reading has to stop exactly where writing stopped, or whatever follows the settings in an
    // archive would be read from the wrong place.
    EXPECT_EQ(in->GetPosition(), out->GetDataSize());
  }
}

// The document form as older versions wrote it: it ends after the four further placement sections.
QVBytes OlderDocumentForm(int32_t oldRotate, int32_t oldSeparate) {
  auto out = qvStoringArchive();
  out->BeginSection();
  *out << int32_t{1} << uint32_t{0} << uint32_t{2} << oldRotate << oldSeparate << int32_t{0} << int32_t{0}
       << int32_t{0} << 0.0;
  // The first left and right placements: a flag and four doubles apiece.
  for (int i = 0; i < 2; ++i) *out << int32_t{0} << 0.0 << 0.0 << 0.0 << 0.0;
  *out << int32_t{4};
  // The further placements go in pairs, one section for left and right together.
  for (int i = 0; i < 4; ++i) {
    out->BeginSection();
    for (int j = 0; j < 2; ++j) *out << int32_t{0} << 0.0 << 0.0 << 0.0 << 0.0;
    out->EndSection();
  }
  out->EndSection();
  return qvStoredBytes(*out);
}

TEST(QVPrintSettings, OlderDocumentForm) {
  for (int32_t flag : {0, 1}) {
    // Starts with rotate 3, separate 2 and a printer name, so the results must come from the
    // reading: the old flags give 0 or 1, and the name, which this form lacks, ends up empty
    // instead of being kept.
    QVPrintSettings p = Unusual();
    int32_t word = 0;
    auto in = qvLoadingArchive(OlderDocumentForm(flag, flag));
    p.ReadForDocument(*in, word);
    EXPECT_EQ(p.m_rotate, flag == 1 ? 1u : 0u);
    EXPECT_EQ(p.m_separate, flag == 1 ? 1u : 0u);
    EXPECT_TRUE(p.m_printerName.IsEmpty());
    EXPECT_EQ(p.m_outputSize, 2u);
  }
  // A separate code of 2 travels as the older flag 1 and comes back as 1 from such a form.
  QVPrintSettings two;
  two.m_separate = 2;
  int32_t word = 0;
  auto out = qvStoringArchive();
  two.WriteForDocument(*out, word);
  const QVBytes bytes = qvStoredBytes(*out);
  // Offset 20 is four bytes for the section's start plus the four-byte word, page, size and rotate
  // fields (4 + 4 * 4).
  EXPECT_EQ(bytes[20], 1);  // the older separate flag, little-endian
}

TEST(QVPrintSettings, DamagedDocumentFormChangesNothing) {
  int32_t word = 3;
  const QVBytes whole = OlderDocumentForm(1, 1);
  // The cuts leave no data at all, end within the leading numbers, end within the first
  // placements, or drop just the last byte.
  for (size_t n : {size_t{0}, size_t{10}, size_t{60}, whole.size() - 1}) {
    QVPrintSettings p = Unusual();
    auto in = qvLoadingArchive(QVBytes(whole.begin(), whole.begin() + static_cast<long>(n)));
    EXPECT_EQ(qvErrorOf([&] { p.ReadForDocument(*in, word); }), UC_ERR_FILE_FORMAT) << n;
    // The form itself carries 1 here, so a 3 shows that the caller's word is not written before
    // the whole form has been read.
    EXPECT_EQ(word, 3);
    ExpectSameDocumentPart(p, Unusual());
    EXPECT_EQ(p.m_printerName, UCString("Printer"));
  }
}

TEST(QVPrintSettings, CompareAndCopyForDocument) {
  QVPrintSettings a = Unusual();
  QVPrintSettings b = Unusual();
  // Placements disabled in the first record do not count, even when enabled in the second.
  a.GetLeftData(2).enable = 0;
  b.GetLeftData(2) = QVPrintPlacement{1, 1, 1, 1, 1};
  EXPECT_EQ(a.CompForDocument(b), 0);
  EXPECT_EQ(b.CompForDocument(a), 1);
  b = Unusual();
  // Right placement 1 is enabled in both records, so a width of 91.5 against 90.5 would count just
  // as this 91 against 90 does.
  b.GetRightData(1).width += 1;
  EXPECT_EQ(a.CompForDocument(b), 1);
  b = Unusual();
  b.m_printerName = "Other";
  EXPECT_EQ(a.CompForDocument(b), 1);

  QVPrintSettings target;
  target.GetLeftData(0) = QVPrintPlacement{1, 5, 6, 7, 8};
  a.GetLeftData(0).enable = 0;
  // Mode 1 takes over the flag of left 0, now 0, but not its values.
  a.CopyForDocument(target, 1);
  EXPECT_EQ(target.GetLeftData(0).enable, 0);
  EXPECT_EQ(target.GetLeftData(0).centerX, 5);  // a disabled placement keeps the target's values
  EXPECT_EQ(target.GetRightData(0).centerX, 110);
  EXPECT_EQ(target.m_paperWidth, 4961);
  // Mode 0 brings the 10 across even though left 0 is disabled.
  a.CopyForDocument(target, 0);
  EXPECT_EQ(target.GetLeftData(0).centerX, 10);
  QVPrintSettings untouched;
  untouched.GetRightData(3) = QVPrintPlacement{0, 9, 9, 9, 9};
  // With mode 2 the flag of right 3 arrives but its values do not: centerX stays 9, where mode 1
  // would have brought 113.
  a.CopyForDocument(untouched, 2);
  EXPECT_EQ(untouched.GetRightData(3).enable, 1);
  EXPECT_EQ(untouched.GetRightData(3).centerX, 9);
}

TEST(QVPrintSettings, LeftToRightAndBackRestores) {
  QVPageInfo single;
  QVPageInfo spread;
  spread.SetStructure(0, 1);
  for (const QVPageInfo *page : {&single, &spread}) {
    QVPrintSettings p = Unusual();
    const QVPrintSettings before = p;
    p.CopyLeftToRightData(page);
    // The record starts with centres 100 apart (10 and 110). A distance of 210 shows that the
    // right one was replaced by the shifted left one, now at about 220.
    EXPECT_NEAR(p.GetRightData(0).centerX - p.GetLeftData(0).centerX, 210, 0.2);
    EXPECT_EQ(p.GetRightData(2).enable, 0);  // left 2 is disabled
    EXPECT_EQ(p.GetRightData(1).enable, 1);
    p.CopyRightToLeftData(page);
    for (int i = 0; i < QVPRINT_PLACEMENTS; ++i) {
      // Disabled further placements are not required to keep their values. Placement 0 is disabled
      // in this record too, yet its values must survive the trip.
      if (!before.GetLeftData(i).enable && i != 0) continue;
      // Adding the shift and taking it off again may round, hence the tolerance; the width is not
      // shifted and must match exactly.
      EXPECT_NEAR(p.GetLeftData(i).centerX, before.GetLeftData(i).centerX, 1e-9) << i;
      EXPECT_EQ(p.GetLeftData(i).width, before.GetLeftData(i).width) << i;
    }
  }
}

TEST(QVPrintSettings, SettingsStoreRoundTrip) {
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  QVPrintSettings p = Unusual();
  // Subsets are outside what the document comparison is relied on for here, so their count is
  // checked separately below.
  p.m_details.m_subsets.AddSubset(UCString("S"));
  {
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Print", UCRegKey::kWrite));
    p.RegSetValueA(key);
    key.Close();
  }
  QVPrintSettings back;
  UCRegKey key;
  ASSERT_TRUE(key.Open(root, "Print", UCRegKey::kRead));
  back.RegQueryValueA(key);
  ExpectSameDocumentPart(p, back);
  EXPECT_EQ(back.m_separate, 2u);
  EXPECT_EQ(back.m_details.m_subsets.GetSubsetCount(), 1);
  int32_t old = -1;
  EXPECT_EQ(key.GetValue(old, "_PrintSeparate"), 1);
  // For a separate code of 2 this value holds 0, unlike the document form, where the old flag is
  // 1. The 2 read back above must therefore come from another value.
  EXPECT_EQ(old, 0);
  double x = 0;
  EXPECT_EQ(key.GetValue(x, "_PrintRight_4_CenterX"), 1);
  // Right placement 4 has its centre at 110 + 4, so the number in the value's name counts from 0.
  EXPECT_EQ(x, 114);
}

}  // namespace

}  // namespace qvprintsettings_test
