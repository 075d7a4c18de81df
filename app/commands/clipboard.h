// The program's own clipboards: copied layers kept in a page of their own with the bounds of the copied
// selection, and copied rulers. The system clipboard counts as foreign once its sequence number moved
// since the program's own last copy or import; its bitmap, metafile picture or text then pastes as a
// layer. The system copy also puts the flattened selection there as a bitmap.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucrect.h"
#include "core/layers/qvlayer.h"
#include "platform/win/windef.h"

class CSelectArea;
class QVPageDocument;
class QVRulerObject;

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
  // Another program's text on the system clipboard goes back there alone.
  void PutBackText();
  // The layer made from the open system clipboard's content; null when nothing could be read.
  QVLayer *ImportBitmap(QVPageDocument *target, HBITMAP bitmap);
  // A text longer than one layer holds goes on in further layers, in order.
  std::vector<QVLayer *> ImportText(QVPageDocument *target);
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

// Sizes of another program's bitmap that an import accepts: 0 when a side is below 1 or the image is
// larger than a tiled image holds; else the bytes of its 32-bit rows, computed without overflow.
uint64_t ClipboardImportBytes(int64_t width, int64_t height);
// The text of a block of that many bytes up to its first zero, never beyond the block.
std::vector<char> ClipboardTerminatedText(const char *block, size_t bytes);

// Clones of copied rulers, owned.
class CRulerClipboard {
 public:
  CRulerClipboard() = default;
  CRulerClipboard(const CRulerClipboard &) = delete;
  CRulerClipboard &operator=(const CRulerClipboard &) = delete;
  virtual ~CRulerClipboard();

  static CRulerClipboard *GetInstance();
  void Clear();
  void Add(QVRulerObject *clone);
  QVRulerObject *GetRuler(int index) const;
  int GetCount() const { return static_cast<int>(m_rulers.size()); }
  int HasData() const { return m_rulers.empty() ? 0 : 1; }

 private:
  std::vector<QVRulerObject *> m_rulers;
};
