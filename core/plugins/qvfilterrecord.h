// What the host hands a filter plug-in: the filter record with its callback suites. A suite is a size
// word (its own size in bytes, the word included) followed by one entry point for each operation, in
// a fixed order; plug-ins built apart from the host rely on both, and test the size before they use a
// newer entry. Every entry takes the object it works on as an untyped handle, first, except DrawGDI,
// which takes it sixth.
#pragma once

#include <cstdint>

#include "core/plugins/qvoffscreenforplugin.h"
#include "platform/win/wingdi.h"

class UCArchive;
class UCHandle;
class UCVOffscreen;

// The plug-in's own results besides 0 and the system's error codes.
inline constexpr int32_t QVLPI_RESULT_CANCELLED = 0x6001138D;
inline constexpr int32_t QVLPI_RESULT_FAILED = 0x6001138E;

// Flags of _FILTERPLUGININFO.
inline constexpr uint32_t QVLPI_USE_SETTING_PARAM = 0x1;
inline constexpr uint32_t QVLPI_NO_ATTACH_LAYER = 0x2;

inline constexpr int QVLPI_NAME_SIZE = 64;

// Filled by the plug-in for selector 2; zeroed and sized by the host first.
struct _FILTERPLUGININFO {
  uint32_t size;
  uint32_t id;
  uint32_t flags;
  char category[QVLPI_NAME_SIZE];
  char name[QVLPI_NAME_SIZE];
  // Handed over to the host, which then owns it.
  HBITMAP icon;
};

struct QVInstanceCallbacks {
  uint32_t size;
  // Kind 1 is a host offscreen with nothing attached; other kinds give 0.
  void *(*New)(int32_t kind);
  int32_t (*Delete)(void *, int32_t kind);
};

struct QVProgressCallbacks {
  uint32_t size;
  void (*Create)(int32_t total, const char *caption);
  void (*StepIt)();
  void (*Destroy)();
};

struct QVAbortCallbacks {
  uint32_t size;
  int32_t (*Abort)();
};

struct QVWindowCallbacks {
  uint32_t size;
  HWND (*GetMainWnd)();
  HWND (*GetClientWnd)();
  HWND (*GetForegroundWnd)();
  int32_t (*GetHostFlag)();
  void (*GetMonitorRect)(RECT *rect);
  uint32_t (*GetProductCode)();
  // The buffer holds at least MAX_PATH bytes; a path that does not fit gives an empty text.
  void (*GetPrefFolderPath)(char *path);
};

struct QVErrorInfoCallbacks {
  uint32_t size;
  int32_t (*IsError)();
  int32_t (*GetErrorCode)();
  void (*GetErrorMessage)(char *text, int32_t size);
  void (*SetErrorCode)(int32_t code);
  // Type 0 error, 1 warning, 2 information.
  void (*SetErrorMessage)(const char *text, int32_t type);
  int32_t (*ShowError)(HWND window);
};

struct QVHandleCallbacks {
  uint32_t size;
  int32_t (*IsValid)(void *);
  int32_t (*Alloc)(void *, uint32_t size);
  int32_t (*Realloc)(void *, uint32_t size);
  void *(*Lock)(void *);
  void (*Unlock)(void *);
  uint32_t (*GetSize)(void *);
  void (*Free)(void *);
};

// Filled by the main program.
struct QVPageCallbacks {
  uint32_t size;
  int32_t (*GetWidth)(void *);
  int32_t (*GetHeight)(void *);
  double (*GetResolution)(void *);
  void (*PageToLayerPoint)(void *, POINT *out, const POINT *point, void *layer);
  void (*PageToLayerRect)(void *, RECT *out, const RECT *rect, void *layer);
  void (*LayerToPagePoint)(void *, POINT *out, const POINT *point, void *layer);
  void (*LayerToPageRect)(void *, RECT *out, const RECT *rect, void *layer);
  int32_t (*IsFrameCloseup)(void *);
  void (*GetFrameRect)(void *, RECT *out);
  void *(*Render1)(void *, double resolution, const RECT *rect);
  void (*Render2)(void *, void *offscreen, const RECT *rect);
  int32_t (*IsValidSelectArea)(void *);
  int32_t (*GetSelectRect)(void *, RECT *out);
  void *(*GetSelectArea)(void *);
  int32_t (*IsRectangleSelectArea)(void *);
};

