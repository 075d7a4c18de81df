// The story file, the renumbering of the page folders and saving a story under another path.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/fileop/ucfileop.h"
#include "common/resource/ucstringresource.h"
#include "common/window/uccursor.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvsavejournal.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorysection_p.h"
#include "core/layers/qvlayername.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/winuser.h"

namespace {

QVStoryDocument::FileStepHook &StepHook() {
  static QVStoryDocument::FileStepHook hook;
  return hook;
}

void FileStep(const UCFilePath &path) {
  if (StepHook()) StepHook()(path);
}

void ShowAlert(unsigned alertId, int code, const char *argument) {
  const QVMain *main = QVMain::GetMain();
  UCStringResource *table = main ? main->GetStringResource() : nullptr;
  if (table) table->doAlert(nullptr, alertId, code, argument);
}

UCString NameOf(const UCFilePath &path) {
  UCString name;
  path.GetFileName(name);
  return name;
}

}  // namespace

void QVStoryDocument::SetFileStepHook(FileStepHook hook) { StepHook() = std::move(hook); }

void QVStoryDocument::SetSerializeVersion(uint16_t version) {
  QVDocument::SetSerializeVersion(version);
  m_olderVersionSet = version == 0x300 || version == 0x400;
}

void QVStoryDocument::ClearSerializeVersion() {
  QVDocument::ClearSerializeVersion();
  m_olderVersionSet = 0;
}

// ---- the story file ---------------------------------------------------------------------------------

void QVStoryDocument::Serialize(UCArchive &ar) {
  if (ar.IsLoading()) {
    Read(ar);
  } else {
    Write(ar);
  }
}

void QVStoryDocument::Read(UCArchive &ar) {
  struct Settings {
    UCString title, author, subTitle, nombreFont, nombreLeft, nombreRight;
    int32_t storyNumber = 0, pageCount = 0, entryCount = 0, pageEnding = 1, pageStart = 0, pageView = 0;
    uint32_t titlePos = 0, authorPos = 0, numberPos = 2, nombrePos = 1, reset = 0;
    int32_t viewNombre = 0, startNumber = 1, resetNombre = 1, resetInfo = 1;
    double nombreFontSize = 0;
  } s;
  s.nombreFontSize = QVMain::GetDefaultNombreFontSize();
  GetDefaultNombreFont(s.nombreFont);
  QVPageInfo info(m_pageInfo);
  std::vector<QVStoryLayer *> entries;
  try {
    qvReadStoredForm([&] {
      ReadVersionInfo(ar);
      ar.BeginSection();
      const uint32_t settingsStart = ar.GetPosition();
      ar >> s.title >> s.storyNumber >> s.author >> s.subTitle >> s.pageCount >> s.entryCount >> s.pageEnding >>
          s.pageStart >> s.pageView;
      if (ar.GetRemainingSectionSize() > 0) {
        ar >> s.titlePos >> s.authorPos >> s.numberPos >> s.viewNombre >> s.nombrePos >> s.nombreFontSize >>
            s.nombreFont >> s.nombreLeft >> s.nombreRight >> s.startNumber >> s.resetNombre >> s.resetInfo >> s.reset;
      }
      qvEndStorySection(ar, settingsStart);
      if (s.entryCount < 0) ucThrowError(UC_ERR_FILE_FORMAT);
      info.Serialize(ar);

      UCFilePath path, folder;
      GetDocumentFilePath(path);
      path.GetFolderPath(folder);
      ar.BeginSection();
      const uint32_t entriesStart = ar.GetPosition();
      for (int32_t i = 0; i < s.entryCount; ++i) {
        // An entry needs a few bytes at least: a count beyond the data is a damaged file.
        if (ar.GetRemainingSectionSize() == 0) ucThrowError(UC_ERR_FILE_FORMAT);
        auto *e = new QVStoryLayer(folder, 0);
        entries.push_back(e);
        e->SetPageInfo(info);
        e->Read(ar);
      }
      qvEndStorySection(ar, entriesStart);
    });
  } catch (...) {
    for (QVStoryLayer *e : entries) delete e;
    throw;
  }

  Destroy();
  for (QVStoryLayer *e : entries) m_entries.Add(e);
  m_title = s.title;
  m_storyNumber = s.storyNumber;
  m_author = s.author;
  m_subTitle = s.subTitle;
  m_pageCount = s.pageCount;
  m_pageEnding = s.pageEnding;
  m_pageStart = s.pageStart;
  m_pageView = s.pageView;
  m_titlePos = s.titlePos;
  m_authorPos = s.authorPos;
  m_numberPos = s.numberPos;
  m_viewNombre = s.viewNombre;
  m_nombrePos = s.nombrePos;
  m_nombreFontSize = s.nombreFontSize;
  m_nombreFont = s.nombreFont;
  m_nombreLeft = s.nombreLeft;
  m_nombreRight = s.nombreRight;
  m_startNumber = s.startNumber;
  m_resetNombre = s.resetNombre;
  m_resetInfo = s.resetInfo;
  m_reset = s.reset;
  m_pageInfo = info;
}

