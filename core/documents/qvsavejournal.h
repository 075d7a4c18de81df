// A save of a document that lists entries of a folder (a page its layer files, a story its page
// folders) writes down, before it makes them, the entries it creates and, before it commits, those it
// makes obsolete. A save that never ended leaves the journal behind; the next open or save of the
// document removes the journal's entries that the document's committed file does not list: the new
// ones when the commit did not happen, the obsolete ones when it did. Nothing the journal does not
// name is ever removed, so a damaged list cannot make anyone delete a file it merely failed to name.
#pragma once

#include <string>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class QVSaveJournal {
 public:
  // Settles the journal an earlier save of owner (a file name) left in folder, then starts this save's
  // journal and holds it. listed: what owner's committed file lists (null when it cannot be read: then
  // nothing is removed); claimed: what the document in memory still uses, which is never removed;
  // carried: what of that this save will list, which stays recorded as new.
  QVSaveJournal(const UCFilePath &folder, const UCString &owner, const std::vector<UCString> *listed,
                const std::vector<UCString> &claimed, const std::vector<UCString> &carried);
  QVSaveJournal(const QVSaveJournal &) = delete;
  QVSaveJournal &operator=(const QVSaveJournal &) = delete;
  // Keeps the journal on disk: an unfinished save stays recorded.
  ~QVSaveJournal();

  void AddNew(const UCString &name);
  void AddObsolete(const UCString &name);
  // The commit and the removal of the obsolete entries are done.
  void Finish();

  // At opening: settles a journal no running save holds.
  static void Settle(const UCFilePath &folder, const UCString &owner, const std::vector<UCString> *listed);

  // The journal's file name for owner.
  static UCString NameOf(const UCString &owner);

 private:
  void Append(char mark, const UCString &name);

  std::string m_path;
  int m_fd = -1;
};
