/*
 * Turns pointer and key events into shapes and commits them to the page as ink, rulers or panel
 * folders, each with its undo entry. The parameter classes hold the settings and go through
 * defaults, loading, correction and saving together. A tool feeds its shape operation from press
 * to release; CShapeToolBase::Commit then has the operation draw, resets it and gives up the mouse
 * capture. Box tools may stay active after the release to pick a perspective quadrilateral or a
 * rotation, the curve waits for a bending click, and the polyline collects corners until it is
 * finished. The state flags of these phases decide what the next event means.
 */
#include "app/tools/shapetool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/dialogs/headshapepanes.h"
#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemruler.h"
#include "app/history/doitemvector.h"
#include "app/history/domanager.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertyview.h"
#include "app/tools/brushcursor.h"
#include "app/tools/navigatorredraw.h"
#include "app/tools/selecttool.h"
#include "app/tools/snap.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "app/view/pageview.h"
#include "app/view/pageviewrefresh.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvvectorsetting.h"
#include "core/layers/qvbitmapfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/text/qvtextframev4layer.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {

// While the property palette edits a text, the shapes go into the text being edited.
int propertyShowsText() {
  CBaseApp *app = GetApp();
  auto *palette = app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY)) : nullptr;
  return palette && palette->GetCurrentViewKind() == PROPERTY_TEXT;
}

}  // namespace

namespace {

constexpr uint32_t kRulerKind = 0x2000001, kFrameLineKind = 0x400001, kFrameFolderKind = 0x40000001,
                   kVectorKind = 0x80001;
constexpr int kPanelFolderUndoName = 5250;
constexpr int kHeadPane = 2;  // 'HDSH' in every shape tool's list

const CToolPaneList kLinePanes{{"STNG", 0}, {"SHAP", 15516}, {"HDSH", 15502}, {"OPLN", 15504}};
const CToolPaneList kFacePanes{{"STNG", 0}, {"SHAP", 15516}, {"HDSH", 15502}, {"OPFC", 15505}};
const CToolPaneList kPolygonPanes{{"STNG", 0}, {"SHPL", 15516}, {"HDSH", 15502}, {"OPFC", 15505}};

// A key missing from the file sets v to the given fallback, so an old value cannot linger in the
// parameter.
void readInt(UCPreferenceFile &f, const char *key, int32_t &v, int32_t missing) {
  if (!f.GetPreferenceFile(key, v)) v = missing;
}

// Returns 1 if the value had to be changed: 40 with the limits 3 and 32 becomes 32 and reports 1.
// The callers combine these results.
int clampInto(int32_t &v, int32_t low, int32_t high) {
  const int32_t c = std::clamp(v, low, high);
  if (c == v) return 0;
  v = c;
  return 1;
}

// The cast back from the drawer's user data holds only if a CShapeToolBase pointer was stored
// there.
CShapeToolBase *toolOf(CGdiBrushCursorDraw *drawer) {
  return drawer ? static_cast<CShapeToolBase *>(drawer->GetUserData()) : nullptr;
}

void fillFromDrawer(BRUSHSIZEINFO *info, CGdiBrushCursorDraw *drawer) {
  if (CShapeToolBase *tool = toolOf(drawer)) CShapeToolBase::FillBrushSize(tool, *info);
}

// Supplies the colour when Return finishes a shape; without an app or its colour set it is opaque
// black.
uint32_t currentDrawingColour() {
  CBaseApp *app = GetApp();
  CAppColorSet *colours = app ? app->GetColorSlots() : nullptr;
  return colours ? colours->GetCurrentDisplayColor() : 0xFF000000u;
}

}  // namespace

// ---- parameters

CShapeDrawToolParamBase::CShapeDrawToolParamBase(const TOOLKINDINFO *descriptor, const CToolPaneList &panes,
                                                 uint32_t samplingFlags, uint32_t shapeOpFlags)
    : CShapeToolParamBase(descriptor), m_panes(panes) {
  // The three sections that take flags receive them ahead of their defaults. The derived classes
  // hand in the flags that differ between box, line and polyline tools.
  m_sizeRange = GetToolValueRanges().brushSize;
  m_general.SetDefault();
  m_shape.SetFlags(0x20004);
  m_shape.SetDefault();
  m_sampling.SetFlags(samplingFlags);
  m_sampling.SetDefault();
  m_shapeOp.SetFlags(shapeOpFlags);
  m_shapeOp.SetDefault();
}

// The head pane works directly on m_shape, so it is made here and not by the pane list. The caller
// takes over the returned window; if the window cannot be created, the object is freed and null
// comes back.
UCWindow *CShapeDrawToolParamBase::CreatePane(UCWindow *parent, int index) {
  if (index != kHeadPane) return m_panes.CreatePane(this, parent, index);
  auto pane = std::make_unique<CWHeadShapeToolDlg>();
  pane->SetShape(&m_shape);
  pane->SetParam(this);
  if (!pane->Create(parent ? static_cast<HWND>(*parent) : nullptr)) return nullptr;
  return pane.release();
}

void CShapeDrawToolParamBase::AttachPane(UCWindow *dialog, int index) {
  if (index != kHeadPane) {
    m_panes.AttachPane(this, dialog, index);
    return;
  }
  // An existing pane is pointed at this parameter set; a dialog of another type is left alone.
  if (auto *pane = dynamic_cast<CWHeadShapeToolDlg *>(dialog)) {
    pane->SetShape(&m_shape);
    pane->SetParam(this);
  }
}

void CShapeDrawToolParamBase::GetSummaryText(UCString &text, CResourceID &icon) {
  // A ruler has no width of its own to tell.
  if (m_createType != kRuler) {
    // With a length unit set, the size is shown with one decimal; otherwise it is shown as whole
    // pixels at 600 dpi.
    CBaseApp *app = GetApp();
    char buffer[64];
    if (app && app->GetGlobalLengthUnit() != 0)
      std::snprintf(buffer, sizeof buffer, "%.1f", m_general.m_size.GetData());
    else
      std::snprintf(buffer, sizeof buffer, "%d", m_general.m_size.GetAsPixel(600));
    text += buffer;
  }
  switch (m_createType) {
    case kStroke: icon = CResourceID(20191, 1); break;
    case kRuler:
    case kFrameRuler: icon = CResourceID(20193, 1); break;
    case kPanelFolder: icon = CResourceID(20190, 1); break;
    default: break;
  }
}