void QVStoryDocument::Write(UCArchive &ar) {
  WriteVersionInfo(ar);
  ar.BeginSection();
  ar << m_title << m_storyNumber << m_author << m_subTitle << m_pageCount << int32_t(m_entries.GetSize())
     << m_pageEnding << m_pageStart << m_pageView;
  ar << m_titlePos << m_authorPos << m_numberPos << m_viewNombre << m_nombrePos << m_nombreFontSize << m_nombreFont
     << m_nombreLeft << m_nombreRight << m_startNumber << m_resetNombre << m_resetInfo << m_reset;
  ar.EndSection();
  m_pageInfo.Serialize(ar);
  ar.BeginSection();
  for (int i = 0; i < m_entries.GetSize(); ++i) m_entries[i]->Write(ar);
  ar.EndSection();
}

// ---- a new story ------------------------------------------------------------------------------------

int QVStoryDocument::OnNewDocument(void *param) {
  if (!param) return QVDocument::OnNewDocument(param);
  const CREATESTRUCT &cs = *static_cast<const CREATESTRUCT *>(param);
  // The name becomes a folder and a file name: one plain component only.
  if (!qvIsPlainLayerName(cs.folderName)) ucThrowError(ERROR_INVALID_NAME);
  m_title = cs.title;
  m_storyNumber = cs.storyNumber;
  m_author = cs.author;
  m_subTitle = cs.subTitle;
  m_pageEnding = cs.pageEnding;
  m_pageStart = cs.pageStart;
  m_pageCount = cs.pageCount;
  m_pageInfo = cs.pageInfo;
  m_titlePos = cs.titlePos;
  m_authorPos = cs.authorPos;
  m_numberPos = cs.numberPos;
  m_viewNombre = cs.viewNombre;
  m_nombrePos = cs.nombrePos;
  m_nombreFontSize = cs.nombreFontSize;
  m_nombreFont = cs.nombreFont;
  m_nombreLeft = cs.nombreLeft;
  m_nombreRight = cs.nombreRight;
  m_startNumber = cs.startNumber;
  m_resetNombre = cs.resetNombre;
  m_resetInfo = cs.resetInfo;
  m_reset = cs.reset;

  UCFilePath folder(cs.parentFolder);
  folder.CatSubPath(cs.folderName.GetStr());
  if (!folder.IsExistence()) folder.CreateFolder();
  UCFilePath path(folder);
  UCString fileName(cs.folderName);
  fileName += ".";
  fileName += "qst";
  path.CatSubPath(fileName.GetStr());
  SetDocumentFilePath(path);

  {
    UCWaitCursor wait;
    try {
      for (int32_t i = 0; i < cs.pageCount; ++i) {
        QVStoryLayer *e = NewEntry(1, m_pageInfo);
        m_entries.Add(e);
        if (!cs.templateFolder.IsEmpty() && cs.templateFolder.IsExistence()) e->CopyPageTemplateFolder(cs.templateFolder);
      }
    } catch (...) {
      Destroy();
      throw;
    }
  }
  if (cs.pageStructure == 0) {
    for (int p = 0; p < cs.pageCount; ++p) {
      const int index = PageToIndex(p);
      if (index >= 0) CombinePage(index, cs.thumbnailResolution);
    }
  }
  AlignPageLeftRight();
  OnSaveDocument(nullptr);
  AlignPageFolderNumber(1);
  return 1;
}

