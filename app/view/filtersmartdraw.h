// The incremental filter object behind a distortion filter that the free transform drives: it works in
// steps, gathers the area it changed, and ends either by running to its end or by cancelling.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class CPageEditView;

class CFilterSmartDraw {
 public:
  CFilterSmartDraw() = default;
  virtual ~CFilterSmartDraw() = default;
  CFilterSmartDraw(const CFilterSmartDraw &) = delete;
  CFilterSmartDraw &operator=(const CFilterSmartDraw &) = delete;

  // The view whose current layer the filter works on.
  void Bind(CPageEditView *v) { view = v; }
  CPageEditView *GetView() const { return view; }

  // Starts over for the current frame; 0 while steps remain, non-zero when done at once.
  virtual int Restart() {
    ++restarts;
    done = 0;
    return steps > 0 ? 0 : 1;
  }
  // 2 while steps remain, 0 when finished.
  virtual int ExecuteStep() {
    if (done >= steps) return 0;
    ++done;
    dirty = UCRect(0, 0, 10 * done, 10);
    return done < steps ? 2 : 0;
  }
  // Hands the changed area over and forgets it.
  virtual UCRect FlushDirtyRect() {
    const UCRect r = dirty;
    dirty = UCRect(0, 0, 0, 0);
    ++flushes;
    return r;
  }
  virtual void ExecuteAll() {
    while (ExecuteStep() == 2) {
    }
    ranToEnd = 1;
  }
  // Ends without applying.
  virtual void Cancel(int) { cancelled = 1; }

  // The two switches the transform dialog offers: dithering and the second one.
  int32_t ditherSwitch = 0;
  int32_t secondSwitch = 0;
  // The number of steps a run takes.
  int32_t steps = 1;
  int32_t done = 0;
  int32_t restarts = 0;
  int32_t flushes = 0;
  int32_t ranToEnd = 0;
  int32_t cancelled = 0;
  UCRect dirty;
  CPageEditView *view = nullptr;
};
