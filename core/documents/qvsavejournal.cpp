/*
 * Keeps a small append-only list, beside a document, of the entries a save creates or makes
 * obsolete, and clears up from that list after a save that did not finish. Constructing a journal
 * settles the one left behind, locks its own file and records again the names still carried; later
 * records reach the disk before the call returns, until finishing removes the file. An flock on
 * the open descriptor separates a journal in use from an abandoned one, since the system drops the
 * lock when the process dies. File creation finds its journal through a per-thread chain of
 * scopes.
 */
#include "core/documents/qvsavejournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/base/ucexception.h"
#include "core/layers/qvlayername.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {

// The name is kept as raw bytes; it may contain spaces, since the stored length and not a
// separator ends it.
struct Record {
  char mark;
  std::string name;
};

std::string Native(const UCFilePath &path) {
  std::string native;
  if (!ulPathToNative(path, native)) ucThrowError(ERROR_INVALID_NAME);
  return native;
}

std::string JournalPath(const UCFilePath &folder, const UCString &owner) {
  UCFilePath path(folder);
  path.CatSubPath(QVSaveJournal::NameOf(owner).GetStr());
  return Native(path);
}

// Records are mark, length, a space, the name's bytes and a new line; a record cut by a crash ends the
// list.
std::vector<Record> ReadRecords(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  std::vector<Record> out;
  size_t at = 0;
  while (at < text.size()) {
    // Example: "+5 ab.qx\n" has its space at 2, the name at 3 to 7 and the new line at 8, so the
    // next record starts at 2 + 2 + 5 = 9.
    const char mark = text[at];
    if (mark != '+' && mark != '-') break;
    const size_t space = text.find(' ', at + 1);
    // Allows one to seven digits, which keeps the length below ten million and the sums below from
    // overflowing.
    if (space == std::string::npos || space == at + 1 || space - at > 8) break;
    size_t length = 0;
    bool digits = true;
    for (size_t i = at + 1; i < space; ++i) {
      digits = digits && text[i] >= '0' && text[i] <= '9';
      length = length * 10 + static_cast<size_t>(text[i] - '0');
    }
    // The digits test comes first because a stray character makes length meaningless. The new line
    // must be present too, so a record that lost just its last byte is dropped.
    if (!digits || space + 1 + length >= text.size() || text[space + 1 + length] != '\n') break;
    out.push_back({mark, text.substr(space + 1, length)});
    at = space + 2 + length;
  }
  return out;
}

// A null list contains nothing; names are compared byte for byte, with case.
bool Contains(const std::vector<UCString> *names, const std::string &name) {
  return names && std::any_of(names->begin(), names->end(),
                              [&](const UCString &n) { return std::strcmp(n.GetStr(), name.c_str()) == 0; });
}

// Removes what the records name that listed does not and the document in memory does not claim.
void SettleRecords(int fd, const UCFilePath &folder, const std::vector<UCString> *listed,
                   const std::vector<UCString> &claimed, const std::vector<UCString> &carried,
                   std::vector<UCString> &pending) {
  for (const Record &r : ReadRecords(fd)) {
    // The mark plays no part in this choice: what the committed file lists stays, whether it was
    // recorded as new or as obsolete. With a null list every record is passed over.
    if (!listed || Contains(listed, r.name)) continue;
    if (Contains(&claimed, r.name)) {
      // The old records are about to be discarded, so a new entry that the coming save will list
      // is handed back to be recorded again. Otherwise, if that save failed too, no journal would
      // name it.
      if (r.mark == '+' && Contains(&carried, r.name)) pending.emplace_back(r.name.c_str());
      continue;
    }
    const UCString name(r.name.c_str());
    // The name is about to be joined to the folder's path, so a record that is not a plain layer
    // name is passed over.
    if (!qvIsPlainLayerName(name)) continue;
    UCFilePath entry(folder);
    entry.CatSubPath(name.GetStr());
    entry.Delete(0);
  }
}

// 0 nothing to settle, 1 settled, -1 a document holds it.
int SettleAt(const UCFilePath &folder, const UCString &owner, const std::vector<UCString> *listed,
             const std::vector<UCString> &claimed, const std::vector<UCString> &carried,
             std::vector<UCString> &pending) {
  const std::string path = JournalPath(folder, owner);
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat held, named;
  // Does not wait: a lock held through any other open of the file, even in this same process,
  // gives -1 at once.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  // Finished and removed while this waited for it.
  if (fstat(fd, &held) != 0 || lstat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
      held.st_dev != named.st_dev) {
    close(fd);
    return 0;
  }
  SettleRecords(fd, folder, listed, claimed, carried, pending);
  // Removed while still locked. Someone who opened this file earlier and gets the lock after the
  // close finds that the path no longer leads to it, and returns 0.
  unlink(path.c_str());
  close(fd);
  return 1;
}

// One chain per thread: a file made on a thread without a scope of its own is not recorded.
thread_local QVSaveJournal::Scope *t_scope = nullptr;

}  // namespace

// Owner "a.qpg" gives ".qvjournal-a.qpg", so documents sharing a folder have separate journals.
UCString QVSaveJournal::NameOf(const UCString &owner) {
  UCString name(".qvjournal-");
  name += owner;
  return name;
}

