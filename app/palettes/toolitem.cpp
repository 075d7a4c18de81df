/*
 * Maps the tool colour codes to slot, storage key and name string through one table, and
 * implements the tool palette's entry with its default size, tools and parameter. The colour
 * lookups all read that table, so a row added there reaches each of them. An item refers to its
 * tools, variant and control by plain pointer and does not delete them.
 */
#include "app/palettes/toolitem.h"

#include <cstring>

#include "app/tools/tool.h"

namespace {

struct ColorRow {
  uint32_t code;
  const char *key;
  int slot;
  unsigned nameId;
};
const ColorRow kColors[] = {
    {TOOLCOLOR_MAIN, "colorMain", 0, 6050},
    {TOOLCOLOR_SUB, "colorSub", 1, 6051},
    {TOOLCOLOR_TRANS, "colorTrans", 2, 6052},
    {TOOLCOLOR_TONE, "colorTone", 3, 6053},
};

const ColorRow *rowOf(uint32_t code) {
  for (const ColorRow &r : kColors)
    if (r.code == code) return &r;
  return nullptr;
}

}  // namespace

int ToolColorSlot(uint32_t code) {
  const ColorRow *r = rowOf(code);
  return r ? r->slot : -1;
}

const char *ToolColorKey(uint32_t code) {
  const ColorRow *r = rowOf(code);
  return r ? r->key : "";
}

uint32_t ToolColorCodeOfKey(const char *key) {
  if (!key) return 0;
  for (const ColorRow &r : kColors)
    if (std::strcmp(r.key, key) == 0) return r.code;
  return 0;
}

void ToolItemDefaultSize(int kind, int32_t &width, int32_t &height) {
  switch (kind) {
    case TOOLITEM_SEPARATOR: width = height = 5; break;
    case TOOLITEM_COLOR: width = 16, height = 24; break;
    case TOOLITEM_TOOL: width = height = 24; break;
    case TOOLITEM_COMMAND: width = 102, height = 24; break;
    case TOOLITEM_TONE: width = 50, height = 51; break;
    case TOOLITEM_SETTINGLIST: width = 76, height = 24; break;
    case TOOLITEM_MENU: width = height = 24; break;
    default: width = height = 0; break;
  }
}

CToolItem::CToolItem(int k) : kind(k) { ToolItemDefaultSize(k, width, height); }

CToolItem::~CToolItem() = default;

void CToolItem::CopyFrom(const CToolItem &o) {
  kind = o.kind;
  fixed = o.fixed;
  width = o.width;
  height = o.height;
  rect = o.rect;
  tools = o.tools;
  current = o.current;
  fixedVariant = o.fixedVariant;
  commandId = o.commandId;
  text = o.text;
  colorCode = o.colorCode;
  control = o.control;
}

void CToolItem::AddTool(CTool *tool, CToolParam *variant) {
  // A variant binds the item to one tool, so earlier tools go first; the size is then 1 again
  // after Add and current returns to 0. Adding without a variant also clears an earlier binding.
  if (variant) tools.SetSize(0);
  fixedVariant = variant;
  tools.Add(tool);
  if (tools.GetSize() == 1) current = 0;
}

CToolParam *CToolItem::GetParam(int index) const {
  if (fixedVariant) return fixedVariant;
  CTool *tool = GetTool(index);
  return tool ? tool->GetParam() : nullptr;
}

bool CToolItem::FindTool(CTool *tool, int &index) const {
  for (int i = 0; i < tools.GetSize(); ++i) {
    if (tools[i] != tool) continue;
    // A tool in the list is still not found while its current parameter differs from the bound
    // one; index is then left untouched.
    if (fixedVariant && fixedVariant != tool->GetParam()) return false;
    index = i;
    return true;
  }
  return false;
}

void CToolItem::GetColorName(UCString &out) const {
  if (const ColorRow *r = rowOf(colorCode)) out.LoadStringA(r->nameId);
}
