/*
 * Shows a brush pattern set as a list of thumbnails and lets the user switch, create, rename, sort
 * and delete sets and move patterns between them. The current set (m_set) and its items (m_items)
 * change together: SetPatternSet and Reload go through LoadSet, which merges the set's folder with
 * its .pff order file, while the default set is filled with three built-in shapes that have no
 * file. Edits change m_items first, then SaveSetList writes the order, then AfterChange notifies
 * and redraws. Menu ids come from CBrushPatternListMenuMap and are carried out by DoCommand.
 * Thumbnails are made when first drawn and kept in the items.
 */
#include "app/controls/brushpatternlist.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/controls/listcommands.h"
#include "app/controls/menu.h"
#include "app/dialogs/tooldialogs.h"
#include "app/tools/brushparam.h"
#include "app/tools/brushrender.h"
#include "app/tools/sortpointers.h"
#include "app/tools/toolparam.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/brush/ucpattern.h"
#include "common/image/ucvoffscreen.h"
#include "common/string/ucmbstring.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"

namespace {
constexpr unsigned kAlertSort = 0xD280006Bu;
constexpr unsigned kAlertDelete = 0xD2800016u;
constexpr unsigned kAlertPathTooLong = 0x80010135u;
constexpr int kPathLimit = 259;

UCString defaultSetName() {
  UCString name;
  name.LoadStringA(15548);
  return name;
}

// Built-in shapes have no path, so kind and name tell them apart; for files the path must agree as
// well. The name is compared exactly, with case.
bool samePattern(const PATTERNFILEINFO &a, const PATTERNFILEINFO &b) {
  return a.kind == b.kind && std::strcmp(a.name, b.name) == 0 && a.path == b.path;
}

// A set or file name that stays inside its folder: no separators (taken out by the conversion) and
// not a name of dots.
bool plainName(UCString &name) {
  // The conversion works on the caller's string, so after a true result the caller goes on with
  // the cleaned name and not with what was typed.
  name.ConvertFileName();
  const char *text = name;
  // An empty name fails the first test. For "..." the run of dots is 3 and the length is 3, so it
  // is refused; for ".a" the run is 1 of 2 and the name passes.
  return *text && std::strspn(text, ".") != std::strlen(text);
}

// The set file path root/name/name.pff would not fit, and the user has been told.
bool refuseLongPath(const char *root, const char *folderName, HWND owner) {
  // The folder name counts twice because the set file repeats it, and the 4 is ".pff". With a root
  // of 200 characters, a name of 26 gives 258 and passes the test below, while 27 gives 260 and is
  // refused.
  const size_t length = std::strlen(root) + 1 + std::strlen(folderName) + 1 + std::strlen(folderName) + 4;
  if (length + 1 <= static_cast<size_t>(kPathLimit)) return false;
  UCException error(206, kAlertPathTooLong);
  error.doAlert(owner);
  return true;
}

int askYesNo(unsigned alertId, const char *argument, HWND owner) {
  UCAlert alert;
  alert.SetAlertID(alertId, 0, argument);
  return alert.doAlert(owner) == IDYES;
}

UCFilePath childPath(const UCFilePath &folder, const char *name) {
  UCFilePath path(folder);
  path.CatSubPath(name);
  return path;
}

// The next free "name N" in the folder.
UCFilePath numberedPath(const UCFilePath &folder, const char *name, const char *extension) {
  UCString prefix(name);
  prefix += " ";
  UCFilePath path;
  path.GetSequencialFilePath2(folder, 1, extension, prefix);
  return path;
}

// The time is read from disk on first need and then kept in the item, so a long list costs no file
// access until it is sorted or a help text is asked for.
void fillTime(CPatternListItem &item) {
  if (!item.created.IsValid()) GetFileCreationTime(item.created, item.info.path);
}

int compareName(const CPatternListItem &a, const CPatternListItem &b) { return ucMbsICmp(a.info.name, b.info.name); }

// Keep the best so far unless the candidate comes strictly before it.
int keepByDate(const void *best, const void *candidate) {
  const auto &a = *static_cast<const CPatternListItem *>(best), &b = *static_cast<const CPatternListItem *>(candidate);
  // The candidate is the first argument, so a positive result keeps the best. Equal times are
  // decided by name, and equal names keep the best too, so ties do not change places.
  const int byDate = UCTime::CompareTime(b.created, a.created);
  return byDate != 0 ? byDate > 0 : compareName(b, a) >= 0;
}
int keepByName(const void *best, const void *candidate) {
  const auto &a = *static_cast<const CPatternListItem *>(best), &b = *static_cast<const CPatternListItem *>(candidate);
  const int byName = compareName(b, a);
  return byName != 0 ? byName > 0 : UCTime::CompareTime(b.created, a.created) >= 0;
}
// Kind decides first, then bit depth, then name: two patterns of kind 3 with 8 and 24 bits come
// out in that order whatever they are called. No creation time is needed here, which is why Sort
// does not fetch it for this key.
int keepByKind(const void *best, const void *candidate) {
  const auto &a = *static_cast<const CPatternListItem *>(best), &b = *static_cast<const CPatternListItem *>(candidate);
  if (a.info.kind != b.info.kind) return b.info.kind > a.info.kind;
  if (a.info.bitDepth != b.info.bitDepth) return b.info.bitDepth > a.info.bitDepth;
  return compareName(b, a) >= 0;
}
}  // namespace

