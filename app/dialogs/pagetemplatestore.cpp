/*
 * Carries out the template browser's work on disk: it recognises, lists, creates, copies, moves
 * and renames template folders. IsTemplateFolder makes the basic distinction by looking for a page
 * file, and LoadItem reads that file into an entry. Paste and Move both hand each source to
 * TransferOne, which copies first, loads the copy if it is a template and deletes the source last,
 * and they report through the caller's Transfer. No state is kept between calls, so each answer
 * comes from the disk as it is at that moment.
 */
#include "app/dialogs/pagetemplatestore.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "core/documents/qvpagedocument.h"
#include "platform/ulw/ulfile.h"

namespace {

constexpr int kMaxTemplateMillimetres = 420;
constexpr double kMaxTemplateResolution = 1200;

int isDotName(const UCFilePath &path) {
  // The length is tested first so that an empty name is not indexed.
  UCString name;
  path.GetFileName(name);
  return name.GetLength() > 0 && static_cast<const char *>(name)[0] == '.';
}

int isPageFile(const UCFilePath &path) { return !isDotName(path) && path.IsExtensionFile("qpg"); }

int isThumbnailFile(const UCFilePath &path) {
  return !isDotName(path) &&
         (path.IsExtensionFile("jpeg") || path.IsExtensionFile("jpg") || path.IsExtensionFile("jpe"));
}

using FileId = std::pair<dev_t, ino_t>;

// Identifies a folder by device and inode instead of by path. stat follows symbolic links, so a
// link and the folder it leads to get the same id. Returns 0 when the path cannot be converted or
// the folder cannot be read.
int fileId(const UCFilePath &path, FileId &id) {
  // The program's paths are CP932; the file system's are not.
  UCString full;
  path.GetFullPath(full);
  std::string native;
  if (!ulPathToNative(full, native)) return 0;
  struct stat st {};
  if (stat(native.c_str(), &st) != 0) return 0;
  id = FileId{st.st_dev, st.st_ino};
  return 1;
}

void readTree(const UCFilePath &folder, std::vector<PageTemplateFolderNode> &out, std::set<FileId> &entered) {
  FileId id{};
  // Each folder is recorded as it is entered, which ends the recursion when a link leads back to a
  // folder above.
  if (!fileId(folder, id) || !entered.insert(id).second) return;
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (!find.IsFolder() || find.IsHidden() || find.IsParentFolder()) continue;
    const UCFilePath path = find.GetFilePath();
    if (CPageTemplateStore::IsTemplateFolder(path)) continue;
    FileId child{};
    // This keeps a link to a folder already entered from appearing as a node at all. Two siblings
    // that lead to the same new folder both get a node, but only the one read first gets children.
    if (!fileId(path, child) || entered.count(child)) continue;
    PageTemplateFolderNode node;
    node.path = path;
    path.GetFileName(node.name);
    out.push_back(std::move(node));
  }
  find.Close();
  std::sort(out.begin(), out.end(),
            [](const PageTemplateFolderNode &a, const PageTemplateFolderNode &b) { return a.name.Compare(b.name) < 0; });
  // The descent waits until the list is sorted and complete, because it fills the children through
  // references into that vector.
  for (PageTemplateFolderNode &node : out) readTree(node.path, node.children, entered);
}

}  // namespace

// Taking entries away is barred by the read-only flag alone, while the other operations need a
// folder with no flags. A folder marked only PAGETEMPLATE_OLDVERSION can therefore be copied from
// but not pasted into.
int PageTemplateAllows(uint16_t flags, PageTemplateOperation op) {
  if (op == PAGETEMPLATE_OP_TAKE) return !(flags & PAGETEMPLATE_READONLY);
  return flags == 0;
}

// Looks only at files directly in the folder and does not open them, so a folder with an
// unreadable page file still counts as a template here; LoadItem is what finds that out.
int CPageTemplateStore::IsTemplateFolder(const UCFilePath &folder) {
  UCFindFile find;
  int found = 0;
  for (int more = find.First(folder); more && !found; more = find.Next())
    if (!find.IsFolder() && !find.IsHidden() && !find.IsParentFolder() && isPageFile(find.GetFilePath())) found = 1;
  find.Close();
  return found;
}

