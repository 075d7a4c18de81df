/*
 * Keeps a document's path, modification count and format version in step with its file as it is
 * opened and saved. Derived classes supply Serialize, which is expected to call ReadVersionInfo or
 * WriteVersionInfo first; the base opens the archive around it and reports failures as exceptions.
 * An empty path is what marks a document as new. Saving writes a temporary file and commits it at
 * the end, and save mode and chosen format version last for one save.
 */
#include "common/document/ucdocument.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/archive/ucarchivefile.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/fileop/ucfileop.h"
#include "common/pack/ucsafeoutput.h"
#include "platform/ulw/ulfile.h"

namespace {
// Retries after the first attempt, so a save is tried at most six times.
constexpr int kAccessDeniedRetries = 5;
constexpr uint32_t kAccessDeniedDelay = 500;
}  // namespace

UCDocument::UCDocument(uint32_t creator, uint32_t fileType, uint16_t version)
    : m_version(version), m_serializeVersion(version), m_creator(creator), m_fileType(fileType) {}

// During construction the virtual call reaches this class's CopyMembers, not an override, so a
// derived class must copy its own members. Assignment does reach the override.
UCDocument::UCDocument(const UCDocument &src) : UCDocument() { CopyMembers(src); }

UCDocument &UCDocument::operator=(const UCDocument &src) {
  if (this != &src) CopyMembers(src);
  return *this;
}

UCDocument::~UCDocument() = default;

void UCDocument::CopyMembers(const UCDocument &src) {
  m_newName = src.m_newName;
  m_path = src.m_path;
  m_modify = src.m_modify;
  m_creator = src.m_creator;
  m_fileType = src.m_fileType;
  m_version = src.m_version;
  m_serializeVersion = src.m_serializeVersion;
  m_serializeVersionSet = src.m_serializeVersionSet;
  m_readOnly = src.m_readOnly;
  m_saveMode = src.m_saveMode;
}

// The flag is needed because loading also sets m_serializeVersion. Without it, a file read as
// 0x0401 would be written as 0x0401 again instead of in the current format.
void UCDocument::SetSerializeVersion(uint16_t version) {
  m_serializeVersion = version;
  m_serializeVersionSet = 1;
}

void UCDocument::ClearSerializeVersion() {
  m_serializeVersion = m_version;
  m_serializeVersionSet = 0;
}

int UCDocument::IsReadOnly() const {
  if (IsNewDocument()) return 0;
  if (m_readOnly) return 1;
  return UCFileOperation::IsExistence(m_path) && UCFileOperation::GetReadOnly(m_path) ? 1 : 0;
}

// There is one slot, so a second push overwrites the first.
void UCDocument::PushBackup() {
  m_backupPath = m_path;
  m_backupModify = m_modify;
}

void UCDocument::PopBackup() {
  m_path = m_backupPath;
  m_modify = m_backupModify;
}

uint32_t UCDocument::GetEndianMode(int) const { return 4; }
uint32_t UCDocument::GetArchiveExtMode(int) const { return 0; }

int UCDocument::OnNewDocument(void *) {
  InitModify();
  m_path.Empty();
  return 1;
}

int UCDocument::FileOpenDialog(UCFilePath &) { return IDCANCEL; }
int UCDocument::FileSaveDialog(UCFilePath &, int) { return IDCANCEL; }
void UCDocument::Serialize(UCArchive &) {}

void UCDocument::ReadVersionInfo(UCArchive &ar) {
  uint32_t type = 0;
  uint16_t version = 0;
  ar >> type;
  // A file read in the wrong byte order normally fails here, which is what lets OnOpenDocument try
  // again.
  if (type != m_fileType) ucThrowError(UC_ERR_FILE_FORMAT);
  ar >> version;
  // Only the high byte counts: a document of version 0x0500 accepts 0x05FF and refuses 0x0600.
  if ((version >> 8) > (m_version >> 8)) ucThrowError(UC_ERR_FILE_VERSION);
  m_serializeVersion = version;
}

void UCDocument::WriteVersionInfo(UCArchive &ar) {
  const uint16_t version = m_serializeVersionSet ? m_serializeVersion : m_version;
  ar << m_fileType << version;
  m_serializeVersion = version;
}