// The reach is in window pixels; MagnetOf converts it to page units. 0 means no pull.
int CShapeDrawToolParamBase::GetMagnetPixels() const {
  switch (m_magnetPower) {
    case 1: return 8;
    case 2: return 12;
    case 3: return 20;
    default: return 0;
  }
}

// The sections are asked in turn and the first that handles the command ends the search. The ids
// 46100 to 46103 map straight onto the creation type, so 46102 sets 2; their order must match the
// stored values.
int CShapeDrawToolParamBase::DoCommand(PARAM_COMMAND &command) {
  if (m_general.DoCommand(command) || m_shape.DoCommand(command) || m_color.DoCommand(command) ||
      m_sampling.DoCommand(command) || m_shapeOp.DoCommand(command))
    return 1;
  switch (command.id) {
    case 46100:
    case 46101:
    case 46102:
    case 46103: m_createType = static_cast<int32_t>(command.id - 46100); return 1;
    case 46105: m_fillClose = !m_fillClose; return 1;
    default: return 0;
  }
}

int CShapeDrawToolParamBase::CorrectWrongValue() {
  // Results are joined with |= so that each section is corrected even after an earlier one has
  // reported a change. A logical or would skip the rest.
  int n = m_general.CorrectWrongValue();
  n |= m_shape.CorrectWrongValue();
  n |= m_color.CorrectWrongValue();
  n |= m_sampling.CorrectWrongValue();
  n |= m_shapeOp.CorrectWrongValue();
  n |= clampInto(m_magnetPower, 0, 3);
  n |= clampInto(m_createType, 0, 3);
  n |= CorrectBool(m_fillClose);
  // A variant from elsewhere never brings a magnet along.
  if (m_magnetOn) n = 1;
  m_magnetOn = 0;
  return n | CorrectOwn();
}

// Values are taken as they stand in the file; limits are the business of CorrectWrongValue. A
// missing magnet power becomes 2, which is a reach of 12 pixels.
void CShapeDrawToolParamBase::ReadValues(UCPreferenceFile &file) {
  m_general.Load(file);
  m_color.Load(file);
  m_shape.Load(file);
  m_shapeOp.Load(file);
  m_sampling.Load(file);
  readInt(file, "MagnetOn", m_magnetOn, 0);
  readInt(file, "MagnetPower", m_magnetPower, 2);
  readInt(file, "ShapeCreateType", m_createType, 0);
  readInt(file, "FillClose", m_fillClose, 0);
  ReadOwn(file);
}

// The keys have to match those in ReadValues, and the derived class adds its own through WriteOwn.
void CShapeDrawToolParamBase::WriteValues(UCPreferenceFile &file) {
  m_general.Save(file);
  m_color.Save(file);
  m_shape.Save(file);
  m_shapeOp.Save(file);
  m_sampling.Save(file);
  file.SetPreferenceFile("MagnetOn", m_magnetOn);
  file.SetPreferenceFile("MagnetPower", m_magnetPower);
  file.SetPreferenceFile("ShapeCreateType", m_createType);
  file.SetPreferenceFile("FillClose", m_fillClose);
  WriteOwn(file);
}

CShapeFaceToolParamBase::CShapeFaceToolParamBase(const TOOLKINDINFO *descriptor, const CToolPaneList &panes,
                                                 uint32_t samplingFlags)
    : CShapeDrawToolParamBase(descriptor, panes, samplingFlags, 1) {}

CShapeRectToolParam::CShapeRectToolParam(const TOOLKINDINFO *d) : CShapeFaceToolParamBase(d, kFacePanes, 1 | 4) {}
CShapeEllipseToolParam::CShapeEllipseToolParam(const TOOLKINDINFO *d) : CShapeFaceToolParamBase(d, kFacePanes, 1) {}
CShapePolygonToolParam::CShapePolygonToolParam(const TOOLKINDINFO *d)
    : CShapeFaceToolParamBase(d, kPolygonPanes, 1 | 4) {}

void CShapePolygonToolParam::ReadOwn(UCPreferenceFile &file) { readInt(file, "PolyPoints", m_polyPoints, 5); }
void CShapePolygonToolParam::WriteOwn(UCPreferenceFile &file) { file.SetPreferenceFile("PolyPoints", m_polyPoints); }
// The press in CShapePolygonTool uses the same limits of 3 and 32; change both together.
int CShapePolygonToolParam::CorrectOwn() { return clampInto(m_polyPoints, 3, 32); }

CShapeLineToolParamBase::CShapeLineToolParamBase(const TOOLKINDINFO *descriptor, uint32_t samplingFlags)
    : CShapeDrawToolParamBase(descriptor, kLinePanes, samplingFlags, 0) {}

CShapeLineToolParam::CShapeLineToolParam(const TOOLKINDINFO *d) : CShapeLineToolParamBase(d, 1 | 2) {}
CShapeCurveToolParam::CShapeCurveToolParam(const TOOLKINDINFO *d) : CShapeLineToolParamBase(d, 1 | 2) {}
CShapePolylineToolParam::CShapePolylineToolParam(const TOOLKINDINFO *d) : CShapeLineToolParamBase(d, 1 | 2 | 4) {}

void CShapePolylineToolParam::ReadOwn(UCPreferenceFile &file) { readInt(file, "PolySpline", m_polySpline, 0); }
void CShapePolylineToolParam::WriteOwn(UCPreferenceFile &file) { file.SetPreferenceFile("PolySpline", m_polySpline); }
int CShapePolylineToolParam::CorrectOwn() { return CorrectBool(m_polySpline); }

// ---- the base

CShapeToolBase::CShapeToolBase(uint32_t id, int32_t nameId, int32_t iconId) : CTool(id, nameId), m_iconId(iconId) {}

int CShapeToolBase::AllowsBrushResize() {
  CShapeDrawToolParamBase *p = GetShapeParam();
  return p && p->m_createType != CShapeDrawToolParamBase::kRuler;
}

// Hands out a function as an untyped pointer, so whoever calls it must cast it back to exactly the
// signature of fillFromDrawer.
void *CShapeToolBase::GetBrushSizeAccess() { return reinterpret_cast<void *>(&fillFromDrawer); }