// The entry is cleared first, so nothing of an earlier folder remains if loading fails. A folder
// without a page file returns 0 and keeps its folderPath; an exception returns 0 with folderPath
// emptied.
int CPageTemplateStore::LoadItem(PAGETEMPLATEITEM &item, const UCFilePath &folder) {
  item.pageInfo.reset();
  item.isTemplate = 0;
  item.folderPath = folder;
  item.pageFilePath.Empty();
  item.thumbnailPath.Empty();
  try {
    UCFindFile find;
    for (int more = find.First(folder); more; more = find.Next()) {
      if (find.IsFolder() || find.IsHidden() || find.IsParentFolder()) continue;
      const UCFilePath path = find.GetFilePath();
      if (isPageFile(path)) item.pageFilePath = path;  // the last one found wins
      else if (isThumbnailFile(path)) item.thumbnailPath = path;
    }
    find.Close();
    if (item.pageFilePath.IsEmpty() || !item.pageFilePath.IsExistence()) return 0;
    auto info = std::make_unique<QVPageInfo>();
    QVPageDocument::ReadPageInfo(*info, item.pageFilePath);
    // The information is handed over only after the read succeeded, so isTemplate is never set
    // here without a pageInfo.
    item.pageInfo = std::move(info);
    item.isTemplate = 1;
    return 1;
  } catch (...) {
    item.folderPath.Empty();
    return 0;
  }
}

int CPageTemplateStore::IsListable(const QVPageInfo &info) {
  // Sizes are cut to whole millimetres, so 420.9 still passes and 421 does not; the resolution is
  // compared unrounded.
  const int width = static_cast<int>(info.GetWidth().GetAs(2));
  const int height = static_cast<int>(info.GetHeight().GetAs(2));
  return width <= kMaxTemplateMillimetres && height <= kMaxTemplateMillimetres &&
         info.GetBaseResolution() <= kMaxTemplateResolution;
}

void CPageTemplateStore::ListFolder(const UCFilePath &folder, uint16_t flags, PageTemplateItems &out) {
  out.clear();
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (!find.IsFolder() || find.IsParentFolder()) continue;
    const UCFilePath path = find.GetFilePath();
    auto item = std::make_unique<PAGETEMPLATEITEM>();
    if (IsTemplateFolder(path)) {
      // LoadItem has to come first: IsListable dereferences the pageInfo that only a successful
      // load provides.
      if (!LoadItem(*item, path) || !IsListable(*item->pageInfo)) continue;
    } else {
      item->folderPath = path;
    }
    item->flags = flags;
    out.push_back(std::move(item));
  }
  find.Close();
}

void CPageTemplateStore::ReadFolderTree(const UCFilePath &folder, std::vector<PageTemplateFolderNode> &out) {
  out.clear();
  std::set<FileId> entered;
  readTree(folder, out, entered);
}

UCFilePath CPageTemplateStore::MakeTemplateFolder(const UCFilePath &parent) {
  UCFilePath folder;
  folder.GetSequencialFilePath(parent, 4, nullptr, "page");
  folder.CreateFolder();
  return folder;
}

UCFilePath CPageTemplateStore::CreateTemplate(const UCFilePath &parent, const QVPageInfo &info) {
  const UCFilePath folder = MakeTemplateFolder(parent);
  UCFilePath file = folder;
  file.CatSubPath("page.qpg");
  QVPageDocument page;
  page.ShowProgress(0);
  page.CreateNewPage(info, 1);
  page.SetDocumentFilePath(file);
  if (!page.OnSaveDocument(nullptr)) {
    // The folder was created before the save, so it is removed when the save returns 0; left
    // behind without a page file, it would be listed as a plain folder.
    folder.Delete(0);
    ucThrowError(29);
  }
  return folder;
}

UCFilePath CPageTemplateStore::MakeUniqueFolder(const UCFilePath &parent, const char *name) {
  UCFilePath folder = parent;
  folder.CatSubPath(name);
  for (int n = 1; folder.IsExistence(); ++n) {
    UCString numbered;
    numbered.Format("%s (%d)", name, n);
    // Each try starts again from the parent, so the names run "A", "A (1)", "A (2)" and the
    // numbers do not pile up.
    folder = parent;
    folder.CatSubPath(numbered);
  }
  folder.CreateFolder();
  return folder;
}

// Climbs from folder towards the root and compares whole paths: /t/a/b reaches /t/a and is inside
// it, while /t/ab never equals /t/a. The climb also ends when a path is its own parent, which
// would otherwise loop forever.
int CPageTemplateStore::IsSameOrInside(const UCFilePath &folder, const UCFilePath &ancestor) {
  UCFilePath at = folder;
  while (!at.IsEmpty()) {
    if (at == ancestor) return 1;
    if (at.IsRoot()) break;
    UCFilePath up;
    at.GetFolderPath(up);
    if (up == at) break;
    at = up;
  }
  return 0;
}

uint32_t CPageTemplateStore::DeleteQuestion(const std::vector<const PAGETEMPLATEITEM *> &selection) {
  if (selection.empty()) return 0;
  // A single plain folder gets the MANY question too; only a single template gets the other one.
  if (selection.size() == 1 && selection[0]->isTemplate) return QVALERT_TEMPLATE_DELETE_ONE;
  return QVALERT_TEMPLATE_DELETE_MANY;
}

