/*
 * Reads and writes the ten-byte head of core documents: a 4-byte file type, a 2-byte version and a
 * 4-byte edition word. ReadHead does the checks for both the member and the static reader, and
 * only the static one asks for the byte-order alert. Byte order and edition word come from the
 * QVMain instance, with defaults when there is none.
 */
#include "core/documents/qvdocument.h"

#include "common/archive/ucarchive.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "platform/win/winuser.h"

namespace {

// Reverses the four bytes: 0x51565047 becomes 0x47505651.
uint32_t Swapped(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// The ten bytes of a head, checked; the archive stands after them.
uint16_t ReadHead(UCArchive &ar, uint32_t fileType, uint16_t maxVersion, bool reportOtherOrder) {
  uint32_t type = 0;
  uint16_t version = 0;
  uint32_t edition = 0;
  qvReadStoredForm([&] {
    ar >> type;
    if (type != fileType) {
      if (reportOtherOrder && Swapped(type) == fileType) {
        const QVMain *main = QVMain::GetMain();
        ucThrowError(main ? main->GetStringResource() : nullptr, QVALERT_OTHER_BYTE_ORDER);
      }
      ucThrowError(UC_ERR_FILE_FORMAT);
    }
    ar >> version;
    // Compares major versions only: with a maximum of 0x500, 0x5FF passes and 0x600 is refused.
    if ((version >> 8) > (maxVersion >> 8)) ucThrowError(UC_ERR_FILE_VERSION);
    ar >> edition;
  });
  return version;
}

}  // namespace

QVDocument::QVDocument(uint32_t creator, uint32_t fileType, uint16_t version)
    : UCDocument(creator, fileType, version) {}

QVDocument::~QVDocument() = default;

uint32_t QVDocument::GetEndianMode(int loading) const { return GetEndianModeStatic(loading); }

uint32_t QVDocument::GetEndianModeStatic(int loading) {
  const QVMain *main = QVMain::GetMain();
  return main ? main->GetEndianMode(loading) : 4u;
}

int QVDocument::OnOpenDocument(UCFilePath &path) { return UCDocument::OnOpenDocument(path); }

void QVDocument::ReadVersionInfo(UCArchive &ar) {
  // Checked whole before the base records the version, so a short head changes nothing.
  const uint32_t start = ar.GetPosition();
  ReadHead(ar, GetFileType(), GetVersion(), false);
  ar.Seek(static_cast<int32_t>(start), 0);
  UCDocument::ReadVersionInfo(ar);
  // The edition word is read past, not kept, so that the archive stands at the document's content.
  uint32_t edition = 0;
  ar >> edition;
}

void QVDocument::WriteVersionInfo(UCArchive &ar) {
  UCDocument::WriteVersionInfo(ar);
  const QVMain *main = QVMain::GetMain();
  ar << (main ? main->m_editionWord : QVMAIN_EDITION_DEFAULT);
}

uint16_t QVDocument::ReadVersionInfoStatic(UCArchive &ar, uint32_t fileType, uint16_t maxVersion) {
  return ReadHead(ar, fileType, maxVersion, true);
}

void qvPumpPaintMessages() {
  MSG msg;
  // Equal lower and upper limits let one message number through, so waiting keyboard and mouse
  // input stays queued.
  for (UINT m : {UINT(WM_PAINT), UINT(WM_ERASEBKGND)})
    while (PeekMessageA(&msg, nullptr, m, m, PM_REMOVE)) DispatchMessageA(&msg);
}