// Leaves info untouched if there is no tool or no parameter set. info.length points at the size
// inside the parameter set, so it is valid only as long as that set lives.
void CShapeToolBase::FillBrushSize(CShapeToolBase *tool, BRUSHSIZEINFO &info) {
  CShapeDrawToolParamBase *p = tool ? tool->GetShapeParam() : nullptr;
  if (!p) return;
  info.cursorState = static_cast<int32_t>(tool->GetCursorState());
  info.shapeKind = p->m_shape.m_headType;
  info.viewSize = static_cast<int32_t>(std::lround(p->m_general.m_size.GetAsPixelD(600.0)));
  info.angle = p->m_shape.GetOrientationRadians();
  info.aspect = p->m_shape.m_circleRate / 100.0;
  // Corners count only for head type 2, the polygon; other heads report 0 and the loop copies
  // nothing.
  info.polygonCount = p->m_shape.m_headType == 2 ? p->m_shape.m_cornerCount : 0;
  for (int i = 0; i < info.polygonCount && i < 8; ++i) info.polygon[i] = p->m_shape.m_corners[i];
  info.length = &p->m_general.m_size;
  info.range = p->m_sizeRange;
  info.followsZoom = 0;
  info.changeKind = 1;
}

// Width of the preview line in window pixels. Creation types that draw no line of the pen's width
// are previewed with 1, as is a missing view or parameter set.
int CShapeToolBase::PreviewWidth(CPageView *view) const {
  CShapeDrawToolParamBase *p = GetShapeParam();
  if (!p || !view) return 1;
  if (p->m_createType != CShapeDrawToolParamBase::kStroke && p->m_createType != CShapeDrawToolParamBase::kFrameRuler)
    return 1;
  QVLayer *layer = view->GetCurrentLayer();
  QVPageDocument *page = view->GetDocument();
  const double layerDpi = layer && layer->GetResolution() > 0 ? layer->GetResolution() : 600.0;
  const double pageDpi = page ? page->GetBaseResolution() : layerDpi;
  const double pixels = p->m_general.m_size.GetAsPixelD(layerDpi);
  // A pen of 10 layer pixels at 300 dpi covers 20 on a 600 dpi page, which at a scale of 0.5 is 10
  // in the window. Thinner results are held at 1 so that the preview stays visible.
  return std::max(1, static_cast<int>(pixels * view->GetScale() * pageDpi / layerDpi));
}

// Gives a distance of 0 and the plain flag unless the magnet is on and the current layer is a
// vector layer.
void CShapeToolBase::MagnetOf(CPageView *view, int &distance, uint32_t &flags) const {
  CShapeDrawToolParamBase *p = GetShapeParam();
  QVLayer *layer = view ? view->GetCurrentLayer() : nullptr;
  distance = 0;
  flags = 1;
  if (!p || !p->m_magnetOn || !layer || layer->GetLayerType() != kVectorKind) return;
  const double scale = view->GetScale() > 0 ? view->GetScale() : 1.0;
  // Dividing by the scale keeps the pull the same on screen: 8 pixels at a scale of 0.5 reach 16
  // page units.
  distance = static_cast<int>(p->GetMagnetPixels() / scale);
  flags = 0x2001;
}

// Answers whether a press may begin a shape, with special cases for text editing, layer edit mode
// and ruler folders before the general test of the layer. allowPanelsWithoutTarget is passed as 1
// by the polyline outside text editing, and turns off the balloon rule as well.
int CShapeToolBase::CanStartShape(CPageView *view, uint32_t flags, int allowPanelsWithoutTarget) {
  CShapeDrawToolParamBase *p = GetShapeParam();
  if (!view || !p) return 0;
  CPageDocHandler *handler = view->GetDocHandler();
  QVLayer *layer = view->GetCurrentLayer();
  // Beside an edited balloon only its tails are drawn, with the point tools.
  if (!allowPanelsWithoutTarget && propertyShowsText()) {
    auto *balloon = dynamic_cast<QVTextFrameV4Layer *>(view->GetEditTextLayer());
    return balloon && balloon->GetLayerType() == QVKIND_TEXT_FRAME_V4 && balloon->IsFrameVisible() ? 1 : 0;
  }
  // While a layer is being edited in this mode, it accepts creation type 0 and nothing that makes
  // rulers or panels.
  if (handler && handler->GetEditMode() == 1 && layer == handler->GetEditModeLayer(0) && p->m_createType != 0)
    return 0;
  const int type = p->m_createType;
  // A ruler drawn on a folder goes into the folder's ruler layer. If the folder's rulers are
  // layerized, at least one layer under it must be open for drawing.
  if ((type == 1 || type == 2) && layer && layer->IsBitmapFolderLayer()) {
    if (layer->IsInvisibleRuler()) return 0;
    if (layer->GetLayerizeRuler()) {
      QVLayerArray *array = view->GetLayerArray();
      QVLayerPtrArray lower;
      if (array) array->GetLowerIndentLayer(layer, 0, lower);
      for (int i = 0; i < lower.GetSize(); ++i)
        if (lower[i]->CanDrawing()) return 1;
      return 0;
    }
  }
  // Here the answer is turned round: a panel folder may be started when the view has no target
  // layer.
  if (type == CShapeDrawToolParamBase::kPanelFolder && allowPanelsWithoutTarget) return view->GetTargetLayer() ? 0 : 1;
  return CanEditCurrentLayer(view, flags);
}

void CShapeToolBase::SetCursor(CPageView *view, int, int, UCCursor &cursor) {
  CShapeDrawToolParamBase *p = GetShapeParam();
  QVLayer *layer = view ? view->GetCurrentLayer() : nullptr;
  if (!view || !view->GetDocument() || !p) {
    LoadToolCursor(cursor, 126);
    return;
  }
  int id = 126;
  switch (p->m_createType) {
    // Type 0 shows the ruler cursor on a ruler layer, since CommitInto makes a ruler there
    // whatever the type says.
    case 0: id = layer && layer->GetLayerType() == kRulerKind ? 1108 : 126; break;
    case 1: id = 1108; break;
    case 2: id = layer && layer->GetLayerType() == kRulerKind ? 1108 : 1109; break;
    default: id = 1110; break;
  }
  LoadToolCursor(cursor, id);
}

void CShapeToolBase::StartShape(const TOOL_EVENT &e) {
  CPageView *view = e.view;
  CShapeOp *op = GetShapeOp();
  CShapeDrawToolParamBase *p = GetShapeParam();
  if (!view || !op || !p) return;
  CSnapSymmetry::Get().Update(view);
  // Symmetry belongs to strokes; rulers, frames and panels are made once.
  op->symmetric = p->m_createType == CShapeDrawToolParamBase::kStroke;
  if (CPageDocHandler *handler = view->GetDocHandler()) handler->ClearVectorSelection(1);
  op->Reset();
  // The width depends on layer, page and scale, so it is set anew for each shape.
  op->SetPreviewWidth(PreviewWidth(view));
}

