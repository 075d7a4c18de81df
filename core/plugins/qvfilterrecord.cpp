/*
 * Supplies the functions behind the callback suites that a filter plug-in calls, and wires them
 * into the record it is handed. Most entries are thin: they cast the untyped handle back to the
 * host's object, apply a guard where the suite has one, and forward the call. The constructor at
 * the end puts the entries into the suites and points the record at them. The progress display and
 * the error state belong to the process, not to a record, so all records share them. An error
 * stays pending from the moment an entry sets it until it is shown or reset.
 */
#include "core/plugins/qvfilterrecord.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uchandle.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "common/thread/ucprogressbar.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/dialog/ucwdialog.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvmain.h"
#include "core/plugins/qvfpihost.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ultext.h"

// ---- the offscreen suite ----------------------------------------------------------------------------

namespace {

// The cast is unchecked, so the handle must be a pointer to this very class, such as CreateObject
// gives for kind 1.
QVOffscreenForPlugIn *Handle(void *h) { return static_cast<QVOffscreenForPlugIn *>(h); }
// Each entry calls the slot of its name; a handle without an image answers 0 and changes nothing.
bool Attached(void *h) { return h && Handle(h)->IsAttached(); }

// The type of `none` sets the return type, which is why callers pass 0.0, 0u or a cast zero and
// not simply 0. The callback runs only when an image is attached.
template <class R, class F>
R Slot(void *h, R none, F &&f) {
  return Attached(h) ? f(*Handle(h)) : none;
}
// The counterpart of Slot for entries that return nothing.
template <class F>
void Do(void *h, F &&f) {
  if (Attached(h)) f(*Handle(h));
}
// Writing needs a pixel under the cursor: a read lock or a missing block gives none.
template <class F>
void WritePixel(void *h, F &&f) {
  if (Attached(h) && Handle(h)->GetCurrentAddress()) f(*Handle(h));
}

using P = QVOffscreenForPlugIn;

// Create, Lock, Unlock and Destroy test only for a null handle. A new object has no image attached
// yet, so Create could never run behind the Attached test.
int OsCreate(void *h, int width, int height, int bitCount, double resolution) {
  return h ? Handle(h)->Create(width, height, bitCount, resolution) : 0;
}
void OsLock(void *h, int mode) {
  if (h) Handle(h)->Lock(mode);
}
void OsUnlock(void *h) {
  if (h) Handle(h)->Unlock();
}
void OsDestroy(void *h) {
  if (h) Handle(h)->Destroy();
}
int OsGetWidth(void *h) { return Slot(h, 0, [](P &p) { return p.GetWidth(); }); }
int OsGetHeight(void *h) { return Slot(h, 0, [](P &p) { return p.GetHeight(); }); }
int OsGetBitCount(void *h) { return Slot(h, 0, [](P &p) { return p.GetBitCount(); }); }
double OsGetResolution(void *h) { return Slot(h, 0.0, [](P &p) { return p.GetResolution(); }); }
void OsGetCursorPos(void *h, int *x, int *y) {
  Do(h, [x, y](P &p) { p.GetCursorPos(x, y); });
}
unsigned char OsGet1(void *h) { return Slot(h, (unsigned char)0, [](P &p) { return (unsigned char)p.Get1BitColor(); }); }
unsigned char OsGet2(void *h) { return Slot(h, (unsigned char)0, [](P &p) { return (unsigned char)p.Get2BitColor(); }); }
unsigned char OsGet8(void *h) { return Slot(h, (unsigned char)0, [](P &p) { return (unsigned char)p.Get8BitColor(); }); }
uint32_t OsGet24(void *h) { return Slot(h, 0u, [](P &p) { return p.Get24BitColor(); }); }
uint32_t OsGet32(void *h) { return Slot(h, 0u, [](P &p) { return p.Get32BitColor(); }); }
// The setters go through WritePixel, while the getters above need only an attached image.
void OsSet1(void *h, unsigned char v) {
  WritePixel(h, [v](P &p) { p.Set1BitColor(v); });
}
void OsSet2(void *h, unsigned char v) {
  WritePixel(h, [v](P &p) { p.Set2BitColor(v); });
}
void OsSet8(void *h, unsigned char v) {
  WritePixel(h, [v](P &p) { p.Set8BitColor(v); });
}
void OsSet24(void *h, uint32_t v) {
  WritePixel(h, [v](P &p) { p.Set24BitColor(v); });
}
void OsSet32(void *h, uint32_t v) {
  WritePixel(h, [v](P &p) { p.Set32BitColor(v); });
}
// Cursor moves use Do and not WritePixel: a cursor standing where there is no pixel address must
// still be able to move away.
void OsMoveCursor(void *h, int x, int y) {
  Do(h, [x, y](P &p) { p.MoveCursor(x, y); });
}
void OsNextX(void *h) {
  Do(h, [](P &p) { p.NextCursorX(); });
}
void OsNextY(void *h) {
  Do(h, [](P &p) { p.NextCursorY(); });
}
void OsPrevX(void *h) {
  Do(h, [](P &p) { p.PrevCursorX(); });
}
void OsPrevY(void *h) {
  Do(h, [](P &p) { p.PrevCursorY(); });
}
int OsGetCursorX(void *h) { return Slot(h, 0, [](P &p) { return p.GetCursorPosX(); }); }
// The misspelt method name is also the name of the suite's entry, so both have to change together.
int OsGetCursorY(void *h) { return Slot(h, 0, [](P &p) { return p.GetCursroPosY(); }); }
void OsMoveCursorX(void *h, int x) {
  Do(h, [x](P &p) { p.MoveCursorX(x); });
}
void OsMoveCursorY(void *h, int y) {
  Do(h, [y](P &p) { p.MoveCursorY(y); });
}
void OsDrawGDI(HDC dc, int dx, int dy, int dw, int dh, void *h, int sx, int sy, int sw, int sh) {
  Do(h, [&](P &p) { p.DrawGDI(dc, dx, dy, dw, dh, sx, sy, sw, sh); });
}
// Both handles need an image; if either has none, the target stays as it is.
void OsCopyAll(void *h, void *source) {
  if (Attached(source)) Do(h, [source](P &p) { p.CopyAll(Handle(source)); });
}
void OsCopy(void *h, int dx, int dy, int width, int height, void *source, int sx, int sy) {
  if (Attached(source)) Do(h, [&](P &p) { p.Copy(dx, dy, width, height, Handle(source), sx, sy); });
}
void OsClear(void *h) {
  Do(h, [](P &p) { p.Clear(); });
}
// The rectangle is emptied before the image is asked, so a handle without an image leaves the
// caller with zeros and not with old values.
int OsGetExtentRect(void *h, RECT *rect) {
  if (!rect) return 0;
  *rect = RECT{0, 0, 0, 0};
  return Slot(h, 0, [rect](P &p) { return p.GetExtentRect(rect) ? 1 : 0; });
}
int OsGetBlockWidth(void *h) { return Slot(h, 0, [](P &p) { return p.GetBlockWidth(); }); }
int OsGetBlockHeight(void *h) { return Slot(h, 0, [](P &p) { return p.GetBlockHeight(); }); }
int OsGetBlockRowBytes(void *h) { return Slot(h, 0, [](P &p) { return p.GetBlockRowBytes(); }); }
int OsGetBlockCount(void *h) { return Slot(h, 0, [](P &p) { return p.GetBlockCount(); }); }
int OsGetBlockRect(void *h, RECT *rect, int index) {
  if (!rect) return 0;
  *rect = RECT{0, 0, 0, 0};
  // A handle without an image counts 0 blocks, so every index is refused here before the image is
  // reached.
  if (index < 0 || index >= OsGetBlockCount(h)) return 0;
  return Slot(h, 0, [rect, index](P &p) { return p.GetBlockRect(rect, index) ? 1 : 0; });
}
unsigned char *OsGetBlockAddress(void *h, RECT *block) {
  if (!block) return nullptr;
  // Only the left and top of the rectangle matter, so one filled by OsGetBlockRect can be passed
  // straight back to find that block's memory.
  const POINT corner{block->left, block->top};
  return Slot(h, static_cast<unsigned char *>(nullptr), [&corner](P &p) { return p.GetBlockAddress(&corner); });
}
// A null result marks the same condition under which the setters write nothing.
unsigned char *OsGetCurrentAddress(void *h) {
  return Slot(h, static_cast<unsigned char *>(nullptr), [](P &p) { return p.GetCurrentAddress(); });
}

}  // namespace

