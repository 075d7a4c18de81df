// A save of a document that lists entries of a folder (a page its layer files, a story its page
// folders) writes down, before it makes them, the entries it creates and, before it commits, those it
// makes obsolete. A save that never ended leaves the journal behind; the next open or save of the
// document removes the journal's entries that the document's committed file does not list: the new
// ones when the commit did not happen, the obsolete ones when it did. Nothing the journal does not
// name is ever removed, so a damaged list cannot make anyone delete a file it merely failed to name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class QVSaveJournal {
 public:
  // Settles the journal an earlier save of owner (a file name) left in folder, then starts this save's
  // journal and holds it. listed: what owner's committed file lists (null when it cannot be read: then
  // nothing is removed); claimed: what the document in memory still uses, which is never removed;
  // carried: what of that this save will list, which stays recorded as new. held: the journal of an
  // earlier failed save of the same document, still held, which this one takes over.
  QVSaveJournal(const UCFilePath &folder, const UCString &owner, const std::vector<UCString> *listed,
                const std::vector<UCString> &claimed, const std::vector<UCString> &carried,
                std::unique_ptr<QVSaveJournal> held = nullptr);
  QVSaveJournal(const QVSaveJournal &) = delete;
  QVSaveJournal &operator=(const QVSaveJournal &) = delete;
  // Keeps the journal on disk: an unfinished save stays recorded. While the object lives the journal
  // stays locked, so that no other open of the document settles what this document still uses.
  ~QVSaveJournal();

  void AddNew(const UCString &name);
  void AddObsolete(const UCString &name);
  // The commit and the removal of the obsolete entries are done.
  void Finish();
  // What an earlier failed save made that the document still used when this save began: once this
  // save's commit is done, whatever of it the document no longer uses is garbage.
  const std::vector<UCString> &Carried() const { return m_carried; }

  // At opening: settles a journal no document holds.
  static void Settle(const UCFilePath &folder, const UCString &owner, const std::vector<UCString> *listed);
  // Whether a running save, or a document that a save of failed, holds owner's journal: then nothing
  // of its folder is to be cleaned up.
  static bool IsHeld(const UCFilePath &folder, const UCString &owner);

  // While it lives, a file made in the journal's folder through NoteCreated is recorded as new
  // before it is made.
  class Scope {
   public:
    explicit Scope(QVSaveJournal &journal);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

   private:
    QVSaveJournal *m_journal;
    Scope *m_outer;
    friend class QVSaveJournal;
  };
  // Called before file is made: the journal of a running scope of the file's folder records it.
  static void NoteCreated(const UCFilePath &file);

  // The journal's file name for owner.
  static UCString NameOf(const UCString &owner);
  // Writes text whole at fd and onto the disk.
  static void WriteDurably(int fd, const std::string &text);

 private:
  void Append(char mark, const UCString &name);

  std::string m_folder;
  std::vector<UCString> m_carried;
  std::string m_path;
  int m_fd = -1;
};
