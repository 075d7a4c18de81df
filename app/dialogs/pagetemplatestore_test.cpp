/*
 * Runs the static functions of CPageTemplateStore on real folders in a temporary directory and
 * compares the results with directory listings and with items loaded again from disk. Store is the
 * fixture of the tests that touch the disk: it prepares the virtual memory, and its Template
 * stamps a cached small page file with the size, resolution and name a test asks for. Paste and
 * Move report through a Transfer, whose lists and flags are checked beside the folders themselves.
 * Steps inside a test build on the folders left by earlier steps, so their order matters.
 */
#include "app/dialogs/pagetemplatestore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "common/file/ucfindfile.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/qvpagedocument.h"

namespace pagetemplatestore_test {

namespace fs = std::filesystem;

// The lengths are built with the same 150 dpi as the base resolution, so that size and resolution
// agree: 60 mm is 60 / 25.4 * 150, about 354 pixels a side.
QVPageInfo smallInfo(const char *name) {
  QVPageInfo info;
  info.SetBaseResolution(150);
  info.SetUnit(2);
  info.SetPageSize(UCLength(60, 2, 150), UCLength(60, 2, 150));
  info.SetAlignPageSize();
  info.SetName(UCString(name));
  return info;
}

// The bytes of a small page file, made once; templates of other sizes take it and rewrite its information,
// so that no test holds the pixels of a large page.
const std::vector<unsigned char> &smallPageBytes() {
  // The lambda runs at the first call. It copies the file into memory before tmp goes out of
  // scope, so later calls do not depend on that folder. The first call comes from Store::Template,
  // when a Store with its virtual memory already exists.
  static const std::vector<unsigned char> bytes = [] {
    UCTestFolder tmp;
    const UCFilePath folder = CPageTemplateStore::CreateTemplate(tmp.PathOf(), smallInfo("small"));
    return UCTestFolder::ReadBytes(std::string(static_cast<const char *>(folder)) + "/page.qpg");
  }();
  return bytes;
}

// Members are built in the order declared and destroyed in reverse, so main exists before tmp and
// outlives it.
struct Store {
  QVTestMain main;
  UCTestFolder tmp;
  Store() {
    // Several tests in one process make a Store; the check lets later ones use the virtual memory
    // the first one created.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
  }
  // create_directories also makes missing parents and accepts a folder that exists, so
  // Dir("to/page0001") needs no Dir("to") first, and Template can add a second page file to the
  // same folder.
  std::string Dir(const std::string &name) const {
    fs::create_directories(tmp.Native(name));
    return tmp.Native(name);
  }
  // A template folder holding "file" with the page information given.
  std::string Template(const std::string &name, double widthMm = 100, double heightMm = 100, double dpi = 72,
                       const char *pageName = "t", const std::string &file = "page.qpg") const {
    const std::string folder = Dir(name);
    const std::string path = folder + "/" + file;
    UCTestFolder::WriteBytes(path, smallPageBytes());
    QVPageInfo info;
    // The information is read first and then changed in three places, so whatever else the small
    // page holds is written back as it was. The file stays small even when it claims a page of 297
    // by 420 mm at 1200 dpi.
    QVPageDocument::ReadPageInfo(info, UCFilePath(path.c_str()));
    info.SetBaseResolution(dpi);
    info.SetPageSize(UCLength(widthMm, 2, dpi), UCLength(heightMm, 2, dpi));
    info.SetName(UCString(pageName));
    QVPageDocument::WritePageInfo(info, UCFilePath(path.c_str()));
    return folder;
  }
  std::vector<std::string> Names(const std::string &folder) const {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(tmp.Native(folder))) names.push_back(e.path().filename().string());
    // directory_iterator gives entries in no fixed order; sorting lets tests compare with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string NameOf(const UCFilePath &path) {
    UCString name;
    path.GetFileName(name);
    return static_cast<const char *>(name);
  }
  // The item must have been loaded or listed, since pageInfo is used without a check.
  static std::string PageName(const PAGETEMPLATEITEM &item) {
    UCString name;
    item.pageInfo->GetName(name);
    return static_cast<const char *>(name);
  }
};