// ---- renumbering ------------------------------------------------------------------------------------

namespace {

// The plan of a renumbering, written whole before its first rename: per moved folder a line
// "position/name/temporary name/new name" (position among the story's page folders), then "=", and
// "*" once every moved folder lies under its temporary name. A renumbering that never ended is undone
// from it, unless the story file already lists the new names.
class RenumberPlan {
 public:
  struct Move {
    size_t position;
    UCString current, temporary, target;
  };

  static std::string PathOf(const UCFilePath &storyFile) {
    UCFilePath folder;
    storyFile.GetFolderPath(folder);
    UCString name(".qvrenumber-");
    name += NameOf(storyFile);
    folder.CatSubPath(name.GetStr());
    std::string native;
    if (!ulPathToNative(folder, native)) ucThrowError(ERROR_INVALID_NAME);
    return native;
  }

  RenumberPlan() = default;
  RenumberPlan(const RenumberPlan &) = delete;
  RenumberPlan &operator=(const RenumberPlan &) = delete;
  ~RenumberPlan() {
    if (m_fd >= 0) close(m_fd);
  }

  // Opens the plan an earlier renumbering left, locked; false when there is none or a running one holds it.
  bool OpenLeft(const UCFilePath &storyFile) {
    m_path = PathOf(storyFile);
    m_fd = open(m_path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0) return false;
    struct stat held, named;
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0 || fstat(m_fd, &held) != 0 || lstat(m_path.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino) {
      close(m_fd);
      m_fd = -1;
      return false;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(m_fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      if (end == std::string::npos) break;
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      if (line == "=") {
        m_complete = true;
        continue;
      }
      if (line == "*") {
        m_secondPhase = m_complete;
        continue;
      }
      std::vector<std::string> parts;
      for (size_t from = 0;;) {
        const size_t slash = line.find('/', from);
        parts.push_back(line.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
      }
      if (parts.size() != 4 || parts[0].empty() || parts[0].find_first_not_of("0123456789") != std::string::npos ||
          parts[0].size() > 6)
        break;
      Move m{static_cast<size_t>(std::stoul(parts[0])), parts[1].c_str(), parts[2].c_str(), parts[3].c_str()};
      if (!qvIsPlainLayerName(m.current) || !qvIsPlainLayerName(m.temporary) || !qvIsPlainLayerName(m.target)) break;
      m_moves.push_back(m);
    }
    return true;
  }

  // Writes the whole plan before anything moves; false when a running renumbering holds it.
  bool Begin(const UCFilePath &storyFile, const std::vector<Move> &moves) {
    m_path = PathOf(storyFile);
    m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd < 0) ucThrowError(static_cast<int>(ulSetLastErrorFromErrno(errno)));
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) return false;
    if (ftruncate(m_fd, 0) != 0) ucThrowError(static_cast<int>(ulSetLastErrorFromErrno(errno)));
    std::string text;
    m_moves.clear();
    // An entry without a folder has nothing to move.
    for (const Move &m : moves) {
      if (m.current.GetLength() == 0) continue;
      text += std::to_string(m.position) + "/" + m.current.GetStr() + "/" + m.temporary.GetStr() + "/" +
              m.target.GetStr() + "\n";
      m_moves.push_back(m);
    }
    Append(text + "=\n");
    m_complete = true;
    const size_t slash = m_path.rfind('/');
    if (const int dir = open(m_path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return true;
  }

  void MarkSecondPhase() {
    Append("*\n");
    m_secondPhase = true;
  }

  void Finish() {
    if (m_fd < 0) return;
    unlink(m_path.c_str());
    close(m_fd);
    m_fd = -1;
  }

  // Brings the folders in line with the committed story file (committed: its page folder names, in
  // order): forward when it lists the new names, back when it lists the old; the plan then goes. A
  // story file that tells neither, or a move that fails, leaves the plan for the next time.
  void Settle(const UCFilePath &storyFolder, const std::vector<UCString> &committed) {
    if (!m_complete) {
      // Cut while it was written: nothing had moved yet.
      Finish();
      return;
    }
    int forward = 0, back = 0;
    for (const Move &m : m_moves) {
      if (m.position >= committed.size()) continue;
      forward += committed[m.position] == m.target ? 1 : 0;
      back += committed[m.position] == m.current ? 1 : 0;
    }
    if ((forward > 0) != (back > 0)) MoveAll(storyFolder, forward > 0);
  }

  // Every folder back under its old name (or on to its new one), then the plan goes.
  void MoveAll(const UCFilePath &storyFolder, bool forward) {
    const auto at = [&](const UCString &name) {
      UCFilePath path(storyFolder);
      path.CatSubPath(name.GetStr());
      return path;
    };
    try {
      if (forward) {
        for (const Move &m : m_moves)
          if (at(m.temporary).IsExistence() && !at(m.target).IsExistence()) at(m.temporary).SafeRename(m.target.GetStr());
      } else {
        if (m_secondPhase)
          for (const Move &m : m_moves)
            if (!at(m.temporary).IsExistence() && at(m.target).IsExistence()) at(m.target).SafeRename(m.temporary.GetStr());
        for (const Move &m : m_moves)
          if (at(m.temporary).IsExistence() && !at(m.current).IsExistence()) at(m.temporary).SafeRename(m.current.GetStr());
      }
    } catch (const UCException &) {
      return;
    }
    Finish();
  }

 private:
  void Append(const std::string &text) { QVSaveJournal::WriteDurably(m_fd, text); }

  std::string m_path;
  int m_fd = -1;
  std::vector<Move> m_moves;
  bool m_complete = false;
  bool m_secondPhase = false;
};

}  // namespace

void QVStoryDocument::SettleRenumbering(const UCFilePath &storyFile) {
  RenumberPlan plan;
  if (!plan.OpenLeft(storyFile)) return;
  std::vector<UCString> committed;
  if (!ListFolders(storyFile, committed)) return;
  UCFilePath folder;
  storyFile.GetFolderPath(folder);
  plan.Settle(folder, committed);
}

int QVStoryDocument::AlignPageFolderNumber(int showMessage) {
  UCWaitCursor wait;
  UCFilePath folder, storyPath;
  GetFolderPath(folder);
  GetDocumentFilePath(storyPath);
  if (folder.IsEmpty() || !folder.IsFolder() || folder.GetReadOnly()) return 0;
  ulSetLastError(0);
  SettleRenumbering(storyPath);

  struct Record {
    UCFilePath current, target, temporary;
    UCString targetName;
    int index;
  };
  std::vector<Record> records;
  std::vector<RenumberPlan::Move> moves;
  char single[16], spread[24];
  std::snprintf(single, sizeof single, "%%0%dd", 4);
  std::snprintf(spread, sizeof spread, "%%0%dd-%%0%dd", 4, 4);
  int b = 1;
  size_t position = 0;
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    QVStoryLayer *e = m_entries[i];
    if (e->IsBlank()) continue;
    char digits[32];
    if (e->IsDoubleStructure()) {
      std::snprintf(digits, sizeof digits, spread, b, b + 1);
      b += 2;
    } else {
      std::snprintf(digits, sizeof digits, single, b);
      b += 1;
    }
    UCString name("page");
    name += digits;
    UCString currentName;
    e->GetPageFolderName(currentName);
    UCFilePath current, target(folder);
    e->GetPageFolderPath(current);
    target.CatSubPath(name.GetStr());
    if (current != target) {
      records.push_back({current, target, UCFilePath(), name, i});
      moves.push_back({position, currentName, UCString(), name});
    }
    position += currentName.GetLength() > 0 ? 1 : 0;
  }
  if (records.empty()) return 1;

