/*
 * Orders the entries of the template list and produces the text of its columns. A column click
 * goes through PageTemplateSortKey, whose result is the key PageTemplateCompare sorts by: the kind
 * of entry decides first, then the key, then the folder path. Lengths are compared and named in
 * millimetres, so pages of different resolutions can be set side by side.
 */
#include "app/dialogs/pagetemplatelist.h"

namespace {

constexpr int kMillimetres = 2;
constexpr UINT kPaperOther = 10036;

int sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

double mm(const UCLength &length) { return length.GetAs(kMillimetres); }

// Crop-mark, frame and bleed lengths count as 0 without crop marks.
double cropLength(const QVPageInfo &info, uint32_t key) {
  if (!info.IsEnableDimension()) return 0;
  switch (key) {
    case PAGETEMPLATE_SORT_CROPMARK: return mm(info.GetTombowWidth());
    case PAGETEMPLATE_SORT_FRAME: return mm(info.GetEdgeWidth());
    default: return mm(info.GetTombowDitch());
  }
}

// Reads the length as if crop marks were on, working on a copy so that the listed page stays as it
// is. It breaks ties: two pages without crop marks both count as 0 and are then ordered by the
// lengths they still hold.
double storedLength(const QVPageInfo &info, uint32_t key) {
  QVPageInfo on = info;
  on.EnableDimension(1);
  return mm(key == PAGETEMPLATE_SORT_CROPMARK ? on.GetTombowWidth() : on.GetEdgeWidth());
}

int compareByKey(const QVPageInfo &a, const QVPageInfo &b, uint32_t key) {
  switch (key) {
    case PAGETEMPLATE_SORT_NAME: {
      UCString x, y;
      a.GetName(x);
      b.GetName(y);
      return x.Compare(y);
    }
    case PAGETEMPLATE_SORT_WIDTH: return sign(mm(a.GetWidth()) - mm(b.GetWidth()));
    case PAGETEMPLATE_SORT_RESOLUTION: return sign(a.GetBaseResolution() - b.GetBaseResolution());
    case PAGETEMPLATE_SORT_CROPMARK:
    case PAGETEMPLATE_SORT_FRAME: {
      const int r = sign(cropLength(a, key) - cropLength(b, key));
      return r ? r : sign(storedLength(a, key) - storedLength(b, key));
    }
    case PAGETEMPLATE_SORT_BLEED: return sign(cropLength(a, key) - cropLength(b, key));
  }
  return 0;
}

}  // namespace

uint32_t PageTemplateSortKey(uint32_t current, int column) {
  if (column < 0 || column > 5) return 0;
  // The sort bits follow the column numbers, so column 1 gives 0x2 and column 5 gives 0x20. With
  // 0x2 current, a click on column 1 gives 0x8002 and the next one 0x2 again.
  const uint32_t key = 1u << column;
  if ((current & ~uint32_t{PAGETEMPLATE_SORT_DESCENDING}) == key) return current ^ PAGETEMPLATE_SORT_DESCENDING;
  return key;
}

int PageTemplateCompare(const PAGETEMPLATEITEM &a, const PAGETEMPLATEITEM &b, uint32_t key) {
  const uint32_t which = key & ~uint32_t{PAGETEMPLATE_SORT_DESCENDING};
  int r = 0;
  if (a.isTemplate != b.isTemplate) {
    r = a.isTemplate ? -10 : 10;
  } else if (!a.isTemplate) {
    UCString x, y;
    a.folderPath.GetFileName(x);
    b.folderPath.GetFileName(y);
    r = x.Compare(y);
  } else if (a.pageInfo && b.pageInfo) {
    r = compareByKey(*a.pageInfo, *b.pageInfo, which);
  }
  if (r == 0) r = UCString(static_cast<const char *>(a.folderPath)).CompareNoCase(static_cast<const char *>(b.folderPath));
  // Descending negates the whole result, the tie-break and the kind of entry included, so folders
  // then come before templates.
  return (key & PAGETEMPLATE_SORT_DESCENDING) ? -r : r;
}

void PageTemplatePaperName(const QVPageInfo &info, UCString &out) {
  struct Paper {
    int width, height;
    const char *name;  // null: string 10035
  };
  static const Paper papers[] = {{100, 148, nullptr}, {105, 148, "A6"}, {128, 182, "B6"},
                                 {148, 210, "A5"},    {182, 257, "B5"}, {210, 297, "A4"},
                                 {257, 364, "B4"},    {297, 420, "A3"}, {329, 483, "A3_2"}};
  // Fractions are cut off, so 210.9 x 297.5 is taken as 210 x 297 and named A4. Orientation
  // counts: 297 x 210 matches no row.
  const int w = static_cast<int>(mm(info.GetWidth())), h = static_cast<int>(mm(info.GetHeight()));
  for (const Paper &p : papers) {
    if (p.width != w || p.height != h) continue;
    if (p.name) out = p.name;
    else out.LoadStringA(10035);
    return;
  }
  out.LoadStringA(kPaperOther);
}

void PageTemplateColumnText(const PAGETEMPLATEITEM &item, int column, UCString &out) {
  out.Empty();
  if (column == 0) {
    if (item.isTemplate && item.pageInfo) item.pageInfo->GetName(out);
    else item.folderPath.GetFileName(out);
    return;
  }
  if (!item.isTemplate || !item.pageInfo) return;
  const QVPageInfo &info = *item.pageInfo;
  if (column == 1) {
    UCString size, paper;
    info.FormatString(size, 0);
    PageTemplatePaperName(info, paper);
    out.Format("%s %s", static_cast<const char *>(size), static_cast<const char *>(paper));
  } else if (column == 2) {
    out.Format("%d dpi", static_cast<int>(info.GetBaseResolution()));
  } else if (column <= 5 && info.IsEnableDimension()) {
    // Columns 3, 4 and 5 ask for formats 1, 2 and 3; format 0 is the page size used in column 1.
    info.FormatString(out, column - 2);
  }
}