// Copies what is in the source, not the source folder itself, because the destination already
// exists, often under another name. Hidden entries directly in the source are left out.
void CPageTemplateStore::CopyContents(const UCFilePath &source, const UCFilePath &destination) {
  UCFindFile find;
  for (int more = find.First(source); more; more = find.Next()) {
    if (find.IsHidden() || find.IsParentFolder()) continue;
    const UCFilePath from = find.GetFilePath();
    UCString name;
    from.GetFileName(name);
    UCFilePath to = destination;
    to.CatSubPath(name);
    if (find.IsFolder()) UCFilePath::CopyFolder(to, from, 0);
    else UCFilePath::CopyFileA(to, from, 0);
  }
  find.Close();
}

// 1 when the source went into the target, 0 when it was skipped, -1 when its copy did not load.
int CPageTemplateStore::TransferOne(const UCFilePath &source, const UCFilePath &target, int removeSource,
                                    Transfer &out) {
  const int isTemplate = IsTemplateFolder(source);
  UCFilePath destination;
  if (isTemplate) {
    // A copied template gets a new numbered folder, so its old folder name is not kept; the name
    // users see is in the page file.
    destination = MakeTemplateFolder(target);
  } else {
    // Into itself or below it would copy its own new copy again and again.
    if (IsSameOrInside(target, source)) {
      out.skipped.push_back(source);
      return 0;
    }
    UCString name;
    source.GetFileName(name);
    destination = MakeUniqueFolder(target, name);
  }
  CopyContents(source, destination);
  auto item = std::make_unique<PAGETEMPLATEITEM>();
  if (isTemplate) {
    // Loading the copy is the test that it is usable. On failure the copy goes and the source
    // stays, since the source is deleted only further down.
    if (!LoadItem(*item, destination)) {
      destination.Delete(0);
      out.failed = 1;
      return -1;
    }
  } else {
    item->folderPath = destination;
  }
  out.added.push_back(std::move(item));
  if (removeSource) {
    source.Delete(0);
    out.removed.push_back(source);
  }
  return 1;
}

int CPageTemplateStore::Paste(const std::vector<UCFilePath> &clipboard, int cut, const UCFilePath &target,
                              Transfer &out) {
  if (clipboard.empty()) return 0;
  if (cut) {
    UCFilePath from;
    clipboard.front().GetFolderPath(from);
    // Only the first path's parent is compared with the target; it stands for the whole clipboard.
    if (from == target) return 0;
  }
  for (const UCFilePath &source : clipboard) {
    if (!source.IsExistence()) continue;
    // A skipped folder returns 0 and the loop goes on; only a copy that did not load stops it,
    // leaving the remaining sources where they are.
    if (TransferOne(source, target, cut, out) < 0) break;
  }
  if (cut) out.clearClipboard = 1;
  return 1;
}

// Runs the same transfer as a cut but leaves clearClipboard alone, since the sources do not come
// from the clipboard.
void CPageTemplateStore::Move(const std::vector<UCFilePath> &sources, const UCFilePath &target, Transfer &out) {
  for (const UCFilePath &source : sources)
    if (source.IsExistence() && TransferOne(source, target, 1, out) < 0) break;
}

CPageTemplateStore::RenameResult CPageTemplateStore::Rename(PAGETEMPLATEITEM &item, const char *text) {
  if (!text || !*text) return RENAME_NONE;
  if (item.isTemplate && item.pageInfo) {
    UCString name;
    item.pageInfo->GetName(name);
    // An unchanged name returns before the page file is written.
    if (name.Compare(text) == 0) return RENAME_NONE;
    item.pageInfo->SetName(UCString(text));
    QVPageDocument::WritePageInfo(*item.pageInfo, item.pageFilePath);
    return RENAME_DONE;
  }
  UCString wanted(text);
  wanted.ConvertFileName();
  UCString current;
  item.folderPath.GetFileName(current);
  // This has to come before the search for a sibling: the folder itself exists under its current
  // name, so "cat" renamed to "cat" would be reported as RENAME_EXISTS. The comparison uses the
  // converted text, because that is what would go to disk.
  if (wanted.IsEmpty() || wanted.Compare(current) == 0) return RENAME_NONE;
  UCFilePath parent, sibling;
  item.folderPath.GetFolderPath(parent);
  sibling = parent;
  sibling.CatSubPath(wanted);
  if (sibling.IsExistence()) return RENAME_EXISTS;
  item.folderPath.Rename(wanted);
  return RENAME_DONE;
}
