#include "app/commands/editpaintcommands.h"

#include <memory>

#include "app/commands/commandtable.h"
#include "app/commands/editpaintdata.h"
#include "app/commands/editsupport.h"
#include "app/tools/fillinselectarea.h"
#include "app/dialogs/paintdialogs.h"
#include "app/history/doitembitmap.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerutility.h"

namespace {

constexpr int kSelectPaintName = 5156, kCurrentPaintName = 5157;
constexpr uint32_t kGrayExpression = 0x20000, kColourExpression = 0x40000;

bool paintableKind(uint32_t kind) {
  return kind == QVKIND_RASTER_V3 || kind == QVKIND_TONE || kind == QVKIND_MASK || kind == QVKIND_REVERSE ||
         kind == QVKIND_SELECT_AREA;
}

QVLayer *paintLayer(const EDITPAGE &p) {
  QVLayer *layer = p.page ? p.page->GetCurrentLayer() : nullptr;
  return layer && paintableKind(layer->GetLayerType()) ? layer : nullptr;
}

int32_t paintState(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.page || !p.area || p.area->GetState() == 0) return APPCMD_DISABLED;
  QVLayer *layer = paintLayer(p);
  return layer && layer->CanDrawing() ? APPCMD_ENABLED : APPCMD_DISABLED;
}

uint32_t drawingColour() {
  CBaseApp *app = GetApp();
  CAppColorSet *colours = app ? app->GetColorSlots() : nullptr;
  return colours ? colours->GetCurrentDisplayColor() : 0xFF000000u;
}

// The record's mode for the layer's colour expression: 1 gray, 2 colour, 0 mono.
int32_t modeOf(uint32_t expression) {
  if (expression & kGrayExpression) return 1;
  if (expression & kColourExpression) return 2;
  return 0;
}

// Fills, refreshes and records; 3 when nothing was filled.
int32_t paintSelection(const EDITPAGE &p, QVLayer *layer, uint32_t value, int nameId) {
  UCWaitCursor wait;
  UCRect changed;
  if (!FillInSelectAreaChanging(layer, p.area, value, 0, changed)) return COMMAND_FAILED;
  UCRect pageRect = layer->LayerToPage(changed);
  if (p.view) {
    // Recorded first: the redraw may take a new backup of the current layer.
    CDoItemBitmapLayer::Record(p.view, layer, changed, nameId);
    p.view->LayerToPageRect(pageRect, changed, layer);
    CPageViewRefresh refresh(p.view);
    refresh.SetRect(pageRect);
    refresh.BeginMode(1, 0);
  }
  EditNotifyNavigator(pageRect);
  return COMMAND_DONE;
}

}  // namespace

uint32_t SelectPaintValue(const CCommandEditSelectPaintData &d, uint32_t drawing) {
  if (d.useDrawingColour) return drawing;
  if (d.colourMode == 0) return d.monoColour == 1 ? 0xFFFFFFFFu : d.monoColour == 2 ? 0u : 0xFF000000u;
  if (d.colourMode == 1) return (static_cast<uint32_t>(d.grayPercent * 255 / 100) << 24) | 0xFFFFFFu;
  return d.colourTransparent ? 0u : d.colour;
}

CCommandEditSelectPaint::CCommandEditSelectPaint(int32_t i) : CCommandBase(i) { commandCode = 106; }

CCommandEditSelectPaintData &CCommandEditSelectPaint::LastValues() {
  static CCommandEditSelectPaintData last;
  return last;
}

int32_t CCommandEditSelectPaint::GetState(const COMMAND_CONTEXT *context) { return paintState(context); }

CCommandDataBase *CCommandEditSelectPaint::CreateData() { return new CCommandEditSelectPaintData; }

CCommandDataBase *CCommandEditSelectPaint::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandEditSelectPaintData>(data);
}

int32_t CCommandEditSelectPaint::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandEditSelectPaintData *>(data);
  return record ? AskColour(record, 7) : COMMAND_CANCELLED;
}

int32_t CCommandEditSelectPaint::AskColour(CCommandEditSelectPaintData *record, uint32_t allowedMono) {
  SELECTPAINTDLG_VALUES v;
  v.monoColour = record->monoColour;
  v.grayPercent = record->grayPercent;
  v.colour = record->colour;
  v.colourTransparent = record->colourTransparent;
  v.useDrawingColour = record->useDrawingColour;
  std::unique_ptr<CWSelectPaintBaseDlg> dialog;
  if (record->colourMode == 0)
    dialog = std::make_unique<CWSelectPaintMonoDlg>(allowedMono & 1, allowedMono & 2, allowedMono & 4);
  else if (record->colourMode == 1)
    dialog = std::make_unique<CWSelectPaintGrayDlg>();
  else if (record->colourMode == 2)
    dialog = std::make_unique<CWSelectPaintColorDlg>();
  else
    return COMMAND_CANCELLED;
  dialog->m_values = v;
  if (dialog->DoModal() != IDOK) return COMMAND_CANCELLED;
  record->monoColour = dialog->m_values.monoColour;
  record->grayPercent = dialog->m_values.grayPercent;
  record->colour = dialog->m_values.colour;
  record->colourTransparent = dialog->m_values.colourTransparent;
  record->useDrawingColour = dialog->m_values.useDrawingColour;
  return COMMAND_DONE;
}

int32_t CCommandEditSelectPaint::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.page || !p.area || p.area->GetState() == 0) return COMMAND_FAILED;
  QVLayer *layer = paintLayer(p);
  if (!layer) return COMMAND_FAILED;
  const int32_t mode = modeOf(QVLayerUtility::GetLayerColorExpression(layer));
  const auto *recorded = dynamic_cast<const CCommandEditSelectPaintData *>(context->data);
  CCommandEditSelectPaintData used;
  if (TakesReplayedData(context) && recorded && (recorded->useDrawingColour || recorded->colourMode == mode)) {
    used.CopyFrom(*recorded);
  } else {
    used.CopyFrom(TakesReplayedData(context) && recorded ? *recorded : LastValues());
    used.colourMode = mode;
    if (AskColour(&used, QVLayerUtility::GetLayerColorExpression(layer) & 7) != COMMAND_DONE) return COMMAND_CANCELLED;
    LastValues().CopyFrom(used);
  }
  const int32_t result = paintSelection(p, layer, SelectPaintValue(used, drawingColour()), kSelectPaintName);
  if (result == COMMAND_DONE) RecordStep(context, &used);
  return result;
}

CCommandEditSelectCurrentPaint::CCommandEditSelectCurrentPaint(int32_t i) : CCommandBase(i) { commandCode = 113; }

int32_t CCommandEditSelectCurrentPaint::GetState(const COMMAND_CONTEXT *context) { return paintState(context); }

int32_t CCommandEditSelectCurrentPaint::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.page || !p.area || p.area->GetState() == 0) return COMMAND_FAILED;
  QVLayer *layer = paintLayer(p);
  if (!layer) return COMMAND_FAILED;
  const int32_t result = paintSelection(p, layer, drawingColour(), kCurrentPaintName);
  if (result == COMMAND_DONE) RecordStep(context, nullptr);
  return result;
}
