/*
 * Applies recorded selection steps to a page and moves its selected layers by a recorded distance.
 * The commands take the record from the context; for selections, deselect mode is handled at once
 * and other modes go through the virtual Replay to an apply function, which can also be called
 * with no command context. Face and line shapes meet in applyShape, which brackets the change with
 * an undo record and notes the step only when something changed. Recorded positions are
 * millimetres and become pixels at the page's base resolution before use.
 */
#include "app/commands/toolreplaycommands.h"

#include <cmath>
#include <memory>

#include "app/commands/commandfactory.h"
#include "app/commands/commandtable.h"
#include "app/commands/editsupport.h"
#include "app/commands/selectcommands.h"
#include "app/commands/toolreplaydata.h"
#include "app/history/doitem.h"
#include "app/history/doitemmove.h"
#include "app/history/doitemselectarea.h"
#include "app/history/domanager.h"
#include "app/tools/brushparam.h"
#include "app/tools/shapeop.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/length/uclength.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"

namespace {

enum : int { kNameDeselect = 5201, kNameLayerMove = 6018 };
// Indexed by a record's mode, 0 to 4; GetName checks that range before it reads here.
const int kModeTexts[5] = {7406, 7407, 7408, 7409, 7410};

// Each pointer is looked up through the one before and stays null when that one is, so a caller
// that has found area or page set may use view and handler without testing them.
struct ApplyPage {
  explicit ApplyPage(CPageEditView *v) : view(v) {
    handler = view ? view->GetDocHandler() : nullptr;
    page = handler ? handler->GetPageDocument() : nullptr;
    area = handler ? handler->GetSelectArea() : nullptr;
  }
  CPageEditView *view;
  CPageDocHandler *handler = nullptr;
  QVPageDocument *page = nullptr;
  CSelectArea *area = nullptr;
};

// The same resolution must go in and come out: 25.4 mm at 150 dpi is about 150 pixels.
int toPixel(double millimetres, double resolution) { return UCLength(millimetres, 2, resolution).GetAsPixel(resolution); }

// While the table records, a record of the step's own command goes to it.
void recordApplied(const COMMAND_CONTEXT *context, int32_t id, const CCommandDataBase &record) {
  // The apply functions default to a null context, in which case nothing is recorded.
  if (!context || !context->table || !context->table->IsRecording()) return;
  // This command is made only so that its CreateData yields a record of the class belonging to id.
  // The caller's record is copied into it, since callers pass references to records they keep.
  // With no command or no data the step is still recorded, with a null record.
  std::unique_ptr<CCommandBase> command(CreateCommand(id));
  CCommandDataBase *copy = command ? command->CreateData() : nullptr;
  if (copy) copy->CopyFrom(record);
  context->table->RecordStep(id, copy);
}

// Carries over only the fill settings; mode, shrinkType and antiAlias go to ApplyToSelection as
// separate arguments.
CFloodParam floodOf(const CCommandToolSelectData &r) {
  CFloodParam f;
  f.m_referMultiLayer = r.referMultiLayer;
  f.m_referLayerType = r.referLayerType;
  f.m_notReferDraft = r.notReferDraft;
  f.m_vectorCenter = r.vectorCenter;
  f.m_notReferText = r.notReferText;
  f.m_useFrame = r.useFrame;
  f.m_closeGapUse = r.closeGapUse;
  f.m_closeGap = r.closeGapWidth;
  f.m_expandUse = r.expandUse;
  f.m_expand = r.expandWidth;
  return f;
}

// Applies the shape inside a selection record named nameId; records the step as stepId.
int applyShape(const ApplyPage &p, CShapeOp &shape, const CCommandToolSelectData &record, int nameId, int32_t stepId,
               const COMMAND_CONTEXT *context) {
  CFloodParam flood = floodOf(record);
  // Must be opened before the shape touches the selection. It is ended below if the selection
  // changed, and dropped if the shape did nothing or threw.
  CDoItemSelectArea *undo = BeginSelectionRecord(p.handler, p.area, nameId);
  UCRect changed;
  int done = 0;
  try {
    done = shape.ApplyToSelection(&changed, p.view, SelectModeToCombine(record.mode), record.shrinkType, &flood,
                                  record.antiAlias);
  } catch (...) {
    DropSelectionRecord(p.area, undo);
    throw;
  }
  // A shape that changes nothing still answers 1, so its replay counts as done, but it leaves no
  // undo entry, no recorded step and no view update.
  if (!done) {
    DropSelectionRecord(p.area, undo);
    return 1;
  }
  recordApplied(context, stepId, record);
  EndSelectionRecord(p.handler, p.area, undo);
  RefreshSelectionDisplay(p.handler);
  p.handler->UpdateAllViews(10, SelectionUpdateCode(), &changed);
  return 1;
}

}  // namespace