// A set's path may name its folder or the .pff file inside it; both give the folder here. A set
// without a path gives an empty result, which callers test for before touching the disk.
void GetPatternSetFolder(const PATTERNSETFILEINFO &set, UCFilePath &out) {
  if (set.path.IsEmpty()) {
    out = UCFilePath();
    return;
  }
  if (set.path.IsFolder() == 1) {
    out = set.path;
    return;
  }
  set.path.GetFolderPath(out);
}

// The order of the entries matters as well as their ids: MakeContextMenu reaches the sort submenu
// by its position, 2, and removes the separator at position 0 once the rename entry is gone.
CBrushPatternListMenuMap::CBrushPatternListMenuMap() {
  m_root = new CMenuItem;
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45112, 31037, 0, 0, "LIST_ITEM_RENAME");
  m_root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
  CMenuItem *sort = m_root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 31020);
  sort->AddItem(CMenuItem::COMMAND, sort, 45109, 31021, 0, 0, "LIST_SORT_NAME");
  sort->AddItem(CMenuItem::COMMAND, sort, 45110, 31024, 0, 0, "LIST_SORT_TYPE");
  sort->AddItem(CMenuItem::COMMAND, sort, 45113, 31039, 0, 0, "LIST_SORT_MANAGE");
  sort->AddItem(CMenuItem::SEPARATOR, sort, 0, 0);
  sort->AddItem(CMenuItem::COMMAND, sort, 45111, 31023, 0, 0, "LIST_SORT_REVERSE");
  m_root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45100, 31025, 0, 0, "LIST_VIEW_TEXT");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45103, 31026, 0, 0, "LIST_VIEW_THUMB_L");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45104, 31027, 0, 0, "LIST_VIEW_THUMB_S");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45101, 31028, 0, 0, "LIST_VIEW_LIST_L");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45102, 31029, 0, 0, "LIST_VIEW_LIST_S");
}

CBrushPatternListMenuMap::~CBrushPatternListMenuMap() {
  delete m_root;
  m_root = nullptr;
}

CBrushPatternListCtrl::CBrushPatternListCtrl() {
  m_behavior = kDragOut | kAcceptDrops | kInsertDrops;
}

CBrushPatternListCtrl::~CBrushPatternListCtrl() = default;

// ---- sets

void CBrushPatternListCtrl::FindSets(std::vector<PATTERNSETFILEINFO> &sets) const {
  for (const UCFilePath &folder : m_folders)
    EnumPatternSetFolder(folder, sets, m_installedFolder.IsEmpty() ? nullptr : &m_installedFolder);
}

void CBrushPatternListCtrl::SetPatternSet(const PATTERNSETFILEINFO *set) {
  // The old set is written while m_set and m_items still describe it; after the assignments below,
  // its order would be lost.
  SaveSetList(m_set, m_items);
  if (set && !set->path.IsEmpty() && set->path.IsExistence() == 1) {
    const PATTERNSETFILEINFO chosen = *set;  // the caller's record may be ours
    static_cast<PATTERNSETFILEINFO &>(m_set) = chosen;
  } else {
    std::vector<PATTERNSETFILEINFO> sets;
    FindSets(sets);
    if (sets.empty()) {
      // With no set on disk the list either stays empty under a placeholder name or falls back to
      // the built-in shapes, as m_noDefaultSet decides.
      if (m_noDefaultSet) {
        m_set = CPatternSetItem();
        m_set.name.LoadStringA(4953);
        DeleteAllItems();
        m_selected = -1;
      } else {
        ResetPatternSet();
      }
      return;
    }
    // Nothing usable was asked for, so the first set found is opened; the order of m_folders
    // therefore matters.
    static_cast<PATTERNSETFILEINFO &>(m_set) = sets.front();
  }
  // SaveSetList ignores sets of any other kind, so this must be set before LoadSet, which may
  // write the list.
  m_set.kind = PATTERNSET_DISK;
  LoadSet(1);
}

// Merges the folder scan with the order kept in the set file. With A, B, C listed and C, A, D in
// the folder, the items become A, C, D: B is gone and dropped, and D is new and goes last. A
// nonzero save lets the file be rewritten when such new patterns turned up.
void CBrushPatternListCtrl::LoadSet(int save) {
  UCFilePath folder;
  GetSetFolder(folder);
  std::vector<PATTERNFILEINFO> scanned;
  ScanPatternFolder(folder, scanned, 0);
  bool upToDate = false;
  std::vector<PATTERNFILEINFO> ordered;
  if (m_set.path.IsFolder() != 1) {
    UCString name;
    std::vector<UCFilePath> listed;
    if (ReadPatternSetFile(name, listed, m_set.path)) {
      // A set file without a stored name lends the set its own file name, without the extension.
      if (name.IsEmpty()) {
        UCString extension;
        m_set.path.GetNameAndExtension(name, extension);
      }
      m_set.name = name;
      for (const UCFilePath &path : listed) {
        auto at = std::find_if(scanned.begin(), scanned.end(), [&](const PATTERNFILEINFO &e) { return e.path == path; });
        if (at == scanned.end()) continue;
        ordered.push_back(*at);
        // Taking the entry out keeps a path listed twice from appearing twice, and leaves in
        // scanned just the patterns the file does not know, which are appended below.
        scanned.erase(at);
      }
      upToDate = scanned.empty();
    } else {
      // The set file could not be read, so the path falls back to the folder. SaveSetList then
      // builds a new file name from the set's name.
      m_set.path = folder;
    }
  }
  ordered.insert(ordered.end(), scanned.begin(), scanned.end());
  // The items must be in place before the save below, which writes m_items.
  LoadItems(ordered, 0);
  if (save && !upToDate) {
    // SaveSetList returns at once while m_saveList is 0, so it is switched on for this one write
    // and then put back.
    const int32_t held = m_saveList;
    m_saveList = 1;
    SaveSetList(m_set, m_items);
    m_saveList = held;
  }
}

