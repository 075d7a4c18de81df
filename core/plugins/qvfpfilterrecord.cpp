/*
 * Keeps the pointer to the current filter record and implements the wrappers that draw their
 * suites and objects from it. Constructing a QVFPFilterRecord makes it current and destroying it
 * brings back the one before, so records must end in reverse order of creation. Wrappers look up
 * their suite once, when constructed, and keep it even if another record becomes current later.
 * QVFPOffscreen adds ownership and a lock mode to the plain wrapper, and the preview renderers
 * build on it.
 */
#include "core/plugins/qvfpfilterrecord.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// One pointer for the whole process, not one per thread. Returned by reference so that the
// record's constructor and destructor can assign it.
QVFPFilterRecord *&Current() {
  static QVFPFilterRecord *current = nullptr;
  return current;
}

_FILTERRECORD *CurrentRecord() {
  QVFPFilterRecord *r = Current();
  return r ? r->GetRecord() : nullptr;
}

// Picks a suite by member pointer, so that one null check covers both a missing record and a
// wrapper around a null record.
template <class Suite>
Suite *SuiteOf(Suite *_FILTERRECORD::*field) {
  _FILTERRECORD *r = CurrentRecord();
  return r ? r->*field : nullptr;
}

void *HandleOf(void *_FILTERRECORD::*field) {
  _FILTERRECORD *r = CurrentRecord();
  return r ? r->*field : nullptr;
}

// A text into a 64-byte field: at most 63 bytes and a terminator.
void CopyName(char *field, const char *text) {
  std::memset(field, 0, QVLPI_NAME_SIZE);
  // A null text leaves the field all zeros.
  if (text) std::memcpy(field, text, std::min(std::strlen(text), static_cast<size_t>(QVLPI_NAME_SIZE - 1)));
}

}  // namespace

// ---- the current record ---------------------------------------------------------------------------

QVFPFilterRecord::QVFPFilterRecord(_FILTERRECORD *record, QVPageDocument *page)
    : m_previous(Current()), m_record(record), m_page(page) {
  Current() = this;
}

QVFPFilterRecord::~QVFPFilterRecord() { Current() = m_previous; }

QVFPFilterRecord *QVFPFilterRecord::GetFilterRecord() { return Current(); }

// Version 1 is granted even without a record. Version 2 needs the window and offscreen suites,
// each at least as large as the structures this code was built with; anything higher is refused.
int QVFPFilterRecord::IsVersion(int32_t version) const {
  if (version <= 1) return 1;
  if (version > 2 || !m_record) return 0;
  return m_record->window && m_record->window->size >= sizeof(QVWindowCallbacks) && m_record->offscreen &&
                 m_record->offscreen->size >= sizeof(QVOffscreenCallbacks)
             ? 1
             : 0;
}

void QVFPFilterRecord::SetPlugInInfomationVer1(uint32_t id, uint32_t flags, HBITMAP icon, const char *category,
                                               const char *name) {
  _FILTERPLUGININFO *info = m_record ? m_record->info : nullptr;
  // The size is checked before any write, because a smaller structure would be overrun by the
  // later fields.
  if (!info || info->size < sizeof(_FILTERPLUGININFO)) return;
  info->id = id;
  info->flags = flags;
  info->icon = icon;
  CopyName(info->category, category);
  CopyName(info->name, name);
}

void QVFPFilterRecord::GetPrefFolderPath(char *path) const {
  if (m_record && m_record->window) m_record->window->GetPrefFolderPath(path);
}

HWND QVFPFilterRecord::GetOwnerWindow() const {
  return m_record && m_record->window ? m_record->window->GetMainWnd() : nullptr;
}

// These four calls need a record with the progress and abort suites present; QVFPProgressBar is
// the variant that tolerates their absence.
void QVFPFilterRecord::ProgressBarCreate(int32_t count, const char *text) { m_record->progress->Create(count, text); }
void QVFPFilterRecord::ProgressBarStepIt() { m_record->progress->StepIt(); }
void QVFPFilterRecord::ProgressBarDestroy() { m_record->progress->Destroy(); }
int32_t QVFPFilterRecord::ProgressBarAbort() const { return m_record->abort->Abort(); }

