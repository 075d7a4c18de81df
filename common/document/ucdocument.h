// The base of every document: its file or new-document name, modification count, read-only and save
// modes, the version block that starts every document file, and the safe save through a temporary file
// that replaces the document file only once it was written completely.
#pragma once

#include <cstdint>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulwtypes.h"

class UCArchive;

// Save mode bits.
enum : uint16_t {
  UCDOC_SAVE_AS = 0x0001,
  UCDOC_SAVE_COPY = 0x0002,
};

inline constexpr unsigned UCDOC_ALERT_SAVE_CHANGES = 0xE2400064;

class UCDocument {
 public:
  UCDocument(uint32_t creator = 0, uint32_t fileType = 0, uint16_t version = 0x0100);
  UCDocument(const UCDocument &src);
  UCDocument &operator=(const UCDocument &src);
  virtual ~UCDocument();

  virtual uint16_t GetSerializeVersion() const { return m_serializeVersion; }
  // The next save writes this (older) format.
  virtual void SetSerializeVersion(uint16_t version);
  virtual void ClearSerializeVersion();
  virtual uint16_t GetSaveMode() const { return m_saveMode; }
  virtual void SetSaveMode(uint16_t mode) { m_saveMode = mode; }
  virtual int IsSaveAs() const { return (m_saveMode & (UCDOC_SAVE_AS | UCDOC_SAVE_COPY)) != 0; }
  virtual int IsCopySave() const { return (m_saveMode & UCDOC_SAVE_COPY) != 0; }
  // A new document is never read-only; otherwise the flag, or a read-only file.
  virtual int IsReadOnly() const;
  virtual void SetReadOnly(int readOnly) { m_readOnly = readOnly; }
  virtual int IsNewDocument() const { return m_path.IsEmpty(); }
  virtual void PushBackup();
  virtual void PopBackup();
  // The archive byte order for loading (1) or saving (0): 4 little-endian, 8 big-endian.
  virtual uint32_t GetEndianMode(int loading) const;
  virtual uint32_t GetArchiveExtMode(int loading) const;
  virtual int IsModified() const { return m_modify != 0; }
  virtual void InitModify() { m_modify = 0; }
  virtual void PushModify() { ++m_modify; }
  virtual void PopModify() { --m_modify; }
  virtual int GetModifyCount() const { return m_modify; }
  virtual int OnNewDocument(void *param);
  // Reads the file through Serialize; a failure empties the path and passes the exception on.
  virtual int OnOpenDocument(UCFilePath &path);
  // Saves to path (save as, or a copy with save mode 2), or to the document's own path when null.
  virtual int OnSaveDocument(UCFilePath *path);
  // Asks whether to save a new or modified document: 6 Yes, 7 No, 2 Cancel.
  virtual int VerifySaveDocument();
  // The base shows no dialog: 2, cancelled.
  virtual int FileOpenDialog(UCFilePath &path);
  virtual int FileSaveDialog(UCFilePath &path, int copy);
  virtual void Serialize(UCArchive &ar);
  // File type code (0x2001000B when it differs) and version (0x2001000C when its major is newer).
  virtual void ReadVersionInfo(UCArchive &ar);
  virtual void WriteVersionInfo(UCArchive &ar);
  virtual void CopyMembers(const UCDocument &src);

  int GetDocumentFilePath(UCFilePath &out) const;
  int GetDocumentFileName(UCString &out) const;
  void SetDocumentFilePath(const UCFilePath &path) { m_path = path; }
  int GetNewDocumentName(UCString &out) const;
  void SetNewDocumentName(const char *name);
  uint16_t GetVersion() const { return m_version; }
  uint32_t GetCreater() const { return m_creator; }
  uint32_t GetFileType() const { return m_fileType; }

 protected:
  // Set by documents whose files may also have been written in little-endian order.
  int m_retryLittleEndian = 0;

 private:
  void ReadFile(const UCFilePath &path, uint32_t endian);
  void SaveAttempt();

  UCString m_newName;
  UCFilePath m_path;
  int32_t m_modify = 0;
  int32_t m_readOnly = 0;
  UCString m_secondText;
  UCFilePath m_backupPath;
  int32_t m_backupModify = 0;
  uint16_t m_version;
  uint16_t m_serializeVersion;
  int32_t m_serializeVersionSet = 0;
  uint16_t m_saveMode = 0;
  uint32_t m_creator;
  uint32_t m_fileType;
};