// Leaves a set of default kind, which SaveSetList skips and Sort does not touch. The previous
// set's list is not written here; a caller that wants it kept must save first.
void CBrushPatternListCtrl::ResetPatternSet() {
  m_set = CPatternSetItem();
  m_set.name = defaultSetName();
  m_set.kind = PATTERNSET_DEFAULT;
  LoadItems({}, 1);
}

void CBrushPatternListCtrl::DeleteAllItems() { m_items.clear(); }

// Replaces all items. The built-in shapes take kinds 0 to 2 and get no path, and the missing path
// is how saving, copying and deleting recognise them later.
void CBrushPatternListCtrl::LoadItems(const std::vector<PATTERNFILEINFO> &entries, int builtIn) {
  DeleteAllItems();
  if (builtIn) {
    for (int kind = 0; kind < 3; ++kind) {
      PATTERNFILEINFO shape;
      shape.kind = kind;
      LoadBrushHeadTypeName(shape.name, kind);
      AppendItem(shape);
    }
  } else {
    for (const PATTERNFILEINFO &entry : entries) AppendItem(entry);
  }
  // The old index means nothing for the new items. The hint is tried first, then the first item is
  // taken; -1 remains only for an empty list.
  m_selected = -1;
  if (m_hint) SelectHint();
  if (m_selected < 0) m_selected = m_items.empty() ? -1 : 0;
  m_layoutValid = 0;
}

// Writes the order of the items to the set file, and quietly does nothing for the default set, an
// installed set, a set whose folder is gone or while m_saveList is 0. It returns 0 on every path,
// so the result does not tell whether a file was written.
int CBrushPatternListCtrl::SaveSetList(const CPatternSetItem &set,
                                        const std::vector<std::unique_ptr<CPatternListItem>> &items) {
  if (!m_saveList || set.kind != PATTERNSET_DISK || set.installed || set.path.IsEmpty()) return 0;
  UCFilePath folder;
  GetPatternSetFolder(set, folder);
  if (folder.IsEmpty() || folder.IsFolder() != 1) return 0;
  UCFilePath target = m_set.path;
  // A set known just by its folder gets a file named after it: "Soft" is written as Soft.pff in
  // that folder. A name that leaves nothing usable after conversion writes no file.
  if (set.path.IsFolder() == 1) {
    UCString file(set.name);
    if (!plainName(file)) return 0;
    file += ".pff";
    target = childPath(set.path, file);
  }
  std::vector<UCFilePath> paths;
  // Entries without a path have nothing the set file could refer to, so they are left out.
  for (const auto &item : items)
    if (!item->info.path.IsEmpty()) paths.push_back(item->info.path);
  // From now on the path names the file, so later saves and loads use it directly. Comparing
  // addresses limits this to the control's own set.
  if (WritePatternSetFile(set.name, paths, target) && &set == &m_set) m_set.path = target;
  return 0;
}

void CBrushPatternListCtrl::GetPatternSet(PATTERNSETFILEINFO &out) const { out = m_set; }

// Fills entries in menu order, the default set first unless it is left out, and gives the index of
// the current one. With the default, A and B in the list and B shown, checked is 2.
void CBrushPatternListCtrl::BuildSetList(std::vector<CPatternSetItem> &entries, int &checked,
                                         int leaveOutDefault) const {
  entries.clear();
  int defaultEntry = -1;
  if (!leaveOutDefault) {
    CPatternSetItem entry;
    entry.name = defaultSetName();
    entry.kind = PATTERNSET_DEFAULT;
    defaultEntry = 0;
    entries.push_back(entry);
  }
  std::vector<PATTERNSETFILEINFO> sets;
  FindSets(sets);
  for (const PATTERNSETFILEINFO &set : sets) {
    CPatternSetItem entry;
    static_cast<PATTERNSETFILEINFO &>(entry) = set;
    entry.kind = PATTERNSET_DISK;
    entries.push_back(entry);
  }
  checked = -1;
  // The path alone identifies a disk set; the default set must also agree in kind.
  for (size_t i = 0; i < entries.size() && checked < 0; ++i)
    if (entries[i].path == m_set.path && (entries[i].kind == m_set.kind || m_set.kind != PATTERNSET_DEFAULT))
      checked = static_cast<int>(i);
  if (checked < 0) checked = defaultEntry >= 0 ? defaultEntry : 0;
}

void CBrushPatternListCtrl::ChooseSet(UINT menuFlags, POINT screen, int leaveOutDefault, int selectFirst) {
  std::vector<CPatternSetItem> entries;
  int checked = -1;
  BuildSetList(entries, checked, leaveOutDefault);
  std::vector<UCString> texts;
  for (const CPatternSetItem &entry : entries) texts.push_back(entry.name);
  // The texts were built in the order of entries, so the menu's answer is an index into both. A
  // negative answer means nothing was chosen, and the list stays as it is.
  const int chosen = TrackStringMenu(menuFlags, screen, GetHandle(), 0, texts, checked);
  if (chosen < 0) return;
  const CPatternSetItem &entry = entries[static_cast<size_t>(chosen)];
  if (entry.kind == PATTERNSET_DEFAULT) {
    ResetPatternSet();
  } else {
    SetPatternSet(&entry);
    // This overrides the selection that LoadItems made from the hint.
    if (selectFirst && !m_items.empty()) m_selected = 0;
  }
  UpdateScrollBar();
  Invalidate();
}