TEST(PageTemplateStore, WhatMakesATemplateAndWhichPageFileCounts) {
  Store s;
  // The name starts with a dot, and such a file does not make its folder a template.
  s.Template("dotted", 100, 100, 72, "t", ".page.qpg");
  EXPECT_FALSE(CPageTemplateStore::IsTemplateFolder(UCFilePath(s.tmp.Native("dotted").c_str())));
  s.Template("two", 100, 100, 72, "first", "a.qpg");
  s.Template("two", 100, 100, 72, "second", "b.qpg");
  s.tmp.Touch("two/icon.jpg");
  const UCFilePath two(s.tmp.Native("two").c_str());
  ASSERT_TRUE(CPageTemplateStore::IsTemplateFolder(two));
  // With two page files the last one found counts. The order UCFindFile returns is not assumed:
  // the same walk is made here, and if it meets a.qpg and then b.qpg, the item must carry b.qpg
  // and the name "second".
  std::string last;
  UCFindFile find;
  for (int more = find.First(two); more; more = find.Next())
    if (!find.IsFolder() && find.GetFilePath().IsExtensionFile("qpg")) last = Store::NameOf(find.GetFilePath());
  find.Close();
  PAGETEMPLATEITEM item;
  ASSERT_TRUE(CPageTemplateStore::LoadItem(item, two));
  EXPECT_EQ(Store::NameOf(item.pageFilePath), last);
  EXPECT_EQ(Store::PageName(item), last == "a.qpg" ? "first" : "second");
  EXPECT_EQ(Store::NameOf(item.thumbnailPath), "icon.jpg");
  EXPECT_EQ(item.isTemplate, 1);
}

TEST(PageTemplateStore, ListingKeepsPagesUpToA3At1200DpiAndDropsDamagedOnes) {
  Store s;
  // The limit is met exactly: 420 mm at 1200 dpi is about 19843 pixels. One millimetre more (about
  // 19890) or one dpi more (about 19859) puts the page over it, so the next two folders must be
  // missing from the list.
  s.Template("root/a3", 297, 420, 1200, "a3");
  s.Template("root/taller", 297, 421, 1200);
  s.Template("root/finer", 297, 420, 1201);
  // A plain folder is listed even when its name starts with a dot; the folder tree, tested further
  // down, leaves such a folder out.
  s.Dir("root/.hidden folder");
  const std::string damaged = s.Template("root/damaged");
  auto bytes = UCTestFolder::ReadBytes(damaged + "/page.qpg");
  bytes.resize(48);  // cut inside the page information
  UCTestFolder::WriteBytes(damaged + "/page.qpg", bytes);
  PageTemplateItems items;
  CPageTemplateStore::ListFolder(UCFilePath(s.tmp.Native("root").c_str()), PAGETEMPLATE_OLDVERSION, items);
  std::vector<std::string> listed;
  for (auto &item : items) {
    // A star marks a template, so one string checks both the name and the kind: "a3*" is a
    // template, ".hidden folder" is not.
    listed.push_back(Store::NameOf(item->folderPath) + (item->isTemplate ? "*" : ""));
    EXPECT_EQ(item->flags, PAGETEMPLATE_OLDVERSION);
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{".hidden folder", "a3*"}));
}

TEST(PageTemplateStore, ANewTemplateIsListedWithItsPropertiesAndRenamesIntoItsFile) {
  Store s;
  const UCFilePath root(s.Dir("user").c_str());
  QVPageInfo info = smallInfo("Cover");
  info.SetMemo(UCString("four panels"));
  const UCFilePath made = CPageTemplateStore::CreateTemplate(root, info);
  // The numbering starts at 1 in an empty folder.
  EXPECT_EQ(Store::NameOf(made), "page0001");
  PageTemplateItems items;
  CPageTemplateStore::ListFolder(root, 0, items);
  ASSERT_EQ(items.size(), 1u);
  PAGETEMPLATEITEM &item = *items[0];
  EXPECT_EQ(Store::PageName(item), "Cover");
  EXPECT_NEAR(item.pageInfo->GetWidth().GetAs(2), 60, 0.01);
  EXPECT_EQ(item.pageInfo->GetBaseResolution(), 150);
  UCString memo;
  item.pageInfo->GetMemo(memo);
  EXPECT_STREQ(memo, "four panels");

  // The unchanged name and the empty one are tried while the item is still called "Cover"; neither
  // counts as a rename.
  EXPECT_EQ(CPageTemplateStore::Rename(item, "Cover"), CPageTemplateStore::RENAME_NONE);
  EXPECT_EQ(CPageTemplateStore::Rename(item, ""), CPageTemplateStore::RENAME_NONE);
  EXPECT_EQ(CPageTemplateStore::Rename(item, "Back cover"), CPageTemplateStore::RENAME_DONE);
  // A fresh item is loaded so that the new name is proved to be in the file and not just in the
  // item that was renamed.
  PAGETEMPLATEITEM reread;
  ASSERT_TRUE(CPageTemplateStore::LoadItem(reread, made));
  EXPECT_EQ(Store::PageName(reread), "Back cover");
  EXPECT_EQ(Store::NameOf(reread.folderPath), "page0001");  // the folder keeps its name
}

