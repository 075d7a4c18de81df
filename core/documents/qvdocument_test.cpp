/*
 * Checks the document head from both sides: the bytes written for an instance's edition and byte
 * order, and which heads the member and static readers accept. Expected heads come from Head,
 * which stores the three fields directly, and a QVTestMain in each test supplies the instance that
 * documents ask for order and edition. Failing reads are also checked for leaving the serialize
 * version alone.
 */
#include "core/documents/qvdocument.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace {

constexpr uint32_t kPage = 0x51565047;  // 'QVPG'

// A page-like document whose content is one number after the head.
class TestDocument : public QVDocument {
 public:
  // Version 0x500 is both what a fresh document writes and the newest major version it reads.
  TestDocument() : QVDocument(0x51565444, kPage, 0x500) {}
  void Serialize(UCArchive &ar) override {
    if (ar.IsLoading()) {
      ReadVersionInfo(ar);
      ar >> value;
    } else {
      WriteVersionInfo(ar);
      ar << value;
    }
  }
  int32_t value = 0;
};

// The reference head in the given order: 4 puts the low byte first, 8 the high byte.
QVBytes Head(uint32_t type, uint16_t version, uint32_t edition, uint32_t order) {
  auto ar = qvStoringArchive(order);
  *ar << type << version << edition;
  return qvStoredBytes(*ar);
}

TEST(QVDocument, HeadCarriesTheEditionWordInTheInstancesByteOrder) {
  for (uint32_t edition : {0x80000000u, 0x20000000u}) {
    QVTestMain main(nullptr, edition);
    const uint32_t order = main->GetEndianMode(0);
    TestDocument doc;
    EXPECT_EQ(doc.GetEndianMode(0), order);
    EXPECT_EQ(QVDocument::GetEndianModeStatic(1), order);
    auto ar = qvStoringArchive(order);
    doc.WriteVersionInfo(*ar);
    EXPECT_EQ(qvStoredBytes(*ar), Head(kPage, 0x500, edition, order));
    // Spelled out byte by byte, because Head goes through the same archive code and would share an
    // error in it. Edition 0x80000000 goes with order 4 and 0x20000000 with the other order.
    const QVBytes expected = order == 4 ? QVBytes{'G', 'P', 'V', 'Q', 0x00, 0x05, 0x00, 0x00, 0x00, 0x80}
                                        : QVBytes{'Q', 'V', 'P', 'G', 0x05, 0x00, 0x20, 0x00, 0x00, 0x00};
    EXPECT_EQ(qvStoredBytes(*ar), expected);
  }
}

TEST(QVDocument, SerializeVersionIsWrittenIntoTheHead) {
  QVTestMain main;
  TestDocument doc;
  // The head takes the serialize version, not the 0x500 given to the constructor.
  doc.SetSerializeVersion(0x400);
  auto ar = qvStoringArchive();
  doc.WriteVersionInfo(*ar);
  EXPECT_EQ(qvStoredBytes(*ar), Head(kPage, 0x400, QVMAIN_EDITION_DEFAULT, 4));
}

TEST(QVDocument, ReadingAcceptsAnyMinorVersionAndEditionWord) {
  QVTestMain main;
  const struct {
    uint32_t type;
    uint16_t version;
    uint32_t edition;
    int error;
  } cases[] = {
      {kPage, 0x5FF, 0x12345678, 0},
      {kPage, 0x200, 0, 0},
      {kPage, 0x600, QVMAIN_EDITION_DEFAULT, UC_ERR_FILE_VERSION},
      {0x51565354, 0x500, QVMAIN_EDITION_DEFAULT, UC_ERR_FILE_FORMAT},  // 'QVST'
  };
  for (const auto &c : cases) {
    const QVBytes head = Head(c.type, c.version, c.edition, 4);
    TestDocument doc;
    auto ar = qvLoadingArchive(head);
    EXPECT_EQ(qvErrorOf([&] { doc.ReadVersionInfo(*ar); }), c.error) << std::hex << c.version;
    // A refused head must leave the constructor's 0x500 in place; an accepted one replaces it with
    // the file's version.
    EXPECT_EQ(doc.GetSerializeVersion(), c.error ? 0x500 : c.version);
    auto ar2 = qvLoadingArchive(head);
    uint16_t version = 0;
    EXPECT_EQ(qvErrorOf([&] { version = QVDocument::ReadVersionInfoStatic(*ar2, kPage, 0x500); }), c.error);
    if (!c.error) {
      EXPECT_EQ(version, c.version);
      // 4 + 2 + 4 bytes: the static reader has consumed the edition word too.
      EXPECT_EQ(ar2->GetPosition(), 10u);
    }
  }
}