  // A target held by a folder that no entry moves away would leave a page under its temporary name.
  for (const Record &r : records) {
    if (!r.target.IsExistence()) continue;
    bool vacated = false;
    for (const Record &o : records) vacated = vacated || o.current == r.target;
    if (!vacated) {
      if (showMessage) ShowAlert(QVALERT_PAGE_FOLDER_RENAME, 0, r.target);
      return 0;
    }
  }

  // Temporary names are picked before anything moves, so that the plan names them all.
  for (size_t k = 0; k < records.size(); ++k) {
    UCFilePath temporary;
    for (int n = 1;; ++n) {
      temporary = folder;
      temporary.CatSubPath((std::string(moves[k].target.GetStr()) + "_tmp" + std::to_string(n)).c_str());
      bool taken = temporary.IsExistence();
      for (size_t j = 0; j < k; ++j) taken = taken || records[j].temporary == temporary;
      if (!taken) break;
    }
    records[k].temporary = temporary;
    moves[k].temporary = NameOf(temporary);
  }

  RenumberPlan plan;
  UCFilePath failing;
  std::vector<UCString> oldNames;
  try {
    if (!plan.Begin(storyPath, moves)) ucThrowError(ERROR_SHARING_VIOLATION);
    for (Record &r : records) {
      if (!r.current.IsExistence()) continue;
      failing = r.current;
      FileStep(r.current);
      UCFilePath moving(r.current);
      moving.SafeRename(NameOf(r.temporary).GetStr());
    }
    plan.MarkSecondPhase();
    for (Record &r : records) {
      if (!r.temporary.IsExistence() || r.target.IsExistence()) continue;
      failing = r.temporary;
      FileStep(r.temporary);
      UCFilePath moving(r.temporary);
      moving.SafeRename(r.targetName.GetStr());
    }
    failing = storyPath;
    for (const Record &r : records) {
      UCString old;
      m_entries[r.index]->GetPageFolderName(old);
      oldNames.push_back(old);
      m_entries[r.index]->SetPageFolderName(r.targetName.GetStr());
    }
    PushModify();
    OnSaveDocument(nullptr);
  } catch (const UCException &) {
    for (size_t k = 0; k < oldNames.size(); ++k) m_entries[records[k].index]->SetPageFolderName(oldNames[k].GetStr());
    // Before the story file's commit every move is undone; after a commit that failed, the story file
    // tells whether it took place, and the folders follow it.
    std::vector<UCString> committed;
    if (failing != storyPath) {
      plan.MoveAll(folder, false);
    } else if (ListFolders(storyPath, committed)) {
      plan.Settle(folder, committed);
    }
    if (showMessage) {
      if (!failing.IsEmpty()) {
        ShowAlert(QVALERT_PAGE_FOLDER_RENAME, 0, failing);
      } else if (ulGetLastError() != 0) {
        ShowAlert(UC_ALERT_SYSTEM_ERROR, static_cast<int>(ulGetLastError()), "");
      }
    }
    return 0;
  }
  plan.Finish();
  return 1;
}

// ---- saving -----------------------------------------------------------------------------------------

namespace {

std::string NativeOf(const UCFilePath &path) {
  std::string native;
  return ulPathToNative(path, native) ? native : std::string();
}

// A page folder name beside the old one that nothing uses: the old name's stem and a number.
UCString FreeFolderName(const UCFilePath &storyFolder, const UCString &old) {
  std::string stem = old.GetStr();
  const size_t mark = stem.rfind('_');
  if (mark != std::string::npos && mark + 1 < stem.size() &&
      stem.find_first_not_of("0123456789", mark + 1) == std::string::npos)
    stem.resize(mark);
  for (int n = 1;; ++n) {
    const UCString name((stem + "_" + std::to_string(n)).c_str());
    UCFilePath candidate(storyFolder);
    candidate.CatSubPath(name.GetStr());
    if (std::strcmp(name.GetStr(), old.GetStr()) != 0 && !candidate.IsExistence()) return name;
  }
}

// Whether every folder the list names is there: a name damaged in the list makes nothing unlisted
// known to be garbage.
bool ListIsWhole(const UCFilePath &storyFolder, const std::vector<UCString> &names) {
  for (const UCString &name : names) {
    UCFilePath folder(storyFolder);
    if (!qvIsPlainLayerName(name)) return false;
    folder.CatSubPath(name.GetStr());
    if (!folder.IsExistence()) return false;
  }
  return true;
}

}  // namespace

bool QVStoryDocument::ListFolders(const UCFilePath &storyFile, std::vector<UCString> &names) {
  names.clear();
  if (storyFile.IsEmpty() || !storyFile.IsExistence()) return true;
  QVStoryDocument committed;
  try {
    UCFilePath path(storyFile);
    // The plain reading: no settling inside the settling.
    committed.QVDocument::OnOpenDocument(path);
  } catch (const UCException &) {
    return false;
  } catch (const std::bad_alloc &) {
    return false;
  }
  names = committed.FolderNames();
  return true;
}

std::vector<UCString> QVStoryDocument::FolderNames() {
  std::vector<UCString> names;
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    if (m_entries[i]->IsBlank()) continue;
    UCString name;
    m_entries[i]->GetPageFolderName(name);
    if (name.GetLength() > 0) names.push_back(name);
  }
  return names;
}

