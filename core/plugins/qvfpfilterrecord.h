// The filter kit's view of the filter record: a thin wrapper per suite, the record that is current
// while a plug-in handles one call (records nest like a stack), and wrappers bound to the current
// record's objects. A host object the kit cannot get raises QVFPError 1.
#pragma once

#include <cstdint>

#include "core/plugins/qvfilterrecord.h"
#include "core/plugins/qvfperror.h"

// Only pointers to it are held here, so the full type isn't needed.
class QVPageDocument;

// Forwards each call to the host's function table, passing the handle along. It neither owns nor
// checks anything: both suite and handle must be set before a call that goes to the host.
// QVFPOffscreen adds ownership on top.
class QVOffscreenClass {
 public:
  QVOffscreenClass(QVOffscreenCallbacks *suite = nullptr, void *handle = nullptr) : m_suite(suite), m_handle(handle) {}
  // Swaps the handle without unlocking or deleting the old one; for an owning QVFPOffscreen,
  // AttachOffscreen does both.
  void Attach(void *handle) { m_handle = handle; }
  // Lets a wrapper be passed wherever the host expects a raw object, as when RenderPreview hands
  // its offscreen to Render2.
  operator void *() const { return m_handle; }

  // Gives an existing host object its pixels; the object itself comes from the instance suite, see
  // QVFPOffscreen::CreateInstance.
  int32_t Create(int32_t width, int32_t height, int32_t bits, double resolution) {
    return m_suite->Create(m_handle, width, height, bits, resolution);
  }
  // Mode 0 reads and 1 writes, one less than the modes in QVFPOffscreen. A direct call isn't seen
  // by m_lockMode, so code holding a QVFPOffscreen goes through LockOffscreen.
  void Lock(int32_t mode) { m_suite->Lock(m_handle, mode); }
  void Unlock() { m_suite->Unlock(m_handle); }
  // Forgets the handle afterwards, so a later QVFPOffscreen::Release finds nothing to unlock or
  // delete.
  void Destroy() {
    m_suite->Destroy(m_handle);
    m_handle = nullptr;
  }
  int32_t GetWidth() const { return m_suite->GetWidth(m_handle); }
  int32_t GetHeight() const { return m_suite->GetHeight(m_handle); }
  int32_t GetBitCount() const { return m_suite->GetBitCount(m_handle); }
  double GetResolution() const { return m_suite->GetResolution(m_handle); }
  void GetCursorPos(int32_t *x, int32_t *y) const { m_suite->GetCursorPos(m_handle, x, y); }
  unsigned char Get1BitColor() const { return m_suite->Get1BitColor(m_handle); }
  unsigned char Get2BitColor() const { return m_suite->Get2BitColor(m_handle); }
  unsigned char Get8BitColor() const { return m_suite->Get8BitColor(m_handle); }
  uint32_t Get24BitColor() const { return m_suite->Get24BitColor(m_handle); }
  uint32_t Get32BitColor() const { return m_suite->Get32BitColor(m_handle); }
  void Set1BitColor(unsigned char v) { m_suite->Set1BitColor(m_handle, v); }
  void Set2BitColor(unsigned char v) { m_suite->Set2BitColor(m_handle, v); }
  void Set8BitColor(unsigned char v) { m_suite->Set8BitColor(m_handle, v); }
  void Set24BitColor(uint32_t v) { m_suite->Set24BitColor(m_handle, v); }
  void Set32BitColor(uint32_t v) { m_suite->Set32BitColor(m_handle, v); }
  void MoveCursor(int32_t x, int32_t y) { m_suite->MoveCursor(m_handle, x, y); }
  void NextCursorX() { m_suite->NextCursorX(m_handle); }
  void NextCursorY() { m_suite->NextCursorY(m_handle); }
  void PrevCursorX() { m_suite->PrevCursorX(m_handle); }
  void PrevCursorY() { m_suite->PrevCursorY(m_handle); }
  int32_t GetCursorPosX() const { return m_suite->GetCursorPosX(m_handle); }
  int32_t GetCursroPosY() const { return m_suite->GetCursroPosY(m_handle); }
  void MoveCursorX(int32_t x) { m_suite->MoveCursorX(m_handle, x); }
  void MoveCursorY(int32_t y) { m_suite->MoveCursorY(m_handle, y); }
  // Draws the source part (sx, sy, sw, sh) into the device rectangle (dx, dy, dw, dh). The suite
  // takes the handle in the middle, between the two rectangles.
  void DrawGDI(HDC dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    m_suite->DrawGDI(dc, dx, dy, dw, dh, m_handle, sx, sy, sw, sh);
  }
  void CopyAll(void *source) { m_suite->CopyAll(m_handle, source); }
  // The target position and size come first, then the source and its top left; the one size serves
  // both sides.
  void Copy(int32_t x, int32_t y, int32_t w, int32_t h, void *source, int32_t sx, int32_t sy) {
    m_suite->Copy(m_handle, x, y, w, h, source, sx, sy);
  }
  void Clear() { m_suite->Clear(m_handle); }
  int32_t GetExtentRect(RECT *rect) const { return m_suite->GetExtentRect(m_handle, rect); }
  int32_t GetBlockWidth() const { return m_suite->GetBlockWidth(m_handle); }
  int32_t GetBlockHeight() const { return m_suite->GetBlockHeight(m_handle); }
  int32_t GetBlockCount() const { return m_suite->GetBlockCount(m_handle); }
  int32_t GetBlockRowBytes() const { return m_suite->GetBlockRowBytes(m_handle); }
  int32_t GetBlockRect(RECT *rect, int32_t index) const { return m_suite->GetBlockRect(m_handle, rect, index); }
  unsigned char *GetBlockAddress(RECT *block) { return m_suite->GetBlockAddress(m_handle, block); }
  unsigned char *GetCurrentAddress() { return m_suite->GetCurrentAddress(m_handle); }

