/*
 * Stores a small section in memory, passes it through QVStoredSection and compares the bytes, then
 * tries input and output that must be refused.
 */
#include <gtest/gtest.h>

#include "common/archive/ucarchivemem.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/layers/qvstoredsection.h"

namespace {

// The fields take 4, 2 and 8 bytes. Their differing widths make the stored bytes depend on the
// byte order.
QVBytes SectionOf(uint32_t order) {
  auto ar = qvStoringArchive(order);
  ar->BeginSection();
  *ar << int32_t(-7) << uint16_t(0x1234) << 2.5;
  ar->EndSection();
  return qvStoredBytes(*ar);
}

TEST(QVStoredSection, ASectionIsWrittenBackAsItWasRead) {
  for (uint32_t order : {4u, 8u}) {
    const QVBytes stored = SectionOf(order);
    QVStoredSection kept;
    kept.Read(*qvLoadingArchive(stored, order));
    auto out = qvStoringArchive(order);
    kept.Write(*out);
    EXPECT_EQ(qvStoredBytes(*out), stored);
  }
}

TEST(QVStoredSection, TheOtherByteOrderAndACutSectionAreRefused) {
  QVStoredSection kept;
  kept.Read(*qvLoadingArchive(SectionOf(4), 4));
  EXPECT_EQ(qvErrorOf([&] { kept.Write(*qvStoringArchive(8)); }), 50);

  QVBytes cut = SectionOf(4);
  // Takes three bytes off the last field while the stored length still promises all of it.
  cut.resize(cut.size() - 3);
  QVStoredSection other;
  EXPECT_EQ(qvErrorOf([&] { other.Read(*qvLoadingArchive(cut, 4)); }), int(UC_ERR_FILE_FORMAT));
  // A length far beyond the data is refused without being allocated.
  const QVBytes lying = {0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(qvErrorOf([&] { other.Read(*qvLoadingArchive(lying, 4)); }), int(UC_ERR_FILE_FORMAT));
  // A layer never read writes an empty section.
  auto out = qvStoringArchive(4);
  other.Write(*out);
  EXPECT_EQ(qvStoredBytes(*out).size(), 4u);
}

}  // namespace
