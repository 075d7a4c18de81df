// A top-level window's surface, for the drawing code that writes into it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QRegion>

#include "platform/win/windriver.h"

namespace qvw {

class NativeWindow;

struct Surface {
  Surface();
  ~Surface();
  QImage image;  // 32-bit, 0xFFRRGGBB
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
};

// Creates the process's GUI application when none exists yet; false where none can be made here.
bool ensureGui();
// The screens of a real display (work areas without the panels), for the monitor metrics; false without
// one (no display, or the offscreen platform), where the configured monitors stand.
bool nativeScreenMonitors(std::vector<WinDriverMonitor> &out);

}  // namespace qvw