// Nothing thrown while committing gets past this method to the event handlers.
void CShapeToolBase::Commit(CPageView *view, uint32_t colour) {
  UCWaitCursor wait;
  try {
    CommitInto(view, colour);
  } catch (...) {
    // A failed commit leaves the page as it was drawn so far; the gesture ends.
  }
  // Runs after success and failure alike, so the tool does not keep the points of a shape that
  // could not be drawn.
  if (CShapeOp *op = GetShapeOp()) op->Reset();
  if (view) ReleaseCapture(view);
}

// info.head points into p, so p must outlive the use of the result.
SHAPE_DRAW_INFO CShapeToolBase::DrawInfo(CShapeDrawToolParamBase *p, uint32_t colour) {
  SHAPE_DRAW_INFO info;
  info.width = p->m_general.m_size;
  info.head = &p->m_shape;
  info.fill = p->m_fillClose;
  info.sharpCorner = p->m_sampling.m_sharpCorner;
  info.frame = p->m_createType == CShapeDrawToolParamBase::kFrameRuler ? 1 : 0;
  info.colour = colour;
  info.opacity = p->m_color.m_opacity;
  return info;
}

// Chooses the target, has the operation draw into it, then records the undo and refreshes the
// views. The ways are a balloon tail, a new panel folder, a ruler and plain ink. Without an
// operation, parameters, page or history it does nothing.
void CShapeToolBase::CommitInto(CPageView *view, uint32_t colour) {
  CShapeOp *op = GetShapeOp();
  CShapeDrawToolParamBase *p = GetShapeParam();
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  CDoManager *history = handler ? handler->GetDoManager() : nullptr;
  if (!op || !p || !page || !history) return;
  const int type = p->m_createType;
  int rulerMode = type == CShapeDrawToolParamBase::kRuler || type == CShapeDrawToolParamBase::kFrameRuler;
  const int frameMode = type == CShapeDrawToolParamBase::kPanelFolder;
  QVLayerArray *layers = page->GetLayerArray();
  QVLayer *current = page->GetCurrentLayer();
  QVLayer *target = current;
  // Both hold what is not yet handed over, so an early return or an exception frees it.
  std::unique_ptr<QVLayer> folder;
  std::unique_ptr<CDoItemRestoreLayer> added;
  QVLayer *addedRuler = nullptr;

  if (propertyShowsText()) {
    // A tail of the edited balloon: the editing's own undo takes it, the page's history does not.
    QVLayer *edited = view->GetEditTextLayer();
    UCRect drawn;
    // An empty result ends here, with neither an undo entry nor a redraw.
    if (!edited || !op->Commit(&drawn, edited, view, SHAPE_DRAW_INFO(DrawInfo(p, colour)))) return;
    if (!drawn.IsRectEmpty()) {
      CPageViewRefresh refresh(view);
      refresh.BeginMode(1, 0);
      refresh.AddRect(drawn);
    }
    return;
  }
  if (frameMode) {
    // The folder is named after the stored layer property, or "Frame" if that is empty, and the
    // name is then made unique. The folder stays out of the page until the shape has been drawn,
    // so giving up just frees it.
    _LAYER_PROP prop;
    if (QVMain *core = QVMain::GetMain()) core->GetLayerProperty(prop, 273);
    UCString name = prop.name.IsEmpty() ? UCString("Frame") : prop.name;
    view->GetUniqueLayerName(name);
    folder.reset(page->CreateNewLayer(0, 0, 8, page->GetBaseResolution(), name, kFrameFolderKind, 0));
    if (!folder) return;
    target = folder.get();
  } else if (rulerMode && current && current->IsBitmapFolderLayer()) {
    // A ruler drawn on a bitmap folder belongs in the ruler layer under it, which is made on first
    // need.
    auto *bitmapFolder = dynamic_cast<QVBitmapFolderLayer *>(current);
    QVLayer *ruler = bitmapFolder ? bitmapFolder->GetRulerLayer(layers, 0) : nullptr;
    if (!ruler) {
      ruler = current->CreateLowerRuler(kRulerKind);
      if (!ruler) return;
      const int index = layers->GetIndex(current);
      page->InsertLayer(ruler, index, 0);
      // The folder stays the current layer although the ruler goes into the new one.
      page->SetCurrentLayer(current);
      addedRuler = ruler;
      added.reset(CDoItemRestoreLayer::CreateAdded(handler, ruler, nullptr));
    }
    target = ruler;
  }
  if (!target) return;
  // Ruler and frame line layers take rulers, even when the tool is set to draw strokes.
  if (target->GetLayerType() == kRulerKind || target->GetLayerType() == kFrameLineKind) rulerMode = 1;
  // A layer that keeps no rulers takes the shape as ink: its undo and the handler's backup must follow.
  if (rulerMode && !target->IsRulerFunction()) rulerMode = 0;

  const SHAPE_DRAW_INFO info = DrawInfo(p, colour);

  std::unique_ptr<CDoItemRuler> rulerItem;
  if (rulerMode && !frameMode) {
    // Made before the drawing so that it can hold the earlier state; SaveAfter adds the later one.
    rulerItem = std::make_unique<CDoItemRuler>(handler, target);
    rulerItem->SetNameById(GetNameID());
  }
  UCRect changed;
  int drawn = 0;
  try {
    drawn = op->Commit(&changed, target, view, info);
  } catch (...) {
    // Takes the ruler layer made for this shape out again before the error travels on to Commit.
    if (addedRuler) layers->Delete(layers->GetIndex(addedRuler), 1);
    throw;
  }
  if (!drawn) {
    // Nothing drawn leaves no trace: not even the ruler layer made for it.
    if (addedRuler) {
      added.reset();
      layers->Delete(layers->GetIndex(addedRuler), 1);
      page->SetCurrentLayer(current);
    }
    return;
  }

  if (frameMode) {
    auto *frames = dynamic_cast<QVFrameFolderLayer *>(target);
    if (frames) {
      frames->CalcFrameArea();
      frames->FolderClose(0);
    }
    QVLayerPtrArray list;
    // The folder comes first in the list and its raster layers follow; they are inserted and
    // recorded in this order.
    list.Add(target);
    QVLayerPtrArray lower;
    target->CreateLowerRaster(lower, kRulerKind);
    const int oldIndent = target->GetPaletteIndent();
    const int index = view->GetNewLayerIndex(target, 0, layers);
    // Finding the place can change the folder's indent. If it goes from 0 to 1, each lower layer
    // moves in by 1 too, so that it stays inside the folder.
    const int shift = target->GetPaletteIndent() - oldIndent;
    for (int i = 0; i < lower.GetSize(); ++i) {
      if (shift) lower[i]->SetPaletteIndent(lower[i]->GetPaletteIndent() + shift);
      list.Add(lower[i]);
    }
    // The page takes the folder over with InsertLayer, so the smart pointer has to let go first.
    folder.release();
    page->InsertLayer(list, index, 1);
    handler->BackupLayer(target, 1);
    auto *group = new CDoItemMulti(handler);
    group->SetNameById(kPanelFolderUndoName);
    try {
      CDoItemRestoreLayer::RecordAddedLayers(handler, list, group, 1);
    } catch (...) {
      // The group is deleted here just when recording fails; after success it is no longer this
      // method's to free.
      delete group;
      throw;
    }
    handler->UpdateAllViews(0, 0x30000, nullptr);
  } else if (rulerMode) {
    target->PushModify();
    rulerItem->SaveAfter();
    // A new ruler layer and the ruler in it form one undo step, with the layer as the first child.
    if (added) {
      auto *group = new CDoItemMulti(handler);
      group->SetNameById(GetNameID());
      group->AddChild(added.release());
      group->AddChild(rulerItem.release());
      history->AddItem(group);
    } else {
      history->AddItem(rulerItem.release());
    }
    target->PushModify();
    // With no area reported, all views are updated; otherwise the changed rectangle is enough.
    if (changed.IsRectEmpty()) {
      handler->UpdateAllViews(246, 0x10000, nullptr);
    } else {
      CPageViewRefresh refresh(view);
      refresh.BeginMode(1, 0);
      refresh.AddRect(changed);
    }
    // A new ruler is switched on for snapping at once, except while the shape follows a
    // perspective ruler.
    if (!op->IsPerspectiveActive()) {
      view->SetSnapRulerLayer(1);
      if (CPageWindow *window = GetActivePageWindow()) window->UpdateViewControls();
    }
  } else {
    // The drawn area is in page coordinates, but undo stores the layer's. Vector layers count in
    // sixteenths of a pixel, so an edge at 10 is recorded as 160.
    const UCRect layerRect = target->PageToLayer(changed);
    if (target->GetLayerType() == kVectorKind) {
      auto *vector = dynamic_cast<QVVectorV4Layer *>(target);
      if (vector) CDoItemVector::Record(view, vector, UCRect(layerRect.left * 16, layerRect.top * 16,
                                                              layerRect.right * 16, layerRect.bottom * 16),
                                        GetNameID());
    } else {
      CDoItemBitmapLayer::Record(view, target, layerRect, GetNameID());
    }
    CPageViewRefresh refresh(view);
    refresh.BeginMode(1, 0);
    QVMain *core = QVMain::GetMain();
    // If centre lines are shown, the refresh is told to render the layers again.
    if (target->GetLayerType() == kVectorKind && core && core->m_vectorSetting && core->m_vectorSetting->IsCenterLine())
      refresh.renderLayers = 1;
    refresh.AddRect(changed);
  }
  RedrawNavigator(changed);
}