// The compiler rejects an entry with the wrong signature, but it cannot notice two entries of the
// same type being swapped, such as the width and height getters. Check each name against its
// member when changing this list.
QVOffscreenCallbacks::QVOffscreenCallbacks()
    : size(sizeof(QVOffscreenCallbacks)),
      Create(OsCreate),
      Lock(OsLock),
      Unlock(OsUnlock),
      Destroy(OsDestroy),
      GetWidth(OsGetWidth),
      GetHeight(OsGetHeight),
      GetBitCount(OsGetBitCount),
      GetResolution(OsGetResolution),
      GetCursorPos(OsGetCursorPos),
      Get1BitColor(OsGet1),
      Get2BitColor(OsGet2),
      Get8BitColor(OsGet8),
      Get24BitColor(OsGet24),
      Get32BitColor(OsGet32),
      Set1BitColor(OsSet1),
      Set2BitColor(OsSet2),
      Set8BitColor(OsSet8),
      Set24BitColor(OsSet24),
      Set32BitColor(OsSet32),
      MoveCursor(OsMoveCursor),
      NextCursorX(OsNextX),
      NextCursorY(OsNextY),
      PrevCursorX(OsPrevX),
      PrevCursorY(OsPrevY),
      GetCursorPosX(OsGetCursorX),
      GetCursroPosY(OsGetCursorY),
      MoveCursorX(OsMoveCursorX),
      MoveCursorY(OsMoveCursorY),
      DrawGDI(OsDrawGDI),
      CopyAll(OsCopyAll),
      Copy(OsCopy),
      Clear(OsClear),
      GetExtentRect(OsGetExtentRect),
      GetBlockWidth(OsGetBlockWidth),
      GetBlockHeight(OsGetBlockHeight),
      GetBlockRowBytes(OsGetBlockRowBytes),
      GetBlockCount(OsGetBlockCount),
      GetBlockRect(OsGetBlockRect),
      GetBlockAddress(OsGetBlockAddress),
      GetCurrentAddress(OsGetCurrentAddress) {}