// ---- the apply operations

int ApplySelectDeselect(CPageEditView *view, const COMMAND_CONTEXT *context) {
  ApplyPage p(view);
  UCWaitCursor wait;
  if (!p.area || p.area->GetState() == 0) return 0;
  UCRect refresh;
  // The bounds are taken before Clear, because afterwards there is no selection left to measure;
  // the views need them to redraw where it was.
  SelectionPageBounds(p.area, refresh);
  RecordSelectionChange(p.handler, p.area, kNameDeselect, [&](CDoItemSelectArea *) { p.area->Clear(1, 1, 1); });
  // Deselecting is stored under 45400, the id ApplySelectFace uses for rectangles, whatever tool
  // made the selection. On replay the mode decides, as Execute tests it before any shape is read.
  CCommandToolSelectFaceData step;
  step.mode = TOOLSELECT_DESELECT;
  recordApplied(context, 45400, step);
  view->UpdateSelectionTimer();
  p.handler->UpdateAllViews(0x7FFFFFFE, SelectionUpdateCode(), &refresh);
  return 1;
}

// Exceptions end here as 0, which Replay turns into COMMAND_FAILED; applyShape has by then dropped
// the undo record if the shape threw.
int ApplySelectFace(CPageEditView *view, const CCommandToolSelectFaceData &record, const COMMAND_CONTEXT *context) {
  ApplyPage p(view);
  if (!p.page || !p.area) return 0;
  UCWaitCursor wait;
  try {
    const double r = p.page->GetBaseResolution();
    UCPoint start(toPixel(record.start.x, r), toPixel(record.start.y, r));
    UCPoint end(toPixel(record.end.x, r), toPixel(record.end.y, r));
    // Any kind other than the ellipse is applied, named and recorded as a rectangle.
    const int ellipse = record.shapeKind == TOOLSHAPE_ELLIPSE;
    const int nameId = ellipse ? 6010 : 6009;
    const int32_t stepId = ellipse ? 45401 : 45400;
    CShapeFaceOp face;
    face.kind = ellipse;
    // A recorded shape lies in page coordinates, whatever view replays it.
    face.windowAligned = 0;
    face.Begin(view, start, 0, nullptr, 0, 0);
    face.SetEndPoint(end, view);
    // The record holds degrees and the shape takes radians: 90 becomes about 1.571.
    face.SetRotation(record.angle * M_PI / 180);
    return applyShape(p, face, record, nameId, stepId, context);
  } catch (...) {
    return 0;
  }
}

int ApplySelectLine(CPageEditView *view, const CCommandToolSelectFreeData &record, const COMMAND_CONTEXT *context) {
  ApplyPage p(view);
  if (!p.page || !p.area) return 1;
  UCWaitCursor wait;
  const double r = p.page->GetBaseResolution();
  CShapeLineOp line;
  for (int i = 0; i < record.points.GetSize(); ++i) {
    UCPoint q(toPixel(record.points[i].x, r), toPixel(record.points[i].y, r));
    line.AddPoint(q, 0);
  }
  static const int kNames[4] = {6009, 6010, 6011, 6012};
  // The kind indexes kNames, so a value outside 0 to 3 falls back to the lasso: 7 is named and
  // recorded as a lasso step, 45402. Every other valid kind is recorded as 45403.
  const int kind = record.shapeKind >= 0 && record.shapeKind <= 3 ? record.shapeKind : TOOLSHAPE_LASSO;
  return applyShape(p, line, record, kNames[kind], kind == TOOLSHAPE_LASSO ? 45402 : 45403, context);
}

