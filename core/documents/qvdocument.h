// The base of every core document: after the file type and version every file carries the edition
// word of the core library instance, and every archive takes its byte order from the instance.
#pragma once

#include <cstdint>

#include "common/document/ucdocument.h"

inline constexpr uint32_t QVDOCUMENT_MODE_CURRENT = 0x10000000u;
// Shown when a document head is met in the other byte order.
inline constexpr unsigned QVALERT_OTHER_BYTE_ORDER = 0x408001FDu;

class QVDocument : public UCDocument {
 public:
  QVDocument(uint32_t creator = 0, uint32_t fileType = 0, uint16_t version = 0x100);
  ~QVDocument() override;

  // The instance's byte order for reading (non-zero) or writing; 4 without an instance.
  uint32_t GetEndianMode(int loading) const override;
  static uint32_t GetEndianModeStatic(int loading);
  int OnOpenDocument(UCFilePath &path) override;
  // File type (0x2001000B), version (0x2001000C when its major is newer) and edition word; the version
  // read becomes the serialize version. A head that fails leaves the document as it was.
  void ReadVersionInfo(UCArchive &ar) override;
  void WriteVersionInfo(UCArchive &ar) override;
  virtual uint32_t GetDocumentMode() const { return m_documentMode; }

  // A head read without a document; a file type in the other byte order raises the alert
  // 0x408001FD. Returns the file's version.
  static uint16_t ReadVersionInfoStatic(UCArchive &ar, uint32_t fileType, uint16_t maxVersion);

 private:
  uint32_t m_documentMode = QVDOCUMENT_MODE_CURRENT;
};

// Lets the paint messages waiting for the program's windows through, so that windows stay drawn while
// a long read runs on the UI thread.
void qvPumpPaintMessages();
