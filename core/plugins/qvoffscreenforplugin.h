// The image a plug-in works on: a wrapper over one of the program's tiled images, either the host's
// (left alive when the wrapper goes) or one the wrapper made and owns. Plug-ins see it through the
// cursor, colour and block operations only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/plugins/qvfpiinterface.h"

class UCVOffscreen;
class UCVOffscreenAutoLock;
class UCVOffscreenBlockPins;
struct tagRECT;

class QVOffscreenForPlugIn {
 public:
  QVOffscreenForPlugIn() = default;
  // Wraps the host's image; it stays the host's.
  explicit QVOffscreenForPlugIn(UCVOffscreen *image) : m_image(image) {}
  QVOffscreenForPlugIn(const QVOffscreenForPlugIn &) = delete;
  QVOffscreenForPlugIn &operator=(const QVOffscreenForPlugIn &) = delete;

  virtual void Delete(int flags);
  virtual int32_t IsAttached();
  // 1 with a new owned image of that depth, 0 (and empty) when it cannot be made.
  virtual int32_t Create(int32_t width, int32_t height, int32_t bits, double resolution);
  virtual void Lock(int32_t mode);
  virtual void Unlock();
  virtual void Destroy();
  virtual int32_t GetWidth();
  virtual int32_t GetHeight();
  virtual int32_t GetBitCount();
  virtual double GetResolution();
  virtual void GetCursorPos(int32_t *x, int32_t *y);
  virtual uint32_t Get1BitColor();
  virtual uint32_t Get2BitColor();
  virtual uint32_t Get8BitColor();
  virtual uint32_t Get24BitColor();
  virtual uint32_t Get32BitColor();
  virtual void Set1BitColor(uint32_t value);
  virtual void Set2BitColor(uint32_t value);
  virtual void Set8BitColor(uint32_t value);
  virtual void Set24BitColor(uint32_t value);
  virtual void Set32BitColor(uint32_t value);
  virtual void MoveCursor(int32_t x, int32_t y);
  virtual void NextCursorX();
  virtual void NextCursorY();
  virtual void PrevCursorX();
  virtual void PrevCursorY();
  virtual int32_t GetCursorPosX();
  virtual int32_t GetCursroPosY();
  virtual void MoveCursorX(int32_t x);
  virtual void MoveCursorY(int32_t y);
  // The source rectangle scaled onto the device context, white where the image has no block.
  virtual void DrawGDI(HDC dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                       int32_t sh);
  virtual void CopyAll(QVOffscreenForPlugIn *source);
  virtual void Copy(int32_t x, int32_t y, int32_t width, int32_t height, QVOffscreenForPlugIn *source, int32_t sx,
                    int32_t sy);
  virtual void Fill(uint32_t colour);
  virtual void RectFill(const tagRECT *rect, uint32_t colour);
  virtual void DrawSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint32_t colour);
  virtual void Clear();
  virtual int32_t GetExtentRect(tagRECT *rect);
  virtual int32_t GetBlockWidth() { return 256; }
  virtual int32_t GetBlockHeight() { return 256; }
  virtual int32_t GetBlockCount();
  virtual int32_t GetBlockRowBytes();
  virtual int32_t GetBlockRect(tagRECT *rect, int32_t index);
  virtual unsigned char *GetBlockAddress(const POINT *point);
  virtual unsigned char *GetCurrentAddress();

  virtual ~QVOffscreenForPlugIn();

  // Blocks made for a writer that fills rows whole, as IUCOffscreen's BeginRowFill and EndRowFill
  // describe them; a fill still open at Unlock ends as if its rows were all written.
  int32_t BeginRowFill(int32_t y, int32_t rows);
  void EndRowFill(int32_t written);
  // As IUCOffscreen's HoldBlockRow; a write lock makes the blocks that have no memory yet.
  int32_t HoldBlockRow(int32_t y, unsigned char **rows, int32_t count);
  // As IUCOffscreen's SetBlockRowValue, under a write lock.
  int32_t SetBlockRowValue(int32_t y, int32_t count, uint32_t value);

  UCVOffscreen *GetImage() const { return m_image; }
  int IsLocked() const { return m_lock != nullptr; }
  int OwnsImage() const { return m_owned; }
  // The host's image, or null; an owned one is destroyed first.
  void Attach(UCVOffscreen *image);

 private:
  UCVOffscreen *m_image = nullptr;
  UCVOffscreenAutoLock *m_lock = nullptr;
  int m_owned = 0;
  // The open row fill: its rows and the blocks it made without clearing them.
  int32_t m_fillTop = 0, m_fillRows = 0;
  std::vector<int> m_fillBlocks;
  std::vector<unsigned char> m_fillClear;  // a cleared block
  UCVOffscreenBlockPins *m_pins = nullptr;  // the blocks HoldBlockRow holds, until Unlock
};

