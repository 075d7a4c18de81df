// Each tree is a table of rows in menu order: a row of level 1 lies in the submenu opened last.
#include "app/commands/hiddenmenus.h"

#include <memory>

namespace {

// One menu entry. Separators and submenus leave the command id at 0 and have no name. The code
// column is kept with the row but build does not read it.
struct HiddenRow {
  // Level 0 puts the entry on the root and any other value puts it in the submenu opened last, so
  // the tables can describe one depth of nesting.
  int8_t level;
  int8_t kind;  // 'C' command, 'S' submenu, '-' separator
  int32_t commandId;
  int32_t textId;
  int32_t statusId;
  int32_t tipId;
  const char *name;
  const char *code;  // the command's four-character code
};

// Row order is menu order, and the level 1 rows have to follow their submenu row directly. The
// first level 0 row after them, LAYER_TONE_NEW, goes back to the root.
const HiddenRow kBitmapRows[] = {
    {0, 'C', 40530, 30530, 51430, 56430, "LAYER_RASTER_NEW", "600Q"},
    {0, 'S', 0, 30531, 0, 0, nullptr, nullptr},
    {1, 'C', 40531, 30532, 51431, 56431, "LAYER_RASTER_1BIT", "600R"},
    {1, 'C', 40532, 30533, 51432, 56432, "LAYER_RASTER_2BIT", "600S"},
    {1, 'C', 40533, 30535, 51433, 56433, "LAYER_RASTER_NORMAL", "600T"},
    {1, 'C', 40534, 30536, 51434, 56434, "LAYER_RASTER_THRESHOLD", "600U"},
    {1, 'C', 40535, 30537, 51435, 56435, "LAYER_RASTER_DITHER", "600V"},
    {1, 'C', 40536, 30539, 51436, 56436, "LAYER_RASTER_TONE", "600W"},
    {1, 'C', 40537, 30540, 51437, 56437, "LAYER_RASTER_32BIT", "600X"},
    {1, '-', 0, 0, 0, 0, nullptr, nullptr},
    {1, 'C', 40558, 30571, 51438, 56438, "LAYER_RASTER_DRAFT", "600Y"},
    {0, 'C', 40551, 30555, 51440, 56440, "LAYER_TONE_NEW", "600Z"},
    {0, '-', 0, 0, 0, 0, nullptr, nullptr},
    {0, 'C', 40539, 30542, 51450, 56450, "LAYER_RASANDFL_NEW", "6014"},
    {0, 'C', 40540, 30543, 51451, 56451, "LAYER_REVERSE_NEW", "6015"},
    {0, 'C', 40541, 30544, 51452, 56452, "LAYER_MASK_NEW", "6016"},
    {0, '-', 0, 0, 0, 0, nullptr, nullptr},
    {0, 'C', 40542, 30545, 51460, 56460, "LAYER_FOLDER_NEW", "6017"},
    {0, 'C', 40543, 30546, 51461, 56461, "LAYER_TEXTFOLDER_NEW", "6018"},
    {0, 'C', 40544, 30547, 51462, 56462, "LAYER_FRAMEFOLDER_NEW", "6019"},
};

const HiddenRow kSelectRows[] = {
    {0, 'C', 40545, 3208, 51470, 56470, "LAYER_SELECT_1BIT", "601A"},
};

const HiddenRow kRulerRows[] = {
    {0, 'C', 40547, 30551, 51480, 56480, "LAYER_RULER_NEW", "601C"},
    {0, 'C', 40548, 30552, 51481, 56481, "LAYER_FRAMELINE_NEW", "601D"},
};

const HiddenRow kGuideRows[] = {
    {0, 'C', 40549, 30553, 51490, 56490, "LAYER_GUIDE_NEW", "601E"},
};

// These rows are all level 0, so the tree is a flat list used for looking commands up. A status or
// tip id of 0 means the entry has no such text.
const HiddenRow kDummyRows[] = {
    {0, 'C', 40522, 30523, 0, 0, "LAYER_DELETE_NONEPROMPT", "6004"},
    {0, 'C', 40574, 30524, 51401, 56401, "LAYER_CREATE_SELECT_AREA", "601R"},
    {0, 'C', 40521, 30504, 0, 0, "LAYER_FOLDERRINGNOSETTING", "6007"},
    {0, 'C', 40552, 30556, 0, 0, "LAYER_BITMAPCATEGORY_NEW", "601G"},
    {0, 'C', 40553, 30557, 0, 0, "LAYER_SELECTAREACATEGORY_NEW", "601H"},
    {0, 'C', 40554, 30558, 0, 0, "LAYER_RULERCATEGORY_NEW", "601I"},
    {0, 'C', 40555, 30559, 0, 0, "LAYER_GUIDECATEGORY_NEW", "601J"},
    {0, 'C', 45400, 6009, 0, 0, "TOOL_SELECT_RECT", "H001"},
    {0, 'C', 45401, 6010, 0, 0, "TOOL_SELECT_ELLIPSE", "H002"},
    {0, 'C', 45402, 6012, 0, 0, "TOOL_SELECT_LASSO", "H003"},
    {0, 'C', 45403, 6011, 0, 0, "TOOL_SELECT_POLYLINE", "H004"},
    {0, 'C', 45404, 6013, 0, 0, "TOOL_SELECT_MAGICWAND", "H005"},
    {0, 'C', 45405, 6018, 0, 0, "TOOL_LAYER_MOVE", "H006"},
    {0, 'C', 40580, 30580, 0, 0, "SETTING_TONE", "7001"},
    {0, 'C', 40581, 30581, 0, 0, "SETTING_TEXT", "7002"},
    {0, 'C', 40583, 30583, 0, 0, "SETTING_2DLT", "7004"},
    {0, 'C', 40584, 30584, 0, 0, "SETTING_CONCENTRATE", "7005"},
    {0, 'C', 40585, 30585, 0, 0, "SETTING_STREAM", "7006"},
    {0, 'C', 40586, 30586, 0, 0, "SETTING_VANISHPOINT", "7007"},
    {0, 'C', 40587, 30587, 0, 0, "SETTING_TEMPLATE", "7008"},
    {0, 'C', 40579, 30579, 0, 0, "SETTING_TRANSFORM", "7009"},
    {0, 'C', 40588, 30588, 0, 0, "SETTING_FILTERPLUGIN", "700A"},
    {0, 'C', 40589, 30589, 0, 0, "SETTING_TOMBOW", "700B"},
    {0, 'C', 40590, 30590, 0, 0, "SETTING_GRID", "700C"},
    {0, 'C', 40591, 30591, 0, 0, "SEPARATE_FRAME", "700D"},
    {0, 'C', 40592, 30592, 0, 0, "RECOMBINE_FRAME", "700E"},
    {0, 'C', 40597, 30595, 0, 0, "RASTERIZE_FRAME", "700F"},
    {0, 'C', 40593, 30593, 0, 0, "VISIBLE_FRAME", "700G"},
    {0, 'C', 40594, 30594, 0, 0, "INVISIBLE_FRAME", "700H"},
    {0, 'C', 40598, 30596, 0, 0, "SEPARATE_TEXTFRAME", "700I"},
    {0, 'C', 40599, 30597, 0, 0, "RECOMBINE_TEXTFRAME", "700J"},
    {0, 'C', 40108, 30113, 0, 0, "EDIT_CURRENTPAINT", "200C"},
};

// As in the main menu: the status text goes in the item's tip slot, the tool tip in the reason slot, and
// nodes on the root keep no parent.
template <int N>
CMenuItem *build(const HiddenRow (&rows)[N]) {
  // The unique_ptr keeps the half-built tree until the last row is in, so an exception on the way
  // frees the root.
  auto root = std::make_unique<CMenuItem>();
  // It is null until the first submenu row, so a table must not begin with a level 1 row: there
  // would be no holder to add it to.
  CMenuItem *open = nullptr;
  for (const HiddenRow &r : rows) {
    // LAYER_RASTER_1BIT has level 1 and comes after the submenu with text 30531, so that submenu
    // holds it. LAYER_TONE_NEW has level 0 and is held by the root.
    CMenuItem *holder = r.level == 0 ? root.get() : open;
    // The holder and the recorded parent differ on the root: the root has the item among its
    // children, but the item names no parent.
    CMenuItem *parent = r.level == 0 ? nullptr : holder;
    // A letter other than C or S becomes a separator, so a mistyped kind would turn a command into
    // a line without any error.
    const int32_t kind = r.kind == 'C' ? CMenuItem::COMMAND : r.kind == 'S' ? CMenuItem::SUBMENU : CMenuItem::SEPARATOR;
    CMenuItem *item = holder->AddItem(kind, parent, r.commandId, r.textId, r.statusId, r.tipId, r.name);
    // The submenu stays open after level 0 rows, so a later level 1 row would still land in it
    // until another submenu row replaces it.
    if (r.kind == 'S') open = item;
  }
  // The caller takes over the tree; the constructors below store it as the root of their map.
  return root.release();
}

}  // namespace

CLayerNewBitmapMenuMap::CLayerNewBitmapMenuMap() { m_root = build(kBitmapRows); }

CLayerNewSelectMenuMap::CLayerNewSelectMenuMap() { m_root = build(kSelectRows); }

CLayerNewRulerMenuMap::CLayerNewRulerMenuMap() { m_root = build(kRulerRows); }

CLayerNewGuideMenuMap::CLayerNewGuideMenuMap() { m_root = build(kGuideRows); }

CDummyMenuMap::CDummyMenuMap() { m_root = build(kDummyRows); }