// ---- box tools

int CShapeFaceToolBase::GetHintText(UCString &text) {
  AppendKeyHint1(text, 1, 6425);
  AppendKeyHint3(text, 5, 6431);
  AppendKeyHint2(text, 2, 6416);
  return 1;
}

const CShapeOpParam *CShapeFaceToolBase::FaceOptions() const {
  CShapeDrawToolParamBase *p = GetShapeParam();
  return p ? &p->m_shapeOp : nullptr;
}

// A press normally starts a shape. While the picking phase runs, the press belongs to it and, if
// accepted, commits the shape.
void CShapeFaceToolBase::OnLButtonDown(const TOOL_EVENT &e) {
  Initialize();
  CTool::OnLButtonDown(e);
  CPageView *view = e.view;
  if (!view) return;
  if (m_rotating) {
    if (TakeRotationClick(view)) Commit(view, e.color);
    return;
  }
  StartShape(e);
  CShapeDrawToolParamBase *p = GetShapeParam();
  int distance = 0;
  uint32_t flags = 1;
  MagnetOf(view, distance, flags);
  // Control draws from the centre whatever the option says; without the key the option decides.
  m_op->fromCentre = ulGetKeyState(VK_CONTROL) ? 1 : (p ? p->m_shapeOp.m_startCenter : 0);
  UCPoint at = e.page;
  m_op->Begin(view, at, flags, view->GetCurrentLayer(), distance, 1);
  // The capture marks a running gesture: drag and release do nothing without it.
  view->SetCapture(nullptr);
}

void CShapeFaceToolBase::OnLButtonDrag(const TOOL_EVENT &e) {
  CTool::OnLButtonDrag(e);
  CPageView *view = e.view;
  if (m_swallowGesture || m_rotating || !view || !view->IsCaptured(nullptr) || !m_op->IsTargetValid(view)) return;
  UCPoint moved;
  // After scrolling, the old band is taken away before the new one is drawn at the moved position.
  if (AutoScroll(moved, view, nullptr)) m_op->DrawRubberBand(view, 0, 0, 1);
  UCPoint end;
  EndPointOf(end, e);
  const UCPoint w = ShapeWindowPoint(view, end);
  m_op->DrawRubberBand(view, w.x, w.y, 0);
  UCPoint start;
  m_op->GetStartInWindow(start, view);
  UpdateNavigatorInfo(&start, &w);
}

void CShapeFaceToolBase::OnLButtonUp(const TOOL_EVENT &e) {
  CTool::OnLButtonUp(e);
  CPageView *view = e.view;
  if (m_swallowGesture) {
    // The release that belongs to a swallowed press ends the capture and draws nothing.
    m_swallowGesture = 0;
    if (view) ReleaseCapture(view);
    return;
  }
  if (m_rotating || !view || !view->IsCaptured(nullptr) || !m_op->IsTargetValid(view)) return;
  UCPoint end;
  EndPointOf(end, e);
  m_op->SetEndPoint(end, view);
  CShapeDrawToolParamBase *p = GetShapeParam();
  // A box under the limit of 3 counts as a click: the band goes and the operation is reset without
  // a commit.
  if (!m_op->IsBigEnough(view, 3)) {
    m_op->DrawRubberBand(view, 0, 0, 1);
    ReleaseCapture(view);
    m_op->Reset();
    return;
  }
  // Candidates come in twos, so more than 2 means at least two quadrilaterals to choose from. The
  // capture is kept while the pointer picks one.
  if (m_op->IsPerspectiveActive() && m_op->GetCandidateCount() > 2) {
    m_rotating = 1;
    m_rotationPending = 0;
    return;
  }
  // Rotation is offered outside perspective only; there the corners are fixed by the vanishing
  // points.
  if (!m_op->IsPerspectiveActive() && p && p->m_shapeOp.m_enableRotate) {
    m_rotating = m_rotationPending = 1;
    return;
  }
  m_op->DrawRubberBand(view, 0, 0, 1);
  ReleaseCapture(view);
  Commit(view, e.color);
}