TEST(PageTemplateStore, PastedTemplatesFillTheNumberingAndFoldersGetFreeNames) {
  Store s;
  // With 1 and 3 taken, the three pasted templates get the free number 2 and then 4 and 5.
  s.Dir("to/page0001");
  s.Dir("to/page0003");
  std::vector<UCFilePath> clip;
  for (const char *name : {"from/x", "from/y", "from/z"}) clip.emplace_back(s.Template(name).c_str());
  const UCFilePath to(s.tmp.Native("to").c_str());
  CPageTemplateStore::Transfer t;
  ASSERT_TRUE(CPageTemplateStore::Paste(clip, 0, to, t));
  EXPECT_EQ(s.Names("to"), (std::vector<std::string>{"page0001", "page0002", "page0003", "page0004", "page0005"}));
  ASSERT_EQ(t.added.size(), 3u);
  EXPECT_TRUE(t.added[2]->isTemplate);
  EXPECT_EQ(t.clearClipboard, 0);
  EXPECT_EQ(s.Names("from"), (std::vector<std::string>{"x", "y", "z"}));  // a copy keeps its sources

  // A copied folder pasted twice beside itself.
  s.Template("cat/A/inner");
  const UCFilePath a(s.tmp.Native("cat/A").c_str()), cat(s.tmp.Native("cat").c_str());
  // The first pass finds "A" taken and makes "A (1)"; the second finds both taken and makes "A
  // (2)".
  for (int i = 0; i < 2; ++i) {
    CPageTemplateStore::Transfer again;
    CPageTemplateStore::Paste({a}, 0, cat, again);
  }
  EXPECT_EQ(s.Names("cat"), (std::vector<std::string>{"A", "A (1)", "A (2)"}));
  // Only the pasted folder itself gets a new name; the template inside keeps "inner" and is not
  // numbered.
  EXPECT_EQ(s.Names("cat/A (2)"), std::vector<std::string>{"inner"});
}

TEST(PageTemplateStore, AFolderNeverGoesIntoItselfAndACutBackHomeKeepsTheClipboard) {
  Store s;
  s.Dir("cat/A/sub");
  const UCFilePath a(s.tmp.Native("cat/A").c_str()), sub(s.tmp.Native("cat/A/sub").c_str());
  // First as a copy, then as a cut. Both are skipped, but the cut still asks for the clipboard to
  // be cleared, hence the comparison of clearClipboard with cut.
  for (int cut : {0, 1}) {
    SCOPED_TRACE(cut);
    CPageTemplateStore::Transfer t;
    CPageTemplateStore::Paste({a}, cut, sub, t);
    EXPECT_EQ(t.skipped.size(), 1u);
    EXPECT_TRUE(t.added.empty());
    EXPECT_EQ(s.Names("cat/A/sub"), std::vector<std::string>{});
    EXPECT_EQ(t.clearClipboard, cut);
  }
  // Cutting A and pasting it into the folder where it already lies does nothing: the result is 0
  // and the clipboard stays usable for another target.
  CPageTemplateStore::Transfer home;
  EXPECT_EQ(CPageTemplateStore::Paste({a}, 1, UCFilePath(s.tmp.Native("cat").c_str()), home), 0);
  EXPECT_EQ(home.clearClipboard, 0);
  EXPECT_EQ(s.Names("cat"), std::vector<std::string>{"A"});

  // A cut moves; so does a drop, which leaves a folder dropped into itself where it is.
  s.Dir("other");
  const UCFilePath other(s.tmp.Native("other").c_str());
  CPageTemplateStore::Transfer moved;
  // A would go into its own subfolder and is skipped, while T, made here as the argument is built,
  // still moves. One skipped entry does not stop the rest. T is a template, so it arrives as
  // page0001.
  CPageTemplateStore::Move({a, UCFilePath(s.Template("cat/T").c_str())}, sub, moved);
  EXPECT_EQ(moved.skipped.size(), 1u);
  EXPECT_EQ(s.Names("cat/A/sub"), std::vector<std::string>{"page0001"});
  EXPECT_FALSE(UCTestFolder::Exists(s.tmp.Native("cat/T")));
  CPageTemplateStore::Transfer cut;
  // A takes its whole content along, including the template that was just moved into sub.
  CPageTemplateStore::Paste({a}, 1, other, cut);
  EXPECT_EQ(s.Names("other"), std::vector<std::string>{"A"});
  EXPECT_EQ(s.Names("other/A/sub"), std::vector<std::string>{"page0001"});
  EXPECT_FALSE(UCTestFolder::Exists(s.tmp.Native("cat/A")));
  EXPECT_EQ(cut.removed.size(), 1u);
}