// The file-format plug-ins' view of such an image.
class IUCVOffscreenImplT final : public IUCOffscreen {
 public:
  explicit IUCVOffscreenImplT(UCVOffscreen *image);
  ~IUCVOffscreenImplT();
  IUCVOffscreenImplT(const IUCVOffscreenImplT &) = delete;
  IUCVOffscreenImplT &operator=(const IUCVOffscreenImplT &) = delete;

  void Delete(int flags) override;
  int32_t IsAttached() override { return m_image->IsAttached(); }
  int32_t Create(int32_t w, int32_t h, int32_t bits, double r) override { return m_image->Create(w, h, bits, r); }
  void Lock(int32_t mode) override { m_image->Lock(mode); }
  void Unlock() override { m_image->Unlock(); }
  void Destroy() override { m_image->Destroy(); }
  int32_t GetWidth() override { return m_image->GetWidth(); }
  int32_t GetHeight() override { return m_image->GetHeight(); }
  int32_t GetBitCount() override { return m_image->GetBitCount(); }
  double GetResolution() override { return m_image->GetResolution(); }
  void GetCursorPos(int32_t *x, int32_t *y) override { m_image->GetCursorPos(x, y); }
  uint32_t Get1BitColor() override { return m_image->Get1BitColor(); }
  uint32_t Get2BitColor() override { return m_image->Get2BitColor(); }
  uint32_t Get8BitColor() override { return m_image->Get8BitColor(); }
  uint32_t Get24BitColor() override { return m_image->Get24BitColor(); }
  uint32_t Get32BitColor() override { return m_image->Get32BitColor(); }
  void Set1BitColor(uint32_t v) override { m_image->Set1BitColor(v); }
  void Set2BitColor(uint32_t v) override { m_image->Set2BitColor(v); }
  void Set8BitColor(uint32_t v) override { m_image->Set8BitColor(v); }
  void Set24BitColor(uint32_t v) override { m_image->Set24BitColor(v); }
  void Set32BitColor(uint32_t v) override { m_image->Set32BitColor(v); }
  void MoveCursor(int32_t x, int32_t y) override { m_image->MoveCursor(x, y); }
  void NextCursorX() override { m_image->NextCursorX(); }
  void NextCursorY() override { m_image->NextCursorY(); }
  void PrevCursorX() override { m_image->PrevCursorX(); }
  void PrevCursorY() override { m_image->PrevCursorY(); }
  int32_t GetCursorPosX() override { return m_image->GetCursorPosX(); }
  int32_t GetCursroPosY() override { return m_image->GetCursroPosY(); }
  void MoveCursorX(int32_t x) override { m_image->MoveCursorX(x); }
  void MoveCursorY(int32_t y) override { m_image->MoveCursorY(y); }
  unsigned char *GetCurrentAddress() override { return m_image->GetCurrentAddress(); }
  unsigned char *GetBaseAddress() override;
  int32_t BeginRowFill(int32_t y, int32_t rows) override { return m_image->BeginRowFill(y, rows); }
  void EndRowFill(int32_t written) override { m_image->EndRowFill(written); }
  int32_t HoldBlockRow(int32_t y, unsigned char **rows, int32_t count) override {
    return m_image->HoldBlockRow(y, rows, count);
  }
  int32_t SetBlockRowValue(int32_t y, int32_t count, uint32_t value) override {
    return m_image->SetBlockRowValue(y, count, value);
  }

  QVOffscreenForPlugIn *GetWrapper() const { return m_image; }

 private:
  QVOffscreenForPlugIn *m_image;
};