void CShapeFaceToolBase::OnPointerMove(const TOOL_EVENT &e) {
  CTool::OnPointerMove(e);
  if (!m_rotating || !m_op || !e.view) return;
  // The same phase flag serves two purposes, and the perspective state tells which one the pointer
  // now steers.
  if (m_op->IsPerspectiveActive()) {
    m_op->PickPerspectiveQuad(e.view, e.window.x, e.window.y);
    return;
  }
  TrackShapeRotation(*m_op, e, m_rotationPending, FaceOptions());
}

// During the picking phase Return commits the shape as shown, while Escape and Backspace drop it.
// Other keys leave the phase running.
void CShapeFaceToolBase::OnKeyDown(const TOOL_EVENT &e) {
  CTool::OnKeyDown(e);
  if (!m_rotating) return;
  if (e.key != VK_ESCAPE && e.key != VK_BACK && e.key != VK_RETURN) return;
  // Cleared before the target is checked, so the phase ends even if its view has gone.
  m_rotating = m_rotationPending = 0;
  if (!m_op->IsTargetValid(e.view)) return;
  if (e.key == VK_RETURN) {
    ReleaseCapture(e.view);
    Commit(e.view, currentDrawingColour());
    return;
  }
  m_op->DrawRotated(e.view, m_op->GetRotation(), 1);
  ReleaseCapture(e.view);
  m_op->Reset();
}

CShapeRectTool::CShapeRectTool() : CShapeFaceToolBase(ToolFourCC("RECT"), 6004, 20125) {}
CToolParam *CShapeRectTool::CreateParam() { return new CShapeRectToolParam(FindToolKindInfo(m_info.id)); }

CShapeEllipseTool::CShapeEllipseTool() : CShapeFaceToolBase(ToolFourCC("ELPS"), 6005, 20126) { m_faceKind = 1; }
CToolParam *CShapeEllipseTool::CreateParam() { return new CShapeEllipseToolParam(FindToolKindInfo(m_info.id)); }

CShapePolygonTool::CShapePolygonTool() : CShapeFaceToolBase(ToolFourCC("PLGN"), 6006, 20127) { m_faceKind = 2; }
CToolParam *CShapePolygonTool::CreateParam() { return new CShapePolygonToolParam(FindToolKindInfo(m_info.id)); }

void CShapePolygonTool::OnLButtonDown(const TOOL_EVENT &e) {
  Initialize();
  auto *p = dynamic_cast<CShapePolygonToolParam *>(m_param);
  // Set while idle only: the click that ends a rotation must not change the number of corners.
  // Initialize has to run first because m_op is used here ahead of the base class.
  if (IsIdle() && p) m_op->vertexCount = std::clamp<int32_t>(p->m_polyPoints, 3, 32);
  CShapeFaceToolBase::OnLButtonDown(e);
}

// ---- point tools

int CShapeLineToolBase::GetHintText(UCString &text) {
  AppendKeyHint1(text, 1, 6024);
  AppendKeyHint3(text, 3, 6420);
  AppendKeyHint3(text, 5, 6431);
  AppendKeyHint2(text, 2, 6415);
  return 1;
}

// The operation is made on first use and kept until Terminate. The press handlers call this before
// they touch m_op.
void CShapeLineToolBase::Initialize() {
  if (!m_op) m_op.reset(CreateOp());
}

void CShapeLineToolBase::Terminate() { m_op.reset(); }

int CShapeLineToolBase::CanStart(CPageView *view) { return CanStartShape(view, 7, 0); }

// The polyline draws where the box tools do: on panel borders too.
int CShapePolylineTool::CanStart(CPageView *view) {
  // The balloon rule in CanStartShape applies only when its last argument is 0, so text editing
  // takes the way of the other point tools.
  if (view && propertyShowsText()) return CShapeLineToolBase::CanStart(view);
  return CanStartShape(view, 15, 1);
}

// Hands the options to the operation, begins it and adds the pressed point as the first one. Line,
// curve and polyline all start here.
void CShapeLineToolBase::StartLine(const TOOL_EVENT &e) {
  CPageView *view = e.view;
  CShapeDrawToolParamBase *p = GetShapeParam();
  if (!view || !p) return;
  StartShape(e);
  int curve = 0, closed = 0;
  GetLineOptions(curve, closed);
  // A taper that is switched off is passed as length zero.
  const UCLength none(0, 2);
  m_op->SetLineParams(curve, closed, p->m_sampling.m_taperIn ? p->m_sampling.m_taperInLength : none,
                      p->m_sampling.m_taperOut ? p->m_sampling.m_taperOutLength : none, p->m_shapeOp.m_angleLock,
                      p->m_shapeOp.m_angleLockStep);
  int distance = 0;
  uint32_t flags = 1;
  MagnetOf(view, distance, flags);
  UCPoint at = e.page;
  m_op->Begin(view, at, flags, view->GetCurrentLayer(), distance, 1);
  view->SetCapture(nullptr);
  m_op->AddPoint(at, 0);
}

void CShapeLineToolBase::OnLButtonDown(const TOOL_EVENT &e) {
  Initialize();
  CTool::OnLButtonDown(e);
  StartLine(e);
}

void CShapeLineToolBase::OnLButtonDrag(const TOOL_EVENT &e) {
  CTool::OnLButtonDrag(e);
  CPageView *view = e.view;
  if (!view || !view->IsCaptured(nullptr) || !m_op->IsTargetValid(view)) return;
  UCPoint moved;
  if (AutoScroll(moved, view, nullptr)) m_op->Redraw(view);
  UCPoint at = e.page;
  // The angle is locked in page coordinates before the conversion to the window, so the band shows
  // the line that would be drawn.
  m_op->LockAngle(at, view, 1);
  const UCPoint w = ShapeWindowPoint(view, at);
  m_op->DrawRubberBand(view, w.x, w.y, 0);
  UCPoint start;
  view->PageToWindowPoint(start, m_op->GetStartPoint().x, m_op->GetStartPoint().y);
  UpdateNavigatorInfo(&start, &w);
}

