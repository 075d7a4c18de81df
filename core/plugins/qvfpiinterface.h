// The contract between the program and its file-format plug-ins (".qsl" libraries): the object a plug-in
// makes, the request record of one file operation, the host objects a plug-in may call, and the holder
// that loads a plug-in for one operation. Host and plug-in are built apart and meet only here, so the
// operation order of every interface is fixed; each starts with its own Delete, so a plug-in's memory is
// freed by the plug-in.
#pragma once

#include <cstdint>

#include "common/thread/ucabort.h"
#include "core/plugins/qvpluginlibrary.h"
#include "platform/win/windows.h"

// Results of plug-in operations besides 0 and the system's error codes.
inline constexpr int32_t QVFPI_RESULT_CANCELLED = 0x6001138D;
inline constexpr int32_t QVFPI_RESULT_FAILED = 0x6001138E;
inline constexpr int32_t QVFPI_RESULT_NO_MEMORY = 8;
// What a cancelled write becomes for the person: cancelled by the user.
inline constexpr int32_t QVFPI_USER_CANCEL = 0x20010004;

// A module's type bits; a mask of 0 takes any module.
inline constexpr uint32_t QVFPI_TYPE_READ = 1;
inline constexpr uint32_t QVFPI_TYPE_WRITE = 2;
inline constexpr uint32_t QVFPI_TYPE_LAYERED = 4;

// The caption and extension buffers a host hands over, and the most file-type codes it keeps.
inline constexpr int QVFPI_TEXT_SIZE = 64;
inline constexpr int QVFPI_MAX_FILE_TYPES = 10;

class IUCApp {
 public:
  virtual void Delete(int flags) = 0;
  virtual HWND GetMainWnd() = 0;
  virtual HWND GetClientWnd() = 0;
  virtual HWND GetActiveWnd() = 0;
  virtual int32_t GetHostFlag() = 0;
  virtual void GetMonitorRect(RECT *rect) = 0;
  virtual uint32_t GetProductCode() = 0;

 protected:
  ~IUCApp() = default;
};

class IUCProgressBar {
 public:
  virtual void Delete(int flags) = 0;
  virtual int32_t Create(int32_t total, const char *caption) = 0;
  virtual void StepIt() = 0;
  virtual void Destroy() = 0;

 protected:
  ~IUCProgressBar() = default;
};