void CBrushPatternListCtrl::Reload() {
  PATTERNFILEINFO selected;
  // The selected pattern is copied out because reloading destroys the items and may shift their
  // indexes. If the pattern no longer exists, the selection made by LoadItems stands.
  const int had = GetSelectedInfo(selected);
  if (m_set.kind == PATTERNSET_DISK)
    LoadSet(0);
  else if (m_set.kind == PATTERNSET_DEFAULT)
    ResetPatternSet();
  if (had) SelectItem(selected);
}

// Makes a folder under the first of m_folders with an empty set file in it. The cleaned name goes
// on disk, while the set file and m_set keep the name as requested.
int CBrushPatternListCtrl::CreateSet(const CREATESETREQUEST &request) {
  if (m_folders.empty()) return 0;
  const UCFilePath &root = m_folders.front();
  UCString name(request.name);
  if (!plainName(name)) return 0;
  if (refuseLongPath(root, name, GetHandle())) return 0;
  try {
    UCFilePath folder = childPath(root, name);
    if (folder.IsExistence() == 1) folder = numberedPath(root, name, nullptr);
    UCString folderName;
    folder.GetFileName(folderName);
    // Checked again because a number may have been added, and the folder name counts twice: two
    // more characters make the path four longer.
    if (refuseLongPath(root, folderName, GetHandle())) return 0;
    folder.CreateFolder();
    UCString fileName(folderName);
    fileName += ".pff";
    const UCFilePath file = childPath(folder, fileName);
    if (!WritePatternSetFile(request.name, {}, file)) return 0;
    // A new set holds no patterns, so selecting it simply empties the list; no folder scan is
    // needed.
    if (request.select) {
      m_set = CPatternSetItem();
      m_set.name = request.name;
      m_set.path = file;
      m_set.kind = PATTERNSET_DISK;
      DeleteAllItems();
      m_selected = -1;
    }
  } catch (const UCException &) {
    return 0;
  }
  return 1;
}

// Renames the set on disk and in its set file. The folder and file take the cleaned name, the
// stored name is the requested text, and m_set takes the new name only when the disk work has gone
// through.
int CBrushPatternListCtrl::RenameSet(const char *requested) {
  if (m_set.kind != PATTERNSET_DISK || m_set.installed || !requested) return 0;
  if (std::strcmp(requested, m_set.name) == 0) return 0;
  UCString name(requested);
  if (!plainName(name)) return 0;
  try {
    UCFilePath folder, parent;
    GetSetFolder(folder);
    folder.GetFolderPath(parent);
    UCFilePath target = childPath(parent, name);
    // The set's own folder does not count as taken. If the cleaned name equals the present folder
    // name, nothing moves and just the stored name changes.
    if (target.IsExistence() == 1 && target != folder) {
      target = numberedPath(parent, name, nullptr);
      target.GetFileName(name);
    }
    if (refuseLongPath(parent, name, GetHandle())) return 0;
    const bool moves = target != folder;
    if (m_set.path.IsFolder() != 1) {
      UCFilePath file = m_set.path;
      if (moves) {
        UCString fileName(name);
        fileName += ".pff";
        // The file is renamed while its folder still has the old name, because its path would no
        // longer hold after the folder moves. If the folder already has a file of that name, the
        // set file keeps its own.
        if (childPath(folder, fileName).IsExistence() != 1) file.Rename(fileName);
        UCFilePath moved = folder;
        moved.Rename(name);
        UCString last;
        file.GetFileName(last);
        // The folder has moved, so the file's path is put together again from the new folder and
        // the file's last part.
        file = childPath(moved, last);
      }
      UCString oldName;
      std::vector<UCFilePath> paths;
      // The list is read and written back unchanged; only the name stored with it differs.
      // Throwing sends a failure through the same handler as the file operations.
      if (!ReadPatternSetFile(oldName, paths, file) || !WritePatternSetFile(requested, paths, file))
        ucThrowError(5);
      m_set.path = file;
    } else if (moves) {
      UCFilePath moved = folder;
      moved.Rename(name);
      m_set.path = moved;
    }
  } catch (const UCException &) {
    return 0;
  }
  m_set.name = requested;
  // The items still carry paths in the old folder, so they are scanned again.
  LoadSet(0);
  return 1;
}

int CBrushPatternListCtrl::DeleteSet(int ask) {
  if (m_set.kind != PATTERNSET_DISK || m_set.installed) return 0;
  if (ask && !askYesNo(kAlertDelete, m_set.name, GetHandle())) return 0;
  UCFilePath folder;
  GetSetFolder(folder);
  if (folder.IsEmpty()) return 0;
  folder.Delete(0);
  // Success is judged by whether the folder is gone, so a refused or cancelled deletion leaves the
  // list as it was.
  if (folder.IsExistence() == 1) return 0;
  // SetPatternSet starts by saving the current set. Clearing m_set first gives it an empty path,
  // so nothing is written for the set just deleted.
  m_set = CPatternSetItem();
  SetPatternSet(nullptr);
  return 1;
}

// ---- items