// Line: the release draws it.
CShapeLineTool::CShapeLineTool() : CShapeLineToolBase(ToolFourCC("LINE"), 6003, 20121) {}
CToolParam *CShapeLineTool::CreateParam() { return new CShapeLineToolParam(FindToolKindInfo(m_info.id)); }

void CShapeLineTool::OnLButtonUp(const TOOL_EVENT &e) {
  CTool::OnLButtonUp(e);
  CPageView *view = e.view;
  if (!view || !view->IsCaptured(nullptr) || !m_op->IsTargetValid(view)) return;
  UCPoint at = e.page;
  // Locked the same way as during the drag, so the finished line matches its preview.
  m_op->LockAngle(at, view, 1);
  m_op->SetEndPoint(at, view);
  m_op->DrawRubberBand(view, 0, 0, 1);
  ReleaseCapture(view);
  // A point on the start adds nothing: a line without length draws nothing.
  if (!m_op->AddPoint(at, 0)) {
    m_op->Reset();
    return;
  }
  Commit(view, e.color);
}

// Curve: a line, then a click that bends it.
CShapeCurveTool::CShapeCurveTool() : CShapeLineToolBase(ToolFourCC("CURV"), 6008, 20122) {}
CToolParam *CShapeCurveTool::CreateParam() { return new CShapeCurveToolParam(FindToolKindInfo(m_info.id)); }

// Between the release and the bending click the tool is busy although no button is down.
int CShapeCurveTool::IsIdle() { return CTool::IsIdle() && !m_bending && !m_swallowGesture; }

// Second half of the curve: the pointer's position becomes the control point between the two ends.
// The band is removed first, and the phase is over before the commit starts.
void CShapeCurveTool::Bend(CPageView *view, const UCPoint &page, uint32_t colour) {
  m_op->DrawRubberBand(view, 0, 0, 1);
  m_op->InsertControlPoint(page);
  m_bending = 0;
  Commit(view, colour);
}

void CShapeCurveTool::StopBending(CPageView *view) {
  // The flags fall before the target is checked, so a lost view cannot leave the tool waiting for
  // a click.
  m_bending = 0;
  m_swallowGesture = 0;
  if (!m_op->IsTargetValid(view)) return;
  ReleaseCapture(view);
  m_op->DrawRubberBand(view, 0, 0, 1);
  m_op->Reset();
}

// The first press starts the line and the second one bends it. The second has already committed
// the curve, so its drag and release are swallowed.
void CShapeCurveTool::OnLButtonDown(const TOOL_EVENT &e) {
  Initialize();
  if (!m_bending) {
    CShapeLineToolBase::OnLButtonDown(e);
    return;
  }
  CTool::OnLButtonDown(e);
  if (!m_op->IsTargetValid(e.view)) {
    m_bending = 0;
    return;
  }
  Bend(e.view, e.page, e.color);
  m_swallowGesture = 1;
}

void CShapeCurveTool::OnLButtonDrag(const TOOL_EVENT &e) {
  if (m_swallowGesture) {
    CTool::OnLButtonDrag(e);
    return;
  }
  CShapeLineToolBase::OnLButtonDrag(e);
}

void CShapeCurveTool::OnLButtonUp(const TOOL_EVENT &e) {
  CTool::OnLButtonUp(e);
  CPageView *view = e.view;
  if (m_swallowGesture) {
    m_swallowGesture = 0;
    if (view) ReleaseCapture(view);
    return;
  }
  if (m_bending || !view || !view->IsCaptured(nullptr) || !m_op->IsTargetValid(view)) return;
  UCPoint at = e.page;
  m_op->SetEndPoint(at, view);
  m_op->DrawRubberBand(view, 0, 0, 1);
  m_op->LockAngle(at, view, 1);
  // An end point that is not accepted, such as one on the start, leaves no line to bend, and the
  // gesture is dropped. Otherwise the capture stays for the bending phase.
  if (m_op->AddPoint(at, 0)) {
    const UCPoint w = ShapeWindowPoint(view, at);
    m_op->DrawRubberBand(view, w.x, w.y, 0);
    m_bending = 1;
  } else {
    m_op->Reset();
    ReleaseCapture(view);
  }
}

void CShapeCurveTool::OnRButtonDown(const TOOL_EVENT &e) {
  if (m_bending) StopBending(e.view);
}

// While bending, the band follows the pointer with no button held and previews the curve.
void CShapeCurveTool::OnPointerMove(const TOOL_EVENT &e) {
  CTool::OnPointerMove(e);
  if (!m_bending || !e.view) return;
  m_op->DrawRubberBand(e.view, e.window.x, e.window.y, 0);
}

void CShapeCurveTool::OnKeyDown(const TOOL_EVENT &e) {
  CTool::OnKeyDown(e);
  if (!m_bending || !m_op->IsTargetValid(e.view)) return;
  switch (e.key) {
    case VK_ESCAPE:
    case VK_BACK: StopBending(e.view); break;
    // Return bends the line at the pointer's present position, just as a click there would.
    case VK_RETURN: Bend(e.view, e.page, currentDrawingColour()); break;
    default: break;
  }
}

// Polyline: clicks add corners until it closes or ends.
CShapePolylineTool::CShapePolylineTool() : CShapeLineToolBase(ToolFourCC("PLLN"), 6007, 20123) {}
CToolParam *CShapePolylineTool::CreateParam() { return new CShapePolylineToolParam(FindToolKindInfo(m_info.id)); }

int CShapePolylineTool::IsIdle() { return CTool::IsIdle() && !m_inProgress; }

// Type 1 makes an open line and type 3 a closed one whatever the setting says; for the others the
// fill and close setting decides.
void CShapePolylineTool::GetLineOptions(int &curve, int &closed) const {
  auto *p = dynamic_cast<CShapePolylineToolParam *>(m_param);
  curve = p ? p->m_polySpline : 0;
  const int type = p ? p->m_createType : 0;
  closed = type == 1 ? 0 : type == 3 ? 1 : (p ? p->m_fillClose : 0);
}

// Common end for clicks, double click and Return. The running state, the scroll helper and the
// snapping are stopped before the commit.
void CShapePolylineTool::Finish(CPageView *view, uint32_t colour) {
  m_inProgress = 0;
  m_follow.Stop();
  EndShapeSnap();
  ReleaseCapture(view);
  Commit(view, colour);
}