 protected:
  // Protected so that the derived kit classes can fill the base from the current record and manage
  // the handle directly.
  QVOffscreenCallbacks *m_suite;
  void *m_handle;
};

// The same unchecked forwarding for the page. QVFPPage binds it to the current record.
class QVPageClass {
 public:
  QVPageClass(QVPageCallbacks *suite = nullptr, void *handle = nullptr) : m_suite(suite), m_handle(handle) {}
  void Attach(void *handle) { m_handle = handle; }
  operator void *() const { return m_handle; }
  int32_t GetWidth() const { return m_suite->GetWidth(m_handle); }
  int32_t GetHeight() const { return m_suite->GetHeight(m_handle); }
  double GetResolution() const { return m_suite->GetResolution(m_handle); }
  // These four conversions put the result first and take the layer as a raw handle, so a
  // QVLayerClass can be passed directly.
  void PageToLayerPoint(POINT *out, const POINT *p, void *layer) { m_suite->PageToLayerPoint(m_handle, out, p, layer); }
  void PageToLayerRect(RECT *out, const RECT *r, void *layer) { m_suite->PageToLayerRect(m_handle, out, r, layer); }
  void LayerToPagePoint(POINT *out, const POINT *p, void *layer) { m_suite->LayerToPagePoint(m_handle, out, p, layer); }
  void LayerToPageRect(RECT *out, const RECT *r, void *layer) { m_suite->LayerToPageRect(m_handle, out, r, layer); }
  int32_t IsFrameCloseup() const { return m_suite->IsFrameCloseup(m_handle); }
  void GetFrameRect(RECT *out) const { m_suite->GetFrameRect(m_handle, out); }
  // Returns a host object, whereas Render2 draws into an offscreen the caller has already created.
  void *Render1(double resolution, const RECT *rect) { return m_suite->Render1(m_handle, resolution, rect); }
  void Render2(void *offscreen, const RECT *rect) { m_suite->Render2(m_handle, offscreen, rect); }
  int32_t IsValidSelectArea() const { return m_suite->IsValidSelectArea(m_handle); }
  int32_t GetSelectRect(RECT *out) const { return m_suite->GetSelectRect(m_handle, out); }
  // Yields a raw layer handle, which QVFPSelectArea wraps with the layer suite.
  void *GetSelectArea() const { return m_suite->GetSelectArea(m_handle); }
  int32_t IsRectangleSelectArea() const { return m_suite->IsRectangleSelectArea(m_handle); }

 protected:
  QVPageCallbacks *m_suite;
  void *m_handle;
};