QVSaveJournal::QVSaveJournal(const UCFilePath &folder, const UCString &owner, const std::vector<UCString> *listed,
                             const std::vector<UCString> &claimed, const std::vector<UCString> &carried,
                             std::unique_ptr<QVSaveJournal> held) {
  std::vector<UCString> pending;
  m_folder = Native(folder);
  m_path = JournalPath(folder, owner);
  // Settling by the ordinary way would fail here, because a second open of the file conflicts with
  // the lock this document already has.
  if (held && held->m_fd >= 0 && held->m_path == m_path) {
    // Still locked by this document: settled through its own descriptor, then used again.
    m_fd = held->m_fd;
    // Keeps the old object's destructor from closing the descriptor, which would drop the lock.
    held->m_fd = -1;
    // The kept descriptor is write-only, so the records are read through another one; reading
    // needs no lock.
    const int reading = open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (reading < 0) ucThrowError(static_cast<int>(ulSetLastErrorFromErrno(errno)));
    SettleRecords(reading, folder, listed, claimed, carried, pending);
    close(reading);
    // Emptied only after settling, so a crash before this point leaves the old records to be
    // settled again. The descriptor appends, so the next record starts at offset 0.
    if (ftruncate(m_fd, 0) != 0) ucThrowError(static_cast<int>(ulSetLastErrorFromErrno(errno)));
  } else {
    // A journal held for another path is let go: its lock ends, its file stays on disk.
    held.reset();
    if (SettleAt(folder, owner, listed, claimed, carried, pending) < 0) ucThrowError(ERROR_SHARING_VIOLATION);
    m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd < 0) ucThrowError(static_cast<int>(ulSetLastErrorFromErrno(errno)));
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      close(m_fd);
      m_fd = -1;
      ucThrowError(ERROR_SHARING_VIOLATION);
    }
  }
  // The journal must outlive a crash before any file it will name does.
  if (const int dir = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  for (const UCString &name : pending) AddNew(name);
  m_carried = pending;
}

QVSaveJournal::~QVSaveJournal() {
  if (m_fd >= 0) close(m_fd);
}

void QVSaveJournal::Append(char mark, const UCString &name) {
  // After Finish there is no descriptor and further records are silently ignored.
  if (m_fd < 0) return;
  WriteDurably(m_fd, mark + std::to_string(name.GetLength()) + " " + name.GetStr() + "\n");
}

void QVSaveJournal::WriteDurably(int fd, const std::string &text) {
  // A write may take fewer bytes than asked, so the loop goes on from what was taken, and an
  // interrupted call is repeated.
  for (size_t done = 0; done < text.size();) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      ucThrowError(static_cast<int>(ulSetLastErrorFromErrno(errno)));
    }
    done += static_cast<size_t>(put);
  }
  // EINVAL means that the descriptor's kind of file cannot be synchronised, which is accepted;
  // other errors are thrown.
  if (fdatasync(fd) != 0 && errno != EINVAL) ucThrowError(static_cast<int>(ulSetLastErrorFromErrno(errno)));
}

void QVSaveJournal::AddNew(const UCString &name) { Append('+', name); }

void QVSaveJournal::AddObsolete(const UCString &name) { Append('-', name); }

void QVSaveJournal::Finish() {
  if (m_fd < 0) return;
  // The name goes before the lock does. In the other order another open could lock the file in
  // between and settle it as abandoned.
  unlink(m_path.c_str());
  close(m_fd);
  m_fd = -1;
}

// Scopes form a stack: they must end in reverse order, on the thread that began them, and before
// their journal does.
QVSaveJournal::Scope::Scope(QVSaveJournal &journal) : m_journal(&journal), m_outer(t_scope) { t_scope = this; }

QVSaveJournal::Scope::~Scope() { t_scope = m_outer; }

void QVSaveJournal::NoteCreated(const UCFilePath &file) {
  if (!t_scope) return;
  UCFilePath folder;
  file.GetFolderPath(folder);
  std::string native;
  if (!ulPathToNative(folder, native)) return;
  // Searches from the innermost scope outwards and stops at the first open journal of this folder,
  // so the file is recorded once. Without a match nothing is recorded.
  for (Scope *s = t_scope; s; s = s->m_outer) {
    if (s->m_journal->m_fd >= 0 && s->m_journal->m_folder == native) {
      UCString name;
      file.GetFileName(name);
      s->m_journal->AddNew(name);
      return;
    }
  }
}

bool QVSaveJournal::IsHeld(const UCFilePath &folder, const UCString &owner) {
  const std::string path = JournalPath(folder, owner);
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // Tries the lock itself; if it is obtained, the close gives it back. A journal held by this same
  // process also counts as held.
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

void QVSaveJournal::Settle(const UCFilePath &folder, const UCString &owner, const std::vector<UCString> *listed) {
  std::vector<UCString> pending;
  // No document is in memory yet, so nothing is claimed or carried and pending stays empty. The
  // result is not needed: a journal in use is simply left as it is.
  SettleAt(folder, owner, listed, {}, {}, pending);
}