// ---- the archive suite ------------------------------------------------------------------------------

namespace {

// There is no null test here, unlike in the offscreen suite: each archive entry needs a handle to
// a live UCArchive.
UCArchive &Ar(void *h) { return *static_cast<UCArchive *>(h); }

// T is the type the plug-in sees and Stored the type taken from the archive. The item is read into
// a local first, so a null `value` still moves the archive on to the next item.
template <class T, class Stored = T>
void ReadValue(void *h, T *value) {
  Stored v{};
  Ar(h) >> v;
  if (value) *value = static_cast<T>(v);
}

// The cast picks which stream operator runs, and so how the value is stored, whatever type the
// plug-in passed.
template <class Stored, class T>
void WriteValue(void *h, T value) {
  Ar(h) << static_cast<Stored>(value);
}

void ArRead(void *h, void *buffer, unsigned size) { Ar(h).Read(buffer, size); }

// Reads the whole text from the archive, then copies as many complete characters as fit. The
// reading comes before the buffer test, so even a call without a usable buffer consumes the
// string.
void ArReadString(void *h, char *buffer, int size) {
  UCString text;
  Ar(h) >> text;
  if (!buffer || size <= 0) return;
  const char *s = text.GetStr();
  const int length = text.GetLength();
  int n = 0;
  while (n < length) {
    // A lead byte and its follower count as one step of two. A lead byte at the very end counts as
    // one, which keeps n from passing the length.
    const int step = ulIsCP932LeadByte(static_cast<unsigned char>(s[n])) && n + 1 < length ? 2 : 1;
    // One byte is kept for the ending zero. With size 4 and a text of one single-byte and two
    // double-byte characters, n goes 0, 1, 3; the next step would reach 5, over the limit of 3, so
    // 3 bytes are copied.
    if (n + step > size - 1) break;
    n += step;
  }
  std::copy(s, s + n, buffer);
  // Everything behind the text is zeroed, not just one byte, so no earlier content remains in the
  // buffer.
  std::fill(buffer + n, buffer + size, '\0');
}

void ArWrite(void *h, const void *data, unsigned size) { Ar(h).Write(data, size); }
// A null text is stored as an empty string and not skipped, so a matching ReadString still finds
// an item in its place.
void ArWriteString(void *h, const char *text) { Ar(h) << UCString(text ? text : ""); }
void ArFlush(void *h) { Ar(h).DoFlush(); }
unsigned ArSeek(void *h, int offset, unsigned origin) { return Ar(h).Seek(offset, origin); }
unsigned ArGetPosition(void *h) { return Ar(h).GetPosition(); }
int ArGetLength(void *h) { return static_cast<int>(Ar(h).GetLength()); }
int ArIsLoading(void *h) { return Ar(h).IsLoading(); }
int ArIsSaving(void *h) { return Ar(h).IsSaving(); }
void ArBeginSection(void *h) { Ar(h).BeginSection(); }
void ArEndSection(void *h) { Ar(h).EndSection(); }
void ArSeekSection(void *h) { Ar(h).SeekSection(); }
unsigned ArGetSectionSize(void *h) { return Ar(h).GetSectionSize(); }
unsigned ArGetRemainingSectionSize(void *h) { return Ar(h).GetRemainingSectionSize(); }

}  // namespace