// Filled by the main program.
struct QVLayerCallbacks {
  uint32_t size;
  void (*GetName)(void *, char *text, int32_t size);
  int32_t (*GetOpacity)(void *);
  int32_t (*GetWidth)(void *);
  int32_t (*GetHeight)(void *);
  void (*GetOffset)(void *, POINT *out);
  double (*GetResolution)(void *);
  void *(*GetOffscreen)(void *);
  void *(*Render1)(void *, double resolution, const RECT *rect);
  void (*Render2)(void *, void *offscreen, const RECT *rect);
};

struct QVOffscreenCallbacks {
  QVOffscreenCallbacks();

  uint32_t size;
  int (*Create)(void *, int width, int height, int bitCount, double resolution);
  void (*Lock)(void *, int mode);
  void (*Unlock)(void *);
  void (*Destroy)(void *);
  int (*GetWidth)(void *);
  int (*GetHeight)(void *);
  int (*GetBitCount)(void *);
  double (*GetResolution)(void *);
  void (*GetCursorPos)(void *, int *x, int *y);
  unsigned char (*Get1BitColor)(void *);
  unsigned char (*Get2BitColor)(void *);
  unsigned char (*Get8BitColor)(void *);
  uint32_t (*Get24BitColor)(void *);
  uint32_t (*Get32BitColor)(void *);
  void (*Set1BitColor)(void *, unsigned char);
  void (*Set2BitColor)(void *, unsigned char);
  void (*Set8BitColor)(void *, unsigned char);
  void (*Set24BitColor)(void *, uint32_t);
  void (*Set32BitColor)(void *, uint32_t);
  void (*MoveCursor)(void *, int x, int y);
  void (*NextCursorX)(void *);
  void (*NextCursorY)(void *);
  void (*PrevCursorX)(void *);
  void (*PrevCursorY)(void *);
  int (*GetCursorPosX)(void *);
  int (*GetCursroPosY)(void *);
  void (*MoveCursorX)(void *, int x);
  void (*MoveCursorY)(void *, int y);
  void (*DrawGDI)(HDC dc, int dx, int dy, int dw, int dh, void *, int sx, int sy, int sw, int sh);
  void (*CopyAll)(void *, void *source);
  void (*Copy)(void *, int dx, int dy, int width, int height, void *source, int sx, int sy);
  void (*Clear)(void *);
  int (*GetExtentRect)(void *, RECT *rect);
  int (*GetBlockWidth)(void *);
  int (*GetBlockHeight)(void *);
  int (*GetBlockRowBytes)(void *);
  int (*GetBlockCount)(void *);
  int (*GetBlockRect)(void *, RECT *rect, int index);
  unsigned char *(*GetBlockAddress)(void *, RECT *block);
  unsigned char *(*GetCurrentAddress)(void *);
};

struct QVArchiveCallbacks {
  QVArchiveCallbacks();