// ---- the replay commands

CCommandToolSelect::CCommandToolSelect(int32_t i, int32_t stepId) : CCommandBase(i) { commandCode = stepId; }

int32_t CCommandToolSelect::GetState(const COMMAND_CONTEXT *context) {
  return EDITPAGE(context).window ? APPCMD_ENABLED : APPCMD_DISABLED;
}

// A null record, or one that is no selection record, gives the command's ordinary name. A mode
// outside 0 to 4 gives an empty text, and that too is set as the name.
UCString CCommandToolSelect::GetName(UCString &text, const CCommandDataBase *record) {
  const auto *r = dynamic_cast<const CCommandToolSelectData *>(record);
  if (!r) {
    text = CCommandBase::GetName();
    return text;
  }
  text = "";
  if (r->mode >= 0 && r->mode <= 4) text.LoadStringA(static_cast<unsigned>(kModeTexts[r->mode]));
  SetName(text);
  return text;
}

// Null data gives a new record with its default values; the result is null only if CreateData
// makes none.
CCommandDataBase *CCommandToolSelect::CloneData(const CCommandDataBase *data) {
  CCommandDataBase *copy = CreateData();
  if (copy && data) copy->CopyFrom(*data);
  return copy;
}

// Fallback for a class without its own Replay: every step but a deselect fails.
int32_t CCommandToolSelect::Replay(const COMMAND_CONTEXT *, CPageEditView *, const CCommandDataBase &) {
  return COMMAND_FAILED;
}

int32_t CCommandToolSelect::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  // The cast also turns away a missing record and one of an unrelated class, so Replay can rely on
  // a selection record but must still check for its own kind.
  const auto *record = context ? dynamic_cast<const CCommandToolSelectData *>(context->data) : nullptr;
  if (!p.window || !p.view || !record) return COMMAND_FAILED;
  if (record->mode == TOOLSELECT_DESELECT) return ApplySelectDeselect(p.view, context);
  return Replay(context, p.view, *record);
}

CCommandDataBase *CCommandToolSelectRect::CreateData() { return new CCommandToolSelectFaceData(TOOLSHAPE_RECT); }

// The ellipse command inherits this; the record's shapeKind, not the command's class, chooses the
// shape that is drawn.
int32_t CCommandToolSelectRect::Replay(const COMMAND_CONTEXT *context, CPageEditView *view,
                                       const CCommandDataBase &record) {
  const auto *face = dynamic_cast<const CCommandToolSelectFaceData *>(&record);
  return face && ApplySelectFace(view, *face, context) ? COMMAND_DONE : COMMAND_FAILED;
}

CCommandDataBase *CCommandToolSelectEllipse::CreateData() { return new CCommandToolSelectFaceData(TOOLSHAPE_ELLIPSE); }

CCommandDataBase *CCommandToolSelectFree::CreateData() { return new CCommandToolSelectFreeData(TOOLSHAPE_LASSO); }

// Shared with the polyline command. A face or wand record fails the cast and gives COMMAND_FAILED.
int32_t CCommandToolSelectFree::Replay(const COMMAND_CONTEXT *context, CPageEditView *view,
                                       const CCommandDataBase &record) {
  const auto *free = dynamic_cast<const CCommandToolSelectFreeData *>(&record);
  return free && ApplySelectLine(view, *free, context) ? COMMAND_DONE : COMMAND_FAILED;
}

CCommandDataBase *CCommandToolSelectPolyline::CreateData() {
  return new CCommandToolSelectFreeData(TOOLSHAPE_POLYLINE);
}

CCommandDataBase *CCommandToolSelectMagicWand::CreateData() { return new CCommandToolSelectMagicWandData; }

int32_t CCommandToolSelectMagicWand::Replay(const COMMAND_CONTEXT *context, CPageEditView *view,
                                            const CCommandDataBase &record) {
  const auto *wand = dynamic_cast<const CCommandToolSelectMagicWandData *>(&record);
  return wand && ApplySelectWand(view, *wand, context) ? COMMAND_DONE : COMMAND_FAILED;
}

