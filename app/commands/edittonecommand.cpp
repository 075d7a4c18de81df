/*
 * Turns the selected part of one visible raster layer into a pattern tone file in a material
 * folder. GetState and Execute find the layer through the same helper, so both judge the page
 * alike. Execute checks that something drawn lies within reach, gets the name and folder from the
 * dialog or from a recorded step, and then copies the pixels into two one-bit images, one for ink
 * and one for opacity. The tone object takes over both images and writes the file, after which the
 * name and folder are recorded so that the step can be replayed.
 */
#include "app/commands/edittonecommand.h"

#include <cmath>
#include <vector>

#include "app/commands/editpaintdata.h"
#include "app/commands/editsupport.h"
#include "app/dialogs/tonefolderdlg.h"
#include "app/palettes/palettes.h"
#include "app/shell/baseapp.h"
#include "app/view/selectarea.h"
#include "app/view/selectmaskops.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr unsigned kNoAreaAlert = 0x80800172u;

// The palette shows the material folders, where the new tone may have gone.
void refreshMaterials() {
  CBaseApp *app = GetApp();
  if (auto *palette = app ? dynamic_cast<CMaterialPalette *>(app->FindPalette(PALETTE_MATERIAL)) : nullptr)
    palette->RefreshTree(0);
}

QVLayer *toneSource(QVPageDocument *page) {
  QVLayerArray *layers = page->GetLayerArray();
  // Exactly one layer may be selected, and it must also be a visible layer of the raster kind
  // tested below; otherwise the answer is null and the command is disabled.
  if (layers->GetSelectedLayerCount(0) != 1) return nullptr;
  for (int i = 0; i < layers->GetClassCount(1); ++i) {
    QVLayer *l = layers->GetClassLayer(1, i);
    if (l && l->GetLayerType() == QVKIND_RASTER_V3 && l->IsSelected() && l->IsVisibility()) return l;
  }
  return nullptr;
}

// Drops up to two outermost empty columns or rows on each side while more than two remain.
UCRect trimmed(UCVOffscreen *mask, UCRect r) {
  const auto emptyColumn = [&](int x) {
    std::vector<uint8_t> v;
    readSelectMask(mask, UCRect(x, r.top, x + 1, r.bottom), v);
    for (uint8_t b : v)
      if (b) return false;
    return true;
  };
  const auto emptyRow = [&](int y) {
    std::vector<uint8_t> v;
    readSelectMask(mask, UCRect(r.left, y, r.right, y + 1), v);
    for (uint8_t b : v)
      if (b) return false;
    return true;
  };
  // Five empty columns show the limits: the left loop takes two, the right loop one, and it stops
  // at a width of 2. The row tests then read the already narrowed rectangle, as the helpers hold r
  // by reference.
  for (int n = 0; n < 2 && r.Width() > 2 && emptyColumn(r.left); ++n) ++r.left;
  for (int n = 0; n < 2 && r.Width() > 2 && emptyColumn(r.right - 1); ++n) --r.right;
  for (int n = 0; n < 2 && r.Height() > 2 && emptyRow(r.top); ++n) ++r.top;
  for (int n = 0; n < 2 && r.Height() > 2 && emptyRow(r.bottom - 1); ++n) --r.bottom;
  return r;
}

// The caller owns the result. A failed Create frees the object here, since the caller never gets
// the pointer.
UCVOffscreen *newImage(int bits, const UCRect &r, double resolution) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  if (!image) ucThrowError(8);
  try {
    image->Create(ucGetVirtualMemory(), r.Width(), r.Height(), resolution);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  return image;
}

}  // namespace

CCommandEditRegistPatternTone::CCommandEditRegistPatternTone(int32_t i) : CCommandBase(i) { commandCode = 107; }

CCommandDataBase *CCommandEditRegistPatternTone::CreateData() { return new CCommandEditRegistToneData; }

CCommandDataBase *CCommandEditRegistPatternTone::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandEditRegistToneData>(data);
}