// The same unchecked forwarding for a layer; it serves both the filtered layer and the selection
// area, which differ only in the handle.
class QVLayerClass {
 public:
  QVLayerClass(QVLayerCallbacks *suite = nullptr, void *handle = nullptr) : m_suite(suite), m_handle(handle) {}
  void Attach(void *handle) { m_handle = handle; }
  operator void *() const { return m_handle; }
  void GetName(char *text, int32_t size) const { m_suite->GetName(m_handle, text, size); }
  int32_t GetOpacity() const { return m_suite->GetOpacity(m_handle); }
  int32_t GetWidth() const { return m_suite->GetWidth(m_handle); }
  int32_t GetHeight() const { return m_suite->GetHeight(m_handle); }
  // The offset comes back through the pointer, which must refer to a caller's POINT.
  void GetOffset(POINT *out) const { m_suite->GetOffset(m_handle, out); }
  double GetResolution() const { return m_suite->GetResolution(m_handle); }
  // A raw handle; wrap it in a QVFPOffscreen with owned 0 to use it without deleting it at the
  // end.
  void *GetOffscreen() const { return m_suite->GetOffscreen(m_handle); }
  void *Render1(double resolution, const RECT *rect) { return m_suite->Render1(m_handle, resolution, rect); }
  void Render2(void *offscreen, const RECT *rect) { m_suite->Render2(m_handle, offscreen, rect); }

 protected:
  QVLayerCallbacks *m_suite;
  void *m_handle;
};

// The same unchecked forwarding for a host memory handle. Nothing is released on destruction:
// Unlock and Free are up to the caller.
class QVHandleClass {
 public:
  QVHandleClass(QVHandleCallbacks *suite = nullptr, void *handle = nullptr) : m_suite(suite), m_handle(handle) {}
  void Attach(void *handle) { m_handle = handle; }
  operator void *() const { return m_handle; }
  int32_t IsValid() const { return m_suite->IsValid(m_handle); }
  int32_t Alloc(uint32_t size) { return m_suite->Alloc(m_handle, size); }
  int32_t Realloc(uint32_t size) { return m_suite->Realloc(m_handle, size); }
  // Gives the address of the block's contents; pair each call with Unlock.
  void *Lock() { return m_suite->Lock(m_handle); }
  void Unlock() { m_suite->Unlock(m_handle); }
  uint32_t GetSize() const { return m_suite->GetSize(m_handle); }
  void Free() { m_suite->Free(m_handle); }

 protected:
  QVHandleCallbacks *m_suite;
  void *m_handle;
};

// Typed reading and writing over the host's archive. The stream has no type marks added here, so
// values must be read back in the order and with the types they were written.
class QVArchiveClass {
 public:
  QVArchiveClass(QVArchiveCallbacks *suite = nullptr, void *handle = nullptr) : m_suite(suite), m_handle(handle) {}
  void Attach(void *handle) { m_handle = handle; }
  operator void *() const { return m_handle; }
  void Read(void *buffer, uint32_t size) { m_suite->Read(m_handle, buffer, size); }
  // The comma runs the host's read first and then yields the archive, so reads can be chained as
  // in ar >> a >> b. The argument's type alone picks the suite function, here and in the writers
  // below.
  QVArchiveClass &operator>>(uint8_t &v) { return m_suite->ReadUChar(m_handle, &v), *this; }
  QVArchiveClass &operator>>(uint16_t &v) { return m_suite->ReadUShort(m_handle, &v), *this; }
  QVArchiveClass &operator>>(uint32_t &v) { return m_suite->ReadULong(m_handle, &v), *this; }
  QVArchiveClass &operator>>(float &v) { return m_suite->ReadFloat(m_handle, &v), *this; }
  QVArchiveClass &operator>>(double &v) { return m_suite->ReadDouble(m_handle, &v), *this; }
  QVArchiveClass &operator>>(int16_t &v) { return m_suite->ReadShort(m_handle, &v), *this; }
  QVArchiveClass &operator>>(int32_t &v) { return m_suite->ReadInt(m_handle, &v), *this; }
  // The size is the room in the caller's buffer, passed on to the host unchanged.
  void ReadString(char *text, int32_t size) { m_suite->ReadString(m_handle, text, size); }
  void Write(const void *buffer, uint32_t size) { m_suite->Write(m_handle, buffer, size); }
  // An expression's type decides what is written: adding two uint8_t values gives an int and picks
  // the 32-bit overload, so cast to the width the reader expects.
  QVArchiveClass &operator<<(uint8_t v) { return m_suite->WriteUChar(m_handle, v), *this; }
  QVArchiveClass &operator<<(uint16_t v) { return m_suite->WriteUShort(m_handle, v), *this; }
  QVArchiveClass &operator<<(uint32_t v) { return m_suite->WriteULong(m_handle, v), *this; }
  QVArchiveClass &operator<<(float v) { return m_suite->WriteFloat(m_handle, v), *this; }
  QVArchiveClass &operator<<(double v) { return m_suite->WriteDouble(m_handle, v), *this; }
  QVArchiveClass &operator<<(int16_t v) { return m_suite->WriteShort(m_handle, v), *this; }
  QVArchiveClass &operator<<(int32_t v) { return m_suite->WriteInt(m_handle, v), *this; }
  void WriteString(const char *text) { m_suite->WriteString(m_handle, text); }
  void Flush() { m_suite->Flush(m_handle); }
  uint32_t Seek(int32_t offset, uint32_t origin) { return m_suite->Seek(m_handle, offset, origin); }
  uint32_t GetPosition() const { return m_suite->GetPosition(m_handle); }
  int32_t GetLength() const { return m_suite->GetLength(m_handle); }
  int32_t IsLoading() const { return m_suite->IsLoading(m_handle); }
  int32_t IsSaving() const { return m_suite->IsSaving(m_handle); }
  // Sections are opened and closed by the caller; no scope object here closes one when an
  // exception leaves early.
  void BeginSection() { m_suite->BeginSection(m_handle); }
  void EndSection() { m_suite->EndSection(m_handle); }
  void SeekSection() { m_suite->SeekSection(m_handle); }
  uint32_t GetSectionSize() const { return m_suite->GetSectionSize(m_handle); }
  uint32_t GetRemainingSectionSize() const { return m_suite->GetRemainingSectionSize(m_handle); }