void CShapePolylineTool::OnLButtonDown(const TOOL_EVENT &e) {
  Initialize();
  CPageView *view = e.view;
  if (!m_inProgress) {
    CTool::OnLButtonDown(e);
    StartLine(e);
    m_inProgress = 1;
    return;
  }
  CTool::OnLButtonDown(e);
  // While the view is being scrolled, a press moves the page and must not add a corner.
  if (m_follow.IsScrolling()) {
    m_follow.Press(e.window);
    return;
  }
  if (!m_op->IsTargetValid(view)) {
    m_inProgress = 0;
    m_follow.Stop();
    return;
  }
  UCPoint at = e.page;
  m_op->LockAngle(at, view, 0);
  UCPoint first;
  // A click on the first point closes the line and finishes it. This is tested before the last
  // point, whose hit finishes the line as it stands.
  if (m_op->HitFirstPoint(first, view, at)) {
    m_op->DrawRubberBand(view, 0, 0, 1);
    m_op->Redraw(view);
    m_op->SetClosed(1);
    Finish(view, e.color);
    return;
  }
  // The hit test gets a copy, so the corner added below keeps the position that was clicked.
  UCPoint last = at;
  if (m_op->HitLastPoint(view, last)) {
    m_op->DrawRubberBand(view, 0, 0, 1);
    m_op->Redraw(view);
    Finish(view, e.color);
    return;
  }
  m_op->AddPoint(at, 0);
  const UCPoint w = ShapeWindowPoint(view, at);
  m_op->DrawRubberBand(view, w.x, w.y, 0);
}

void CShapePolylineTool::OnLButtonDrag(const TOOL_EVENT &e) {
  CTool::OnLButtonDrag(e);
  CPageView *view = e.view;
  if (!m_inProgress || !view) return;
  if (m_follow.IsScrolling()) {
    m_follow.Drag(view, e.window, *m_op);
    return;
  }
  if (!view->IsCaptured(nullptr) || !m_op->IsTargetValid(view)) return;
  UCPoint moved;
  if (AutoScroll(moved, view, nullptr)) m_op->Redraw(view);
  UCPoint at = e.page;
  // The hit test is called for its effect on the position; whether it hit does not matter here.
  m_op->HitLastPoint(view, at);
  m_op->LockAngle(at, view, 1);
  const UCPoint w = ShapeWindowPoint(view, at);
  m_op->DrawRubberBand(view, w.x, w.y, 0);
}

// A release does not end the polyline. It records the end point, and the line waits for the next
// click.
void CShapePolylineTool::OnLButtonUp(const TOOL_EVENT &e) {
  CTool::OnLButtonUp(e);
  CPageView *view = e.view;
  if (!m_inProgress || m_follow.IsScrolling() || !view || !view->IsCaptured(nullptr)) return;
  UCPoint at = e.page;
  m_op->HitLastPoint(view, at);
  m_op->SetEndPoint(at, view);
}

// No corner is added here, as the first press of the pair has already been handled as a click.
void CShapePolylineTool::OnDoubleClick(const TOOL_EVENT &e) {
  if (!m_inProgress || !m_op->IsTargetValid(e.view)) return;
  m_op->DrawRubberBand(e.view, 0, 0, 1);
  m_op->Redraw(e.view);
  Finish(e.view, e.color);
}

void CShapePolylineTool::RemovePoint(CPageView *view, const UCPoint &window) {
  // Removing fails when no line is left to continue, which ends the polyline without a commit.
  if (!m_op->RemoveLastPoint(view, window.x, window.y)) {
    if (view) ReleaseCapture(view);
    m_inProgress = 0;
    m_follow.Stop();
  }
}

void CShapePolylineTool::OnRButtonUp(const TOOL_EVENT &e) {
  if (!m_inProgress) return;
  if (!m_op->IsTargetValid(e.view)) {
    m_inProgress = 0;
    return;
  }
  RemovePoint(e.view, e.window);
}

void CShapePolylineTool::OnPointerMove(const TOOL_EVENT &e) {
  CTool::OnPointerMove(e);
  CPageView *view = e.view;
  if (!m_inProgress || !view || !m_op->IsTargetValid(view)) return;
  // With the scroll key held the pointer steers the page, so the band stays where it is.
  if (m_follow.ReadScrollKey()) return;
  TrackPolylinePointer(*this, *m_op, e);
}

void CShapePolylineTool::OnKeyDown(const TOOL_EVENT &e) {
  CTool::OnKeyDown(e);
  if (!m_inProgress) return;
  CPageView *view = e.view;
  if (!m_op->IsTargetValid(view)) {
    m_inProgress = 0;
    m_follow.Stop();
    return;
  }
  switch (e.key) {
    case VK_ESCAPE:
    case VK_BACK: RemovePoint(view, e.window); break;
    // Return ends the line at the pointer. On the first point it closes; elsewhere the position is
    // added as the last corner before the commit.
    case VK_RETURN: {
      m_op->DrawRubberBand(view, 0, 0, 1);
      m_op->Redraw(view);
      UCPoint at = e.page;
      m_op->LockAngle(at, view, 0);
      UCPoint first;
      if (m_op->HitFirstPoint(first, view, at)) {
        m_op->SetClosed(1);
      } else {
        m_op->HitLastPoint(view, at);
        m_op->AddPoint(at, 0);
      }
      Finish(view, currentDrawingColour());
      break;
    }
    default: break;
  }
}

int CShapePolylineTool::DoCommand(uint32_t id) {
  // A zoom command taken while the line is in progress is finished here; the others go to the base
  // class.
  if (m_follow.ZoomCommand(m_op.get(), m_inProgress, id)) return 0;
  return CTool::DoCommand(id);
}

void CShapePolylineTool::OnWheel(const TOOL_EVENT &e) { m_follow.Wheel(e, m_inProgress); }

void CShapePolylineTool::OnViewChanged(const TOOL_EVENT &e) {
  if (!m_follow.TakeViewChange(e, m_op.get())) return;
  // The preview width depends on the scale, so it is worked out again before the points are
  // redrawn after a zoom.
  m_op->SetPreviewWidth(PreviewWidth(e.view));
  m_op->Redraw(e.view);
}

void CShapePolylineTool::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  // Scrolling has its own cursor, which goes before the one for the creation type.
  if (m_follow.IsScrolling()) {
    LoadToolCursor(cursor, 136);
    return;
  }
  CShapeToolBase::SetCursor(view, x, y, cursor);
}