bool CBrushPatternListCtrl::GetItemText(UCString &text, int index) {
  if (index < 0 || index >= GetCount()) return false;
  text = m_items[static_cast<size_t>(index)]->info.name;
  return true;
}

// Pattern files, kind 3, show the creation time, two spaces, the name and the depth, as in "Dots
// (8bit)" after the time. Built-in shapes have no file and show just their name.
bool CBrushPatternListCtrl::GetItemHelp(UCString &text, int index) {
  if (index < 0 || index >= GetCount()) return false;
  CPatternListItem &item = *m_items[static_cast<size_t>(index)];
  if (item.info.kind != 3) {
    text = item.info.name;
    return true;
  }
  fillTime(item);
  UCTime::GetTimeFormatedString(item.created, text);
  text += "  ";
  text += item.info.name;
  UCString bits;
  bits.Format(" (%dbit)", item.info.bitDepth);
  text += bits;
  return true;
}

int CBrushPatternListCtrl::GetSelectedInfo(PATTERNFILEINFO &out) const {
  if (m_selected < 0 || m_selected >= static_cast<int>(m_items.size())) return 0;
  out = m_items[static_cast<size_t>(m_selected)]->info;
  return 1;
}

// The selection changes only when a match is found; on 0 the previous index stays.
int CBrushPatternListCtrl::SelectItem(const PATTERNFILEINFO &info) {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (samePattern(m_items[i]->info, info)) {
      m_selected = static_cast<int>(i);
      return 1;
    }
  return 0;
}

// Keeps its own copy of the three fields that identify a pattern, so the caller's record need not
// outlive the call. The hint is used by every later LoadItems and Sort.
void CBrushPatternListCtrl::SetSelectionHint(const PATTERNFILEINFO &info) {
  m_hint = std::make_unique<PATTERNFILEINFO>();
  m_hint->kind = info.kind;
  m_hint->name = info.name;
  m_hint->path = info.path;
}

void CBrushPatternListCtrl::SelectHint() {
  m_selected = -1;
  if (!m_hint) return;
  for (size_t i = 0; i < m_items.size(); ++i) {
    const PATTERNFILEINFO &info = m_items[i]->info;
    // A file is found by its path, so renaming the pattern does not lose it. A built-in shape is
    // found by its kind, since its name is loaded text.
    if (m_hint->kind == 3 ? info.path == m_hint->path : info.kind == m_hint->kind) {
      m_selected = static_cast<int>(i);
      return;
    }
  }
}

// An index outside the list appends, and the return value is the position really used. m_selected
// is not adjusted, so callers set it themselves.
int CBrushPatternListCtrl::InsertItem(int index, const PATTERNFILEINFO &info) {
  auto item = std::make_unique<CPatternListItem>();
  item->info = info;
  // A cleared time tells fillTime that it still has to be read from the file.
  item->created.Clear();
  const int at = index < 0 || index > GetCount() ? GetCount() : index;
  m_items.insert(m_items.begin() + at, std::move(item));
  m_layoutValid = 0;
  return at;
}

int CBrushPatternListCtrl::AppendItem(const PATTERNFILEINFO &info) { return InsertItem(GetCount(), info); }

// Leaves m_selected alone; callers correct it after the removal.
void CBrushPatternListCtrl::RemoveItem(int index) {
  if (index < 0 || index >= GetCount()) return;
  m_items.erase(m_items.begin() + index);
  m_layoutValid = 0;
}

void CBrushPatternListCtrl::Reverse() { std::reverse(m_items.begin(), m_items.end()); }

void CBrushPatternListCtrl::AfterChange() {
  PostNotify();
  Invalidate();
  UpdateScrollBar();
}

int CBrushPatternListCtrl::RenameItem(const RENAMEREQUEST &request, int redraw) {
  if (m_selected < 0 || m_selected >= GetCount()) return 0;
  CPatternListItem &item = *m_items[static_cast<size_t>(m_selected)];
  UCString name(request.name);
  if (request.ask) {
    CWGetVariantDlg dialog;
    dialog.m_title.LoadStringA(4971);
    dialog.m_name = request.name.IsEmpty() ? item.info.name : request.name;
    if (dialog.DoModal(GetHandle()) != IDOK) return 0;
    name = dialog.m_name;
  }
  if (request.save) {
    // A built-in shape has no file to hold a new name.
    if (item.info.path.IsEmpty()) return 0;
    try {
      CBrushPattern pattern;
      pattern.Open(item.info.path);
      pattern.SetName(name);
      pattern.Save(item.info.path);
    } catch (UCException &error) {
      error.doAlert(GetHandle());
      return 0;
    }
  }
  // Reached only after the file was saved or no save was asked for, so a failed save leaves the
  // shown name unchanged.
  item.info.name = name;
  if (request.save && redraw) PostNotify();
  return 1;
}

int CBrushPatternListCtrl::DeleteItem(const DELETEREQUEST &request, int redraw) {
  if (m_selected < 0 || m_selected >= GetCount()) return 0;
  // This refers into the item itself and is no longer valid after RemoveItem below.
  const PATTERNFILEINFO &info = m_items[static_cast<size_t>(m_selected)]->info;
  if (request.ask && !askYesNo(kAlertDelete, info.name, GetHandle())) return 0;
  if (request.deleteFile) {
    if (info.path.IsEmpty()) return 0;
    info.path.Delete(1);
    if (info.path.IsExistence() == 1) return 0;  // still there: nothing was deleted
  }
  RemoveItem(m_selected);
  // The selection moves to the item that followed the deleted one, or to the new last item:
  // deleting index 4 of 5 gives min(4, 3) = 3.
  m_selected = m_items.empty() ? -1 : std::min(m_selected, GetCount() - 1);
  if (request.deleteFile && redraw) PostNotify();
  return 1;
}