// ---- offscreens -----------------------------------------------------------------------------------

QVFPOffscreen::QVFPOffscreen() : QVFPOffscreen(nullptr, 0) {}

// Ownership needs an object: a null object is never owned, whatever the flag says.
QVFPOffscreen::QVFPOffscreen(void *object, int owned)
    : QVOffscreenClass(SuiteOf(&_FILTERRECORD::offscreen), object),
      m_instance(SuiteOf(&_FILTERRECORD::instance)),
      m_owned(object && owned ? 1 : 0) {}

// A copy shares the host object but neither owns it nor holds its lock.
QVFPOffscreen::QVFPOffscreen(const QVFPOffscreen &other) : QVOffscreenClass(other), m_instance(other.m_instance) {}

QVFPOffscreen::QVFPOffscreen(QVFPOffscreen &&other) noexcept
    : QVOffscreenClass(other), m_instance(other.m_instance), m_owned(other.m_owned), m_lockMode(other.m_lockMode) {
  // Ownership and lock have moved along with the handle, so the source's destructor must find
  // nothing to unlock or delete.
  other.m_handle = nullptr;
  other.m_owned = 0;
  other.m_lockMode = 0;
}

QVFPOffscreen &QVFPOffscreen::operator=(const QVFPOffscreen &other) {
  if (this == &other) return *this;
  // Drops what this wrapper held and leaves it unowned and unlocked, which is the state a copy is
  // to have. The self check above keeps this from discarding the handle about to be copied.
  Release();
  QVOffscreenClass::operator=(other);
  m_instance = other.m_instance;
  return *this;
}

QVFPOffscreen &QVFPOffscreen::operator=(QVFPOffscreen &&other) noexcept {
  if (this == &other) return *this;
  Release();
  QVOffscreenClass::operator=(other);
  m_instance = other.m_instance;
  m_owned = std::exchange(other.m_owned, 0);
  m_lockMode = std::exchange(other.m_lockMode, 0);
  other.m_handle = nullptr;
  return *this;
}

QVFPOffscreen::~QVFPOffscreen() { Release(); }

// Changes the mode by releasing the old lock before taking the new one: from 1 to 2 it calls
// Unlock, then Lock(1), and returns 1. Modes other than 1 and 2 leave the object unlocked. Without
// a handle nothing changes.
int32_t QVFPOffscreen::SetLockMode(int32_t mode) {
  const int32_t previous = m_lockMode;
  if (!m_handle || mode == m_lockMode) return previous;
  if (m_lockMode != 0) Unlock();
  if (mode == 1) Lock(0);
  if (mode == 2) Lock(1);
  m_lockMode = mode == 1 || mode == 2 ? mode : 0;
  return previous;
}

int32_t QVFPOffscreen::LockOffscreen(int write) { return SetLockMode(write ? 2 : 1); }

int32_t QVFPOffscreen::UnlockOffscree() {
  const int32_t previous = m_lockMode;
  if (m_handle && m_lockMode != 0) {
    Unlock();
    m_lockMode = 0;
  }
  return previous;
}

// Unlocks before deleting, and deletes only owned objects; others are merely let go. The suites
// stay, so the wrapper can take a new object, and a second call does nothing.
void QVFPOffscreen::Release() {
  if (m_handle && m_lockMode != 0) Unlock();
  m_lockMode = 0;
  if (m_owned && m_handle && m_instance) m_instance->Delete(m_handle, 1);
  m_handle = nullptr;
  m_owned = 0;
}

void QVFPOffscreen::AttachOffscreen(void *object, int owned) {
  Release();
  m_handle = object;
  m_owned = object && owned ? 1 : 0;
}

void QVFPOffscreen::CreateInstance() {
  // The old object goes first, so a failure below leaves the wrapper empty.
  Release();
  void *object = m_instance ? m_instance->New(1) : nullptr;
  if (!object) QVFPError::Throw(1);
  m_handle = object;
  m_owned = 1;
}