int32_t CCommandEditRegistPatternTone::GetState(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.page || p.Blocked()) return APPCMD_DISABLED;
  return toneSource(p.page) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandEditRegistPatternTone::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.page) return COMMAND_FAILED;
  QVLayer *layer = toneSource(p.page);
  if (!layer) return COMMAND_FAILED;
  RECT e{0, 0, 0, 0};
  layer->GetExtentRect(e);
  const UCRect extent(e.left, e.top, e.right, e.bottom);
  const uint32_t state = p.area ? p.area->GetState() : 0;
  UCRect selection;
  if (state != 0) p.area->GetRect(selection, 0);
  bool meets = !extent.IsRectEmpty();
  // For states 2 and 3 the selection must also touch the drawn extent. Its rectangle is in the
  // mask layer's coordinates, so it is brought to the page first.
  if (meets && (state == 2 || state == 3)) {
    QVLayer *maskLayer = p.area->GetLayer(0);
    const UCRect inPage = maskLayer ? maskLayer->LayerToPage(selection) : selection;
    meets = inPage.IsIntersectRect(&extent);
  }
  if (!meets) {
    UCAlert alert;
    alert.SetAlertID(kNoAreaAlert, 0);
    alert.doAlert(nullptr);
    return COMMAND_FAILED;
  }

  CCommandEditRegistToneData chosen;
  const auto *recorded = dynamic_cast<const CCommandEditRegistToneData *>(context->data);
  // A replay without a record of the right type falls back to the dialog.
  if (TakesReplayedData(context) && recorded) {
    chosen.CopyFrom(*recorded);
  } else {
    CWRegistPatternToneDlg dialog;
    dialog.m_name = chosen.name;
    dialog.m_folder = chosen.folder;
    if (dialog.DoModal() != IDOK) {
      refreshMaterials();
      return COMMAND_CANCELLED;
    }
    chosen.name = dialog.m_name;
    chosen.folder = dialog.m_folder;
  }

  UCWaitCursor wait;
  UCVOffscreen *image = layer->GetOffscreenImage();
  UCVOffscreen *mask = state != 0 ? p.area->GetOffscreen(0) : nullptr;
  if (!image) return COMMAND_FAILED;
  UCRect rect;
  UCPoint origin(0, 0);
  int k = 1;
  if (mask) {
    QVLayer *maskLayer = p.area->GetLayer(0);
    const double toLayer = layer->GetResolution() / p.page->GetPageInfo()->GetOffsetResolution();
    const UCPoint lo = layer->GetOffset(), mo = maskLayer ? maskLayer->GetOffset() : UCPoint(0, 0);
    // The layer's place relative to the mask, in layer pixels: offsets 100 and 20 at a factor of
    // 0.5 give 40, so with k = 1 image column 0 lies under mask column 40.
    origin = UCPoint(static_cast<int>((lo.x - mo.x) * toLayer), static_cast<int>((lo.y - mo.y) * toLayer));
    rect = trimmed(mask, selection);
    // Mask pixels per image pixel. With 1200 over 600, k is 2 and mask columns 100 and 101 both
    // read image column 50, less the origin; a coarser mask counts as 1.
    k = static_cast<int>(std::lround(mask->GetResolution() / image->GetResolution()));
    if (k < 1) k = 1;
  } else {
    tagRECT ie{0, 0, 0, 0};
    image->GetExtentRect(ie, nullptr);
    rect = UCRect(ie.left, ie.top, ie.right, ie.bottom);
  }
  if (rect.IsRectEmpty()) return COMMAND_FAILED;

  UCVOffscreen *pattern = nullptr, *patternMask = nullptr;
  QVTone tone;
  try {
    pattern = newImage(1, rect, image->GetResolution());
    patternMask = newImage(1, rect, image->GetResolution());
    // The locks live inside the try block, so they are released before the handler below deletes
    // the images.
    UCVOffscreenAutoLock readImage(image, 0), writePattern(pattern, 1), writeMask(patternMask, 1);
    UCVOffscreenAutoLock readMask(mask, 0);
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) {
        int ink = 0, opaque = 0;  // white and transparent
        if (!mask || selectMaskValue(mask, x, y) != 0) {
          const int lx = (k == 1 ? x : x / k) - origin.x, ly = (k == 1 ? y : y / k) - origin.y;
          unsigned char v = 0;
          // Points outside the image or in a block that does not exist keep v at 0 and come out
          // transparent.
          if (image->GetRect().PtInRect(UCPoint(lx, ly)) && image->GetBlockExist(lx, ly)) {
            image->MoveCursor(lx, ly);
            v = image->Get2BitColor();
          }
          // Value 0 is transparent, 1 is opaque white, 2 and 3 are ink.
          ink = v >= 2;
          opaque = v != 0;
        }
        pattern->MoveCursor(x - rect.left, y - rect.top);
        pattern->SetColor(ink ? 1u : 0u);
        patternMask->MoveCursor(x - rect.left, y - rect.top);
        patternMask->SetColor(opaque ? 1u : 0u);
      }
    UCFilePath path;
    if (!path.GetSequencialFilePath(chosen.folder, 4, "tne", "tzw")) ucThrowError(3);
    tone.SetName(chosen.name.GetStr());
    tone.SetPatternOffscreen(pattern, patternMask);
    // The tone has both images now; clearing the pointers keeps the handler from deleting them if
    // the save throws.
    pattern = patternMask = nullptr;
    tone.SetImageResolution(100.0);
    tone.OnSaveDocument(&path);
  } catch (...) {
    if (pattern) UCVOffscreen::DeleteOffscreen(pattern);
    if (patternMask) UCVOffscreen::DeleteOffscreen(patternMask);
    throw;
  }
  RecordStep(context, &chosen);
  refreshMaterials();
  return COMMAND_DONE;
}