int CBrushPatternListCtrl::AddItem(const ADDREQUEST &request, int redraw) {
  PATTERNFILEINFO info;
  if (request.checkSelection) {
    if (!request.source || !request.source->GetSelectedInfo(info)) return 0;
  } else if (!request.source || !request.source->GetSelectedInfo(info)) {
    return 0;
  }
  // Without a file copy the new entry points at the same file as the source's.
  if (!request.copyFile) {
    m_selected = InsertItem(request.index, info);
    return 1;
  }
  if (info.path.IsEmpty() || IsInstalledSet()) return 0;
  UCFilePath folder = request.targetFolder;
  if (folder.IsExistence() == 1) {
    if (folder.IsFolder() != 1) return 0;
  } else {
    // The target folder does not exist, so a set is made from its last part. CreateSet may add a
    // number to the name, which is why the folder is read back from the now current set.
    CREATESETREQUEST create;
    folder.GetFileName(create.name);
    create.select = 1;
    if (!CreateSet(create)) return 0;
    GetSetFolder(folder);
  }
  UCString fileName;
  info.path.GetFileName(fileName);
  UCFilePath destination = childPath(folder, fileName);
  if (destination.IsExistence() == 1) {
    UCString name, extension;
    info.path.GetNameAndExtension(name, extension);
    // The copy takes a numbered name rather than replacing a pattern that has the same file name.
    destination = numberedPath(folder, name, extension);
  }
  UCFilePath::CopyFileA(destination, info.path, 1);
  // The entry must name the copy; otherwise the list would go on referring to the source set's
  // file.
  info.path = destination;
  // If CreateSet has just emptied the list, an index of 5 is out of range and InsertItem puts the
  // pattern at 0.
  m_selected = InsertItem(request.index, info);
  if (redraw) PostNotify();
  return 1;
}

int CBrushPatternListCtrl::CopyPattern(CBrushPatternListCtrl &source, const UCFilePath &folder) {
  ADDREQUEST request;
  request.source = &source;
  request.checkSelection = 1;
  request.copyFile = 1;
  request.targetFolder = folder;
  request.index = GetCount();
  // AddItem is told not to notify, because the set file has to be written first; AfterChange then
  // does it once.
  if (!AddItem(request, 0)) return 0;
  SaveSetList(m_set, m_items);
  AfterChange();
  return 1;
}

int CBrushPatternListCtrl::DeletePattern() {
  DELETEREQUEST request;
  request.deleteFile = 1;
  request.ask = 1;
  // The notification waits here too, until the shortened list has been saved.
  if (!DeleteItem(request, 0)) return 0;
  SaveSetList(m_set, m_items);
  AfterChange();
  return 1;
}

// ---- sorting, menus and commands

void CBrushPatternListCtrl::Sort() {
  if (m_items.empty() || m_set.kind != PATTERNSET_DISK) return;
  // The low 16 bits hold the sort key; the reverse flag is tested apart. A key that matches none
  // of the cases leaves the order alone, so the flag by itself just reverses the list.
  const int key = m_sortKind & 0xFFFF;
  SortPointersCompare keep = nullptr;
  if (key == PATTERNSORT_DATE) {
    for (auto &item : m_items) fillTime(*item);
    keep = keepByDate;
  } else if (key == PATTERNSORT_NAME) {
    for (auto &item : m_items) fillTime(*item);  // the second key
    keep = keepByName;
  } else if (key == PATTERNSORT_KIND) {
    keep = keepByKind;
  }
  if (keep) {
    std::vector<void *> pointers;
    // Ownership passes to raw pointers for the sort, and m_items holds empty slots of the same
    // number until the loop below puts the sorted items back.
    for (auto &item : m_items) pointers.push_back(item.release());
    SortPointers(pointers, keep);
    for (size_t i = 0; i < pointers.size(); ++i) m_items[i].reset(static_cast<CPatternListItem *>(pointers[i]));
  } else if (key == PATTERNSORT_SAVED) {
    // The saved order is not sorted but read again from the set file, with saving held off
    // meanwhile.
    const int32_t held = m_saveList;
    m_saveList = 0;
    LoadSet(0);
    m_saveList = held;
  }
  if (m_sortKind & LIST_SORT_REVERSED) Reverse();
  // The indexes have changed, so the old selection is dropped in favour of the hint, or of the
  // first item when there is no hint.
  if (m_hint)
    SelectHint();
  else
    m_selected = m_items.empty() ? -1 : 0;
}

