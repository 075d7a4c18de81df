// A top-level window's surface, for the drawing code that writes into it.
#pragma once

#include <memory>

#include <QImage>

namespace qvw {

class NativeWindow;

struct Surface {
  Surface();
  ~Surface();
  QImage image;  // 32-bit, 0xFFRRGGBB
  std::unique_ptr<NativeWindow> native;
};

// Creates the process's GUI application when none exists yet; false where none can be made here.
bool ensureGui();

}  // namespace qvw
