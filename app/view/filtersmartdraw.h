// The engine under every raster filter that changes a page's current layer in place: a pass reads the
// untouched pixels (the page handler's layer backup, or a private copy) and writes the layer, in steps a
// preview timer or one call drives; a failed or cancelled pass puts the untouched pixels back, and a kept
// one becomes one undo step.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class CPageDocHandler;
class CPageView;
class QVLayer;
class UCVOffscreen;

// Answers of Start and Step.
enum : int32_t {
  FILTER_DONE = 0,
  FILTER_ABORTED = 1,
  FILTER_MORE = 2,
};

class CFilterSmartDraw {
 public:
  CFilterSmartDraw() = default;
  virtual ~CFilterSmartDraw();
  CFilterSmartDraw(const CFilterSmartDraw &) = delete;
  CFilterSmartDraw &operator=(const CFilterSmartDraw &) = delete;

  // Ends any pass and gives the layer its untouched pixels back; always 1.
  virtual int Cancel(int);
  virtual void Restore();
  // 1 at the end of every pass, 0 when a new pass replaces the running one.
  virtual void End(int commit) { (void)commit; }
  // 0 when steps follow; any other value ends the pass at once and becomes its result.
  virtual int Start() { return FILTER_DONE; }
  // FILTER_MORE while work remains, FILTER_DONE after the last unit, FILTER_ABORTED when the abort
  // check (only with checkAbort) says stop; anything else fails the pass.
  virtual int Step(int checkAbort) {
    (void)checkAbort;
    return FILTER_DONE;
  }
  // Releases what Start took; the answer is not read.
  virtual int Finish() { return 0; }
  virtual void RecordUndo() {}
  virtual void BeforeCommit() {}

  // Runs the pass to its end and keeps it; 0 when kept.
  int ExecuteAll();
  // One unit for a timer; FILTER_MORE while work remains, else the final result.
  int ExecuteStep();
  // Drops the current pass and starts again from the untouched pixels; 0 when steps follow.
  int Restart();
  // Shows what the steps changed since the last flush; non-zero (nothing done) when nothing did.
  int FlushDirtyRect();
  void RefreshLayerRect(const UCRect &layerRect);
  void RefreshWholeLayer();
  void RecordLayerUndo(int titleId);

  void Bind(CPageView *view) { pageView = view; }
  CPageDocHandler *GetDocHandler() const;
  QVLayer *GetCurrentLayer() const;
  // The untouched pixels a pass reads: the private copy when the kind asks for one, else the backup.
  UCVOffscreen *GetBackupImage() const;
  void AddDirtyRect(const UCRect &layerRect);

  CPageView *pageView = nullptr;
  int32_t layerModified = 0;
  // 0 idle, 1 running, 2 finished.
  int32_t state = 0;
  int32_t result = 0;
  UCRect dirtyRect{0, 0, 0, 0};
  int32_t recordUndo = 1;
  UCVOffscreen *privateCopy = nullptr;
  int32_t usePrivateCopy = 0;

  // The free transform dialog's two switches of a distortion filter.
  int32_t ditherSwitch = 0;
  int32_t secondSwitch = 0;

 private:
  void BeginPass();
  void UpdateEverything();
};

// Direct access to the block under an image's cursor; a null image leaves every field zero.
class COffscreenBlockImage {
 public:
  explicit COffscreenBlockImage(UCVOffscreen *image);
  virtual ~COffscreenBlockImage() = default;
  unsigned char *PixelAt(int dx, int dy) const { return base + dy * rowBytes + (dx * bitCount) / 8; }

  UCVOffscreen *image = nullptr;
  unsigned char *base = nullptr;
  unsigned char *cursor = nullptr;
  int32_t bitCount = 0;
  int32_t bytesPerPixel = 0;
  int32_t rowBytes = 0;
};

// 0 when the source, or a given mask, has no block at the point; else every given image's cursor goes
// there and the answer is 1.
int MoveToBlock(UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask, const UCPoint &point);