// The two templates take their arguments in opposite order: ReadValue names the plug-in's type
// first and the stored type second, WriteValue the stored type first.
QVArchiveCallbacks::QVArchiveCallbacks()
    : size(sizeof(QVArchiveCallbacks)),
      Read(ArRead),
      ReadUChar(ReadValue<unsigned char>),
      ReadUShort(ReadValue<unsigned short, uint16_t>),
      ReadULong(ReadValue<uint32_t>),
      ReadFloat(ReadValue<float>),
      ReadDouble(ReadValue<double>),
      ReadShort(ReadValue<short, int16_t>),
      ReadInt(ReadValue<int, int32_t>),
      ReadString(ArReadString),
      Write(ArWrite),
      WriteUChar(WriteValue<unsigned char, unsigned char>),
      WriteUShort(WriteValue<uint16_t, unsigned short>),
      WriteULong(WriteValue<uint32_t, uint32_t>),
      WriteFloat(WriteValue<float, float>),
      WriteDouble(WriteValue<double, double>),
      WriteShort(WriteValue<int16_t, short>),
      WriteInt(WriteValue<int32_t, int>),
      WriteString(ArWriteString),
      Flush(ArFlush),
      Seek(ArSeek),
      GetPosition(ArGetPosition),
      GetLength(ArGetLength),
      IsLoading(ArIsLoading),
      IsSaving(ArIsSaving),
      BeginSection(ArBeginSection),
      EndSection(ArEndSection),
      SeekSection(ArSeekSection),
      GetSectionSize(ArGetSectionSize),
      GetRemainingSectionSize(ArGetRemainingSectionSize) {}

// ---- the instance, progress, abort and window suites -------------------------------------------------

void *QVFilterRecord::CreateObject(int kind) { return kind == 1 ? new QVOffscreenForPlugIn : nullptr; }

// Kind 1 returns 0, also for a null object, where nothing is done. Other kinds delete nothing and
// return a value other than 0: kind 2 gives 1, kind 0 gives -1.
int32_t QVFilterRecord::DeleteObject(void *object, int kind) {
  if (kind != 1 || !object) return kind - 1;
  static_cast<QVOffscreenForPlugIn *>(object)->Delete(1);
  return 0;
}

