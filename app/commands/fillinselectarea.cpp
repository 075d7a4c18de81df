#include "app/commands/fillinselectarea.h"

#include <algorithm>
#include <vector>

#include "app/view/selectarea.h"
#include "app/view/selectmaskops.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"

namespace {

// The pixel value a missing block reads as. Depths up to 8 bits keep their clear value as a byte of
// their own: the 32-bit clear colour does not describe them.
int nativeClear(const UCVOffscreen *image, uint32_t *native) {
  unsigned char byte = 0;
  image->GetClearColor(&byte);
  switch (image->GetBitCount()) {
    case 1: *native = byte ? 1u : 0u; return 1;
    case 2: *native = byte & 3u; return 1;
    case 8: *native = byte; return 1;
    default: return 0;
  }
}

}  // namespace

int CFillInSelectArea::Fill(QVLayer *layer, CSelectArea *area, uint32_t value, int, int outside, UCRect &changed,
                            int distortion) {
  changed = UCRect();
  // Without a selection nothing is filled; a whole-page selection leaves nothing outside it.
  if (!layer || !area || area->GetState() == SELECTAREA_NONE) return 0;
  if (outside && area->GetState() == SELECTAREA_ALL) return 0;
  UCVOffscreen *target = layer->GetOffscreenImage();
  if (distortion) {
    auto *tone = dynamic_cast<QVToneLayer *>(layer);
    target = tone ? tone->GetDistortionOffscreen() : nullptr;
  }
  if (!target || target->GetWidth() <= 0 || target->GetHeight() <= 0) return 0;
  int owned = 0;
  UCVOffscreen *mask = area->GetMaskForLayer(&owned, layer);
  if (!mask) return 0;
  int result = 0;
  try {
    const int w = target->GetWidth(), h = target->GetHeight();
    const int mw = mask->GetWidth(), mh = mask->GetHeight();
    // Inside fills need only the selection's bounds; the outside covers the whole image.
    UCRect span = target->GetRect();
    if (!outside && mw == w && mh == h) {
      UCRect bounds;
      area->GetLayerRect(bounds, layer);
      span &= bounds;
    }
    std::vector<uint8_t> row;
    uint32_t clear = 0;
    target->GetClearColor(&clear);
    // Filling with the clear colour clears: written as the image's own clear value where it keeps one.
    uint32_t native = 0;
    const bool clearing = value == clear && nativeClear(target, &native);
    const auto put = [&] {
      if (clearing)
        target->SetColor(native);
      else
        target->Set32BitColor(value);
    };
    UCVOffscreenAutoLock write(target, 1);
    for (int y = span.top; y < span.bottom; ++y) {
      const int my = mh == h ? y : static_cast<int>(static_cast<int64_t>(y) * mh / h);
      readSelectMask(mask, UCRect(0, my, mw, my + 1), row);
      for (int x = span.left; x < span.right; ++x) {
        const int mx = mw == w ? x : static_cast<int>(static_cast<int64_t>(x) * mw / w);
        const bool selected = row[static_cast<size_t>(mx)] > 127;
        if (selected == static_cast<bool>(outside)) continue;
        // A missing block already holds the clear colour.
        if (!target->GetBlockExist(x, y)) {
          if (value == clear) continue;
          target->MoveCursor(x, y);
          put();
          changed |= UCRect(x, y, x + 1, y + 1);
          result = 1;
          continue;
        }
        target->MoveCursor(x, y);
        const uint32_t before = target->GetColor();
        put();
        if (target->GetColor() == before) continue;
        changed |= UCRect(x, y, x + 1, y + 1);
        result = 1;
      }
    }
  } catch (...) {
    if (owned) UCVOffscreen::DeleteOffscreen(mask);
    throw;
  }
  if (owned) UCVOffscreen::DeleteOffscreen(mask);
  return result;
}
