// What the host hands a filter plug-in: the filter record with its callback suites. A suite is a size
// word (its own size in bytes, the word included) followed by one entry point for each operation, in
// a fixed order; plug-ins built apart from the host rely on both. Every entry takes the object it
// works on as an untyped handle, first, except DrawGDI, which takes it sixth.
#pragma once

#include <cstdint>

#include "core/plugins/qvoffscreenforplugin.h"
#include "platform/win/wingdi.h"

class UCArchive;
class UCVOffscreen;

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

// The filter record as far as the layers build it: its two suites, complete from construction, and
// the archive that the archive suite works on while a plug-in serialises its settings.
class QVFilterRecord {
 public:
  QVFilterRecord() = default;
  virtual ~QVFilterRecord() = default;

  QVOffscreenCallbacks &GetOffscreenCallbacks() { return m_offscreenCallbacks; }
  QVArchiveCallbacks &GetArchiveCallbacks() { return m_archiveCallbacks; }
  void SetArchive(UCArchive *ar) { m_archive = ar; }
  UCArchive *GetArchive() const { return m_archive; }
  // The object-creation and deletion entries: kind 1 is an offscreen handle, other kinds none.
  static void *CreateObject(int kind);
  static void DeleteObject(int kind, void *object);

 private:
  QVOffscreenCallbacks m_offscreenCallbacks;
  QVArchiveCallbacks m_archiveCallbacks;
  UCArchive *m_archive = nullptr;
};