// ---- layer move

CCommandToolLayerMove::CCommandToolLayerMove(int32_t i) : CCommandBase(i) { commandCode = 2006; }

int32_t CCommandToolLayerMove::GetState(const COMMAND_CONTEXT *context) {
  return EDITPAGE(context).window ? APPCMD_ENABLED : APPCMD_DISABLED;
}

CCommandDataBase *CCommandToolLayerMove::CreateData() { return new CCommandToolLayerMoveData; }

CCommandDataBase *CCommandToolLayerMove::CloneData(const CCommandDataBase *data) {
  CCommandDataBase *copy = CreateData();
  if (data) copy->CopyFrom(*data);
  return copy;
}

int32_t CCommandToolLayerMove::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  const auto *record = context ? dynamic_cast<const CCommandToolLayerMoveData *>(context->data) : nullptr;
  if (!p.window || !record) return COMMAND_FAILED;
  UCWaitCursor wait;
  QVLayerPtrArray layers;
  p.page->GetLayerArray()->GetSelectedLayer(layers, 0, 0, 0, 0);
  const double base = p.page->GetBaseResolution();
  UCPoint offset(toPixel(record->position.x, base), toPixel(record->position.y, base));
  // A relative position is already the distance to move. Otherwise it is the target of the top
  // left corner of the joint bounds: with a target x of 100 and a joint left of 40, the layers
  // move by 60.
  if (!record->relative) {
    // The layers' joint bounds go to the recorded place.
    UCRect joint;
    for (int i = 0; i < layers.GetSize(); ++i) {
      RECT e{0, 0, 0, 0};
      layers[i]->GetExtentRect(e);
      const UCRect r(e.left, e.top, e.right, e.bottom);
      // Layers with an empty extent are passed over so that they cannot stretch the joint bounds.
      if (r.IsRectEmpty()) continue;
      joint = joint.IsRectEmpty() ? r : (joint | r);
    }
    offset.x -= joint.left;
    offset.y -= joint.top;
  }
  // Layer offsets have their own resolution. With a base of 600 and an offset resolution of 150, s
  // is 0.25, and a distance of 10 becomes 2, as the cast cuts towards zero.
  const double s = base > 0 ? p.page->GetOffsetResolution() / base : 1.0;
  const UCPoint move(static_cast<int>(offset.x * s), static_cast<int>(offset.y * s));
  // Collects the moves of all layers so that they are undone as one entry.
  auto *group = new CDoItemMulti(p.handler);
  group->SetNameById(kNameLayerMove);
  try {
    for (int i = 0; i < layers.GetSize(); ++i) {
      QVLayer *layer = layers[i];
      if (layer->IsLocked() == 1 || layer->IsEssentialLocked() == 1) continue;
      const uint32_t category = layer->GetLayerCategory();
      const bool adjust = category == 1 || category == 0x100001 || category == 0x801 || category == 0x1000001;
      const bool plain = category == 0x2000001 || category == 0x800;
      // Layers of any other category stay where they are, even when selected.
      if (!adjust && !plain) continue;
      auto *undo = new CDoItemMoveLayer(p.handler, layer);
      // Begin comes before the layer is changed and End after it, so that the undo item spans the
      // whole move.
      undo->Begin(layer);
      layer->OffsetOffset(move);
      if (adjust) layer->AdjustOffset(move);
      layer->PushModify();
      undo->AddMove(move);
      // Only an item whose End answers 1 goes to the group; any other is still owned here and is
      // deleted.
      if (undo->End(layer) == 1)
        group->AddChild(undo);
      else
        delete undo;
    }
  } catch (...) {
    delete group;
    throw;
  }
  // A group without children is not added, so a move that touched no layer leaves no empty entry
  // in the undo history.
  if (group->GetChildCount())
    p.handler->GetDoManager()->AddItem(group);
  else
    delete group;
  p.handler->UpdateAllViews(12, PAGEVIEW_UPDATE_ALL, nullptr);
  return COMMAND_DONE;
}