int CBrushPatternListCtrl::MakeContextMenu(CMenu &menu) const {
  CBrushPatternListMenuMap map;
  if (!menu.CreateFromMenuMap(map)) return 0;
  menu.EnableMenu(m_set.kind == PATTERNSET_DEFAULT || m_set.kind == PATTERNSET_DISK);
  if (m_set.kind == PATTERNSET_DEFAULT) menu.EnableMenuItem(2, 0, 0, 1);
  static const struct {
    int mode, id;
  } views[] = {{1, 45100}, {0x10, 45103}, {0x20, 45104}, {0x21, 45101}, {0x41, 45102}};
  for (const auto &v : views) menu.CheckMenuItem(static_cast<unsigned>(v.id), 1, m_viewMode == v.mode);
  // In a list that cannot be edited, sorting is just a way of viewing: the current mode is ticked
  // and renaming is removed. An editable list is rearranged for good, so it has no separate saved
  // order to return to.
  if (!m_editable || IsInstalledSet()) {
    const int key = m_sortKind & 0xFFFF;
    menu.CheckMenuItem(45109, 1, key == PATTERNSORT_NAME);
    menu.CheckMenuItem(45110, 1, key == PATTERNSORT_KIND);
    menu.CheckMenuItem(45113, 1, key == PATTERNSORT_SAVED);
    menu.CheckMenuItem(45111, 1, (m_sortKind & LIST_SORT_REVERSED) != 0);
    if (m_set.kind != PATTERNSET_DISK) menu.RemoveMenuItem(45113, 1);
    menu.RemoveMenuItem(45112, 1);
    menu.RemoveMenuItem(0, 0);  // the separator the rename item leaves first
  } else {
    menu.RemoveMenuItem(45113, 1);
  }
  return 1;
}

void CBrushPatternListCtrl::OnContextMenu(int x, int y, int) {
  CMenu menu;
  if (!MakeContextMenu(menu)) return;
  // An id that DoCommand does not know, 0 included, changes nothing.
  DoCommand(menu.TrackPopupMenu(POINT{x, y}, GetHandle(), 0, 1, 0));
}

// Returns 1 for any command it knows, even if the user then cancels it, and 0 for an unknown id.
int CBrushPatternListCtrl::DoCommand(int id) {
  static const struct {
    int id, mode;
  } views[] = {{45100, 1}, {45101, 0x21}, {45102, 0x41}, {45103, 0x10}, {45104, 0x20}};
  for (const auto &v : views)
    if (v.id == id) {
      SetViewMode(v.mode, 1);
      return 1;
    }
  if (id == 45112) {
    RENAMEREQUEST request;
    request.save = 1;
    request.ask = 1;
    if (RenameItem(request, 1)) Invalidate();
    return 1;
  }
  int key;
  switch (id) {
    case 45108: key = PATTERNSORT_DATE; break;
    case 45109: key = PATTERNSORT_NAME; break;
    case 45110: key = PATTERNSORT_KIND; break;
    case 45113: key = PATTERNSORT_SAVED; break;
    // The -1 stands for reversing, which changes the direction and not the key.
    case 45111: key = -1; break;
    default: return 0;
  }
  if (!m_editable || IsInstalledSet()) {
    // Reversing flips the flag and keeps the key; a new key keeps the present direction. Choosing
    // by name in a list reversed by kind therefore gives names in reverse.
    const int kind = key < 0 ? m_sortKind ^ LIST_SORT_REVERSED : key | (m_sortKind & LIST_SORT_REVERSED);
    SetSortMode(kind, 1);
    return 1;
  }
  // An editable set keeps the order it is sorted into: the user agrees first.
  const int kind = key < 0 ? LIST_SORT_REVERSED : key;
  if (!askYesNo(kAlertSort, m_set.name, GetHandle())) return 1;
  m_sortKind = 0;
  SetSortMode(kind, 0);
  SaveSetList(m_set, m_items);
  AfterChange();
  return 1;
}

// ---- thumbnails

