/*
 * Builds the page's three context menus as trees of CMenuItem hung on m_root, which each
 * constructor allocates and the matching destructor deletes. The commands are constant rows shared
 * between the menus, so a command keeps its id, texts and name wherever it appears. Each
 * constructor lists its rows in display order and hands them to AddRows. The two page menus then
 * append the transform and tone submenus, while the text menu ends with its own rows.
 */
#include "app/view/pagemenumaps.h"

namespace {

// One row: command id, then its menu, tip and help texts; id 0 a separator.
struct Row {
  // Rows are filled by position and the four numbers share one type, so a swapped pair still
  // compiles. In kUndo, 40100 is the command, 30101 the menu text, 50100 the tip and 55100 the
  // help.
  int32_t command, text, tip, help;
  const char *name;
};

constexpr Row kSeparator{0, 0, 0, 0, nullptr};
// Ids do not follow display order: kSystemCopy is 40127 yet stands between kCopy, 40103, and
// kPaste, 40104. The order comes from the arrays in the constructors.
constexpr Row kUndo{40100, 30101, 50100, 55100, "EDIT_UNDO"}, kRedo{40101, 30104, 50101, 55101, "EDIT_REDO"},
    kCut{40102, 30107, 50102, 55102, "EDIT_CUT"}, kCopy{40103, 30108, 50103, 55103, "EDIT_COPY"},
    kSystemCopy{40127, 30134, 50104, 55104, "EDIT_SYSTEMCOPY"}, kPaste{40104, 30109, 50105, 55105, "EDIT_PASTE"},
    kPasteTransparent{40105, 30110, 50106, 55106, "EDIT_PASTETRANSPARENT"},
    kPasteCtoA{40126, 30133, 50107, 55107, "EDIT_PASTECTOA"}, kClear{40106, 30111, 50108, 55108, "EDIT_CLEAR"},
    kClearOut{40125, 30132, 50109, 55109, "EDIT_CLEAROUT"}, kPaint{40107, 30112, 50110, 55110, "EDIT_PAINT"},
    kSelectAll{40400, 30401, 50400, 55400, "SELECT_SELECTALL"},
    kDeselect{40401, 30402, 50401, 55401, "SELECT_DESELECT"}, kInvert{40402, 30403, 50403, 55403, "SELECT_INVERT"},
    kExpand{40403, 30404, 50404, 55404, "SELECT_EXPAND"}, kReduce{40404, 30405, 50405, 55405, "SELECT_REDUCE"},
    kToLayer{40407, 30408, 50408, 55408, "SELECT_TO_LAYER"},
    kAddSelect{40409, 30410, 50410, 55410, "SELECT_ADD_SELECT"},
    kDelSelect{40410, 30411, 50411, 55411, "SELECT_DEL_SELECT"},
    kColorLevel{40406, 30407, 50407, 55407, "SELECT_COLORLEVEL"},
    kToSelect{40408, 30409, 50409, 55409, "SELECT_TO_SELECT"};

constexpr Row kTransformRows[] = {
    {40110, 30116, 50114, 55114, "EDIT_TRANSFORM_ZOOM"},   {40111, 30117, 50115, 55115, "EDIT_TRANSFORM_ROTATE"},
    {40112, 30118, 50116, 55116, "EDIT_TRANSFORM_FREE"},   {40113, 30119, 50117, 55117, "EDIT_TRANSFORM_SHEAR"},
    {40114, 30120, 50118, 55118, "EDIT_TRANSFORM_PERSPECTIVE"}, kSeparator,
    {40115, 30121, 50119, 55119, "EDIT_TRANSFORM_REVERSEHORZ"},
    {40116, 30122, 50120, 55120, "EDIT_TRANSFORM_REVERSEVERT"}};
constexpr Row kRegistTone{40117, 30123, 50133, 55133, "EDIT_REGISTTONE"};

// The new items go under parent; the top level passes null there, while a submenu passes itself as
// both node and parent.
void AddRows(CMenuItem *node, CMenuItem *parent, const Row *rows, int count) {
  for (int i = 0; i < count; ++i) {
    const Row &r = rows[i];
    // Only the command id decides, so the other fields of a separator row are never read.
    if (!r.command) node->AddItem(CMenuItem::SEPARATOR, parent, 0, 0);
    else node->AddItem(CMenuItem::COMMAND, parent, r.command, r.text, r.tip, r.help, r.name);
  }
}

// The transform submenu and the tone registration submenu both page menus end with.
void AddTransformAndTone(CMenuItem *root) {
  CMenuItem *transform = root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 30115);
  // The count, 8 here with the separator, comes from sizeof and holds only while kTransformRows is
  // a true array, not a pointer.
  AddRows(transform, transform, kTransformRows, static_cast<int>(sizeof kTransformRows / sizeof kTransformRows[0]));
  CMenuItem *tone = root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 30152);
  AddRows(tone, tone, &kRegistTone, 1);
}

}  // namespace

CPageMenuMap::CPageMenuMap() {
  m_root = new CMenuItem;
  // The array lives only until the constructor returns, but the names in it point to string
  // literals, which last as long as the program.
  const Row rows[] = {kUndo,      kRedo,     kSeparator, kCut,      kCopy,     kSystemCopy, kPaste,
                      kPasteTransparent, kPasteCtoA, kSeparator, kClear, kClearOut, kPaint, kSeparator,
                      kSelectAll, kDeselect, kInvert,    kExpand,   kReduce,   kSeparator,  kToLayer,
                      kAddSelect, kDelSelect};
  AddRows(m_root, nullptr, rows, static_cast<int>(sizeof rows / sizeof rows[0]));
  AddTransformAndTone(m_root);
}

CPageMenuMap::~CPageMenuMap() {
  // Deleted before the base destructor runs, which then finds m_root null.
  delete m_root;
  m_root = nullptr;
}

CPageNoSelectMenuMap::CPageNoSelectMenuMap() {
  m_root = new CMenuItem;
  const Row rows[] = {kUndo,      kRedo,       kSeparator, kPaste,    kPasteTransparent, kPasteCtoA,
                      kSeparator, kSelectAll,  kColorLevel, kSeparator, kToSelect};
  AddRows(m_root, nullptr, rows, static_cast<int>(sizeof rows / sizeof rows[0]));
  AddTransformAndTone(m_root);
}

CPageNoSelectMenuMap::~CPageNoSelectMenuMap() {
  delete m_root;
  m_root = nullptr;
}

CPageInlineTextMenuMap::CPageInlineTextMenuMap() {
  m_root = new CMenuItem;
  const Row rows[] = {kUndo, kSeparator, kCut, kCopy, kPaste, kSeparator, kSelectAll, kDeselect, kClear};
  AddRows(m_root, nullptr, rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

CPageInlineTextMenuMap::~CPageInlineTextMenuMap() {
  delete m_root;
  m_root = nullptr;
}