int QVStoryDocument::OnOpenDocument(UCFilePath &path) {
  // Read anew, the story no longer uses the page folders a failed save of it made.
  m_heldJournal.reset();
  const int opened = QVDocument::OnOpenDocument(path);
  SettleRenumbering(path);
  UCFilePath folder;
  GetFolderPath(folder);
  const std::vector<UCString> listed = FolderNames();
  UCString name;
  path.GetFileName(name);
  // What a save another document runs, or failed and still holds, has made stays.
  if (QVSaveJournal::IsHeld(folder, name)) return opened;
  UCReplacementFile::RemoveStaleIn(NativeOf(folder));
  QVSaveJournal::Settle(folder, name, ListIsWhole(folder, listed) ? &listed : nullptr);
  return opened;
}

int QVStoryDocument::SaveWithPages(const std::vector<QVPageDocument *> &pages) {
  UCWaitCursor wait;
  UCFilePath storyPath, folder;
  GetDocumentFilePath(storyPath);
  GetFolderPath(folder);
  UCString storyName;
  storyPath.GetFileName(storyName);
  SettleRenumbering(storyPath);
  std::vector<UCString> listed;
  const bool readable = ListFolders(storyPath, listed) && ListIsWhole(folder, listed);
  const std::vector<UCString> claimed = FolderNames();
  auto journal = std::make_unique<QVSaveJournal>(folder, storyName, readable ? &listed : nullptr, claimed, claimed,
                                                 std::move(m_heldJournal));
  UCReplacementFile::RemoveStaleIn(NativeOf(folder));
  try {
    const int saved = SaveWithPagesJournaled(pages, *journal, readable ? &listed : nullptr);
    journal->Finish();
    return saved;
  } catch (...) {
    // Held while the story lives: no other open of it removes the folders its pages now lie in.
    m_heldJournal = std::move(journal);
    throw;
  }
}

