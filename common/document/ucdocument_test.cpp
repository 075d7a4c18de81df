/*
 * Saves and opens a small document in a temporary folder and compares the files byte by byte. The
 * fixture saves value 1, then changes the document to 2 without saving, so a test can tell an
 * untouched old file from a rewritten one. Failures come from a process-wide fault hook that
 * refuses the final replacement, or from the document's own Serialize. After failures the old
 * file, the folder contents and the modification count are checked together.
 */
#include "common/document/ucdocument.h"

#include <gtest/gtest.h>

#include <string>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "common/base/ucmessagebox.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/fileop/ucfileop.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr uint32_t kType = 0x54455354;  // "TEST"

// A document of one number after the version block.
class NumberDocument : public UCDocument {
 public:
  explicit NumberDocument(uint16_t version = 0x0500, uint32_t endian = 4) : UCDocument(0, kType, version), m_endian(endian) {}
  void Serialize(UCArchive &ar) override {
    if (ar.IsLoading()) {
      ReadVersionInfo(ar);
      ar >> value;
    } else {
      WriteVersionInfo(ar);
      ar << value;
      // Thrown after the data went into the archive, so the save fails between writing and commit.
      if (failWriting) ucThrowError(ERROR_DISK_FULL);
    }
  }
  uint32_t GetEndianMode(int) const override { return m_endian; }
  void RetryLittleEndian() { m_retryLittleEndian = 1; }

  int32_t value = 0;
  bool failWriting = false;

 private:
  uint32_t m_endian;
};

// Number of replacements still to refuse. It counts down to 0, which lets them pass; a negative
// value never changes and refuses for good.
int g_denials = 0;
int g_replaceCalls = 0;
DWORD DenyReplace(int operation, const char *) {
  // Other file operations pass and are not counted, so g_replaceCalls equals the number of save
  // attempts that got as far as replacing.
  if (operation != UCFILEOP_REPLACE) return 0;
  ++g_replaceCalls;
  if (g_denials == 0) return 0;
  if (g_denials > 0) --g_denials;
  return ERROR_ACCESS_DENIED;
}
DWORD FullDisk(int operation, const char *) { return operation == UCFILEOP_REPLACE ? DWORD{ERROR_HANDLE_DISK_FULL} : 0; }

class UCDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Takes the waiting out of the retries, which would otherwise pause between attempts.
    ucSetFileOperationDelayScaleForTest(0);
    g_replaceCalls = 0;
    doc.value = 1;
    ASSERT_EQ(doc.OnSaveDocument(&path), 1);
    before = UCTestFolder::ReadBytes(file);
    doc.value = 2;
    doc.PushModify();
  }
  // The hook and the delay scale outlive the fixture, so they are reset for other tests.
  void TearDown() override {
    ucSetFileOperationFaultProcForTest(nullptr);
    ucSetFileOperationDelayScaleForTest(100);
  }
  // Nothing but the document file is left in the folder.
  bool OnlyTheDocument() const {
    // ls -A lists hidden names too, so a leftover temporary file is counted whatever it is called.
    return std::system(("test $(ls -A '" + dir.Path() + "' | wc -l) -eq 1").c_str()) == 0;
  }

  // Members are initialised in this order, and the file name and path are built from the folder.
  UCTestFolder dir;
  std::string file = dir.Native("page.doc");
  UCFilePath path{file.c_str()};
  NumberDocument doc;
  Bytes before;
};

TEST_F(UCDocumentTest, SavedFileStartsWithTheVersionBlock) {
  // Little-endian throughout: four bytes of type, 0x0500 as 00 05, then the value 1 in four bytes.
  EXPECT_EQ(before, (Bytes{0x54, 0x53, 0x45, 0x54, 0x00, 0x05, 1, 0, 0, 0}));
  EXPECT_FALSE(doc.IsNewDocument());
  EXPECT_TRUE(OnlyTheDocument());
  NumberDocument back;
  EXPECT_EQ(back.OnOpenDocument(path), 1);
  EXPECT_EQ(back.value, 1);
  EXPECT_EQ(back.IsModified(), 0);
}

TEST_F(UCDocumentTest, AccessDeniedBeyondTheRetriesLeavesTheOldFile) {
  ucSetFileOperationFaultProcForTest(DenyReplace);
  g_denials = -1;  // for good
  EXPECT_EQ(ucErrorOf([&] { doc.OnSaveDocument(nullptr); }), ERROR_ACCESS_DENIED);
  // The first attempt and five retries.
  EXPECT_EQ(g_replaceCalls, 6);
  EXPECT_EQ(UCTestFolder::ReadBytes(file), before);
  EXPECT_TRUE(OnlyTheDocument());
  EXPECT_EQ(doc.GetModifyCount(), 1);
}

TEST_F(UCDocumentTest, TwoAccessDeniedAnswersStillSave) {
  ucSetFileOperationFaultProcForTest(DenyReplace);
  g_denials = 2;
  EXPECT_EQ(doc.OnSaveDocument(nullptr), 1);
  EXPECT_EQ(g_replaceCalls, 3);
  // Byte 6 is the low byte of the value, after four bytes of type and two of version. The 2 shows
  // that the new content arrived.
  EXPECT_EQ(UCTestFolder::ReadBytes(file)[6], 2);
  EXPECT_EQ(doc.GetModifyCount(), 0);
  EXPECT_TRUE(OnlyTheDocument());
}

