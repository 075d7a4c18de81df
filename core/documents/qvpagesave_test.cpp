#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/fileop/ucfileop.h"
#include "core/documents/qvlayerfiles_p.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvsavetest.h"
#include "core/layers/qvfolderlayer.h"

namespace fs = std::filesystem;

namespace {

// The files of the page's layer folder that its layers use, sorted.
std::vector<std::string> UsedNames(QVPageDocument &page) {
  std::vector<std::string> names;
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    UCFilePath own;
    page.GetLayer(i)->GetDocumentFilePath(own);
    UCString name;
    own.GetFileName(name);
    names.push_back(name.GetStr());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every file the page's layers use, group members included, by name, sorted.
std::vector<std::string> AllUsedNames(QVPageDocument &page) {
  std::vector<UCFilePath> files;
  qvCollectLayerFiles(*page.GetLayerArray(), files);
  std::vector<std::string> names;
  for (const UCFilePath &f : files) names.push_back(qvFileNameOf(f).GetStr());
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

struct FaultScope {
  explicit FaultScope(UCFileOperationFaultProc proc) : previous(ucSetFileOperationFaultProcForTest(proc)) {}
  ~FaultScope() { ucSetFileOperationFaultProcForTest(previous); }
  UCFileOperationFaultProc previous;
};

int g_failStep = 0;
DWORD g_failError = 0;
std::string g_failTarget;

DWORD FailAtStep(int operation, const char *path) {
  if (operation != g_failStep || !path) return 0;
  const std::string p = path;
  const bool match = g_failTarget.empty() ? p.find("/layer/") != std::string::npos
                                          : p.size() >= g_failTarget.size() &&
                                                p.compare(p.size() - g_failTarget.size(), g_failTarget.size(),
                                                          g_failTarget) == 0;
  return match ? g_failError : 0;
}

}  // namespace

// A failure anywhere before the page file's commit, in the commit's steps or in a layer file's, leaves
// the old page's files byte for byte; the next save goes through, and what the failed one wrote is
// gone after it.
TEST(QVPageSave, AFailedSaveLeavesTheOldPageByteForByte) {
  QVTestMain main;
  struct Case {
    const char *what;
    int step;
    DWORD error;
    const char *target;  // the page file, or empty for a layer file
  };
  const Case cases[] = {
      {"page replace", UCFILEOP_REPLACE, ERROR_DISK_FULL, "/page.qpg"},
      {"page flushed", UCFILEOP_SAVE_FLUSHED, ERROR_DISK_FULL, "/page.qpg"},
      {"page named", UCFILEOP_SAVE_NAMED, ERROR_ACCESS_DENIED, "/page.qpg"},
      {"layer file", UCFILEOP_SAVE_FLUSHED, ERROR_DISK_FULL, ""},
  };
  ucSetFileOperationDelayScaleForTest(0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    UCTestFolder folder;
    UCFilePath path = folder.PathOf("page.qpg");
    qvSaveDrawnPage(path, 6);
    const auto before = qvFolderBytes(folder.Path());
    const std::string oldSignature = qvPageSignatureOf(path);

    QVPageDocument page;
    ASSERT_TRUE(page.OnOpenDocument(path));
    qvChangePage(page);
    const std::string newSignature = qvPageSignature(page);
    ASSERT_NE(newSignature, oldSignature);
    {
      g_failStep = c.step;
      g_failError = c.error;
      g_failTarget = c.target;
      FaultScope fault(FailAtStep);
      EXPECT_NE(qvErrorOf([&] { page.OnSaveDocument(nullptr); }), 0);
    }
    for (const auto &[name, bytes] : before) {
      ASSERT_TRUE(fs::exists(folder.Native(name))) << name;
      EXPECT_EQ(UCTestFolder::ReadBytes(folder.Native(name)), QVBytes(bytes.begin(), bytes.end())) << name;
    }
    EXPECT_EQ(qvPageSignatureOf(path), oldSignature);
    EXPECT_TRUE(page.IsModified());

    ASSERT_TRUE(page.OnSaveDocument(nullptr));
    QVPageDocument again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    EXPECT_EQ(qvPageSignature(again), newSignature);
    EXPECT_EQ(qvFolderNames(folder.Native("layer")), UsedNames(again));
  }
  ucSetFileOperationDelayScaleForTest(100);
}

// Only the files of changed layers are new; the unchanged keep their names, the changed ones' old
// files and a deleted layer's file are gone after the commit.
TEST(QVPageSave, ChangedLayersTakeNewNamesAndOnlyTheirOldFilesGo) {
  QVTestMain main;
  UCTestFolder folder;
  UCFilePath path = folder.PathOf("page.qpg");
  qvSaveDrawnPage(path, 4);
  QVPageDocument page;
  ASSERT_TRUE(page.OnOpenDocument(path));
  const std::vector<std::string> before = UsedNames(page);
  qvDrawMark(page.GetLayer(0), 9);
  page.DeleteLayer(page.GetLayer(3), 1);
  ASSERT_TRUE(page.OnSaveDocument(nullptr));
  const std::vector<std::string> after = UsedNames(page);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(std::count_if(after.begin(), after.end(),
                          [&](const std::string &n) { return std::find(before.begin(), before.end(), n) != before.end(); }),
            2);
  EXPECT_EQ(qvFolderNames(folder.Native("layer")), after);
  EXPECT_EQ(qvPageSignatureOf(path), "a:1000000001000000|b:0100000000000000|c:0010000000000000|");
  EXPECT_EQ(qvPageSignatureOf(path), qvPageSignature(page));
}

// A layer the page file no longer names readably (a byte of its name flipped) loses nothing: neither
// the save after opening nor the one after that deletes its file.
TEST(QVPageSave, AFileTheListNoLongerNamesIsNeverDeleted) {
  QVTestMain main;
  UCTestFolder folder;
  UCFilePath path = folder.PathOf("page.qpg");
  qvSaveDrawnPage(path, 3);
  std::string lost;
  {
    QVPageDocument page;
    ASSERT_TRUE(page.OnOpenDocument(path));
    UCFilePath own;
    page.GetLayer(1)->GetDocumentFilePath(own);
    UCString name;
    own.GetFileName(name);
    lost = name.GetStr();
  }
  QVBytes bytes = UCTestFolder::ReadBytes(folder.Native("page.qpg"));
  const auto at = std::search(bytes.begin(), bytes.end(), lost.begin(), lost.end());
  ASSERT_NE(at, bytes.end());
  *at = 'x';
  UCTestFolder::WriteBytes(folder.Native("page.qpg"), bytes);
  const QVBytes lostBytes = UCTestFolder::ReadBytes(folder.Native("layer/" + lost));

  for (int round = 0; round < 2; ++round) {
    QVPageDocument page;
    ASSERT_TRUE(page.OnOpenDocument(path));
    qvDrawMark(page.GetLayer(0), 10 + round);
    page.DeleteLayer(page.GetLayer(page.GetLayerCount() - 1), 1);
    ASSERT_TRUE(page.OnSaveDocument(nullptr)) << round;
    EXPECT_EQ(UCTestFolder::ReadBytes(folder.Native("layer/" + lost)), lostBytes) << round;
  }
}

// Hidden files a crashed save left under the replacement pattern go with the next open; other hidden
// files stay.
TEST(QVPageSave, LeftoverTemporaryFilesGoWithTheNextOpen) {
  QVTestMain main;
  UCTestFolder folder;
  UCFilePath path = folder.PathOf("page.qpg");
  qvSaveDrawnPage(path, 2);
  const char *stale = ".qvsave-0123456789abcdef-0.tmp";
  folder.Touch(stale);
  folder.Touch(std::string("layer/") + stale);
  folder.Touch("layer/.mine");
  QVPageDocument page;
  ASSERT_TRUE(page.OnOpenDocument(path));
  EXPECT_FALSE(fs::exists(folder.Native(stale)));
  EXPECT_FALSE(fs::exists(folder.Native(std::string("layer/") + stale)));
  EXPECT_TRUE(fs::exists(folder.Native("layer/.mine")));
}

// Pages saved as files into one folder keep their layers apart: saving and changing the second leaves
// the first whole, and each reopens as it was saved.
TEST(QVPageSave, TwoPagesSavedIntoOneFolderKeepTheirLayersApart) {
  QVTestMain main;
  UCTestFolder folder;
  UCFilePath first = folder.PathOf("first.qpg"), second = folder.PathOf("second.qpg");
  qvSaveDrawnPage(first, 3);
  qvSaveDrawnPage(second, 4, 8);
  const std::string firstSignature = qvPageSignatureOf(first);
  std::string secondSignature;
  {
    QVPageDocument page;
    ASSERT_TRUE(page.OnOpenDocument(second));
    EXPECT_STRNE(page.GetLayerFolderName().GetStr(), "layer");
    qvChangePage(page, 3);
    page.DeleteLayer(page.GetLayer(3), 1);
    secondSignature = qvPageSignature(page);
    ASSERT_TRUE(page.OnSaveDocument(nullptr));
    // Saved under its own name once more, beside both.
    UCFilePath third = folder.PathOf("third.qpg");
    page.SetSaveMode(UCDOC_SAVE_COPY);
    ASSERT_TRUE(page.OnSaveDocument(&third));
  }
  EXPECT_EQ(qvPageSignatureOf(first), firstSignature);
  EXPECT_EQ(qvPageSignatureOf(second), secondSignature);
  EXPECT_EQ(qvPageSignatureOf(folder.PathOf("third.qpg")), qvPageSignatureOf(second));
  QVPageDocument reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(first));
  EXPECT_EQ(qvFolderNames(folder.Native("layer")), UsedNames(reopened));
}

// Group members written by a save whose commit failed are journaled like layers: the page keeps them
// while it lives (a second open of the page leaves them), a retry commits them, and once the page is
// closed unsaved the next open removes them.
TEST(QVPageSave, GroupMembersOfAFailedSaveAreKeptWhileUsedAndRemovedAfter) {
  QVTestMain main;
  ucSetFileOperationDelayScaleForTest(0);
  for (const bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "saved again" : "closed unsaved");
    UCTestFolder folder;
    UCFilePath path = folder.PathOf("page.qpg");
    qvSaveDrawnPage(path, 2);
    const std::string oldSignature = qvPageSignatureOf(path);
    std::string newSignature;
    {
      QVPageDocument page;
      ASSERT_TRUE(page.OnOpenDocument(path));
      qvAddGroup(page, 3, 4);
      newSignature = qvPageSignature(page);
      {
        g_failStep = UCFILEOP_REPLACE;
        g_failError = ERROR_DISK_FULL;
        g_failTarget = "/page.qpg";
        FaultScope fault(FailAtStep);
        EXPECT_NE(qvErrorOf([&] { page.OnSaveDocument(nullptr); }), 0);
      }
      const std::vector<std::string> written = AllUsedNames(page);
      ASSERT_EQ(written.size(), 6u);
      {
        QVPageDocument second;
        ASSERT_TRUE(second.OnOpenDocument(path));
        EXPECT_EQ(qvPageSignature(second), oldSignature);
      }
      for (const std::string &name : written) EXPECT_TRUE(fs::exists(folder.Native("layer/" + name))) << name;
      if (retry) {
        ASSERT_TRUE(page.OnSaveDocument(nullptr));
      }
    }
    QVPageDocument reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    EXPECT_EQ(qvPageSignature(reopened), retry ? newSignature : oldSignature);
    EXPECT_EQ(qvFolderNames(folder.Native("layer")), AllUsedNames(reopened));
  }
  ucSetFileOperationDelayScaleForTest(100);
}