  uint32_t size;
  void (*Read)(void *, void *buffer, unsigned size);
  void (*ReadUChar)(void *, unsigned char *value);
  void (*ReadUShort)(void *, unsigned short *value);
  void (*ReadULong)(void *, uint32_t *value);
  void (*ReadFloat)(void *, float *value);
  void (*ReadDouble)(void *, double *value);
  void (*ReadShort)(void *, short *value);
  void (*ReadInt)(void *, int *value);
  // Always ends the text inside the buffer, never in the middle of a double-byte character.
  void (*ReadString)(void *, char *buffer, int size);
  void (*Write)(void *, const void *data, unsigned size);
  void (*WriteUChar)(void *, unsigned char value);
  void (*WriteUShort)(void *, unsigned short value);
  void (*WriteULong)(void *, uint32_t value);
  void (*WriteFloat)(void *, float value);
  void (*WriteDouble)(void *, double value);
  void (*WriteShort)(void *, short value);
  void (*WriteInt)(void *, int value);
  void (*WriteString)(void *, const char *text);
  void (*Flush)(void *);
  unsigned (*Seek)(void *, int offset, unsigned origin);
  unsigned (*GetPosition)(void *);
  int (*GetLength)(void *);
  int (*IsLoading)(void *);
  int (*IsSaving)(void *);
  void (*BeginSection)(void *);
  void (*EndSection)(void *);
  void (*SeekSection)(void *);
  unsigned (*GetSectionSize)(void *);
  unsigned (*GetRemainingSectionSize)(void *);
};


struct _FILTERRECORD {
  uint32_t size;
  _FILTERPLUGININFO *info;
  void *layer;
  void *page;
  void *archive;
  void *settingParam;
  QVWindowCallbacks *window;
  QVProgressCallbacks *progress;
  QVAbortCallbacks *abort;
  QVInstanceCallbacks *instance;
  QVOffscreenCallbacks *offscreen;
  QVPageCallbacks *pageSuite;
  QVLayerCallbacks *layerSuite;
  QVErrorInfoCallbacks *errorInfo;
  QVArchiveCallbacks *archiveSuite;
  QVHandleCallbacks *handle;
  // Selector 4 writes 1 for OK.
  int32_t dialogResult;
};

// Selectors of a plug-in's "EntryPoint".
enum QVLPISelector : int32_t {
  QVLPI_OPEN = 0,
  QVLPI_CLOSE = 1,
  QVLPI_INFO = 2,
  QVLPI_INIT_SETTING_PARAM = 3,
  QVLPI_DIALOG = 4,
  QVLPI_RUN = 5,
  QVLPI_SERIALIZE = 6,
};
using QVLPIEntryProc = int32_t (*)(int32_t selector, _FILTERRECORD *record);
inline constexpr const char *QVLPI_ENTRY_NAME = "EntryPoint";

// One block per plug-in call: the core's suites, the info and the record, in this order, so that the
// record's instance suite is the block's start. A copy is byte for byte: its record still points into
// the source, so it serves only while the source lives.
class QVFilterRecord {
 public:
  QVFilterRecord();

  operator _FILTERRECORD *() { return &m_record; }
  _FILTERRECORD *GetRecord() { return &m_record; }
  _FILTERPLUGININFO *GetInfo() { return &m_info; }
  QVErrorInfoCallbacks *GetErrorInfo() { return m_record.errorInfo; }
  int32_t GetDlgResult() const { return m_record.dialogResult; }
  void SetSettingParam(UCHandle *handle) { m_record.settingParam = handle; }
  void SetArchive(UCArchive *ar) { m_record.archive = ar; }
  UCArchive *GetArchive() const { return static_cast<UCArchive *>(m_record.archive); }

  QVOffscreenCallbacks &GetOffscreenCallbacks() { return m_offscreen; }
  QVArchiveCallbacks &GetArchiveCallbacks() { return m_archive; }
  // The object-creation and deletion entries: kind 1 is an offscreen handle, other kinds none.
  static void *CreateObject(int kind);
  static int32_t DeleteObject(void *object, int kind);

 private:
  QVInstanceCallbacks m_instance;
  QVOffscreenCallbacks m_offscreen;
  QVProgressCallbacks m_progress;
  QVAbortCallbacks m_abort;
  QVWindowCallbacks m_window;
  QVArchiveCallbacks m_archive;
  QVErrorInfoCallbacks m_errorInfo;
  QVHandleCallbacks m_handle;
  _FILTERPLUGININFO m_info;
  _FILTERRECORD m_record;
};

// The error state behind every record's error-info suite, for tests.
void qvResetFilterError();
