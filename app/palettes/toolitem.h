// One entry of the tool palette: a separator, a colour or tone slot, a group of tools, a command button,
// or one of the fixed controls of tool setting mode. The view lays them out and makes a control for each.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class CBaseControl;
class CTool;
class CToolParam;

enum : int {
  TOOLITEM_SEPARATOR = 0,
  TOOLITEM_COLOR = 1,
  TOOLITEM_TOOL = 2,
  TOOLITEM_COMMAND = 3,
  TOOLITEM_TONE = 4,
  TOOLITEM_SETTINGLIST = 1000,
  TOOLITEM_MENU = 1001,
};

inline constexpr uint32_t TOOLCOLOR_MAIN = 0x434C4D41u;   // 'CLMA'
inline constexpr uint32_t TOOLCOLOR_SUB = 0x434C5342u;    // 'CLSB'
inline constexpr uint32_t TOOLCOLOR_TRANS = 0x434C5452u;  // 'CLTR'
inline constexpr uint32_t TOOLCOLOR_TONE = 0x434C544Eu;   // 'CLTN'

// The slot (0-3) a colour code shows, -1 for any other code.
int ToolColorSlot(uint32_t code);
// The key a colour code is stored under, "" for an unknown code; 0 for an unknown key.
const char *ToolColorKey(uint32_t code);
uint32_t ToolColorCodeOfKey(const char *key);

// A tool setting file as the drop-down lists it.
struct ToolSettingFileInfo {
  UCString name;
  UCFilePath path;
};

class CToolItem {
 public:
  explicit CToolItem(int kind);
  CToolItem(const CToolItem &) = delete;
  CToolItem &operator=(const CToolItem &) = delete;
  virtual ~CToolItem();
  virtual void CopyFrom(const CToolItem &other);

  // With a variant the item holds that tool alone and always selects the variant.
  void AddTool(CTool *tool, CToolParam *variant);
  // The fixed variant, else the tool's current one.
  CToolParam *GetParam(int index) const;
  CToolParam *GetFirstParam() const { return GetParam(0); }
  CTool *GetTool(int index) const { return index >= 0 && index < tools.GetSize() ? tools[index] : nullptr; }
  CTool *GetCurrentTool() const { return GetTool(current); }
  // Held, and not bound to a variant other than the tool's current one.
  bool FindTool(CTool *tool, int &index) const;
  void GetColorName(UCString &out) const;
  int IsSeparator() const { return kind == TOOLITEM_SEPARATOR; }

  int32_t kind;
  int32_t fixed = 0;
  int32_t width = 0, height = 0;
  UCRect rect;
  UCTArray<CTool *> tools;
  int32_t current = -1;
  CToolParam *fixedVariant = nullptr;
  int32_t commandId = 0;
  UCString text;
  uint32_t colorCode = 0;
  CBaseControl *control = nullptr;
};

// The default size of an item kind; 0 x 0 for an unknown kind.
void ToolItemDefaultSize(int kind, int32_t &width, int32_t &height);