// A pixel buffer in 256 x 256 blocks with a pixel cursor. 1-bit: 1 black; 8-bit: ink density (0 white);
// 24-bit: blue, green, red in memory; colour values carry red in the low byte. A CMYK image is 32-bit:
// magenta in the red byte, yellow in the green, black in the blue, cyan in the top byte.
class IUCOffscreen {
 public:
  virtual void Delete(int flags) = 0;
  virtual int32_t IsAttached() = 0;
  virtual int32_t Create(int32_t width, int32_t height, int32_t bits, double resolution) = 0;
  // 0 reading, 1 writing (blocks get memory on the first write); a second Lock before Unlock is ignored.
  virtual void Lock(int32_t mode) = 0;
  virtual void Unlock() = 0;
  virtual void Destroy() = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual int32_t GetBitCount() = 0;
  virtual double GetResolution() = 0;
  virtual void GetCursorPos(int32_t *x, int32_t *y) = 0;
  virtual uint32_t Get1BitColor() = 0;
  virtual uint32_t Get2BitColor() = 0;
  virtual uint32_t Get8BitColor() = 0;
  virtual uint32_t Get24BitColor() = 0;
  virtual uint32_t Get32BitColor() = 0;
  virtual void Set1BitColor(uint32_t value) = 0;
  virtual void Set2BitColor(uint32_t value) = 0;
  virtual void Set8BitColor(uint32_t value) = 0;
  virtual void Set24BitColor(uint32_t value) = 0;
  virtual void Set32BitColor(uint32_t value) = 0;
  virtual void MoveCursor(int32_t x, int32_t y) = 0;
  virtual void NextCursorX() = 0;
  virtual void NextCursorY() = 0;
  virtual void PrevCursorX() = 0;
  virtual void PrevCursorY() = 0;
  virtual int32_t GetCursorPosX() = 0;
  virtual int32_t GetCursroPosY() = 0;
  virtual void MoveCursorX(int32_t x) = 0;
  virtual void MoveCursorY(int32_t y) = 0;
  // The cursor's pixel inside its block's memory (null where the block has none); a block row holds 256
  // pixels, so a writer takes the address anew at every 256th pixel.
  virtual unsigned char *GetCurrentAddress() = 0;
  virtual unsigned char *GetBaseAddress() = 0;
  // A writer about to write rows y .. y + rows - 1, lying in one block row, whole (every byte of them
  // inside the image) before anything reads them: the blocks there that have no memory get it without
  // being cleared. EndRowFill says how many of those rows were written (a cancel stops early); the rest
  // of those blocks is then cleared as a new block is. 1 when the host takes the promise, 0 when it does
  // not (the blocks are then made as always).
  virtual int32_t BeginRowFill(int32_t, int32_t) { return 0; }
  virtual void EndRowFill(int32_t) {}
  // The address of row y in each of the first count blocks of its block row, left to right (null where a
  // block has no memory), the blocks held in memory until the next call, EndRowFill or Unlock, so that
  // other threads may write them while the caller waits. The cursor is left outside the image. The
  // bytes from a block's row to its next, or 0 when the host gives no addresses.
  virtual int32_t HoldBlockRow(int32_t, unsigned char **, int32_t) { return 0; }
  // Every pixel inside the image of the first count blocks of the block row holding row y is value (a
  // pixel's bytes as a block stores them, the first in bits 0-7): the host may keep those blocks without
  // memory until they are reached. Ends an open row fill; the cursor is left outside the image. 1 when
  // taken, 0 when the writer is to write the pixels itself.
  virtual int32_t SetBlockRowValue(int32_t, int32_t, uint32_t) { return 0; }

 protected:
  ~IUCOffscreen() = default;
};

class IUCLayer {
 public:
  virtual void Delete(int flags) = 0;
  virtual void GetRect(RECT *rect) = 0;
  // At most 64 bytes of text, cut to the buffer.
  virtual void GetName(char *buffer, int32_t size) = 0;
  virtual int32_t GetOpacity() = 0;
  virtual IUCOffscreen *GetOffscreen() = 0;
  virtual void SetRect(const RECT *rect) = 0;
  virtual void SetName(const char *name) = 0;
  virtual void SetOpacity(int32_t opacity) = 0;

 protected:
  ~IUCLayer() = default;
};

// The request of one file operation, zeroed by the host before each sequence. The fields keep their
// order; pointers are the machine's own size, so size holds sizeof of this record.
struct _FILEPLUGINRECORD {
  int32_t size;
  int32_t width;
  int32_t height;
  // 1, 8, 24 or 32; a palette file reads as 24.
  int32_t bitCount;
  // Of the image in memory; after Open the host takes the file's when this is not positive.
  double imageResolution;
  int32_t imageCount;
  const char *filePath;
  double fileResolution;
  int32_t textDataNumber;
  IUCApp *app;
  IUCProgressBar *progress;  // null: no progress shown
  IUCAbort *abort;           // null: the operation cannot be cancelled
  IUCLayer *layer;
  int32_t exportOption;
  int32_t groupBegins;
  int32_t groupEnds;
  int32_t layerFlag;
  int32_t layerProperty;
  // 0 grey or black-and-white, 3 colour, 6 CMYK, -1 any other.
  int32_t colorMode;
  int32_t quality;
  int32_t option;
  // TIFF: 0 LZW, 1 CCITT Group 4, 2 PackBits, 3 JPEG.
  int32_t compression;
  char profilePath[256];
  // The folder of a layered write's textInfo files, zero-terminated.
  char textInfoFolder[256];
  // A layered write's layer clips onto the layer below; its blend mode in the plug-ins' codes.
  int32_t clipping;
  int32_t blendMode;
  int32_t visible;
};
using FILEPLUGINRECORD = _FILEPLUGINRECORD;