void QVFPOffscreen::CreateOffscreen(int32_t width, int32_t height, int32_t bits, double resolution) {
  CreateInstance();
  // On failure the new instance is already attached and owned, so Release still deletes it.
  if (!Create(width, height, bits, resolution)) QVFPError::Throw(1);
}

QVFPOffscreenLocker::QVFPOffscreenLocker(QVFPOffscreen *offscreen, int write) : m_offscreen(offscreen) {
  // Keeps the mode found here. Inside an existing write lock, a read locker switches 2 to 1 and
  // its destructor switches back to 2.
  if (m_offscreen && m_offscreen->IsAttachOffscreen()) m_previous = m_offscreen->LockOffscreen(write);
}

QVFPOffscreenLocker::~QVFPOffscreenLocker() {
  if (m_offscreen && m_offscreen->IsAttachOffscreen()) m_offscreen->SetLockMode(m_previous);
}

// ---- bound wrappers -------------------------------------------------------------------------------

QVFPProgressBar::QVFPProgressBar(int32_t count, const char *text) : m_suite(SuiteOf(&_FILTERRECORD::progress)) {
  if (m_suite) m_suite->Create(count, text);
}

QVFPProgressBar::~QVFPProgressBar() {
  if (m_suite) m_suite->Destroy();
}

void QVFPProgressBar::StepIt() {
  if (m_suite) m_suite->StepIt();
}

int32_t QVFPProgressBar::Abort() const {
  // Looked up at each call, unlike m_suite, so it follows the record current at that time. Without
  // one the answer is 0, not aborted.
  QVAbortCallbacks *abort = SuiteOf(&_FILTERRECORD::abort);
  return abort ? abort->Abort() : 0;
}

QVFPHandle::QVFPHandle() : QVHandleClass(SuiteOf(&_FILTERRECORD::handle), HandleOf(&_FILTERRECORD::settingParam)) {}
QVFPHandle::QVFPHandle(void *handle) : QVHandleClass(SuiteOf(&_FILTERRECORD::handle), handle) {}
QVFPArchive::QVFPArchive() : QVArchiveClass(SuiteOf(&_FILTERRECORD::archiveSuite), HandleOf(&_FILTERRECORD::archive)) {}
QVFPPage::QVFPPage() : QVPageClass(SuiteOf(&_FILTERRECORD::pageSuite), HandleOf(&_FILTERRECORD::page)) {}
QVFPLayer::QVFPLayer() : QVLayerClass(SuiteOf(&_FILTERRECORD::layerSuite), HandleOf(&_FILTERRECORD::layer)) {}
// The selection area is reached as a layer, so it takes the layer suite although the page suite
// supplies its handle.
QVFPSelectArea::QVFPSelectArea() : QVLayerClass(SuiteOf(&_FILTERRECORD::layerSuite), QVFPPage::GetSelectAreaLayer()) {}

void *QVFPPage::GetSelectAreaLayer() {
  QVPageCallbacks *page = SuiteOf(&_FILTERRECORD::pageSuite);
  return page ? page->GetSelectArea(HandleOf(&_FILTERRECORD::page)) : nullptr;
}

void QVFPPage::RenderPreview(QVFPOffscreen &offscreen, double resolution) {
  const double r = GetResolution();
  // Guards the divisions below against a missing resolution.
  if (r <= 0) QVFPError::Throw(1);
  // Scales the pixel size by the ratio of resolutions, rounding down: 600 pixels at 600 dpi
  // rendered at 150 give 150.
  offscreen.CreateOffscreen(static_cast<int32_t>(GetWidth() * resolution / r),
                            static_cast<int32_t>(GetHeight() * resolution / r), 32, resolution);
  Render2(offscreen, nullptr);
}

void QVFPLayer::RenderPreview(QVFPOffscreen &offscreen, double resolution) {
  const double r = GetResolution();
  if (r <= 0) QVFPError::Throw(1);
  offscreen.CreateOffscreen(static_cast<int32_t>(GetWidth() * resolution / r),
                            static_cast<int32_t>(GetHeight() * resolution / r), 32, resolution);
  // The rectangle is in the layer's own pixels, not in those of the scaled offscreen.
  const RECT all{0, 0, GetWidth(), GetHeight()};
  Render2(offscreen, &all);
}