TEST(PageTemplateStore, APastedTemplateThatDoesNotLoadIsDeletedAndStopsThePaste) {
  Store s;
  const std::string bad = s.Template("from/bad");
  // The file keeps its name but holds two bytes, too few to load as a page.
  UCTestFolder::WriteBytes(bad + "/page.qpg", {'Q', 'V'});
  const std::string good = s.Template("from/good");
  s.Dir("to");
  CPageTemplateStore::Transfer t;
  // The bad template comes first, so an empty target shows both that its copy was removed and that
  // the good one was not tried after it.
  CPageTemplateStore::Paste({UCFilePath(bad.c_str()), UCFilePath(good.c_str())}, 1, UCFilePath(s.tmp.Native("to").c_str()), t);
  EXPECT_EQ(t.failed, 1);
  EXPECT_TRUE(t.added.empty());
  EXPECT_EQ(s.Names("to"), std::vector<std::string>{});
  EXPECT_TRUE(UCTestFolder::Exists(bad));  // nothing of a failed cut is deleted
  EXPECT_TRUE(UCTestFolder::Exists(good));
}

TEST(PageTemplateStore, RenamingAFolderOntoASiblingIsRefused) {
  Store s;
  s.Dir("cat/A");
  s.Dir("cat/B");
  PAGETEMPLATEITEM item;
  // A folder path is all that a plain folder's item needs for a rename; the folder itself is
  // renamed and folderPath follows.
  item.folderPath = UCFilePath(s.tmp.Native("cat/A").c_str());
  // The refusal must leave A in place, because the next two calls start from it.
  EXPECT_EQ(CPageTemplateStore::Rename(item, "B"), CPageTemplateStore::RENAME_EXISTS);
  EXPECT_EQ(CPageTemplateStore::Rename(item, "A"), CPageTemplateStore::RENAME_NONE);
  EXPECT_EQ(CPageTemplateStore::Rename(item, "C"), CPageTemplateStore::RENAME_DONE);
  EXPECT_EQ(s.Names("cat"), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(Store::NameOf(item.folderPath), "C");
  EXPECT_EQ(QVALERT_TEMPLATE_NAME_EXISTS, 0x82800166u);
}

TEST(PageTemplateStore, DeleteQuestionsAndWhatEachTreeAllows) {
  // These items are never read from disk, so this test needs no Store.
  PAGETEMPLATEITEM folder, page;
  page.isTemplate = 1;
  EXPECT_EQ(CPageTemplateStore::DeleteQuestion({}), 0u);
  // One template has a question of its own; a folder, or more than one item, gets the other. An
  // empty selection gives 0, no question.
  EXPECT_EQ(CPageTemplateStore::DeleteQuestion({&page}), 0xD280000Du);
  EXPECT_EQ(CPageTemplateStore::DeleteQuestion({&folder}), 0xD080000Eu);
  EXPECT_EQ(CPageTemplateStore::DeleteQuestion({&page, &page}), 0xD080000Eu);

  struct Row {
    uint16_t flags;  // user, version 3, factory
    int create, rename, take, drop;
  };
  // Flags 0 allow all four operations, the old version lets templates be taken and nothing else,
  // and read-only allows none.
  const Row rows[] = {{0, 1, 1, 1, 1}, {PAGETEMPLATE_OLDVERSION, 0, 0, 1, 0}, {PAGETEMPLATE_READONLY, 0, 0, 0, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.flags);
    EXPECT_EQ(PageTemplateAllows(r.flags, PAGETEMPLATE_OP_CREATE), r.create);
    EXPECT_EQ(PageTemplateAllows(r.flags, PAGETEMPLATE_OP_RENAME), r.rename);
    EXPECT_EQ(PageTemplateAllows(r.flags, PAGETEMPLATE_OP_TAKE), r.take);
    EXPECT_EQ(PageTemplateAllows(r.flags, PAGETEMPLATE_OP_DROP), r.drop);
  }
}

TEST(PageTemplateStore, TheTreeHoldsPlainFoldersSortedAndEndsALinkLoop) {
  Store s;
  s.Dir("root/b/deep");
  s.Dir("root/a");
  s.Dir("root/.secret");
  s.Template("root/a/page0001");
  // The link leads from root/b/deep back to root; a reader that followed it would go round without
  // end.
  ASSERT_EQ(symlink(s.tmp.Native("root").c_str(), s.tmp.Native("root/b/deep/loop").c_str()), 0);
  std::vector<PageTemplateFolderNode> tree;
  CPageTemplateStore::ReadFolderTree(UCFilePath(s.tmp.Native("root").c_str()), tree);
  // Two nodes out of three folders: ".secret" is left out.
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_STREQ(tree[0].name, "a");
  EXPECT_TRUE(tree[0].children.empty());  // a template is no category
  EXPECT_STREQ(tree[1].name, "b");
  ASSERT_EQ(tree[1].children.size(), 1u);
  EXPECT_TRUE(tree[1].children[0].children.empty());  // the link back to the root is not entered
}

}  // namespace pagetemplatestore_test