// A page saved as over another page file takes that page's layer folder; after the commit the
// replaced page's files go, but never one another page file beside it lists, and nothing when the
// replaced page cannot be read whole.
TEST(QVPageSave, SavedAsOverAnotherPageRemovesOnlyThatPagesFiles) {
  QVTestMain main;
  enum Beside { kAlone, kTwin, kDamaged };
  for (const Beside beside : {kAlone, kTwin, kDamaged}) {
    SCOPED_TRACE(beside);
    UCTestFolder folder;
    UCFilePath other = folder.PathOf("other.qpg"), mine = folder.PathOf("mine.qpg");
    qvSaveDrawnPage(other, 4, 8);
    qvSaveDrawnPage(mine, 3);
    const std::string mineSignature = qvPageSignatureOf(mine);
    const std::string otherSignature = qvPageSignatureOf(other);
    if (beside == kTwin) fs::copy_file(folder.Native("other.qpg"), folder.Native("twin.qpg"));
    if (beside == kDamaged) {
      QVBytes bytes = UCTestFolder::ReadBytes(folder.Native("other.qpg"));
      const std::string name = qvFolderNames(folder.Native("layer"))[1];
      const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
      ASSERT_NE(at, bytes.end());
      *at = 'x';
      UCTestFolder::WriteBytes(folder.Native("other.qpg"), bytes);
    }
    const auto before = qvFolderBytes(folder.Native("layer"));

    std::string saved;
    {
      QVPageDocument page;
      ASSERT_TRUE(page.OnOpenDocument(mine));
      qvChangePage(page, 3);
      saved = qvPageSignature(page);
      ASSERT_TRUE(page.OnSaveDocument(&other));
      EXPECT_STREQ(page.GetLayerFolderName().GetStr(), "layer");
    }
    QVPageDocument replaced;
    ASSERT_TRUE(replaced.OnOpenDocument(other));
    EXPECT_EQ(qvPageSignature(replaced), saved);
    EXPECT_EQ(qvPageSignatureOf(mine), mineSignature);
    std::vector<std::string> expected = AllUsedNames(replaced);
    if (beside == kTwin) {
      QVPageDocument twin;
      UCFilePath twinPath = folder.PathOf("twin.qpg");
      ASSERT_TRUE(twin.OnOpenDocument(twinPath));
      EXPECT_EQ(qvPageSignature(twin), otherSignature);
      for (const std::string &n : AllUsedNames(twin)) expected.push_back(n);
      std::sort(expected.begin(), expected.end());
    }
    if (beside == kDamaged) {
      for (const auto &[name, bytes] : before)
        EXPECT_EQ(UCTestFolder::ReadBytes(folder.Native("layer/" + name)), QVBytes(bytes.begin(), bytes.end())) << name;
    } else {
      EXPECT_EQ(qvFolderNames(folder.Native("layer")), expected);
    }
  }
}