 protected:
  QVArchiveCallbacks *m_suite;
  void *m_handle;
};

// Access to one host call's record, and the link to the record that was current before it. Live
// instances form a stack through m_previous, so keep them in nested scopes.
class QVFPFilterRecord {
 public:
  // Becomes the current record until destroyed.
  explicit QVFPFilterRecord(_FILTERRECORD *record, QVPageDocument *page = nullptr);
  // A copy does not become current; destroying it makes the source's previous record current.
  QVFPFilterRecord(const QVFPFilterRecord &other) = default;
  // Takes over the source's previous record as well, so this object's destructor then restores
  // that one. The current pointer isn't touched.
  QVFPFilterRecord &operator=(const QVFPFilterRecord &other) = default;
  virtual ~QVFPFilterRecord();

  // Null when no record is current.
  static QVFPFilterRecord *GetFilterRecord();
  _FILTERRECORD *GetRecord() const { return m_record; }
  QVPageDocument *GetPageDocument() const { return m_page; }
  // 1 when the host's suites have what the version needs.
  int IsVersion(int32_t version) const;
  // Nothing when the plug-in's info is smaller than this kit knows; texts are cut to 63 bytes.
  void SetPlugInInfomationVer1(uint32_t id, uint32_t flags, HBITMAP icon, const char *category, const char *name);
  void GetPrefFolderPath(char *path) const;
  HWND GetOwnerWindow() const;
  // Needs a non-null record, as nothing is checked here.
  void SetDialogResult(int32_t value) { m_record->dialogResult = value; }
  void ProgressBarCreate(int32_t count, const char *text);
  void ProgressBarStepIt();
  void ProgressBarDestroy();
  int32_t ProgressBarAbort() const;
  int32_t Abort() const { return ProgressBarAbort(); }

 private:
  // Set from the current pointer before the constructor replaces it; the destructor puts it back.
  QVFPFilterRecord *m_previous;
  // Belongs to the host and isn't deleted here; null is accepted, and most lookups then yield
  // null.
  _FILTERRECORD *m_record;
  QVPageDocument *m_page;
};

// A host offscreen reached through the current record. Copies copy the owned flag too (both consider
// themselves owners), so only unowned offscreens should be copied; a move hands ownership over.
class QVFPOffscreen : public QVOffscreenClass {
 public:
  QVFPOffscreen();
  // With owned nonzero the object is deleted through the instance suite when this wrapper lets go
  // of it.
  QVFPOffscreen(void *object, int owned);
  // The copy starts unowned and unlocked, so it is usable only as long as the source's object
  // lives.
  QVFPOffscreen(const QVFPOffscreen &other);
  QVFPOffscreen(QVFPOffscreen &&other) noexcept;
  QVFPOffscreen &operator=(const QVFPOffscreen &other);
  QVFPOffscreen &operator=(QVFPOffscreen &&other) noexcept;
  // Unlocks if needed and deletes the object only if owned.
  virtual ~QVFPOffscreen();

