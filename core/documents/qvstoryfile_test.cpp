/*
 * Checks on real files in temporary folders that a story document, its entries and the page
 * folders on disk stay in step through creating, renumbering, loading and saving. The fixtures
 * build a story and leave marker files in its folders, so a test can follow a folder through
 * renames. Failures are forced through a step hook or a file operation fault; the tests then
 * compare folders, story bytes and entry names with their state before the call. The file format
 * tests write archives field by field in memory and pass them to the same Serialize that stores
 * them. Hooks and alert handlers are static state, so scope objects take them down again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/base/ucmessagebox.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/fileop/ucfileop.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvsavetest.h"
#include "core/documents/testsupport/qvstorytest.h"

namespace qvstoryfile_test {

namespace fs = std::filesystem;

namespace {

// A story document in a folder, entries added by hand.
struct Story {
  // Declared before doc, since the constructor takes a path inside it; members are built in this
  // order and destroyed in reverse, so doc goes first.
  UCTestFolder dir;
  QVStoryDocument doc;
  Story() { doc.SetDocumentFilePath(dir.PathOf("story.qst")); }
  UCFilePath Folder() const { return dir.PathOf(); }
  // Structure 1 is a single page and 0 a spread that takes two numbers. A given name has to be set
  // before CreatePageFolder, which makes the folder under the name the entry then has. The
  // document gets the raw pointer, and nothing here deletes it.
  QVStoryLayer *Add(int structure, const char *folderName = nullptr) {
    auto *e = new QVStoryLayer(Folder(), 0);
    if (folderName) e->SetPageFolderName(folderName);
    e->SetStructure(structure);
    e->CreatePageFolder();
    doc.AddStoryLayer(e);
    return e;
  }
  std::string Name(int i) {
    UCString n;
    doc.GetLayer(i)->GetPageFolderName(n);
    return n.GetStr();
  }
  // The file's content is its own name. The folder must exist already: an ofstream makes no
  // directories and would fail silently, leaving a later exists check to report it.
  void Mark(const char *folder, const char *name) { std::ofstream(dir.Native(std::string(folder) + "/" + name)) << name; }
};

// Reads the disk and not the entries, so a test can compare the two. Files such as story.qst don't
// appear, as subfolders alone are listed.
std::vector<std::string> Pages(const Story &s) {
  std::vector<std::string> out;
  for (const std::string &f : qvSubFolders(s.dir.Path())) out.push_back(f);
  return out;
}

// Every alert text shown.
std::vector<std::string> &Shown() {
  // Lives in a function so that Record, a plain function without state of its own, and the tests
  // reach the same list.
  static std::vector<std::string> shown;
  return shown;
}

// Stands in for the message box, so no window waits for a click, and answers IDOK. A null text is
// kept as an empty entry because building a std::string from null is undefined; the count of
// alerts still holds.
int Record(HWND, const char *text, const char *, UINT) {
  Shown().push_back(text ? text : "");
  return IDOK;
}

// Clears the list on entry but not on exit, so the count a test reads belongs to its own scope.
// The earlier handler comes back even when an ASSERT leaves the test early.
struct AlertScript {
  UCMessageBoxProc previous;
  AlertScript() : previous(ucSetMessageBoxProc(Record)) { Shown().clear(); }
  ~AlertScript() { ucSetMessageBoxProc(previous); }
};

// The hook is static and so acts on any story document while the scope lives. The destructor sets
// it to null and doesn't bring back an earlier hook, so these scopes must not be nested.
struct HookScope {
  explicit HookScope(QVStoryDocument::FileStepHook hook) { QVStoryDocument::SetFileStepHook(std::move(hook)); }
  ~HookScope() { QVStoryDocument::SetFileStepHook(nullptr); }
};

// Reads the version from bytes 4 and 5, low byte first: 0x00 then 0x05 gives 0x00 | 0x05 << 8 =
// 0x500. A file shorter than six bytes yields 0, which matches no version the tests expect.
uint16_t StoredVersion(const std::string &path) {
  const QVBytes b = UCTestFolder::ReadBytes(path);
  return b.size() < 6 ? 0 : static_cast<uint16_t>(b[4] | (b[5] << 8));
}

// ---- page folders -------------------------------------------------------------------------------------

TEST(QVStoryFolder, FolderNamesFollowTheEntriesAndSkipBlanks) {
  QVTestMain main;
  Story s;
  s.Add(1);
  s.doc.GetLayerArray().Add(new QVStoryLayer);  // blank: no folder, no number
  s.Add(0);
  s.Add(1);
  // Folders are numbered one by one as they are made, so the spread holds page0002 for now and the
  // entry after it page0003.
  ASSERT_EQ(Pages(s), (std::vector<std::string>{"page0001", "page0002", "page0003"}));
  s.Mark("page0002", "spread");

  // Renumbering counts pages: the single page takes 1, the blank nothing, the spread 2 and 3, and
  // the last entry moves from 3 to 4. Its old name overlaps the spread's new range, yet both end
  // up in place.
  ASSERT_EQ(s.doc.AlignPageFolderNumber(0), 1);
  EXPECT_EQ(Pages(s), (std::vector<std::string>{"page0001", "page0002-0003", "page0004"}));
  EXPECT_TRUE(fs::exists(s.dir.Native("page0002-0003/spread")));
  EXPECT_EQ(s.Name(2), "page0002-0003");
  // Nothing above saved the story, so the file can only come from the renumbering.
  EXPECT_TRUE(fs::exists(s.dir.Native("story.qst")));
}

// The search begins at the lowest number present and not at 1: with 1, 2 and 5 it stops at 3, but
// with 5 alone it gives 6 and leaves 1 to 4 unused. Without any folder it starts at 1.
TEST(QVStoryFolder, NewFolderTakesTheFirstGap) {
  QVTestMain main;
  struct Case {
    std::vector<std::string> existing;
    std::string expected;
  } cases[] = {{{"page0001", "page0002", "page0005"}, "page0003"}, {{"page0005"}, "page0006"}, {{}, "page0001"}};
  for (const Case &c : cases) {
    UCTestFolder dir;
    for (const std::string &f : c.existing) fs::create_directory(dir.Native(f));
    QVStoryLayer e(dir.PathOf(), 0);
    UCString name;
    e.GetPageFolderName(name);
    EXPECT_EQ(std::string(name.GetStr()), c.expected);
    EXPECT_FALSE(fs::exists(dir.Native(c.expected)));  // only named, not made
  }
}

TEST(QVStoryFolder, PageFileIsTheFirstVisibleQpg) {
  QVTestMain main;
  UCTestFolder dir;
  // The second argument 1 makes the folder at once, while 0 just picks a name. With an empty
  // folder the page path falls back to page.qpg, though no such file exists yet.
  QVStoryLayer e(dir.PathOf(), 1);
  UCFilePath folder;
  e.GetPageFolderPath(folder);
  std::string native(static_cast<const char *>(folder));
  UCFilePath file;
  e.GetPageFilePath(file);
  EXPECT_EQ(fs::path(static_cast<const char *>(file)).filename(), "page.qpg");
  EXPECT_EQ(e.IsExistencePage(), 0);

  UCTestFolder dir2;
  QVStoryLayer f(dir2.PathOf(), 1);
  f.GetPageFolderPath(folder);
  native = static_cast<const char *>(folder);
  // The dot file would sort ahead of a.qpg, so picking the first name without skipping hidden
  // files would fail here.
  std::ofstream(native + "/.b.qpg") << "x";
  std::ofstream(native + "/a.qpg") << "x";
  f.GetPageFilePath(file);
  EXPECT_EQ(fs::path(static_cast<const char *>(file)).filename(), "a.qpg");
  EXPECT_EQ(f.IsExistencePage(), 1);
}

TEST(QVStoryFolder, EntryWithoutFolderCreatesFolderAndPage) {
  QVTestMain main;
  UCTestFolder dir;
  QVStoryLayer e(dir.PathOf(), 0);
  e.SetPageInfo(qvStoryGeometry());
  UCFilePath file;
  e.GetPageFilePath(file);
  // Until the folder is made there is no page path at all, unlike an entry whose folder is empty,
  // which offers a default name.
  EXPECT_EQ(file.IsEmpty(), 1);
  EXPECT_EQ(e.IsExistencePage(), 0);
  ASSERT_EQ(e.CreatePage(), 1);
  EXPECT_EQ(e.IsExistencePage(), 1);
  EXPECT_EQ(e.CreatePage(), 0);  // there already
  // Deleting the page takes its folder along, which the next line checks on disk.
  EXPECT_EQ(e.DeletePage(0), 1);
  EXPECT_FALSE(fs::exists(dir.Native("page0001")));
  // An entry without a story folder has nothing to delete or clear, and both calls report that
  // with 0.
  QVStoryLayer blank;
  EXPECT_EQ(blank.DeletePage(0), 0);
  EXPECT_EQ(blank.ClearPage(0), 0);
}

TEST(QVStoryFolder, GeometryChangeKeepsOrClearsThePage) {
  QVTestMain main;
  UCTestFolder dir;
  QVStoryLayer e(dir.PathOf(), 0);
  e.SetPageInfo(qvStoryGeometry());
  ASSERT_EQ(e.CreatePage(), 1);
  UCFilePath file;
  e.GetPageFilePath(file);

  QVPageInfo taller = qvStoryGeometry(30, 50);
  e.ChangePageInfo(taller);
  QVPageInfo stored;
  // Read back from the file and not from the entry, so this proves the page on disk was rewritten.
  QVPageDocument::ReadPageInfo(stored, file);
  EXPECT_NEAR(stored.GetHeight().GetAs(2), 50, 1e-6);  // same resolution: rewritten in place

  // The third argument is the resolution. Changing it removes the page file but keeps the folder,
  // and the entry takes on the new geometry, so a page can be created there again.
  e.ChangePageInfo(qvStoryGeometry(30, 50, 300));
  EXPECT_EQ(e.IsExistencePage(), 0);  // a new resolution discards the drawing
  EXPECT_FALSE(fs::exists(static_cast<const char *>(file)));
  UCFilePath folder;
  e.GetPageFolderPath(folder);
  EXPECT_TRUE(fs::is_directory(static_cast<const char *>(folder)));
  EXPECT_DOUBLE_EQ(e.GetPageInfo()->GetBaseResolution(), 300);
}

TEST(QVStoryFolder, ThumbnailThatCannotBeDecodedLoadsAsNull) {
  QVTestMain main;
  UCTestFolder dir;
  QVStoryLayer e(dir.PathOf(), 1);
  EXPECT_EQ(e.LoadThumbnail(), nullptr);
  EXPECT_EQ(e.CheckRefreshThumbnail(), 0);  // no thumbnail file
  std::ofstream(dir.Native("page0001/page.jpg")) << "not a picture";
  EXPECT_EQ(e.LoadThumbnail(), nullptr);
  EXPECT_EQ(e.CheckRefreshThumbnail(), 1);
  // Storing a thumbnail, even a null one, settles the check. Otherwise a picture that can't be
  // decoded would be reported as due for loading again and again.
  e.SetThumbnail(nullptr);
  EXPECT_EQ(e.CheckRefreshThumbnail(), 0);
}

TEST(QVStoryFolder, SavedPageWritesTheThumbnailItsEntryLoads) {
  QVTestMain main;
  UCTestFolder dir;
  QVStoryLayer e(dir.PathOf(), 1);
  e.SetPageInfo(qvStoryGeometry());
  e.CreatePage();
  UCFilePath pagePath;
  e.GetPageFilePath(pagePath);
  QVPageDocument page;
  ASSERT_TRUE(page.OnOpenDocument(pagePath));
  // One black pixel on the main layer at the page's middle.
  QVLayer *layer = page.GetLayerArray()->GetCurrentLayer();
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(layer->GetOffscreenImage(), nullptr);
  {
    // The fill runs from corner to corner of the image, so the middle of the thumbnail is dark
    // however its size is rounded. The lock ends with this block, before the page is saved.
    UCVOffscreen *image = layer->GetOffscreenImage();
    UCVOffscreenAutoLock lock(image, 1);
    image->RectFill(UCRect(0, 0, image->GetWidth(), image->GetHeight()), 0, 0xFF000000u);
  }
  ASSERT_EQ(page.OnSaveAndRefreshTumbnail(nullptr), 1);
  ASSERT_TRUE(fs::exists(dir.Native("page0001/page.jpg")));

  // The caller owns the loaded image and has to release it with DeleteOffscreen, hence the custom
  // deleter in place of plain delete.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> thumb(e.LoadThumbnail(), UCVOffscreen::DeleteOffscreen);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->GetBitCount(), 24);
  // The expected size is worked out from the page's own geometry at the thumbnail resolution, so
  // the check follows the size mode in force and holds no fixed pixel counts.
  const double res = page.RevisionThumbResolution2(QVMain::GetMain()->m_thumbnailSizeMode);
  EXPECT_EQ(thumb->GetWidth(), page.GetPageInfo()->GetWidth().GetAsPixel(res));
  EXPECT_EQ(thumb->GetHeight(), page.GetPageInfo()->GetHeight().GetAsPixel(res));
  // The inked layer shows: the middle of the thumbnail is dark.
  uint32_t middle = 0;
  {
    UCVOffscreenAutoLock lock(thumb.get(), 0);
    thumb->MoveCursor(thumb->GetWidth() / 2, thumb->GetHeight() / 2);
    middle = thumb->Get24BitColor();
  }
  // Looks at the low byte alone, one colour channel. A white pixel would give 0xFF; the limit of
  // 0x40 leaves room for what scaling and JPEG do to pure black.
  EXPECT_LT(middle & 0xFF, 0x40u);
}

TEST(QVStoryFolder, TemplateCopyBringsAnOlderPageUpToDate) {
  QVTestMain main;
  UCTestFolder dir;
  fs::create_directory(dir.Native("template"));
  {
    QVPageDocument page;
    page.ShowProgress(0);
    page.CreateNewPage(qvStoryGeometry(30, 45), 1);
    UCFilePath path = dir.PathOf("template/page.qpg");
    // Has to precede the save, as the version goes into the stored header. The check below
    // confirms that the template really is old, without which the upgrade would prove nothing.
    page.SetSerializeVersion(0x400);
    page.OnSaveDocument(&path);
  }
  std::ofstream(dir.Native("template/.hidden")) << "x";
  ASSERT_EQ(StoredVersion(dir.Native("template/page.qpg")), 0x400);
  fs::create_directory(dir.Native("story"));
  QVStoryLayer e(dir.PathOf("story"), 1);
  // The copy is brought to 0x500 while the template keeps 0x400, and the hidden file stays behind.
  // The entry was given no geometry, so the height of 45 checked last must come from the copied
  // page.
  e.CopyPageTemplateFolder(dir.PathOf("template"));
  EXPECT_EQ(StoredVersion(dir.Native("story/page0001/page.qpg")), 0x500);
  EXPECT_EQ(StoredVersion(dir.Native("template/page.qpg")), 0x400);
  EXPECT_FALSE(fs::exists(dir.Native("story/page0001/.hidden")));
  EXPECT_NEAR(e.GetPageInfo()->GetHeight().GetAs(2), 45, 1e-6);
}

// ---- renumbering --------------------------------------------------------------------------------------

TEST(QVStoryRenumber, FoldersSwapThroughTemporaryNames) {
  QVTestMain main;
  Story s;
  s.Add(1, "page0002");
  s.Add(1, "page0001");
  s.Mark("page0002", "first");
  s.Mark("page0001", "second");
  // Each folder's target is the other's present name, so a direct rename would meet an existing
  // folder. Both first move to temporary names, then to page0001 and page0002; the markers show
  // that the contents really changed places.
  ASSERT_EQ(s.doc.AlignPageFolderNumber(0), 1);
  EXPECT_TRUE(fs::exists(s.dir.Native("page0001/first")));
  EXPECT_TRUE(fs::exists(s.dir.Native("page0002/second")));
  EXPECT_EQ(Pages(s), (std::vector<std::string>{"page0001", "page0002"}));
  EXPECT_EQ(s.Name(0), "page0001");
}

TEST(QVStoryRenumber, FoldersAlreadyNamedAreLeftAlone) {
  QVTestMain main;
  Story s;
  s.Add(1);
  s.Add(0);
  ASSERT_EQ(s.doc.AlignPageFolderNumber(0), 1);
  const int modified = s.doc.GetModifyCount();
  // With the file gone, any save during the second call would bring it back, so its absence proves
  // that nothing was written.
  fs::remove(s.dir.Native("story.qst"));
  EXPECT_EQ(s.doc.AlignPageFolderNumber(0), 1);
  EXPECT_FALSE(fs::exists(s.dir.Native("story.qst")));  // not saved
  EXPECT_EQ(s.doc.GetModifyCount(), modified);
}

TEST(QVStoryRenumber, FailureInEitherPhaseUndoesEveryMove) {
  QVTestMain main;
  // Calls 1 and 2 rename to temporary names, 3 and 4 to the targets.
  for (int failAt = 1; failAt <= 4; ++failAt) {
    Story s;
    s.Add(1, "page0002");
    s.Add(1, "page0001");
    s.Mark("page0002", "first");
    s.Mark("page0001", "second");
    // Saved before the attempt so there are bytes to compare with afterwards; a failed renumbering
    // must leave both the file and the modify count as they are here.
    s.doc.OnSaveDocument(nullptr);
    const QVBytes before = UCTestFolder::ReadBytes(s.dir.Native("story.qst"));
    const int modified = s.doc.GetModifyCount();

    // Made anew in each round, which empties the list, so the count of one alert below belongs to
    // this failure alone.
    AlertScript alerts;
    int calls = 0;
    std::string failing;
    // The test for equality makes one call throw and lets later ones through. The counter and the
    // name are captured by reference and declared before the scope, so they outlive the hook.
    HookScope hook([&](const UCFilePath &p) {
      if (++calls == failAt) {
        failing = static_cast<const char *>(p);
        ucThrowError(ERROR_ACCESS_DENIED);
      }
    });
    EXPECT_EQ(s.doc.AlignPageFolderNumber(1), 0) << failAt;
    EXPECT_TRUE(fs::exists(s.dir.Native("page0002/first"))) << failAt;
    EXPECT_TRUE(fs::exists(s.dir.Native("page0001/second"))) << failAt;
    EXPECT_EQ(Pages(s), (std::vector<std::string>{"page0001", "page0002"})) << failAt;
    EXPECT_EQ(s.Name(0), "page0002");
    EXPECT_EQ(UCTestFolder::ReadBytes(s.dir.Native("story.qst")), before);
    EXPECT_EQ(s.doc.GetModifyCount(), modified);
    ASSERT_EQ(Shown().size(), 1u) << failAt;
    // The alert has to name the path whose step failed, and the hook noted that path just before
    // throwing.
    EXPECT_NE(Shown()[0].find(fs::path(failing).filename().string()), std::string::npos) << Shown()[0];
  }
}

// The story file's commit is the renumbering's: when it fails, every folder goes back, the story in
// memory names them as before, and no plan is left behind.
TEST(QVStoryRenumber, AFailedStoryCommitPutsTheFoldersBack) {
  QVTestMain main;
  Story s;
  s.Add(1, "page0003");
  s.Add(1, "page0001");
  s.Add(1, "page0002");
  // The entries form a cycle, 3 to 1, 1 to 2 and 2 to 3, so no folder is in its final place at the
  // start and the undo has three moves to take back.
  s.Mark("page0003", "first");
  s.Mark("page0001", "second");
  s.Mark("page0002", "third");
  s.doc.OnSaveDocument(nullptr);
  const QVBytes before = UCTestFolder::ReadBytes(s.dir.Native("story.qst"));
  // This setting and the fault procedure aren't tied to a scope object, so both are put back by
  // hand right after the call, before any ASSERT could end the test early.
  ucSetFileOperationDelayScaleForTest(0);
  // Returns an error just for a replace whose path holds story.qst and 0 for all else, so the
  // folder renames go through and the commit of the story file is what fails.
  const UCFileOperationFaultProc previous = ucSetFileOperationFaultProcForTest([](int operation, const char *path) {
    return operation == UCFILEOP_REPLACE && path && std::string(path).find("story.qst") != std::string::npos
               ? DWORD(ERROR_DISK_FULL)
               : DWORD(0);
  });
  EXPECT_EQ(s.doc.AlignPageFolderNumber(0), 0);
  ucSetFileOperationFaultProcForTest(previous);
  ucSetFileOperationDelayScaleForTest(100);
  EXPECT_TRUE(fs::exists(s.dir.Native("page0003/first")));
  EXPECT_TRUE(fs::exists(s.dir.Native("page0001/second")));
  EXPECT_TRUE(fs::exists(s.dir.Native("page0002/third")));
  EXPECT_EQ(s.Name(0), "page0003");
  EXPECT_EQ(UCTestFolder::ReadBytes(s.dir.Native("story.qst")), before);
  // Lists files as well as folders, so a leftover temporary name or plan would show up here.
  EXPECT_EQ(qvFolderNames(s.dir.Path()), (std::vector<std::string>{"page0001", "page0002", "page0003", "story.qst"}));
  // The same call succeeds once the fault is gone, which shows the failed attempt left nothing
  // that blocks a retry.
  ASSERT_EQ(s.doc.AlignPageFolderNumber(0), 1);
  EXPECT_TRUE(fs::exists(s.dir.Native("page0001/first")));
  EXPECT_TRUE(fs::exists(s.dir.Native("page0003/third")));
}

TEST(QVStoryRenumber, ForeignFolderHoldingATargetStopsBeforeAnyRename) {
  QVTestMain main;
  Story s;
  s.Add(1, "page0003");
  // No entry names this folder, yet it holds the name the single entry should get, 1 in place of
  // 3. Renumbering must neither overwrite nor move it, so it gives up with the entry still on
  // page0003.
  fs::create_directory(s.dir.Native("page0001"));
  s.Mark("page0001", "foreign");
  AlertScript alerts;
  EXPECT_EQ(s.doc.AlignPageFolderNumber(1), 0);
  EXPECT_EQ(Pages(s), (std::vector<std::string>{"page0001", "page0003"}));
  EXPECT_EQ(s.Name(0), "page0003");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find("page0001"), std::string::npos);
}

// ---- the story file -----------------------------------------------------------------------------------

void Fill(QVStoryDocument &doc, const UCFilePath &folder) {
  // Several values differ from those an old file falls back to, such as start number 5 against 1
  // and number position 0 against 2. A field lost in loading then changes the bytes when the story
  // is stored again.
  doc.SetTitle("Title");
  doc.SetStoryNumber(3);
  doc.SetAuthor("Author");
  doc.SetSubTitle("Sub");
  doc.SetPageEnding(0);
  doc.SetPageStart(1);
  doc.SetTitlePos(1);
  doc.SetAuthorPos(1);
  doc.SetNumberPos(0);
  doc.SetViewNombre(0);
  doc.SetNombrePos(3);
  doc.SetNombreFontSize(11.5);
  doc.SetNombreFont("Font");
  doc.SetNombreLeft("<");
  doc.SetNombreRight(">");
  doc.SetStartNumber(5);
  doc.SetResetNombre(0);
  doc.SetResetInfo(0);
  doc.SetReset(7);
  doc.SetPageInfo(qvStoryGeometry(50, 60));
  auto *a = new QVStoryLayer(folder, 0);
  a->SetPageFolderName("page0001");
  a->SetMemo("memo", 0);
  a->SetMemo("second", 1);
  a->SetAlignIndex(4);
  a->SetPageInfo(qvStoryGeometry(50, 60));
  doc.AddStoryLayer(a);
  // Added straight to the array, as a blank has no folder. It keeps its place between the two
  // entries and must come back from a load as blank.
  doc.GetLayerArray().Add(new QVStoryLayer);
  auto *b = new QVStoryLayer(folder, 0);
  b->SetPageFolderName("page0002-0003");
  b->SetStructure(0);
  doc.AddStoryLayer(b);
}

// The archive decides the direction: Serialize writes here, and reads when given a loading
// archive.
QVBytes Stored(QVStoryDocument &doc, uint32_t order) {
  auto ar = qvStoringArchive(order);
  doc.Serialize(*ar);
  return qvStoredBytes(*ar);
}

TEST(QVStoryFile, RoundTripInBothByteOrders) {
  QVTestMain main;
  UCTestFolder dir;
  for (uint32_t order : {4u, 8u}) {
    QVStoryDocument doc;
    doc.SetDocumentFilePath(dir.PathOf("s.qst"));
    Fill(doc, dir.PathOf());
    const QVBytes bytes = Stored(doc, order);

    QVStoryDocument back;
    back.SetDocumentFilePath(dir.PathOf("s.qst"));
    back.Serialize(*qvLoadingArchive(bytes, order));
    // Storing the loaded story again and comparing all bytes covers the fields that the checks
    // below don't name.
    EXPECT_EQ(Stored(back, order), bytes) << order;
    ASSERT_EQ(back.GetLayerCount(), 3);
    EXPECT_EQ(back.GetLayer(1)->IsBlank(), 1);
    EXPECT_EQ(back.GetLayer(2)->IsDoubleStructure(), 1);
    EXPECT_EQ(back.GetLayer(0)->GetAlignIndex(), 4);
    UCString text;
    back.GetLayer(0)->GetMemo(text, 1);
    EXPECT_STREQ(text.GetStr(), "second");
    back.GetNombreRight(text);
    EXPECT_STREQ(text.GetStr(), ">");
    EXPECT_EQ(back.GetReset(), 7u);
    // Pages and not entries: 1 for the single page, 0 for the blank and 2 for the spread. The
    // entry count above is also 3, but by another sum.
    EXPECT_EQ(back.GetPageCount(), 3);
    UCFilePath folder;
    back.GetLayer(2)->GetStoryFolderPath(folder);
    EXPECT_EQ(folder == dir.PathOf(), 1);
  }
}

// The head, section 1 up to field 9, the geometry and the entries, written by hand.
struct Handmade {
  std::unique_ptr<UCArchiveMem> ar = qvStoringArchive(4);
  QVStoryDocument head;
  // Without the optional field the section ends after nine fields, as in an old file. With it the
  // section ends after the tenth, in the midst of the optional group. The geometry follows outside
  // the section in both cases.
  void Settings(bool withOptional) {
    head.WriteVersionInfo(*ar);
    ar->BeginSection();
    *ar << UCString("T") << int32_t(2) << UCString("A") << UCString("S") << int32_t(1) << int32_t(1) << int32_t(1)
        << int32_t(0) << int32_t(0);
    if (withOptional) *ar << uint32_t(1);
    ar->EndSection();
    QVPageInfo info = qvStoryGeometry(70, 80);
    info.Serialize(*ar);
  }
};

// An entry section with the fields given, inside a story of one entry.
QVBytes OneEntry(const std::function<void(UCArchive &)> &entry) {
  // The outer section is the list and the inner one the entry. No count of entries is written, so
  // the section bounds alone tell the reader where the list and the entry end.
  Handmade h;
  h.Settings(false);
  h.ar->BeginSection();
  h.ar->BeginSection();
  entry(*h.ar);
  h.ar->EndSection();
  h.ar->EndSection();
  return qvStoredBytes(*h.ar);
}

// The five fields an entry begins with: align number, folder name, two memos and structure. An
// entry may end right here, and the callers append the optional fields themselves.
void Head5(UCArchive &ar, const char *name, int32_t structure = 1) {
  ar << int32_t(0) << UCString(name) << UCString("m0") << UCString("m1") << structure;
}

TEST(QVStoryFile, OldFileWithoutTrailingSettingsTakesDefaults) {
  QVTestMain main;
  UCTestFolder dir;
  QVStoryDocument doc;
  doc.SetDocumentFilePath(dir.PathOf("s.qst"));
  // These values differ from the defaults expected below, 1 against 0 and 9 against 2, so the test
  // shows that loading resets missing settings and doesn't just leave the old ones standing.
  doc.SetViewNombre(1);
  doc.SetNumberPos(9);
  ASSERT_EQ(qvErrorOf([&] { doc.Serialize(*qvLoadingArchive(OneEntry([](UCArchive &ar) { Head5(ar, "page0001"); }))); }), 0);
  EXPECT_EQ(doc.GetViewNombre(), 0);
  EXPECT_EQ(doc.GetNumberPos(), 2u);
  EXPECT_EQ(doc.GetNombrePos(), 1u);
  EXPECT_EQ(doc.GetStartNumber(), 1);
  EXPECT_EQ(doc.GetResetNombre(), 1);
  EXPECT_EQ(doc.GetResetInfo(), 1);
  EXPECT_DOUBLE_EQ(doc.GetNombreFontSize(), QVMain::GetDefaultNombreFontSize());
  UCString text;
  doc.GetTitle(text);
  EXPECT_STREQ(text.GetStr(), "T");
  EXPECT_NEAR(doc.GetPageInfo()->GetWidth().GetAs(2), 70, 1e-6);
}

// One source record: two paths, a 64-bit number and nineteen 32-bit ones. Count and widths matter,
// because a reader that skips a record must step over exactly this much.
void Source(UCArchive &ar, const char *absolute) {
  ar << UCString(absolute) << UCString("rel") << int64_t(99);
  for (int i = 0; i < 18; ++i) ar << int32_t(i);
  ar << int32_t(1);
}

TEST(QVStoryFile, EntryOptionalFields) {
  QVTestMain main;
  UCTestFolder dir;
  {
    // Ends after field 5: align index 0 and the story's geometry.
    QVStoryDocument doc;
    doc.SetDocumentFilePath(dir.PathOf("s.qst"));
    doc.Serialize(*qvLoadingArchive(OneEntry([](UCArchive &ar) { Head5(ar, "page0001"); })));
    ASSERT_EQ(doc.GetLayerCount(), 1);
    EXPECT_EQ(doc.GetLayer(0)->GetAlignIndex(), 0);
    EXPECT_NEAR(doc.GetLayer(0)->GetPageInfo()->GetWidth().GetAs(2), 70, 1e-6);
  }
  // Three source records: the first two are kept and the third is skipped.
  auto entry = [](int records) {
    // Captures the count by value, since the returned lambda runs after the outer call has ended.
    return [records](UCArchive &ar) {
      Head5(ar, "page0001");
      ar << int32_t(6);
      QVPageInfo info = qvStoryGeometry(20, 20);
      info.Serialize(ar);
      ar << UCString("/src") << int32_t(records);
      for (int i = 0; i < records; ++i) Source(ar, i == 2 ? "/third" : "/kept");
    };
  };
  QVStoryDocument three, two;
  three.SetDocumentFilePath(dir.PathOf("s.qst"));
  two.SetDocumentFilePath(dir.PathOf("s.qst"));
  three.Serialize(*qvLoadingArchive(OneEntry(entry(3))));
  two.Serialize(*qvLoadingArchive(OneEntry(entry(2))));
  EXPECT_EQ(three.GetLayer(0)->GetAlignIndex(), 6);
  EXPECT_NEAR(three.GetLayer(0)->GetPageInfo()->GetWidth().GetAs(2), 20, 1e-6);
  // A story read from three records must store the same bytes as one read from two, so the third
  // leaves no trace. The text search below confirms which ones were kept.
  EXPECT_EQ(Stored(three, 4), Stored(two, 4));
  const QVBytes bytes = Stored(two, 4);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("/kept"), std::string::npos);
  EXPECT_EQ(text.find("/third"), std::string::npos);
}

TEST(QVStoryFile, AnEntryWhoseStructureLeavesNoPageIsRefused) {
  QVTestMain main;
  UCTestFolder dir;
  // A spread one pixel wide, kept by an entry of single pages: halved, it has no width.
  QVPageInfo spread;
  spread.SetBaseResolution(600);
  spread.SetUnit(0);
  spread.SetPageSize(UCLength(1, 0, 600), UCLength(100, 0, 600));
  // The geometry is marked as a spread while the entry below says single page. That mismatch is
  // what makes the loader halve the width, and 1 pixel halved leaves 0.
  spread.SetStructure(0, 0);
  const QVBytes bytes = OneEntry([&](UCArchive &ar) {
    Head5(ar, "page0001", 1);
    ar << int32_t(0);
    spread.Serialize(ar);
  });
  QVStoryDocument doc;
  doc.SetDocumentFilePath(dir.PathOf("s.qst"));
  EXPECT_EQ(qvErrorOf([&] { doc.Serialize(*qvLoadingArchive(bytes)); }), UC_ERR_FILE_FORMAT);
  EXPECT_EQ(doc.GetLayerCount(), 0);
}

TEST(QVStoryFile, SettingsCutInsideTheOptionalFieldsAreRefused) {
  QVTestMain main;
  UCTestFolder dir;
  Handmade h;
  // Ending after field 9 is accepted as an old file, but once field 10 is present the settings may
  // not stop there.
  h.Settings(true);  // field 10 alone
  h.ar->BeginSection();
  h.ar->BeginSection();
  Head5(*h.ar, "page0001");
  h.ar->EndSection();
  h.ar->EndSection();
  QVStoryDocument doc;
  doc.SetDocumentFilePath(dir.PathOf("s.qst"));
  EXPECT_EQ(qvErrorOf([&] { doc.Serialize(*qvLoadingArchive(qvStoredBytes(*h.ar))); }),
            static_cast<int>(UC_ERR_FILE_FORMAT));
  EXPECT_EQ(doc.GetLayerCount(), 0);
}

TEST(QVStoryFile, FolderNamesThatLeaveTheStoryFolderAreRefused) {
  QVTestMain main;
  UCTestFolder dir;
  // The names climb to the parent, are absolute, hold a separator or name no folder of their own.
  // A page folder has to be a plain name directly inside the story folder.
  for (const char *name : {"../page0001", "/tmp/page0001", "a/b", "", ".."}) {
    QVStoryDocument doc;
    doc.SetDocumentFilePath(dir.PathOf("s.qst"));
    // The file's own title comes before the entry, so finding this one intact shows that settings
    // read early aren't applied when a later part is refused.
    doc.SetTitle("kept");
    EXPECT_EQ(qvErrorOf([&] { doc.Serialize(*qvLoadingArchive(OneEntry([&](UCArchive &ar) { Head5(ar, name); }))); }),
              static_cast<int>(UC_ERR_FILE_FORMAT))
        << name;
    EXPECT_EQ(doc.GetLayerCount(), 0);
    UCString title;
    doc.GetTitle(title);
    EXPECT_STREQ(title.GetStr(), "kept");
  }
}

TEST(QVStoryFile, DamagedFilesAreRefusedWhole) {
  QVTestMain main;
  UCTestFolder dir;
  QVStoryDocument doc;
  doc.SetDocumentFilePath(dir.PathOf("s.qst"));
  Fill(doc, dir.PathOf());
  const QVBytes bytes = Stored(doc, 4);
  // The cuts run from the first few bytes to a file that lacks just its last byte. Each has to
  // raise an error and leave no entries, never a story loaded in part.
  for (size_t cut : {size_t(3), size_t(20), bytes.size() / 2, bytes.size() - 1}) {
    QVStoryDocument back;
    back.SetDocumentFilePath(dir.PathOf("s.qst"));
    const QVBytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_NE(qvErrorOf([&] { back.Serialize(*qvLoadingArchive(part)); }), 0) << cut;
    EXPECT_EQ(back.GetLayerCount(), 0) << cut;
  }
  EXPECT_EQ(qvErrorOf([&] {
              QVStoryDocument other;
              QVBytes wrong = bytes;
              // An exclusive or with a nonzero value always changes the byte, so the start of the
              // file is wrong whatever it held.
              wrong[0] ^= 0x55;
              other.Serialize(*qvLoadingArchive(wrong));
            }),
            static_cast<int>(UC_ERR_FILE_FORMAT));
}

// ---- saving under another path ------------------------------------------------------------------------

struct PagedStory {
  UCTestFolder dir;
  QVStoryDocument doc;
  PagedStory() {
    // The story sits in a subfolder so that a test can save it to new beside it, within the same
    // temporary folder.
    fs::create_directory(dir.Native("old"));
    doc.SetDocumentFilePath(dir.PathOf("old/s.qst"));
    doc.SetPageInfo(qvStoryGeometry());
    for (int i = 0; i < 2; ++i) {
      auto *e = new QVStoryLayer(dir.PathOf("old"), 1);
      e->SetPageInfo(qvStoryGeometry());
      e->CreatePage();
      doc.AddStoryLayer(e);
    }
    doc.AlignPageFolderNumber(0);
    // Just the first page gets a thumbnail file. After a save elsewhere, its presence there and
    // its absence for the second page tell copied thumbnails from freshly made ones.
    std::ofstream(dir.Native("old/page0001/page.jpg")) << "jpg";
  }
  std::string Folder(int i) {
    UCFilePath f;
    doc.GetLayer(i)->GetStoryFolderPath(f);
    return static_cast<const char *>(f);
  }
};

TEST(QVStoryFile, PageFindsTheStoryThatNamesIt) {
  QVTestMain main;
  PagedStory s;
  // Saved under its own path: nothing to copy, the story file written.
  UCFilePath story = s.dir.PathOf("old/s.qst");
  ASSERT_EQ(s.doc.OnSaveDocument(&story), 1);
  EXPECT_EQ(qvSubFolders(s.dir.Path()), (std::vector<std::string>{"old"}));
  EXPECT_EQ(qvSubFolders(s.dir.Native("old")), (std::vector<std::string>{"page0001", "page0002"}));
  // Files that are no story of this page: another extension, a damaged story file.
  std::ofstream(s.dir.Native("old/notes.txt")) << "x";
  // Its name sorts ahead of s.qst. A candidate that can't be read has to be passed over and must
  // not end the search for the parent story.
  std::ofstream(s.dir.Native("old/a.QST")) << "damaged";

  QVPageDocument page;
  UCFilePath path = s.dir.PathOf("old/page0002/page.qpg");
  ASSERT_TRUE(page.OnOpenDocument(path));
  UCFilePath found;
  ASSERT_EQ(page.GetParentStoryFile(found), 1);
  EXPECT_EQ(std::string(static_cast<const char *>(found)), s.dir.Native("old/s.qst"));

  // A page beside the story's folders that no entry names, and a new page.
  fs::create_directory(s.dir.Native("old/page0009"));
  fs::copy_file(s.dir.Native("old/page0002/page.qpg"), s.dir.Native("old/page0009/page.qpg"));
  // The layer folder goes along with the page file so that the stray page opens like a real one;
  // what sets it apart is that no entry names its folder.
  fs::copy(s.dir.Native("old/page0002/layer"), s.dir.Native("old/page0009/layer"));
  QVPageDocument stray;
  path = s.dir.PathOf("old/page0009/page.qpg");
  ASSERT_TRUE(stray.OnOpenDocument(path));
  EXPECT_EQ(stray.GetParentStoryFile(found), 0);
  QVPageDocument fresh;
  EXPECT_EQ(fresh.GetParentStoryFile(found), 0);
}

TEST(QVStorySaveAs, CopySaveLeavesTheStoryOnItsOldFiles) {
  QVTestMain main;
  PagedStory s;
  UCFilePath to = s.dir.PathOf("new/s.qst");
  // In this mode the files are written to the new place, but the document path and the entries'
  // folders stay on old. Without it, as in the next test, the entries move to new.
  s.doc.SetSaveMode(UCDOC_SAVE_COPY);
  ASSERT_EQ(s.doc.OnSaveDocument(&to), 1);
  EXPECT_TRUE(fs::exists(s.dir.Native("new/s.qst")));
  EXPECT_TRUE(fs::exists(s.dir.Native("new/page0001/page.qpg")));
  EXPECT_TRUE(fs::exists(s.dir.Native("new/page0002/page.qpg")));
  EXPECT_TRUE(fs::exists(s.dir.Native("new/page0001/page.jpg")));
  EXPECT_EQ(s.Folder(0), s.dir.Native("old"));
  UCFilePath path;
  s.doc.GetDocumentFilePath(path);
  EXPECT_EQ(std::string(static_cast<const char *>(path)), s.dir.Native("old/s.qst"));
}

TEST(QVStorySaveAs, OlderVersionResavesEveryPage) {
  QVTestMain main;
  PagedStory s;
  UCFilePath to = s.dir.PathOf("new/s.qst");
  // An older version can't be had by copying the page files, which are at 0x500. Each page is
  // stored again in the new folder, and the originals keep their version.
  s.doc.SetSerializeVersion(0x400);
  ASSERT_EQ(s.doc.OnSaveDocument(&to), 1);
  for (const char *page : {"new/page0001/page.qpg", "new/page0002/page.qpg"}) {
    EXPECT_EQ(StoredVersion(s.dir.Native(page)), 0x400) << page;
  }
  EXPECT_EQ(StoredVersion(s.dir.Native("old/page0001/page.qpg")), 0x500);
  EXPECT_TRUE(fs::exists(s.dir.Native("new/page0001/page.jpg")));
  EXPECT_FALSE(fs::exists(s.dir.Native("new/page0002/page.jpg")));
  EXPECT_EQ(s.Folder(1), s.dir.Native("new"));
}

TEST(QVStorySaveAs, FailureHalfwayRemovesTheNewFolder) {
  QVTestMain main;
  // Covers both ways of filling the new folder, copying the pages at the current version and
  // storing them again at an older one.
  for (int older : {0, 1}) {
    PagedStory s;
    UCFilePath to = s.dir.PathOf("new/s.qst");
    if (older) s.doc.SetSerializeVersion(0x400);
    int calls = 0;
    HookScope hook([&](const UCFilePath &) {
      // The first step has passed by then, so there is a new folder to clear away. The error must
      // reach the caller, with the document path and the entries still on old.
      if (++calls == 2) ucThrowError(ERROR_DISK_FULL);
    });
    EXPECT_EQ(qvErrorOf([&] { s.doc.OnSaveDocument(&to); }), static_cast<int>(ERROR_DISK_FULL));
    EXPECT_FALSE(fs::exists(s.dir.Native("new"))) << older;
    EXPECT_EQ(s.Folder(0), s.dir.Native("old"));
    EXPECT_EQ(s.Folder(1), s.dir.Native("old"));
    UCFilePath path;
    s.doc.GetDocumentFilePath(path);
    EXPECT_EQ(std::string(static_cast<const char *>(path)), s.dir.Native("old/s.qst"));
  }
}

}  // namespace

// ---- saving with pages -------------------------------------------------------------------------------

namespace {

// Keeps one document per entry, in entry order. They are held by pointer, so the addresses passed
// to a save stay valid when the vector is moved or grows.
std::vector<std::unique_ptr<QVPageDocument>> OpenStoryPages(QVStoryDocument &story) {
  std::vector<std::unique_ptr<QVPageDocument>> pages;
  for (int i = 0; i < story.GetLayerCount(); ++i) {
    UCFilePath path;
    story.GetLayer(i)->GetPageFilePath(path);
    pages.push_back(std::make_unique<QVPageDocument>());
    pages.back()->ShowProgress(0);
    pages.back()->OnOpenDocument(path);
  }
  return pages;
}

// Opens the story and its pages afresh, so the result reflects the files and not a document in
// memory. The save test joins its expected signature the same way, one page per line in entry
// order.
std::string StoryPagesSignature(const UCFilePath &storyFile) {
  QVStoryDocument story;
  UCFilePath path(storyFile);
  story.OnOpenDocument(path);
  std::string s;
  for (auto &page : OpenStoryPages(story)) s += qvPageSignature(*page) + "\n";
  return s;
}

// The story file and the page folders its entries name, sorted.
std::vector<std::string> ListedEntries(const UCFilePath &storyFile) {
  QVStoryDocument story;
  UCFilePath path(storyFile);
  story.OnOpenDocument(path);
  // The file name is fixed, so the story passed in must be called s.qst. Sorting makes the result
  // comparable with a listing of the whole folder.
  std::vector<std::string> names = {"s.qst"};
  for (int i = 0; i < story.GetLayerCount(); ++i) {
    UCString n;
    story.GetLayer(i)->GetPageFolderName(n);
    names.push_back(n.GetStr());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// After a failed save with pages the story's pages lie in the new copies of their folders: a second
// open of the story meanwhile leaves them (and the folder's temporary files), a retry commits them, and
// once the story is closed unsaved the next open removes them.
TEST(QVStorySaveWithPages, ASecondOpenLeavesTheFoldersAFailedSaveMade) {
  QVTestMain main;
  for (const bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "saved again" : "closed unsaved");
    UCTestFolder dir;
    const UCFilePath storyFile = dir.PathOf("s.qst");
    qvSaveDrawnStory(storyFile, {"page0001", "page0002"});
    const std::string oldSignature = StoryPagesSignature(storyFile);
    std::string newSignature;
    {
      QVStoryDocument story;
      UCFilePath path(storyFile);
      ASSERT_TRUE(story.OnOpenDocument(path));
      auto pages = OpenStoryPages(story);
      std::vector<QVPageDocument *> changed;
      for (auto &page : pages) {
        qvChangePage(*page, 5);
        changed.push_back(page.get());
        // Taken after the change, so this is the state a successful retry must leave on disk;
        // oldSignature is the state to find if the story is closed unsaved.
        newSignature += qvPageSignature(*page) + "\n";
      }
      {
        // Fails at the step for the story file and lets the page steps through, so the new page
        // folders exist while the story file still names the old ones.
        HookScope hook([&](const UCFilePath &p) {
          if (std::string(static_cast<const char *>(p)).find("s.qst") != std::string::npos)
            ucThrowError(ERROR_DISK_FULL);
        });
        EXPECT_NE(qvErrorOf([&] { story.SaveWithPages(changed); }), 0);
      }
      // A temporary file as a running save's would be.
      const std::string temporary = ".qvsave-0123456789abcdef-0.tmp";
      dir.Touch(temporary);
      // Listed after the temporary file is added, so that file too has to survive the second open.
      const std::vector<std::string> made = qvFolderNames(dir.Path());
      {
        QVStoryDocument second;
        UCFilePath again(storyFile);
        ASSERT_TRUE(second.OnOpenDocument(again));
      }
      EXPECT_EQ(qvFolderNames(dir.Path()), made);
      // Each page document now points into its new folder. Opening that path afresh shows that the
      // drawing is there in full and that the second open didn't touch it.
      for (auto &page : pages) {
        UCFilePath pagePath;
        page->GetDocumentFilePath(pagePath);
        QVPageDocument copy;
        ASSERT_TRUE(copy.OnOpenDocument(pagePath));
        EXPECT_EQ(qvPageSignature(copy), qvPageSignature(*page));
      }
      if (retry) {
        // The hook ended with its block, so this save meets no forced error.
        ASSERT_TRUE(story.SaveWithPages(changed));
      }
    }
    // Both the story and the second document are closed here. This call opens the story again, and
    // that open clears the leftovers, so it must come before the folder listing below; the order
    // of that line's two arguments isn't fixed by the language.
    EXPECT_EQ(StoryPagesSignature(storyFile), retry ? newSignature : oldSignature);
    // The expected list has just the story file and the folders its entries name, so the temporary
    // file and the unused copies or originals must all be gone.
    EXPECT_EQ(qvFolderNames(dir.Path()), ListedEntries(storyFile));
  }
}

}  // namespace qvstoryfile_test
