// A top-level window's surface, for the drawing code that writes into it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <QImage>
#include <QRegion>

#include "platform/win/windriver.h"

namespace qvw {

class NativeWindow;

struct Surface {
  Surface();
  ~Surface();
  // The pixels (32-bit, 0xFFRRGGBB), made white at the window's size when first asked for: a window
  // that is never drawn nor shown (a tooltip, a dialog or palette kept for later) holds none, where each
  // would hold a screen-sized picture from its default size.
  QImage &Image();
  // Sets the window's size: pixels made keep what lies inside it, and what grows is white.
  void Resize(const QSize &to);
  const QSize &Size() const { return size_; }
  std::unique_ptr<NativeWindow> native;
  // A layered window's attributes (SetLayeredWindowAttributes), or the picture of its last update
  // (UpdateLayeredWindow, premultiplied, with the constant alpha it is shown with).
  bool attributes = false;
  uint32_t layeredFlags = 0;
  uint32_t key = 0;  // 0x00RRGGBB
  uint8_t alpha = 255;
  QImage picture;
  uint8_t pictureAlpha = 255;
  QImage shown;  // composed from the above, the surface and the window's shape
  QRegion shownMask;  // its pixels that are not fully transparent
  bool shownStale = true;

 private:
  QSize size_{1, 1};
  QImage pixels_;
  std::atomic<bool> made_{false};
  std::mutex making_;
};

// Creates the process's GUI application when none exists yet; false where none can be made here.
bool ensureGui();
// The screens of a real display (work areas without the panels), for the monitor metrics; false without
// one (no display, or the offscreen platform), where the configured monitors stand.
bool nativeScreenMonitors(std::vector<WinDriverMonitor> &out);

}  // namespace qvw