  // Tells whether there is an object, not whether it has pixels: CreateInstance alone already
  // makes this 1.
  int IsAttachOffscreen() const { return m_handle != nullptr; }
  int IsLockOffscree() const { return m_lockMode != 0; }
  int IsOwned() const { return m_owned; }
  int32_t GetLockMode() const { return m_lockMode; }
  // Nonzero asks for mode 2, zero for mode 1. Returns the previous mode; calls don't nest, so one
  // UnlockOffscree ends the lock however many calls came before.
  int32_t LockOffscreen(int write);
  int32_t UnlockOffscree();
  void AttachOffscreen(void *object, int owned);
  // Replaces what is held with a new owned object that has no size yet.
  void CreateInstance();
  // Always starts from a new instance, so the previous image is gone even when the size is the
  // same.
  void CreateOffscreen(int32_t width, int32_t height, int32_t bits, double resolution);
  // For an unowned object this only detaches; the host's object stays.
  void DeleteInstance() { Release(); }

 protected:
  // 0 unlocked, 1 read, 2 write; the previous mode.
  int32_t SetLockMode(int32_t mode);

 private:
  // The locker restores a mode by number, for which it needs the protected SetLockMode.
  friend class QVFPOffscreenLocker;
  friend class QVFPBlock;
  void Release();

  // Kept from construction on: an offscreen built while no record was current has none, and
  // CreateInstance then raises an error.
  QVInstanceCallbacks *m_instance;
  int m_owned = 0;
  // Mirrors the host's lock, so that Release knows whether an Unlock is due.
  int32_t m_lockMode = 0;
};

// Locks an offscreen for its scope and puts the previous lock mode back.
class QVFPOffscreenLocker {
 public:
  // A null or empty offscreen is accepted and simply not locked.
  QVFPOffscreenLocker(QVFPOffscreen *offscreen, int write);
  ~QVFPOffscreenLocker();
  QVFPOffscreenLocker(const QVFPOffscreenLocker &) = delete;
  QVFPOffscreenLocker &operator=(const QVFPOffscreenLocker &) = delete;

 private:
  // Not owned; it must outlive the locker, whose destructor uses it again.
  QVFPOffscreen *m_offscreen;
  // Stays 0 if nothing was locked.
  int32_t m_previous = 0;
};

// Shows the host's progress bar for its scope: created in the constructor, destroyed in the
// destructor. Without a progress suite its bar calls do nothing.
class QVFPProgressBar {
 public:
  QVFPProgressBar(int32_t count, const char *text);
  QVFPProgressBar(const QVFPProgressBar &) = default;
  QVFPProgressBar &operator=(const QVFPProgressBar &) = default;
  virtual ~QVFPProgressBar();
  void StepIt();
  // Nonzero when the host reports an abort; polling is up to the caller, as StepIt doesn't check
  // it.
  int32_t Abort() const;

 private:
  QVProgressCallbacks *m_suite;
};

class QVFPHandle : public QVHandleClass {
 public:
  // Bound to the record's settingParam, the handle in which the filter's settings are kept.
  QVFPHandle();
  explicit QVFPHandle(void *handle);
  // Checks only for a handle; IsValid asks the host about it and needs the suite.
  int IsAttach() const { return m_handle != nullptr; }
};

class QVFPArchive : public QVArchiveClass {
 public:
  // Bound to the current record's archive. Without a record both pointers are null and no
  // operation may be called.
  QVFPArchive();
};

class QVFPPage : public QVPageClass {
 public:
  QVFPPage();
  // Static, so that QVFPSelectArea can fetch the handle while its own base is still being
  // constructed.
  static void *GetSelectAreaLayer();
  // The page at the resolution into a new 32-bit offscreen.
  void RenderPreview(QVFPOffscreen &offscreen, double resolution);
};

class QVFPLayer : public QVLayerClass {
 public:
  QVFPLayer();
  // The whole layer, scaled from its own resolution to the given one, into a new 32-bit offscreen;
  // raises an error if the layer's resolution isn't positive.
  void RenderPreview(QVFPOffscreen &offscreen, double resolution);
};

// The page's selection seen as a layer. Ask QVPageClass::IsValidSelectArea for its state before
// relying on the handle.
class QVFPSelectArea : public QVLayerClass {
 public:
  QVFPSelectArea();
};