void CBrushPatternListCtrl::DrawItemImage(UCGdi *gdi, const RECT &rect, int index) {
  if (index < 0 || index >= GetCount() || !gdi) return;
  CPatternListItem &item = *m_items[static_cast<size_t>(index)];
  // One pixel is left free on each side, so a cell of 50 by 50 gets a picture of 48 by 48.
  const RECT picture{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  const int w = picture.right - picture.left, h = picture.bottom - picture.top;
  if (w <= 0 || h <= 0) return;
  try {
    // The picture is made once for each view mode it is shown in, since the mode can change the
    // cell's size. Resetting item.image forces a new one at the next drawing.
    if (!item.image || item.imageMode != m_viewMode) {
      auto image = std::make_unique<UCBitmap>();
      image->Create(GetHandle(), w, h, 24, 1);
      UCGdi *cell = image->GetGDI(GetHandle());
      if (!cell) return;
      cell->RectFill(0, 0, w, h, RGB(255, 255, 255));
      if (item.info.kind == 3) {
        CBrushPattern pattern;
        pattern.Open(item.info.path);
        pattern.DrawThumbnail(cell, 0, 0, w, h, RGB(255, 255, 255), 0);
      } else {
        CBrushShapeParam shape;
        shape.m_headType = item.info.kind;
        // The polygon's corners belong to m_polygon and not to the item, which is why a change of
        // polygon has to drop the kept pictures.
        if (item.info.kind == 2 && m_polygon) {
          shape.m_cornerCount = m_polygon->m_cornerCount;
          for (int i = 0; i < CBrushShapeParam::kMaxCorners; ++i) shape.m_corners[i] = m_polygon->m_corners[i];
        }
        UCPattern *tip = shape.MakePattern();
        if (tip) tip->SetParameter(1.0f, 1.0f, 0.0f);
        PREVIEWGEOMETRY geometry;
        geometry.width = w;
        geometry.height = h;
        UCVOffscreen *dab = nullptr;
        try {
          dab = RenderHeadPattern(geometry, tip, static_cast<float>(0.85 * h), 255, 255);
        } catch (...) {
          // The tip and the drawing context are given back by hand before the error goes on to the
          // outer handler.
          CBrushShapeParam::ReleasePattern(tip);
          image->ReleaseGDI(cell);
          throw;
        }
        CBrushShapeParam::ReleasePattern(tip);
        if (dab) QVBitmap::DrawOffscreenToGDI(cell, 0, 0, w, h, dab, 0, 0, w, h, 0);
        UCVOffscreen::DeleteOffscreen(dab);
      }
      image->ReleaseGDI(cell);
      // The picture is kept only once it is complete; an error on the way leaves the item's
      // earlier one in place.
      item.image = std::move(image);
      item.imageMode = m_viewMode;
      m_imagePending = 1;
    }
    UCGdi *cached = item.image->GetGDI(GetHandle());
    if (!cached) return;
    BitBlt(*gdi, picture.left, picture.top, w, h, *cached, 0, 0, SRCCOPY);
    item.image->ReleaseGDI(cached);
  } catch (const UCException &) {
    // an unreadable pattern shows no picture
  }
}

void CBrushPatternListCtrl::DropPolygonImages() {
  for (auto &item : m_items)
    if (item->info.kind == 2) item->image.reset();
}

int CBrushPatternListCtrl::EditPolygon(HWND parent) {
  if (!m_polygon) return 0;
  CWPolygonSettingsDlg dialog(3, 8);
  // The count is held to the size of the corner array, so the dialog is not told to read past its
  // end.
  dialog.SetPolygon(m_polygon->m_corners, std::min(m_polygon->m_cornerCount, static_cast<int>(CBrushShapeParam::kMaxCorners)),
                    30, 30);
  if (dialog.DoModal(parent) != IDOK) return 0;
  POINT corners[CBrushShapeParam::kMaxCorners] = {};
  const int count = dialog.GetPolygon(corners, CBrushShapeParam::kMaxCorners);
  for (int i = 0; i < count; ++i) m_polygon->m_corners[i] = corners[i];
  m_polygon->m_cornerCount = count;
  // The polygon shape appears as an item in the built-in set, so only there must its picture be
  // made again.
  if (m_set.kind == PATTERNSET_DEFAULT) {
    for (auto &item : m_items)
      if (item->info.kind == 2) item->image.reset();
    Invalidate();
  }
  return 1;
}

// ---- drag and drop

namespace {
CBrushPatternListCtrl *asPatternList(void *source) {
  // A void pointer must be cast back to the type it was made from, so callers have to pass a
  // CBehaviorListCtrl. The dynamic cast then gives null for any other kind of list.
  return dynamic_cast<CBrushPatternListCtrl *>(static_cast<CBehaviorListCtrl *>(source));
}
}  // namespace

int CBrushPatternListCtrl::HitTestDrop(UCPoint point, void *source, int leaving) {
  if (!leaving) {
    CBrushPatternListCtrl *from = asPatternList(source);
    bool refused = !from || IsInstalledSet() || !m_editable || m_set.kind == PATTERNSET_NONE;
    if (!refused && from != this) {
      UCFilePath mine, theirs;
      GetSetFolder(mine);
      from->GetSetFolder(theirs);
      // Two lists showing the same folder would only copy a pattern onto its own set. Two empty
      // folders do not count as the same.
      refused = !mine.IsEmpty() && mine == theirs;
    }
    if (refused) {
      // The insertion mark is taken away, with a redraw only if one was showing.
      if (m_drop.index != -1) {
        m_drop.index = -1;
        Invalidate();
      }
      return -2;
    }
  }
  return CBehaviorListCtrl::HitTestDrop(point, source, leaving);
}

int CBrushPatternListCtrl::DropItems(int kind, int index, void *, void *source) {
  CBrushPatternListCtrl *from = asPatternList(source);
  if (kind != kDragItems || !from || !m_editable || IsInstalledSet()) return 0;
  PATTERNFILEINFO remembered;
  const int hadSelection = GetSelectedInfo(remembered);
  bool changed = false;
  if (from == this) {
    if (m_selected < 0 || index == m_selected) return 0;
    const int old = m_selected;
    const PATTERNFILEINFO info = m_items[static_cast<size_t>(old)]->info;
    const int at = InsertItem(index, info);
    // The new entry shifts the old one if it went in at or before it. In A, B, C, D, moving C (2)
    // to 0 gives C, A, B, C, D and removes 3; moving B (1) to 3 gives A, B, C, B, D and removes 1.
    RemoveItem(at <= old ? old + 1 : old);
    changed = true;
  } else {
    UCFilePath mine, theirs;
    GetSetFolder(mine);
    from->GetSetFolder(theirs);
    if (!mine.IsEmpty() && mine == theirs) return 0;
    ADDREQUEST request;
    request.source = from;
    request.checkSelection = 0;
    request.copyFile = 1;
    request.targetFolder = mine;
    // A set without a folder, such as the built-in one, cannot receive a file, so the pattern goes
    // to the user's pattern folder instead.
    if (request.targetFolder.IsEmpty() && !GetUserBrushPatternSubFolder(request.targetFolder)) return 0;
    request.index = index;
    try {
      changed = AddItem(request, 0) != 0;
    } catch (UCException &error) {
      error.doAlert(GetHandle());
      changed = false;
    }
  }
  if (!changed) return 0;
  // Inserting shifts indexes and AddItem selects the new pattern, so the earlier selection is
  // found again by content. Without one, the dropped pattern stays selected.
  if (hadSelection) SelectItem(remembered);
  SaveSetList(m_set, m_items);
  AfterChange();
  return 1;
}
