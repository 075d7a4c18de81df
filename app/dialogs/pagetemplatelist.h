// How the template list orders and labels its entries: the sort keys of its columns and the texts of
// its report view.
#pragma once

#include <cstdint>

#include "app/dialogs/pagetemplatestore.h"

enum : uint32_t {
  PAGETEMPLATE_SORT_NAME = 0x1,
  PAGETEMPLATE_SORT_WIDTH = 0x2,
  PAGETEMPLATE_SORT_RESOLUTION = 0x4,
  PAGETEMPLATE_SORT_CROPMARK = 0x8,
  PAGETEMPLATE_SORT_FRAME = 0x10,
  PAGETEMPLATE_SORT_BLEED = 0x20,
  PAGETEMPLATE_SORT_DESCENDING = 0x8000,
};

// The key after a click on a column: its own key ascending, or the current one turned round.
uint32_t PageTemplateSortKey(uint32_t current, int column);
// Templates before folders; then by the key; equal ones by their folder paths without regard to case.
int PageTemplateCompare(const PAGETEMPLATEITEM &a, const PAGETEMPLATEITEM &b, uint32_t key);
// The standard paper of a page size in whole millimetres, or the text for any other size.
void PageTemplatePaperName(const QVPageInfo &info, UCString &out);
// Column 0 name, 1 size and paper, 2 resolution, 3-5 crop marks, frame and bleed (crop marks only).
void PageTemplateColumnText(const PAGETEMPLATEITEM &item, int column, UCString &out);