int QVStoryDocument::SaveWithPagesJournaled(const std::vector<QVPageDocument *> &pages, QVSaveJournal &journal,
                                            const std::vector<UCString> *listed) {
  UCFilePath storyPath, folder;
  GetDocumentFilePath(storyPath);
  GetFolderPath(folder);
  std::vector<UCString> obsolete;
  for (QVPageDocument *page : pages) {
    UCFilePath pagePath;
    if (!page || !page->GetDocumentFilePath(pagePath)) continue;
    QVStoryLayer *entry = GetLayerFromPageFile(pagePath);
    if (!entry) continue;
    qvPumpPaintMessages();
    UCString oldName, fileName;
    entry->GetPageFolderName(oldName);
    pagePath.GetFileName(fileName);
    const UCString newName = FreeFolderName(folder, oldName);
    UCFilePath from(folder), to(folder);
    from.CatSubPath(oldName.GetStr());
    to.CatSubPath(newName.GetStr());
    FileStep(from);
    journal.AddNew(newName);
    UCFileOperation::CloneFolder(to, from);
    UCFilePath moved(to);
    moved.CatSubPath(fileName.GetStr());
    page->ChangePageFilePath(moved);
    entry->SetPageFolderName(newName.GetStr());
    PushModify();
    // The old folder stays the story's until the story file says otherwise; a name another entry
    // still uses is no longer obsolete.
    obsolete.push_back(oldName);
    page->OnSaveAndRefreshTumbnail(nullptr);
  }
  // Folders the committed file lists that the story no longer uses: those an earlier failed save
  // moved away from in memory.
  if (listed) obsolete.insert(obsolete.end(), listed->begin(), listed->end());
  const std::vector<UCString> now = FolderNames();
  std::vector<UCString> gone;
  for (const UCString &name : obsolete) {
    bool used = false;
    for (const UCString &n : now) used = used || std::strcmp(n.GetStr(), name.GetStr()) == 0;
    for (const UCString &g : gone) used = used || std::strcmp(g.GetStr(), name.GetStr()) == 0;
    if (!used) {
      journal.AddObsolete(name);
      gone.push_back(name);
    }
  }
  FileStep(storyPath);
  const int saved = QVDocument::OnSaveDocument(nullptr);
  for (const UCString &name : gone) {
    UCFilePath old(folder);
    old.CatSubPath(name.GetStr());
    old.Delete(0);
  }
  return saved;
}

