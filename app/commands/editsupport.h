// What the edit and paint commands share: the page a command works on, the memory probe and the paste
// engine.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class CPageDocHandler;
class CPageEditView;
class CPageWindow;
class CSelectArea;
class QVPageDocument;
struct COMMAND_CONTEXT;

struct EDITPAGE {
  explicit EDITPAGE(const COMMAND_CONTEXT *context);
  // The handler's editing mode 1 blocks the clipboard commands.
  int Blocked() const;

  CPageWindow *window = nullptr;  // none when the context has no page
  CPageDocHandler *handler = nullptr;
  CPageEditView *view = nullptr;
  QVPageDocument *page = nullptr;
  CSelectArea *area = nullptr;
};

inline constexpr uint32_t kNavigatorPalette = 0x4E564754u;  // 'NVGT'

// Raises error 8 when twice the used memory cannot be had.
void EditMemoryProbe(uint64_t used);
// The navigator palette, when shown, redraws the page rectangle.
void EditNotifyNavigator(const UCRect &pageRect);
// The paste engine: 1 pasted, 2 cancelled, 3 nothing pasted or failed.
int32_t EditPasteLayers(const EDITPAGE &page, int mode, int replaying);