namespace {

void *InNew(int32_t kind) { return QVFilterRecord::CreateObject(kind); }
int32_t InDelete(void *object, int32_t kind) { return QVFilterRecord::DeleteObject(object, kind); }

// One progress display for the whole process, as plug-ins call the suite without a handle.
UCProgressBar &Progress() {
  // Built on first use and kept until the process ends, so Create, StepIt and Destroy, which carry
  // no handle, reach the same bar.
  static UCProgressBar bar;
  return bar;
}
void PrCreate(int32_t total, const char *caption) { Progress().Create(total, caption ? caption : ""); }
void PrStepIt() { Progress().Step(); }
void PrDestroy() { Progress().Destroy(); }

int32_t AbAbort() { return ulAbort() ? 1 : 0; }

HWND WnMain() { return QVFPIHostApp().GetMainWnd(); }
HWND WnClient() { return QVFPIHostApp().GetClientWnd(); }
HWND WnForeground() { return GetForegroundWindow(); }
int32_t WnHostFlag() { return QVFPIHostApp().GetHostFlag(); }
void WnMonitorRect(RECT *rect) { QVFPIHostApp().GetMonitorRect(rect); }
uint32_t WnProductCode() { return QVFPIHostApp().GetProductCode(); }

void WnPrefFolderPath(char *path) {
  if (!path) return;
  // The text is emptied first, so that each early return below, whether for no main object, no
  // folder, an exception or a path too long, leaves a valid empty string.
  path[0] = '\0';
  QVMain *main = QVMain::GetMain();
  UCFilePath folder;
  try {
    // The lookup can throw; the exception is caught here and turned into the empty path, so it
    // does not travel on into the plug-in.
    if (!main || !main->GetFilterSettingsFolder(folder)) return;
  } catch (const UCException &) {
    return;
  }
  UCString text;
  folder.GetFullPath(text);
  // The caller's buffer holds MAX_PATH bytes; a path that does not fit whole is no path.
  if (text.GetLength() >= MAX_PATH) return;
  // The extra byte is the ending zero. After the length test above, text and zero together take at
  // most MAX_PATH bytes.
  std::memcpy(path, text.GetStr(), static_cast<size_t>(text.GetLength()) + 1);
}

// ---- the error-info suite -------------------------------------------------------------------------

struct ErrorState {
  int32_t state = 0;  // 0 none, 1 a code, 2 a message
  int32_t code = 0;
  std::string message;
  int32_t type = 0;
};
// One state serves every record, so an error set through one record's suite is seen through
// another's.
ErrorState &Error() {
  static ErrorState error;
  return error;
}

int32_t ErIsError() { return Error().state != 0 ? 1 : 0; }
int32_t ErGetCode() { return Error().code; }
void ErGetMessage(char *text, int32_t size) {
  if (!text || size <= 0) return;
  const std::string &m = Error().message;
  // The size is at least 1 here, so size - 1 cannot wrap when it becomes unsigned. With size 5,
  // "failed" is cut to "fail" and its zero.
  const size_t n = std::min(m.size(), static_cast<size_t>(size - 1));
  std::memcpy(text, m.data(), n);
  text[n] = '\0';
}
// Replaces the state and the code but leaves an earlier message in place; the state decides which
// of the two ErShowError uses.
void ErSetCode(int32_t code) {
  Error().state = 1;
  Error().code = code;
}
// Even a null text counts as an error, with an empty message. The type is stored unchecked and
// tested only when the message is shown.
void ErSetMessage(const char *text, int32_t type) {
  Error().state = 2;
  Error().message = text ? text : "";
  Error().type = type;
}

// The program file's name up to its first ".", the caption of a plug-in's message.
std::string ProgramCaption() {
  char self[MAX_PATH] = {};
  // If the program's name cannot be had, the message box simply gets an empty caption.
  if (!GetModuleFileNameA(nullptr, self, sizeof self)) return std::string();
  std::string name = self;
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// Shows the pending error, as an alert for a code or a message box for a text, then clears it, so
// a second call shows nothing. With no error pending it returns 0 at once.
int32_t ErShowError(HWND window) {
  ErrorState &e = Error();
  if (e.state == 0) return 0;
  if (e.state == 1) {
    UCAlert alert;
    alert.SetAlertID(0xFFFFFFFFu, e.code);
    alert.doAlert(window);
  } else {
    static constexpr UINT kIcons[] = {MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION};
    // This guards the index into the icon table. The result is not 0 for such a type (3 gives 1),
    // and because the function returns before the reset, the error stays pending.
    if (e.type < 0 || e.type > 2) return e.type - 2;
    const std::string caption = ProgramCaption();
    HWND owner = window ? window : ucwGetMainWnd();
    // The modal set-up and its counterpart below enclose the message box, so nothing may return
    // between them.
    ucwModalDlgInitialize(nullptr, 0);
    MessageBoxA(owner, e.message.c_str(), caption.c_str(), MB_OK | kIcons[e.type]);
    ucwModalDlgDestroy(nullptr);
  }
  // `e` refers to the shared state, so this assignment clears the error for every record.
  e = ErrorState();
  return 0;
}

// ---- the handle suite -----------------------------------------------------------------------------

UCHandle &Hd(void *h) { return *static_cast<UCHandle *>(h); }

// Runs an allocating call and turns a UCException into the result 0 plus a stored error code,
// which the plug-in can fetch or show through the error-info suite. A null handle also gives 0 but
// records no error.
template <class F>
int32_t Sized(void *h, F &&f) {
  if (!h) return 0;
  try {
    f(Hd(h));
    return 1;
  } catch (const UCException &) {
    ErSetCode(static_cast<int32_t>(ulGetLastError()));
    return 0;
  }
}

int32_t HdIsValid(void *h) { return h && Hd(h).IsValid() ? 1 : 0; }
int32_t HdAlloc(void *h, uint32_t size) {
  return Sized(h, [size](UCHandle &b) { b.Alloc(size); });
}
int32_t HdRealloc(void *h, uint32_t size) {
  return Sized(h, [size](UCHandle &b) { b.ReAlloc(size); });
}
// A null handle gives a null pointer here and size 0 below; unlocking or freeing it does nothing.
void *HdLock(void *h) { return h ? Hd(h).Lock() : nullptr; }
void HdUnlock(void *h) {
  if (h) Hd(h).Unlock();
}
uint32_t HdGetSize(void *h) { return h ? Hd(h).GetMemSize() : 0; }
void HdFree(void *h) {
  if (h) Hd(h).Free();
}

}  // namespace

// Tests need this because the state outlives any record: an error left by one test would still be
// pending in the next.
void qvResetFilterError() { Error() = ErrorState(); }

// The brace lists are filled by position, so they must follow the order of the members in each
// struct; an entry left off the end would become null without a compile error. The offscreen and
// archive suites fill themselves in their own constructors. Info and record start as zeros.
QVFilterRecord::QVFilterRecord()
    : m_instance{sizeof(QVInstanceCallbacks), InNew, InDelete},
      m_progress{sizeof(QVProgressCallbacks), PrCreate, PrStepIt, PrDestroy},
      m_abort{sizeof(QVAbortCallbacks), AbAbort},
      m_window{sizeof(QVWindowCallbacks), WnMain, WnClient, WnForeground, WnHostFlag,
               WnMonitorRect, WnProductCode, WnPrefFolderPath},
      m_errorInfo{sizeof(QVErrorInfoCallbacks), ErIsError, ErGetCode, ErGetMessage, ErSetCode, ErSetMessage, ErShowError},
      m_handle{sizeof(QVHandleCallbacks), HdIsValid, HdAlloc, HdRealloc, HdLock, HdUnlock, HdGetSize, HdFree},
      m_info{},
      m_record{} {
  // The zeroing also cleared the size words, so they are set here. The layer, page, archive and
  // setting pointers and the page and layer suites stay null until someone fills them in.
  m_info.size = sizeof m_info;
  m_record.size = sizeof m_record;
  m_record.info = &m_info;
  m_record.window = &m_window;
  m_record.progress = &m_progress;
  m_record.abort = &m_abort;
  m_record.instance = &m_instance;
  m_record.offscreen = &m_offscreen;
  m_record.errorInfo = &m_errorInfo;
  m_record.archiveSuite = &m_archive;
  m_record.handle = &m_handle;
}