int QVStoryDocument::OnSaveDocument(UCFilePath *path) {
  UCWaitCursor wait;
  if (!path) return QVDocument::OnSaveDocument(nullptr);
  const int copy = IsCopySave();
  const int older = m_olderVersionSet;
  const uint16_t version = GetSerializeVersion();
  UCFilePath oldFolder, oldPath;
  GetFolderPath(oldFolder);
  GetDocumentFilePath(oldPath);
  UCFilePath target;
  path->GetFolderPath(target);
  // Into its own folder there is nothing to copy: the pages are already there.
  if (!older && std::strcmp(target, oldFolder) == 0) return QVDocument::OnSaveDocument(path);
  // A folder holding the story's own would go with the folder it replaces.
  if (target.IsExistence() && (!target.IsFolder() || UCFileOperation::IsChildFolder(target, oldFolder)))
    ucThrowError(UC_ERR_EXISTS);
  UCFilePath parent, building;
  target.GetFolderPath(parent);
  UCString name(".");
  name += NameOf(target);
  name += ".qvpart";
  building = parent;
  building.CatSubPath(name.GetStr());
  // What an earlier save under this name that never finished left.
  building.Delete(0);
  UCFilePath storyFile(building);
  storyFile.CatSubPath(NameOf(*path).GetStr());
  int result = 0;
  try {
    building.CreateFolder();
    if (older) {
      for (int i = 0; i < m_entries.GetSize(); ++i) {
        QVStoryLayer *e = m_entries[i];
        if (e->IsBlank()) continue;
        qvPumpPaintMessages();
        UCFilePath oldPage;
        e->GetPageFilePath(oldPage);
        FileStep(oldPage.IsEmpty() ? oldFolder : oldPage);
        if (oldPage.IsEmpty() || !oldPage.IsExistence()) {
          e->SetStoryFolderPath(building);
          e->CreatePageFolder();
          continue;
        }
        QVPageDocument page;
        page.ShowProgress(0);
        page.OnOpenDocument(oldPage);
        e->SetStoryFolderPath(building);
        e->CreatePageFolder();
        UCFilePath newPage;
        e->GetPageFilePath(newPage);
        page.SetSaveMode(UCDOC_SAVE_COPY);
        page.SetSerializeVersion(version);
        page.OnSaveDocument(&newPage);
        UCFilePath oldThumb(oldPage), newThumb(newPage);
        oldThumb.ChangeExtension("jpg");
        newThumb.ChangeExtension("jpg");
        if (oldThumb.IsExistence()) UCFilePath::CopyFileA(newThumb, oldThumb, 0);
      }
    } else {
      std::vector<UCFilePath> folders;
      UCFindFile find;
      for (int more = find.First(oldFolder); more; more = find.Next()) {
        if (find.IsParentFolder() || !find.IsFolder()) continue;
        folders.push_back(find.GetFilePath());
      }
      find.Close();
      for (const UCFilePath &sub : folders) {
        FileStep(sub);
        UCFilePath copyTo(building);
        copyTo.CatSubPath(NameOf(sub).GetStr());
        UCFilePath::CopyFolder(copyTo, sub, 0);
      }
      PointEntriesAt(building);
    }
    result = QVDocument::OnSaveDocument(&storyFile);
    FileStep(target);
    UCFileOperation::ReplaceFolder(target, building);
  } catch (...) {
    PointEntriesAt(oldFolder);
    if (!copy) SetDocumentFilePath(oldPath);
    try {
      building.Delete(0);
    } catch (const UCException &) {
      // The error that stopped the save is the one the caller hears of.
    }
    throw;
  }
  // A folder replaced now lies under the temporary name.
  building.Delete(0);
  if (copy) {
    PointEntriesAt(oldFolder);
  } else {
    SetDocumentFilePath(*path);
    PointEntriesAt(target);
  }
  return result;
}
