/*
 * Selects the connected region about a clicked point, comparing pixels of the page's current
 * layer. Execute stores the layers and the optional temporary image; SelectAt then fills a scratch
 * image, may widen the region, and writes it to the temporary image or the mask. Execute must have
 * succeeded first, and the pointers it stores are not owned, so they must stay valid until
 * SelectAt is done.
 */
#include "app/view/selectwand.h"

#include <memory>
#include <vector>

#include "app/history/doitemselectarea.h"
#include "app/view/selectarea.h"
#include "app/view/selectmaskops.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"

int CSelectWand::Execute(CPageView *, QVPageDocument *page, QVLayer *maskLayer, int, UCVOffscreen *temporary, int) {
  QVLayer *reference = page ? page->GetCurrentLayer() : nullptr;
  // A failure returns before anything is stored, so the pointers of an earlier success stay in
  // place.
  if (!reference || !reference->GetOffscreenImage() || !maskLayer || !maskLayer->GetOffscreenImage()) return 0;
  m_reference = reference;
  m_mask = maskLayer;
  m_temporary = temporary;
  return 1;
}

int CSelectWand::SelectAt(const UCPoint &point, uint32_t value, int, double margin, int expandWidth, int,
                          UCRect &changed, CSelectArea *, CDoItemSelectArea *record) {
  changed = UCRect();
  UCVOffscreen *mask = m_mask ? m_mask->GetOffscreenImage() : nullptr;
  UCVOffscreen *reference = m_reference ? m_reference->GetOffscreenImage() : nullptr;
  if (!mask || !reference) return 0;
  // The region is found in a scratch image first, so that the record saves only what it covers.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> region(UCVOffscreen::CreateOffscreen(8),
                                                                 UCVOffscreen::DeleteOffscreen);
  if (!region) return 0;
  region->Create(mask->GetVirtualMemory(), mask->GetWidth(), mask->GetHeight(), mask->GetResolution());
  const UCPoint mo = m_mask->GetRealOffset(), ro = m_reference->GetRealOffset();
  // Shifts reference pixels into mask pixels: real offsets of 30 and 10 give 20, so reference
  // column 0 lies over mask column 20.
  const UCPoint offset(ro.x - mo.x, ro.y - mo.y);
  const UCRect bounds = region->GetRect() & UCRect(offset.x, offset.y, offset.x + reference->GetWidth(),
                                                   offset.y + reference->GetHeight());
  UCRect found;
  int count = 0;
  const int tolerance = static_cast<int>(margin * 2.55);
  if (!region->FloodFill(found, point, 0xFF000000u, reference, nullptr, offset, bounds, tolerance, &count, 0))
    return 0;
  found &= region->GetRect();
  if (found.IsRectEmpty()) return 0;
  std::vector<uint8_t> values;
  readSelectMask(region.get(), found, values);
  if (expandWidth > 0) {
    UCRect grown = found;
    grown.InflateRect(expandWidth, expandWidth);
    grown &= region->GetRect();
    std::vector<uint8_t> wide(size_t(grown.Width()) * size_t(grown.Height()), 0);
    for (int y = found.top; y < found.bottom; ++y)
      for (int x = found.left; x < found.right; ++x)
        wide[size_t(y - grown.top) * size_t(grown.Width()) + size_t(x - grown.left)] =
            values[size_t(y - found.top) * size_t(found.Width()) + size_t(x - found.left)];
    // Corner type 0 gives square corners; clipping grown to the image keeps the widening inside
    // it.
    growSelectValues(wide, grown.Width(), grown.Height(), expandWidth, 0, 0);
    found = grown;
    values.swap(wide);
  }
  UCVOffscreen *target = m_temporary ? m_temporary : mask;
  // Saved after the widening and before the write, so the record holds the old pixels of the full
  // rectangle.
  if (!m_temporary && record) record->SaveArea(found);
  std::vector<uint8_t> mine;
  readSelectMask(target, found, mine);
  const bool select = value != 0;
  // Pixels of the rectangle outside the region keep their value.
  for (size_t i = 0; i < mine.size(); ++i)
    if (values[i]) mine[i] = select ? 255 : 0;
  writeSelectMask(target, found, mine);
  changed = found;
  return 1;
}