int UCDocument::GetDocumentFilePath(UCFilePath &out) const {
  out = m_path;
  return !m_path.IsEmpty();
}

int UCDocument::GetDocumentFileName(UCString &out) const {
  m_path.GetFileName(out);
  return !out.IsEmpty();
}

int UCDocument::GetNewDocumentName(UCString &out) const {
  if (!IsNewDocument()) return 0;
  out = m_newName;
  return 1;
}

// Emptying the path turns the document into a new one; the modification count stays.
void UCDocument::SetNewDocumentName(const char *name) {
  m_newName = name;
  m_path.Empty();
}

// --- opening -------------------------------------------------------------------------------------

void UCDocument::ReadFile(const UCFilePath &path, uint32_t endian) {
  UCArchiveFile ar(UCARCHIVE_LOAD | (endian == 4 ? UCARCHIVE_LITTLEENDIAN : UCARCHIVE_BIGENDIAN),
                   UCARCHIVE_CACHESIZE);
  ar.SetExtMode(GetArchiveExtMode(1));
  ar.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  Serialize(ar);
  ar.FileClose();
}

// The path is set before reading, so Serialize can already ask for it. On failure it is emptied,
// not put back to the earlier one.
int UCDocument::OnOpenDocument(UCFilePath &path) {
  m_path = path;
  try {
    try {
      ReadFile(m_path, GetEndianMode(1));
    } catch (const UCException &) {
      if (m_retryLittleEndian != 1) throw;
      // Serialize runs a second time on the same object, so it must cope with fields the failed
      // first pass has filled.
      ReadFile(m_path, 4);
    }
  } catch (...) {
    m_path.Empty();
    throw;
  }
  InitModify();
  return 1;
}

// --- saving --------------------------------------------------------------------------------------

void UCDocument::SaveAttempt() {
  UCSafeOutput output(m_path, "ucd");
  UCArchiveFile ar(UCARCHIVE_STORE | (GetEndianMode(0) == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN),
                   UCARCHIVE_CACHESIZE);
  ar.SetExtMode(GetArchiveExtMode(0));
  ar.FileCreate(output.GetTempPath(), m_creator, m_fileType, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE,
                CREATE_ALWAYS, 0);
  Serialize(ar);
  ar.FileClose();
  // Reached only after everything is written and the archive closed; an exception before this
  // leaves the document file as it was.
  output.Commit();
}

int UCDocument::OnSaveDocument(UCFilePath *path) {
  if (path) {
    PushBackup();
    m_path = *path;
    m_saveMode |= UCDOC_SAVE_AS;
  }
  for (int retries = 0;; ++retries) {
    try {
      SaveAttempt();
      break;
    } catch (const UCException &e) {
      // Each retry serializes again from the start. Save mode and format version are not reset
      // until the loop is left, so all attempts write the same format.
      if (e.GetErrorCode() == ERROR_ACCESS_DENIED && retries < kAccessDeniedRetries) {
        std::fprintf(stderr, "ERROR_ACCESS_DENIED saving %s: attempt %d\n", static_cast<const char *>(m_path),
                     retries + 1);
        const uint32_t ms = UCFileOperation::RetryDelay(kAccessDeniedDelay);
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        continue;
      }
      if (path) PopBackup();
      m_saveMode = 0;
      ClearSerializeVersion();
      throw;
    } catch (...) {
      if (path) PopBackup();
      m_saveMode = 0;
      ClearSerializeVersion();
      throw;
    }
  }
  // After saving a copy to a given path, the document gets its old path and count back and so
  // still counts as modified.
  if (m_saveMode & UCDOC_SAVE_COPY) {
    PopBackup();
  } else {
    InitModify();
  }
  m_saveMode = 0;
  ClearSerializeVersion();
  return 1;
}

// IDNO without a question means there is nothing to save. The answer is only returned; saving is
// up to the caller.
int UCDocument::VerifySaveDocument() {
  if (!IsNewDocument() && !IsModified()) return IDNO;
  UCString name;
  if (IsNewDocument()) {
    name = m_newName;
  } else {
    m_path.GetFileName(name);
  }
  UCAlert alert;
  alert.SetAlertID(UCDOC_ALERT_SAVE_CHANGES, 0, name.GetStr());
  return alert.doAlert(nullptr, nullptr);
}