TEST(QVDocument, HeadInTheOtherByteOrder) {
  QVTestMain main;
  // Written in order 8 and read in order 4, the type arrives as 0x47505651, which matches kPage
  // only after its bytes are swapped.
  const QVBytes head = Head(kPage, 0x500, QVMAIN_EDITION_DEFAULT, 8);
  unsigned alert = 0;
  auto ar = qvLoadingArchive(head, 4);
  qvErrorOf([&] { QVDocument::ReadVersionInfoStatic(*ar, kPage, 0x500); }, &alert);
  EXPECT_EQ(alert, QVALERT_OTHER_BYTE_ORDER);
  // A document object reports it as a file of another type.
  TestDocument doc;
  auto ar2 = qvLoadingArchive(head, 4);
  EXPECT_EQ(qvErrorOf([&] { doc.ReadVersionInfo(*ar2); }), UC_ERR_FILE_FORMAT);
  // Another type in the same order is no byte-order alert.
  auto ar3 = qvLoadingArchive(Head(0x51564C59, 0x500, 0, 4), 4);
  // Cleared so that the alert kept from the first read cannot decide the last check.
  alert = 0;
  EXPECT_EQ(qvErrorOf([&] { QVDocument::ReadVersionInfoStatic(*ar3, kPage, 0x500); }, &alert), UC_ERR_FILE_FORMAT);
  EXPECT_NE(alert, QVALERT_OTHER_BYTE_ORDER);
}

TEST(QVDocument, ShortHeadIsDamagedAndChangesNothing) {
  QVTestMain main;
  // The version differs from the document's own 0x500, so one recorded too early would be noticed.
  // Lengths 6 to 9 matter most: type and version are whole there and only the edition word is cut,
  // which the base class alone would not see.
  const QVBytes head = Head(kPage, 0x5FF, QVMAIN_EDITION_DEFAULT, 4);
  for (size_t n = 0; n < head.size(); ++n) {
    TestDocument doc;
    auto ar = qvLoadingArchive(QVBytes(head.begin(), head.begin() + static_cast<long>(n)));
    EXPECT_EQ(qvErrorOf([&] { doc.ReadVersionInfo(*ar); }), UC_ERR_FILE_FORMAT) << n;
    EXPECT_EQ(doc.GetSerializeVersion(), 0x500) << n;
    auto ar2 = qvLoadingArchive(QVBytes(head.begin(), head.begin() + static_cast<long>(n)));
    EXPECT_EQ(qvErrorOf([&] { QVDocument::ReadVersionInfoStatic(*ar2, kPage, 0x500); }), UC_ERR_FILE_FORMAT) << n;
  }
}

TEST(QVDocument, SavedFileOpensInTheInstancesByteOrder) {
  UCTestFolder dir;
  UCFilePath path(dir.Native("page.qpg").c_str());
  // This edition selects the order with the high byte first, so the file starts with 'Q', not 'G'.
  QVTestMain main(nullptr, 0x40000000u);
  TestDocument doc;
  doc.value = 0x01020304;
  ASSERT_EQ(doc.OnSaveDocument(&path), 1);
  const QVBytes bytes = UCTestFolder::ReadBytes(dir.Native("page.qpg"));
  // Ten bytes of head and four of value. Byte 10 is the value's first byte, 0x01 here; the other
  // order would put 0x04 there.
  ASSERT_EQ(bytes.size(), 14u);
  EXPECT_EQ(bytes[0], 'Q');
  EXPECT_EQ(bytes[10], 0x01);
  TestDocument back;
  ASSERT_EQ(back.OnOpenDocument(path), 1);
  EXPECT_EQ(back.value, 0x01020304);
  EXPECT_EQ(back.GetDocumentMode(), QVDOCUMENT_MODE_CURRENT);
}

}  // namespace
