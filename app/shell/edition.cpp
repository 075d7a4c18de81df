/*
 * Fills the edition's application object with its fixed content: the tool palette, default
 * shortcuts, colour slot keys and palette windows. Tables at the top describe the tools and
 * shortcuts; the member functions turn them into objects and hand these to the manager,
 * accelerator or slot set they are given. At run time a key message goes through the base
 * application, the tools and the colour slots in turn, stopping at the first that takes it. Window
 * creation either restores the stored placements or, if one cannot be loaded, lays out the
 * palettes in columns from the right edge.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include "app/shell/accelerator.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/sprigapp.h"
#include "app/shell/toolmanager.h"
#include "app/tools/brushtrackingtool.h"
#include "app/tools/buckettool.h"
#include "app/tools/erasertool.h"
#include "app/tools/frametool.h"
#include "app/tools/jointlinetool.h"
#include "app/tools/layermovetool.h"
#include "app/tools/pentool.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/rulercuttool.h"
#include "app/tools/selectlayertool.h"
#include "app/tools/selectobjecttool.h"
#include "app/tools/texttool.h"
#include "app/tools/selecttool.h"
#include "app/tools/shapetool.h"
#include "app/tools/spuittool.h"
#include "app/tools/viewtools.h"
#include "common/window/ucwenv.h"

namespace {

// Packs four characters into a number with the first in the highest byte, so "BRTK" gives
// 0x4252544B. The array of five counts the terminator, so a literal of another length does not
// compile. The casts through unsigned char keep a negative char from spreading its sign into the
// higher bytes.
constexpr uint32_t fourCC(const char (&c)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8 | static_cast<unsigned char>(c[3]);
}

struct EditionTool {
  TOOLDESCRIPTOR descriptor;
  // Tools may share a key, which then steps through them: 'F' picks the frame tool, then the ruler
  // cut, then the frame tool again. 0 leaves the tool without a key.
  uint16_t key;
};

// The tools of the tool palette, by the order of the first layout.
enum Tool {
  SelRect, SelEllipse, SelLasso, SelPolyline, SelWand, SelObject, SelLayer, Frame, RulerCut, LayerMove,
  Pen, Pencil, Magic, Eraser, Bucket, CustomBrush, JointLine, Text, ShapeLine, ShapeCurve, ShapePolyline,
  ShapeRect, ShapeEllipse, ShapePolygon, Hand, Rotate, Zoom, Spuit, BrushTracking, ToolCount
};

// Indexed by Tool, so the rows must stay in the order of the enumerators. A row too few still
// compiles and leaves the last entry zeroed, and a swapped pair gives two tools each other's keys.
const EditionTool kTools[ToolCount] = {
    {{fourCC("SEL "), fourCC("SLRC"), "selectRect", "CSelectRectTool"}, 'M'},
    {{fourCC("SEL "), fourCC("SLEL"), "selectEllipse", "CSelectEllipseTool"}, 'M'},
    {{fourCC("SEL "), fourCC("SLLA"), "selectLasso", "CSelectLassoTool"}, 'L'},
    {{fourCC("SEL "), fourCC("SLPL"), "selectPolyline", "CSelectPolylineTool"}, 'L'},
    {{fourCC("SEL "), fourCC("SLWD"), "selectMagicwand", "CSelectWandTool"}, 'W'},
    {{fourCC("SEL "), fourCC("SLOB"), "selectObject", "CSelectObjectTool"}, 'O'},
    {{fourCC("SEL "), fourCC("SLLY"), "selectLayer", "CSelectLayerTool"}, 'D'},
    {{0, fourCC("FRAM"), "Frame", "CFrameTool"}, 'F'},
    {{0, fourCC("RCUT"), "rulercut", "CRulerCutTool"}, 'F'},
    {{0, fourCC("LYMV"), "layermove", "CLayerMoveTool"}, 'K'},
    {{fourCC("BRSH"), fourCC("PEN "), "pen", "CPenTool"}, 'P'},
    {{fourCC("BRSH"), fourCC("PNCL"), "pencil", "CPencilTool"}, 'P'},
    {{fourCC("BRSH"), fourCC("MAGI"), "magic", "CMagicTool"}, 'P'},
    {{fourCC("BRSH"), fourCC("ERAS"), "eraser", "CEraserTool"}, 'E'},
    {{fourCC("FILL"), fourCC("BKT "), "fill", "CBucketTool"}, 'G'},
    {{fourCC("BRSH"), fourCC("CSBR"), "custombrush", "CCustombrushTool"}, 'B'},
    {{fourCC("IMG "), fourCC("JINT"), "jointline", "CJointLineTool"}, ':'},
    {{0, fourCC("TEXT"), "text", "CTextTool"}, 'T'},
    {{fourCC("SHP "), fourCC("LINE"), "shapeLine", "CShapeLineTool"}, 'U'},
    {{fourCC("SHP "), fourCC("CURV"), "shapeCurve", "CShapeCurveTool"}, 'U'},
    {{fourCC("SHP "), fourCC("PLLN"), "shapePolyline", "CShapePolylineTool"}, 'U'},
    {{fourCC("SHP "), fourCC("RECT"), "shapeRect", "CShapeRectTool"}, 'U'},
    {{fourCC("SHP "), fourCC("ELPS"), "shapeEllipse", "CShapeEllipseTool"}, 'U'},
    {{fourCC("SHP "), fourCC("PLGN"), "shapePolygon", "CShapePolygonTool"}, 'U'},
    {{fourCC("VIEW"), fourCC("HAND"), "hand", "CHandTool"}, 'H'},
    {{fourCC("VIEW"), fourCC("ROT "), "rotate", "CRotateTool"}, 'R'},
    {{fourCC("VIEW"), fourCC("ZOOM"), "zoom", "CZoomTool"}, '/'},
    {{0, fourCC("SPUI"), "colorpick", "CSpuitTool"}, ':'},
    {{0, fourCC("BRTK"), "brushTracking", "CBrushTrackingTool"}, 0},
};

// Returns a new tool that the caller must hand on to a group or the manager. ToolCount is not a
// valid argument, as it would index past the end of kTools.
CTool *makeTool(Tool t) {
  CTool *tool = nullptr;
  switch (t) {
    case Pen: tool = new CPenTool; break;
    case Pencil: tool = new CPencilTool; break;
    case Magic: tool = new CMagicTool; break;
    case Eraser: tool = new CEraserTool; break;
    case CustomBrush: tool = new CCustombrushTool; break;
    case JointLine: tool = new CJointLineTool; break;
    case BrushTracking: tool = new CBrushTrackingTool; break;
    case Hand: tool = new CHandTool; break;
    case Rotate: tool = new CRotateTool; break;
    case Zoom: tool = new CZoomTool; break;
    case Frame: tool = new CFrameTool; break;
    case SelRect: tool = new CSelectRectTool; break;
    case SelEllipse: tool = new CSelectEllipseTool; break;
    case SelLasso: tool = new CSelectLassoTool; break;
    case SelPolyline: tool = new CSelectPolylineTool; break;
    case SelWand: tool = new CSelectWandTool; break;
    case Bucket: tool = new CBucketTool; break;
    case ShapeLine: tool = new CShapeLineTool; break;
    case ShapeCurve: tool = new CShapeCurveTool; break;
    case ShapePolyline: tool = new CShapePolylineTool; break;
    case ShapeRect: tool = new CShapeRectTool; break;
    case ShapeEllipse: tool = new CShapeEllipseTool; break;
    case ShapePolygon: tool = new CShapePolygonTool; break;
    case LayerMove: tool = new CLayerMoveTool; break;
    case SelLayer: tool = new CSelectLayerTool; break;
    case Spuit: tool = new CSpuitTool; break;
    case RulerCut: tool = new CRulerCutTool; break;
    case SelObject: tool = new CSelectObjectTool; break;
    case Text: tool = new CTextTool; break;
    // The other tools keep their place in the palette until their classes are built.
    default: tool = new CTool(kTools[t].descriptor); break;
  }
  // Set here for whichever class was built, so the key comes from kTools alone and a new case
  // above needs no key of its own.
  tool->SetSingleKey(kTools[t].key);
  return tool;
}

// A layout step: a group of several tools, single tools, or a break (an empty list).
struct Step {
  bool group;
  // The list does not own its elements. The braces written in a call live until that call ends,
  // which is enough because addSteps keeps no Step.
  std::initializer_list<Tool> tools;
};

// Appends to what the manager already holds, so a second call continues the palette after the
// first. The order of the steps is the order on screen.
void addSteps(CToolManager &manager, std::initializer_list<Step> steps) {
  for (const Step &s : steps) {
    // Tested before the group flag, so an empty list is a break whatever the flag says and no
    // empty group is ever made.
    if (s.tools.size() == 0) {
      manager.AddBreak();
    } else if (s.group) {
      auto *group = new CToolGroup;
      for (Tool t : s.tools) group->AddTool(makeTool(t));
      manager.AddToolGroup(group);
    } else {
      for (Tool t : s.tools) manager.AddTool(makeTool(t));
    }
  }
}

struct Shortcut {
  int32_t id;
  uint16_t key;
  uint16_t modifiers;
};

// Keys without a character of their own. The low byte is zero and the high byte is not, so none
// can equal a character code such as 'N'. The values do not run on evenly (kF6 is 0x1900, kF7 is
// 0x2000), so one cannot be worked out from its neighbour.
constexpr uint16_t kDelete = 0x0900, kPageUp = 0x0400, kPageDown = 0x0500, kF1 = 0x1400, kF2 = 0x1500,
                   kF3 = 0x1600, kF4 = 0x1700, kF5 = 0x1800, kF6 = 0x1900, kF7 = 0x2000, kF8 = 0x2100,
                   kF9 = 0x2200, kF10 = 0x2300, kTab = 0x2600, kNumPlus = 0x1100, kNumMinus = 0x1200;

// Each pair of key and modifiers occurs once; kDelete, for instance, stands for three commands,
// told apart by modifiers 0, 1 and 2. Entries with modifiers 0 also keep clear of the tool keys in
// kTools and of the slot keys '4' to '6', so a plain key has one meaning. The tests fix the count
// at 92.
const Shortcut kDefaultShortcuts[] = {
    {40000, 'N', 5}, {40001, 'N', 1}, {40002, 'O', 1}, {40010, 'S', 1}, {40011, 'S', 3},
    {40012, 'S', 6}, {40060, 'P', 6}, {40061, 'P', 3}, {40062, 'P', 1}, {40003, 'W', 1},
    {40080, 'Q', 1}, {40100, 'Z', 1}, {40101, 'Y', 1}, {40102, 'X', 1}, {40103, 'C', 1},
    {40104, 'V', 1}, {40105, 'V', 3}, {40106, kDelete, 0}, {40125, kDelete, 2}, {40107, 'U', 3},
    {40110, 'T', 1}, {40112, 'T', 3}, {40200, 'O', 3}, {40201, 'W', 3}, {40202, '<', 0},
    {40203, '>', 0}, {40215, kF1, 0}, {40308, 'R', 1}, {40309, '4', 3}, {40310, '4', 5},
    {40315, '4', 1}, {40316, '5', 1}, {40317, '5', 3}, {40319, '2', 3}, {40320, '3', 3},
    {40321, '1', 1}, {40322, '6', 1}, {40329, '2', 1}, {40330, '3', 1}, {40331, '1', 3},
    {40339, '-', 0}, {40340, '^', 0}, {40400, 'A', 1}, {40401, 'D', 1}, {40402, 'I', 3},
    {40407, 'D', 3}, {40408, 'F', 1}, {40409, 'F', 3}, {40410, 'F', 5}, {40500, 'N', 3},
    {40501, 'C', 3}, {40503, 'G', 1}, {40504, 'G', 3}, {40505, 'E', 5}, {40507, 'E', 3},
    {40508, 'E', 1}, {40511, 'B', 1}, {40512, 'L', 1}, {40600, 'X', 5}, {40601, 'C', 5},
    {40602, 'V', 5}, {40603, kDelete, 1}, {40606, 'H', 3}, {40607, 'H', 1}, {40822, kF10, 0},
    {40802, kNumPlus, 1}, {40803, kNumMinus, 1}, {40804, '0', 5}, {40805, '0', 1}, {40806, '0', 3},
    {40807, kTab, 0}, {40811, kF2, 0}, {40812, kF3, 0}, {40813, kF4, 0}, {40814, kF5, 0},
    {40815, kF6, 0}, {40825, kF7, 0}, {40816, kF8, 0}, {40820, kF9, 0}, {46053, kPageDown, 0},
    {46054, kPageUp, 0}, {46200, '1', 0}, {46201, '2', 0}, {46202, '3', 0}, {46221, '[', 0},
    {46220, ']', 0}, {46311, '0', 0}, {46001, 'Z', 0}, {46002, 'X', 0}, {46003, 'S', 0},
    {46004, 'A', 0}, {46005, 'Q', 0},
};

// Handles only the paint and erase messages that are waiting, so input stays queued while the
// palettes are still being set up. The first loop ends once no window has a paint pending, which
// relies on the window procedures validating what they paint.
void dispatchPaint() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
  while (PeekMessageA(&msg, nullptr, WM_ERASEBKGND, WM_ERASEBKGND, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace

int CSprigApp::GetCommandState(int id) { return CBaseApp::GetCommandState(id); }

// Reduces the base result to 1 or 0, so callers can compare it with 1.
int CSprigApp::DoCommand(int id) { return CBaseApp::DoCommand(id) ? 1 : 0; }

void CSprigApp::SetDefaultShortcuts(CAccelerator *set) {
  if (!set) return;
  for (const Shortcut &s : kDefaultShortcuts) set->AddItem(0, s.id, s.key, s.modifiers);
}

// Both layouts must name the same 27 tools once each, since a tool left out of one is not created
// at all under that preference. Without preferences the first layout is used; a nonzero alignment
// selects the second.
int CSprigApp::CreateTools(CToolManager *manager) {
  if (!manager) return 0;
  const std::initializer_list<Tool> none{};
  if (!preferences || preferences->m_toolAlign == 0) {
    addSteps(*manager, {{true, {SelRect, SelEllipse}},
                        {true, {SelLasso, SelPolyline}},
                        {false, {SelWand, SelObject, SelLayer, Frame, RulerCut, LayerMove}},
                        {false, none},
                        {false, {Pen, Pencil, Magic, Eraser, Bucket, CustomBrush, JointLine, Text}},
                        {true, {ShapeLine, ShapeCurve, ShapePolyline}},
                        {true, {ShapeRect, ShapeEllipse, ShapePolygon}},
                        {false, none},
                        {true, {Hand, Rotate}},
                        {false, {Zoom}}});
  } else {
    addSteps(*manager, {{false, {Hand, Zoom, Rotate}},
                        {false, none},
                        {true, {SelRect, SelEllipse}},
                        {true, {SelLasso, SelPolyline}},
                        {false, {SelWand, LayerMove, SelObject, SelLayer}},
                        {false, none},
                        {true, {ShapeLine, ShapeCurve, ShapePolyline}},
                        {true, {ShapeRect, ShapeEllipse, ShapePolygon}},
                        {false, {Pen, Pencil, Magic, Eraser, Bucket, CustomBrush}},
                        {false, none},
                        {false, {Frame, RulerCut, Text, JointLine}}});
  }
  // The last two of the 29 tools are common to both layouts, so they are added once here, behind
  // either palette.
  addSteps(*manager, {{false, {Spuit, BrushTracking}}});
  // Every tool takes its presets (its parameter block) and the last session's tool becomes current.
  manager->LoadAll();
  // Its result is the function's own. It has to come last, when the tools are in place and loaded.
  return manager->FinishSetup();
}

// Assigns keys only and leaves the colours alone. With these keys '5' picks slot 1 and '6' picks
// slot 2.
void CSprigApp::SetDefaultColorSets(CAppColorSet *slots) {
  if (!slots) return;
  slots->SetKindKey(fourCC("CLMA"), '4');
  slots->SetKindKey(fourCC("CLSB"), '5');
  slots->SetKindKey(fourCC("CLTR"), '6');
}

int CSprigApp::PreTranslateKey(MSG *msg) {
  if (!msg) return 0;
  // Every message other than these two is passed to the tools as a release.
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  // The base application sees the message before the modal test, so its own keys still work in
  // modal mode, while tool and slot keys do not.
  if (CBaseApp::PreTranslateKey(msg)) return 1;
  if (modalDepth > 0) return 0;
  // Works on the character typed rather than the key pressed: Shift+6 gives '^', which is not the
  // slot key '6'. GetKeyState tells how Shift stood when this message was taken from the queue,
  // not how it stands now.
  const uint16_t code = TypedKeyCode(static_cast<UINT>(msg->wParam), GetKeyState(VK_SHIFT) < 0);
  if (!code) return 0;
  // Bit 30: the key was already down, a press the keyboard repeats.
  const int repeated = keyDown && (msg->lParam & (LPARAM{1} << 30)) ? 1 : 0;
  // Releases go in as well as presses, with the message's own time, because the manager tells a
  // held key from a tapped one: E down at 10000 and up at 10700 returns to the former tool, up
  // after 120 ms keeps the eraser. There is no capture test here; during a drag the key is taken
  // but the tool stays.
  if (toolManager &&
      toolManager->HandleToolKey(code, keyDown ? 1 : 0, static_cast<unsigned>(msg->wParam), repeated, msg->time))
    return 1;
  // A drag in progress keeps its colours.
  if (keyDown && !GetCapture() && colorSlots && colorSlots->HandleSlotKey(code)) return 1;
  return 0;
}

void CSprigApp::CreateMainWindows() {
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  CPaletteWindow *made[] = {new CToolPaletteObject,     new CToolOptionPaletteObject, new CLayerPaletteObject,
                            new CNavigatorObject,       new CPropertyPaletteObject,   new CHistoryPaletteObject,
                            new CMaterialPaletteObject, new CColorPaletteObject};
  for (CPaletteWindow *p : made) AddPalette(p);
  std::vector<CPaletteWindow::_PLACEMENT> stored;
  bool missing = false;
  for (int i = 0; i < palettes.GetSize(); ++i) {
    // Shown only once placed: shown at the default place first, a window manager could keep it there.
    palettes[i]->CreateUnshown(GetMainWindow(), nullptr);
    // One palette without a placement sends them all to the default layout, so reading more is
    // pointless. The loop still goes on, because every palette needs its window.
    if (missing) continue;
    CPaletteWindow::_PLACEMENT p{};
    if (palettes[i]->LoadPlacement(p))
      stored.push_back(p);
    else
      missing = true;
  }
  if (missing) {
    // Runs after the loop above because it measures the windows. They are still hidden at this
    // point and are shown only when they have their places.
    ResetPaletteLayout();
    for (int i = 0; i < palettes.GetSize(); ++i) ShowWindow(*palettes[i], SW_SHOWNOACTIVATE);
    // The commands that F2, F3, F5 and F4 carry by default.
    if (firstStartChoice == 2)
      for (int id : {40811, 40812, 40814, 40813}) DispatchCommand(id);
  } else {
    for (int i = 0; i < palettes.GetSize(); ++i) {
      CPaletteWindow *palette = palettes[i];
      // The indexes match because nothing was missing: each palette added exactly one entry, in
      // order.
      CPaletteWindow::_PLACEMENT p = stored[static_cast<size_t>(i)];
      const uint32_t kind = palette->GetKind();
      // These kinds keep their stored corner but take their present preferred size. With left 100,
      // right 300 and a preferred width of 180, right becomes 280. This comes before
      // PlacementOnScreen, so that the final rectangle is the one fitted.
      if (kind == PALETTE_TOOLOPTION || kind == PALETTE_PROPERTY || kind == PALETTE_COLOR) {
        const SIZE size = palette->GetPreferredSize();
        p.right = p.left + size.cx;
        p.bottom = p.top + size.cy;
      }
      palette->SetPlacement(PlacementOnScreen(p));
      dispatchPaint();
    }
  }
  SetCursor(old);
}

// Works in two passes: the first sizes the palettes and deals them out to columns, the second
// places them. The palettes' windows must exist already. Without a window to lay them out in,
// nothing moves.
void CSprigApp::ResetPaletteLayout() {
  RECT area{};
  HWND client = ucwGetClientWnd() ? ucwGetClientWnd() : GetMainWindow();
  if (!client) return;
  GetClientRect(client, &area);
  // The two corners go from client to screen coordinates, the ones GetWindowRect uses below.
  MapWindowPoints(client, nullptr, reinterpret_cast<POINT *>(&area), 2);
  area.top += 22;
  // Columns from the right edge inwards, so that none covers another and the left edge, where a story
  // lists its pages, stays clear: each palette goes below the last one of the first column it fits in.
  struct Step {
    uint32_t kind;
    int useUnshaded;
  };
  static constexpr Step kSteps[] = {{PALETTE_NAVIGATOR, 0}, {PALETTE_LAYER, 0},    {PALETTE_TOOLOPTION, 1},
                                    {PALETTE_PROPERTY, 1},  {PALETTE_MATERIAL, 0}, {PALETTE_HISTORY, 0},
                                    {PALETTE_COLOR, 1},     {PALETTE_TOOL, 0}};
  struct Column {
    std::vector<CPaletteWindow *> palettes;
    // The bottom is counted from area.top, not from the top of the screen.
    LONG width = 0, bottom = 0;
  };
  std::vector<Column> columns;
  for (const Step &step : kSteps) {
    CPaletteWindow *palette = FindPalette(step.kind);
    if (!palette) continue;
    // Placed once for its size: a palette that sizes itself to its content knows it only then.
    PlacePaletteAt(palette, area.right, area.top, 2, step.useUnshaded);
    RECT r{};
    GetWindowRect(*palette, &r);
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    // With 600 of height, palettes of 250, 300, 200 and 50 give a first column of 250 and 300, a
    // second with 200, and the 50 goes back to the first, filling it exactly.
    auto fits = [&](const Column &c) { return c.bottom + height <= area.bottom - area.top; };
    auto column = std::find_if(columns.begin(), columns.end(), fits);
    // A palette taller than the area fits nowhere and gets a new column too, so none is dropped.
    // The iterator is taken anew from insert, since growing the vector invalidates the old one.
    if (column == columns.end()) column = columns.insert(columns.end(), Column{});
    column->palettes.push_back(palette);
    column->width = std::max(column->width, width);
    column->bottom += height;
  }
  LONG right = area.right;
  for (const Column &c : columns) {
    LONG top = area.top;
    for (CPaletteWindow *palette : c.palettes) {
      RECT r{};
      GetWindowRect(*palette, &r);
      // Palettes line up on the column's right edge, and the widest sets where the next column
      // starts: with right at 1200 and widths of 200 and 180, they begin at 1000 and 1020, and the
      // next column ends at 1000. Visibility is carried over, so a hidden palette stays hidden.
      const CPaletteWindow::_PLACEMENT p{IsWindowVisible(*palette) ? 1 : 0, 0, right - (r.right - r.left), top, right,
                                         top + (r.bottom - r.top)};
      palette->SetPlacement(p);
      top = p.bottom;
    }
    right -= c.width;
  }
}
