// The program's own clipboard: copied layers kept in a page of their own with the bounds of the copied
// selection. The system clipboard is not read here: GetSystemFormat answers 0 (nothing foreign).
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "core/layers/qvlayer.h"

class CSelectArea;
class QVPageDocument;

class CClipboard {
 public:
  CClipboard();
  CClipboard(const CClipboard &) = delete;
  CClipboard &operator=(const CClipboard &) = delete;
  virtual ~CClipboard();

  static CClipboard *GetInstance();

  // Empties the bounds and the layers and takes over the source page's geometry.
  void Reset(QVPageDocument *source);
  void ClearLayers();
  // The clipboard owns what it is given.
  void AddLayer(QVLayer *layer);
  void AddLayers(const QVLayerPtrArray &layers);
  void EndCopy(CSelectArea *area, int exportImage);

  // 0 nothing foreign, 1 text, 2 bitmap, 3 metafile picture.
  int GetSystemFormat() const;
  int HasData() const;
  int CanPaste() const { return HasData(); }
  int GetLayerCount() const;
  QVLayer *GetLayer(int index) const;
  int GetContainLayerCount() const;
  double GetMaxResolution(int mode) const;
  int HasFrameLayer() const;
  int IsRulerOnly() const;
  int IsCommonLayer() const;
  uint64_t GetUsedMemory(int mode) const;
  // 1 when nothing foreign waits or it became the only held layer; 0 when it could not be read.
  int ImportSystem(QVPageDocument *target);

  QVPageDocument *GetPage() const { return m_page; }
  int GetLockCount() const { return m_lockCount; }

  UCRect bounds;

 private:
  friend class CClipboardLock;
  QVLayerPtrArray m_layers;
  QVPageDocument *m_page;
  uint32_t m_copyNumber = 0;
  int32_t m_lockCount = 0;
};

// While one lives the clipboard answers from its own layers only.
class CClipboardLock {
 public:
  explicit CClipboardLock(CClipboard *clipboard = CClipboard::GetInstance());
  CClipboardLock(const CClipboardLock &) = delete;
  CClipboardLock &operator=(const CClipboardLock &) = delete;
  virtual ~CClipboardLock();

 private:
  CClipboard *m_clipboard;
};