// What a plug-in makes. Every operation but Delete answers 0 or an error code and never throws.
class IQVFPIObject {
 public:
  // flags 1: free the object.
  virtual void Delete(int flags) = 0;
  // 0 accepts the host; anything else makes the host unload the plug-in at once.
  virtual int32_t Initialize() = 0;
  virtual int32_t Terminate() = 0;
  virtual int32_t GetType(uint32_t *type) = 0;
  // Into 64-byte buffers: the format's name, and its extensions without dots, separated by ";".
  virtual int32_t GetCaption(char *caption) = 0;
  virtual int32_t GetExtensions(char *extensions) = 0;
  virtual int32_t GetFileType(uint32_t *code, int32_t index) = 0;
  virtual int32_t GetFileTypeCount(int32_t *count) = 0;
  virtual int32_t Open(FILEPLUGINRECORD *record) = 0;
  virtual int32_t BeginRead(FILEPLUGINRECORD *record) = 0;
  virtual int32_t PrepareRead(FILEPLUGINRECORD *record) = 0;
  virtual int32_t ReadImage(FILEPLUGINRECORD *record) = 0;
  virtual int32_t EndRead(FILEPLUGINRECORD *record) = 0;
  virtual int32_t BeginWrite(FILEPLUGINRECORD *record) = 0;
  virtual int32_t PrepareWrite(FILEPLUGINRECORD *record) = 0;
  virtual int32_t WriteImage(FILEPLUGINRECORD *record) = 0;
  virtual int32_t EndWrite(FILEPLUGINRECORD *record) = 0;
  virtual int32_t Reserved1() = 0;
  virtual int32_t Reserved2() = 0;
  virtual int32_t Reserved3() = 0;

 protected:
  ~IQVFPIObject() = default;
};

// The factory every plug-in exports as "CreateInstance".
using QVFPICreateInstanceProc = IQVFPIObject *(*)();
inline constexpr const char *QVFPI_FACTORY_NAME = "CreateInstance";

// What a child does with a file-format library before the program takes it: the calls the start makes,
// and for a reader small pictures of a kind it claims read through it, as an import reads them.
int QVFPITrial(HMODULE library);

// One loaded plug-in: its library and its object, both null when nothing is held. A plug-in is loaded
// for one sequence of operations and unloaded right after it.
template <class T>
class QVPlugInModuleT {
 public:
  QVPlugInModuleT() = default;
  ~QVPlugInModuleT() { Unload(); }
  QVPlugInModuleT(const QVPlugInModuleT &) = delete;
  QVPlugInModuleT &operator=(const QVPlugInModuleT &) = delete;

  // The object of the library at path, made and accepted; null when the library cannot be loaded, has no
  // factory, makes nothing or refuses the host.
  T *Load(const char *path) {
    if (m_object) return m_object;
    m_library = qvLoadPlugInLibrary(path, QVFPITrial);
    if (!m_library) return nullptr;
    auto factory = reinterpret_cast<T *(*)()>(GetProcAddress(m_library, QVFPI_FACTORY_NAME));
    T *object = factory ? factory() : nullptr;
    if (!object) {
      FreeLibrary(m_library);
      m_library = nullptr;
      return nullptr;
    }
    return Accept(object);
  }
  // An object the host itself made (a reader built into the program), under the same protocol.
  T *Attach(T *object) {
    if (m_object) return m_object;
    return object ? Accept(object) : nullptr;
  }
  void Unload() {
    if (m_object) {
      m_object->Terminate();
      m_object->Delete(1);
      m_object = nullptr;
    }
    if (m_library) FreeLibrary(m_library);
    m_library = nullptr;
  }
  T *GetObject() const { return m_object; }
  HMODULE GetLibrary() const { return m_library; }

 private:
  T *Accept(T *object) {
    if (object->Initialize() == 0) return m_object = object;
    object->Delete(1);
    if (m_library) FreeLibrary(m_library);
    m_library = nullptr;
    return nullptr;
  }

  HMODULE m_library = nullptr;
  T *m_object = nullptr;
};