TEST_F(UCDocumentTest, AFullDiskLeavesTheOldFile) {
  ucSetFileOperationFaultProcForTest(FullDisk);
  EXPECT_EQ(ucErrorOf([&] { doc.OnSaveDocument(nullptr); }), ERROR_HANDLE_DISK_FULL);
  // With the hook gone, the second failure comes from Serialize, before any replacement is tried.
  // Neither error is access denied, so neither is retried.
  ucSetFileOperationFaultProcForTest(nullptr);
  doc.failWriting = true;
  EXPECT_EQ(ucErrorOf([&] { doc.OnSaveDocument(nullptr); }), ERROR_DISK_FULL);
  EXPECT_EQ(UCTestFolder::ReadBytes(file), before);
  EXPECT_TRUE(OnlyTheDocument());
  EXPECT_EQ(doc.GetModifyCount(), 1);
}

TEST_F(UCDocumentTest, SavingACopyKeepsTheDocumentsState) {
  UCFilePath copy(dir.Native("copy.doc").c_str());
  doc.SetSaveMode(UCDOC_SAVE_COPY);
  doc.SetSerializeVersion(0x0401);
  EXPECT_EQ(doc.OnSaveDocument(&copy), 1);
  const Bytes copied = UCTestFolder::ReadBytes(dir.Native("copy.doc"));
  // The requested 0x0401 is stored as 01 04, and the unsaved value 2 goes into the copy.
  EXPECT_EQ(copied, (Bytes{0x54, 0x53, 0x45, 0x54, 0x01, 0x04, 2, 0, 0, 0}));
  UCFilePath now;
  doc.GetDocumentFilePath(now);
  EXPECT_STREQ(static_cast<const char *>(now), file.c_str());
  // The copy does not count as saving the document, and both the save mode and the requested
  // version are used up by it.
  EXPECT_EQ(doc.GetModifyCount(), 1);
  EXPECT_EQ(doc.GetSaveMode(), 0);
  EXPECT_EQ(doc.GetSerializeVersion(), 0x0500);

  UCFilePath other(dir.Native("other.doc").c_str());
  EXPECT_EQ(doc.OnSaveDocument(&other), 1);  // save as: the document moves
  doc.GetDocumentFilePath(now);
  EXPECT_STREQ(static_cast<const char *>(now), (dir.Native("other.doc")).c_str());
  EXPECT_EQ(doc.GetModifyCount(), 0);
}

TEST_F(UCDocumentTest, VersionChecks) {
  struct Case {
    uint32_t type;
    uint16_t version;
    int error;
  };
  // An older major and a higher minor are accepted; only a newer major or a foreign type is
  // refused.
  const Case cases[] = {
      {kType, 0x0401, 0}, {kType, 0x05FF, 0}, {kType, 0x0600, UC_ERR_FILE_VERSION}, {0x41414141, 0x0500, UC_ERR_FILE_FORMAT}};
  for (const Case &c : cases) {
    // Written by hand in little-endian order, which lets the test forge types and versions the
    // class would not write itself.
    UCTestFolder::WriteBytes(file, {static_cast<unsigned char>(c.type), static_cast<unsigned char>(c.type >> 8),
                                    static_cast<unsigned char>(c.type >> 16), static_cast<unsigned char>(c.type >> 24),
                                    static_cast<unsigned char>(c.version), static_cast<unsigned char>(c.version >> 8),
                                    7, 0, 0, 0});
    NumberDocument in;
    UCFilePath p(file.c_str());
    EXPECT_EQ(ucErrorOf([&] { in.OnOpenDocument(p); }), c.error) << c.version;
    if (c.error == 0) {
      EXPECT_EQ(in.GetSerializeVersion(), c.version);
      EXPECT_EQ(in.value, 7);
    } else {
      EXPECT_TRUE(in.IsNewDocument());  // a failed open forgets the path
    }
  }
}

TEST_F(UCDocumentTest, ABigEndianClassRetriesLittleEndian) {
  NumberDocument strict(0x0500, 8);
  // The type bytes 54 53 45 54 read big-endian give 0x54534554 instead of 0x54455354, so the type
  // check refuses the file. The lenient document reads it on the second try.
  EXPECT_EQ(ucErrorOf([&] { strict.OnOpenDocument(path); }), UC_ERR_FILE_FORMAT);
  NumberDocument lenient(0x0500, 8);
  lenient.RetryLittleEndian();
  EXPECT_EQ(lenient.OnOpenDocument(path), 1);
  EXPECT_EQ(lenient.value, 1);
}

std::string g_text;
UINT g_style = 0;
int g_boxes = 0;
// Stands in for the message box: it keeps text and style for the checks and answers Cancel.
int Answer(HWND, const char *text, const char *, UINT style) {
  g_text = text;
  g_style = style;
  ++g_boxes;
  return IDCANCEL;
}

TEST_F(UCDocumentTest, VerifySaveAsksOnlyWhenThereIsSomethingToSave) {
  UCMessageBoxProc old = ucSetMessageBoxProc(Answer);
  g_boxes = 0;
  doc.InitModify();
  // The document has a path and a count of 0, so no box may appear.
  EXPECT_EQ(doc.VerifySaveDocument(), IDNO);
  EXPECT_EQ(g_boxes, 0);
  doc.PushModify();
  EXPECT_EQ(doc.VerifySaveDocument(), IDCANCEL);
  EXPECT_EQ(g_text, "page.doc has changed. Save the changes?");
  EXPECT_EQ(g_style & (MB_TYPEMASK | MB_ICONMASK), UINT{MB_YESNOCANCEL | MB_ICONQUESTION});
  NumberDocument fresh;
  fresh.SetNewDocumentName("Untitled-1");
  EXPECT_EQ(fresh.VerifySaveDocument(), IDCANCEL);  // a new document is always asked about
  EXPECT_EQ(g_text, "Untitled-1 has changed. Save the changes?");
  // The replaced procedure is shared by the process and has to be put back.
  ucSetMessageBoxProc(old);
}

}  // namespace
