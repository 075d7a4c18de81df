/*
 * Three dialogs edit the same few ruler properties: one works on remembered settings and writes
 * every ruler of one layer, the other two work on a target taken from the property view. For those
 * two, SetTarget collects layers and ruler places and fills the controls, ApplySettings reads the
 * controls back, and Apply runs the write between taking undo records and handing them to the
 * history. A burn happens inside that same Apply, so its layer swap and the ruler changes share
 * one undo group. Ruler places are resolved again at each use, because rendering may replace the
 * ruler objects. Apply ends by calling SetTarget again, so the collected target does not outlive
 * it.
 */
#include "app/dialogs/rulerdrawdlgs.h"

#include <algorithm>
#include <memory>

#include "app/canvas/keptlayer.h"
#include "app/commands/layermerge.h"
#include "app/dialogs/dialogitems.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemruler.h"
#include "app/history/domanager.h"
#include "app/palettes/propertypageviews.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/windows/pagedochandler.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvrulerlayer.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerscope.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvvectorv4layer.h"
#include "platform/res/qvres.h"

namespace {

constexpr const char *kChangeRulerKey = "Data\\ChangeRulerDlg";
constexpr int kFill = 1342, kLine = 1343, kIn = 2164, kOut = 2163;
constexpr int kApply = 2459, kBurn = 2575, kNoTarget = 2460;

// The drawing switches and widths both ruler dialogs share: a switch enables its widths, and typing
// waits for the dialog's end or apply. True when the message was one of theirs.
bool LineControlMessage(HWND dialog, RULERLINEEDITS &edits, int id, int code) {
  // Ticking line, in or out changes only which controls are enabled; no ruler is written here.
  if (code == BN_CLICKED && (id == kLine || id == kIn || id == kOut)) {
    edits.EnableFromChecks(dialog);
    return true;
  }
  // These messages are reported as handled although nothing is done, which keeps them from the
  // base class. The values are read later, in ControlsToData or ApplySettings.
  return (code == BN_CLICKED && id == kFill) || (code == EN_CHANGE && (id == 1072 || id == 2157 || id == 2158));
}

// Unit code 2 is millimetres throughout this code, and 600 is the resolution the length carries.
UCLength Mm(double mm) { return UCLength(mm, 2, 600); }

// A control that the dialog does not have is skipped.
void EnableItem(HWND dialog, int id, int on) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, on ? TRUE : FALSE);
}

// A missing value leaves the flag as the caller set it, so defaults must be assigned first. Any
// stored non-zero number becomes 1, for example 5 reads as 1.
void ReadFlag(UCRegKey &reg, int32_t &flag, const char *label) {
  int32_t stored = 0;
  if (reg.GetValue(stored, label)) flag = stored ? 1 : 0;
}

// A stored length without a positive resolution is ignored like a missing one, and the caller's
// default stays.
void ReadLength(UCRegKey &reg, UCLength &length, const char *label) {
  UCLength stored;
  if (reg.GetValue(stored, label) && stored.GetResolution() > 0) length = stored;
}

// Falls back to 600 for a null layer, a layer without a page, or a page whose base resolution is
// not positive.
double PageResolution(const QVLayer *layer) {
  const QVPageDocument *page = layer ? layer->GetPageDocument() : nullptr;
  const double r = page ? page->GetBaseResolution() : 0;
  return r > 0 ? r : 600;
}

// A length shown in millimetres at the page's resolution.
UCLength ShownMm(const UCLength &length, double resolution) {
  // A length without a positive resolution counts as unset and shows as 0 mm. SetTarget passes a
  // default-built length when no ruler supplied one.
  return UCLength(length.GetResolution() > 0 ? length.GetAs(2) : 0, 2, resolution);
}

// Layers that are not ruler functions are passed over silently, so callers need not test the layer
// kind.
void RefreshRulers(QVLayer *layer) {
  if (auto *rulers = dynamic_cast<QVRulerFunction *>(layer)) rulers->RefreshRulerImage();
}

}  // namespace

// ---- the edit groups

void RULERLENGTHEDIT::Attach(HWND dialog, int editId, int buttonId) {
  edit.Attach(GetDlgItem(dialog, editId));
  button.Attach(GetDlgItem(dialog, buttonId));
}

// Attach must have run before, since this writes to the edit and the button. The upper bound comes
// before the lower one in the arguments, and a negative unit in the start value is replaced by
// millimetres.
void RULERLENGTHEDIT::Init(const UCLength &high, const UCLength &low, const UCLength &start) {
  const int unit = start.GetUnit() < 0 ? 2 : start.GetUnit();
  // The edit and its button are given the address of the same slider member.
  edit.Init(unit, high, low, start, &slider, 600, 0);
  edit.SetLength(start);
  button.SetStyle(UCWFB_POPUPSLIDER, 0);
  button.SetPopup(&slider);
}

// The result is in millimetres whichever unit the edit displays, so callers can compare and store
// it without asking for the unit. The edit's own resolution is kept.
UCLength RULERLENGTHEDIT::Read() {
  double mm = 0;
  edit.GetValueInUnit(2, mm, 0);
  return UCLength(mm, 2, edit.GetResolution());
}

void RULERLENGTHEDIT::Enable(int on) {
  if (edit.IsValid()) EnableWindow(edit, on ? TRUE : FALSE);
  if (button.IsValid()) EnableWindow(button, on ? TRUE : FALSE);
}

void RULERLINEEDITS::Attach(HWND dialog) {
  width.Attach(dialog, 1072, 1277);
  in.Attach(dialog, 2157, 1278);
  out.Attach(dialog, 2158, 1279);
}

// A length needs both the line box and its own box: with line on, in off and out on, the width and
// the out length are enabled and the in length is not. Turning line off only greys the in and out
// boxes; their ticks survive and count again when line is turned back on.
void RULERLINEEDITS::EnableFromChecks(HWND dialog) {
  const int line = DlgItemChecked(dialog, kLine);
  EnableItem(dialog, kIn, line);
  EnableItem(dialog, kOut, line);
  width.Enable(line);
  in.Enable(line && DlgItemChecked(dialog, kIn));
  out.Enable(line && DlgItemChecked(dialog, kOut));
}

// ---- the rasterize dialog

CWChangeRulerDlg::CWChangeRulerDlg(QVLayer *rulerLayer)
    : lineWidth(Mm(1)), inLength(Mm(20)), outLength(Mm(20)), m_settingsRoot(GetAppSettingsFolder()),
      m_rulerLayer(rulerLayer) {
  SetModule(qvResGetModule());
}

// The defaults are assigned before anything is read, because the readers leave a value alone when
// it is missing. A first use, a null settings root or a key that cannot be opened therefore ends
// with line, in, out and leave-layer on, fill off, a 1 mm width and 20 mm lengths.
void CWChangeRulerDlg::LoadSettings() {
  drawIn = drawOut = drawLine = 1;
  drawFill = 0;
  leaveLayer = 1;
  lineWidth = Mm(1);
  inLength = outLength = Mm(20);
  UCRegKey reg;
  if (!m_settingsRoot || !reg.Open(*m_settingsRoot, kChangeRulerKey, UCRegKey::kRead)) return;
  ReadFlag(reg, drawLine, "ChangeRulerDrawLine");
  ReadFlag(reg, drawFill, "ChangeRulerDrawFill");
  ReadFlag(reg, leaveLayer, "ChangeRulerDrawLeaveLayer");
  ReadLength(reg, lineWidth, "ChangeRulerDrawLineWidth");
  ReadLength(reg, inLength, "ChangeRulerDrawInLength");
  ReadLength(reg, outLength, "ChangeRulerDrawOutLength");
  ReadFlag(reg, drawIn, "ChangeRulerDrawIn");
  ReadFlag(reg, drawOut, "ChangeRulerDrawOut");
}

// Does nothing, without a report, when there is no settings root or the key cannot be opened for
// writing.
void CWChangeRulerDlg::SaveSettings() const {
  UCRegKey reg;
  if (!m_settingsRoot || !reg.Open(*m_settingsRoot, kChangeRulerKey, UCRegKey::kWrite)) return;
  reg.SetValue(drawLine, "ChangeRulerDrawLine");
  reg.SetValue(drawFill, "ChangeRulerDrawFill");
  reg.SetValue(leaveLayer, "ChangeRulerDrawLeaveLayer");
  reg.SetValue(lineWidth, "ChangeRulerDrawLineWidth");
  reg.SetValue(inLength, "ChangeRulerDrawInLength");
  reg.SetValue(outLength, "ChangeRulerDrawOutLength");
  reg.SetValue(drawIn, "ChangeRulerDrawIn");
  reg.SetValue(drawOut, "ChangeRulerDrawOut");
}

void CWChangeRulerDlg::AttachControls() { m_edits.Attach(m_hWnd); }

int CWChangeRulerDlg::DataToControls() {
  // Loading here overwrites the public members, so values set on the object before the dialog
  // opens are lost; m_settingsRoot must be set by then.
  LoadSettings();
  // The in and out lengths are shown in the line width's unit.
  const int unit = lineWidth.GetUnit() < 0 ? 2 : lineWidth.GetUnit();
  m_edits.width.Init(Mm(10), Mm(0.1), lineWidth);
  m_edits.in.Init(Mm(20), Mm(0), inLength);
  m_edits.out.Init(Mm(20), Mm(0), outLength);
  // Only the displayed unit changes. If the width was stored in unit 1, the two length edits
  // switch to unit 1 as well.
  m_edits.in.edit.SetUnit(unit);
  m_edits.out.edit.SetUnit(unit);
  CheckDlgItem(m_hWnd, kFill, drawFill);
  CheckDlgItem(m_hWnd, kLine, drawLine);
  CheckDlgItem(m_hWnd, kIn, drawIn);
  CheckDlgItem(m_hWnd, kOut, drawOut);
  // Has to follow the four check calls above, since it reads the boxes to decide what is enabled.
  m_edits.EnableFromChecks(m_hWnd);
  CheckDlgItem(m_hWnd, 1015, leaveLayer);
  return 1;
}

// Writes widths, lengths and the in and out flags to every ruler of the layer, selected or not,
// and takes no undo record. The draw mode is not set on the rulers: drawLine, drawFill and
// leaveLayer remain in the members for whoever ran the dialog.
int CWChangeRulerDlg::ControlsToData() {
  drawFill = DlgItemChecked(m_hWnd, kFill);
  drawLine = DlgItemChecked(m_hWnd, kLine);
  drawIn = DlgItemChecked(m_hWnd, kIn);
  drawOut = DlgItemChecked(m_hWnd, kOut);
  lineWidth = m_edits.width.Read();
  inLength = m_edits.in.Read();
  outLength = m_edits.out.Read();
  // Without a layer the dialog still works and only its settings are stored.
  if (m_rulerLayer)
    for (int i = 0; i < m_rulerLayer->GetRulerCount(); ++i) {
      QVRulerObject *r = m_rulerLayer->GetRulerObject(i);
      r->SetLineWidth(lineWidth);
      r->SetInLength(inLength);
      r->SetOutLength(outLength);
      r->SetIn(drawIn);
      r->SetOut(drawOut);
    }
  leaveLayer = DlgItemChecked(m_hWnd, 1015);
  SaveSettings();
  return 1;
}

BOOL CWChangeRulerDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                            DWORD map) {
  // The flat buttons get each message first; one they take goes no further.
  if (ReflectToFlatButtons(hwnd, msg, wParam, lParam, result)) return TRUE;
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (LineControlMessage(m_hWnd, m_edits, id, code)) return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// Appends to places, so it relies on StartTarget having emptied the target. For one layer with
// five rulers of which only index 3 is selected, five places are added and then reduced to {0, 3}.
void RULERDLGTARGET::CollectRulers(int perspective) {
  int anySelected = 0;
  for (int i = 0; i < layers.GetSize(); ++i)
    for (int k = 0; k < layers[i]->GetRulerCount(); ++k) {
      const QVRulerObject *r = layers[i]->GetRulerObject(k);
      const int type = r->GetType();
      // Type 6 is accepted only when the caller asks for perspective rulers; types 0, 1 and 10 are
      // accepted for both dialogs.
      if ((type == 0 || type == 1 || type == 10 || (perspective && type == 6)) && !r->IsTail()) {
        places.Add(PLACE{i, k});
        anySelected |= r->IsSelected() ? 1 : 0;
      }
    }
  // With no selection every collected place stays. The removal runs from the end so that taking
  // one place out does not shift the places still to be checked.
  if (anySelected)
    for (int i = RulerCount() - 1; i >= 0; --i)
      if (!Ruler(i)->IsSelected()) places.RemoveAt(i);
}

// The index must be below RulerCount(). The place behind it is checked on each call, and null is
// returned when the layer no longer has that many rulers.
QVRulerObject *RULERDLGTARGET::Ruler(int i) const {
  const PLACE &p = places[i];
  QVLayer *l = p.layer < layers.GetSize() ? layers[p.layer] : nullptr;
  return l && p.ruler < l->GetRulerCount() ? l->GetRulerObject(p.ruler) : nullptr;
}

// ---- the burn

int BurnRulersIntoLayer(RULERDLGTARGET &target, CDoItemMulti *group) {
  // Each return of 0 comes before the page is changed or the group gets a child, so Apply can
  // carry on as a plain apply.
  if (!target.layers.GetSize() || !target.handler) return 0;
  QVLayer *first = target.layers[0];
  QVPageDocument *page = target.handler->GetPageDocument();
  if (!page || !first->IsRulerInLayer()) return 0;
  QVLayerArray &array = *page->GetLayerArray();
  // The owner of the first layer decides the kind, bit depth and resolution for the drawings of
  // all collected layers.
  QVLayer *owner = array.GetUpperIndentLayer(first);
  if (!owner) return 0;
  const bool vector = owner->GetLayerType() == QVKIND_VECTOR_V4;
  if (!vector && !dynamic_cast<QVBitmapLayer *>(owner)) return 0;
  QVLayerPtrArray work;
  // The owner goes in first so that its own content is merged along with the rulers. The list
  // holds bare pointers; the drawn vector owns the temporary layers and must live until the merge
  // is done.
  work.Add(owner);
  std::vector<std::unique_ptr<QVLayer>> drawn;
  const UCString noName;
  for (int i = 0; i < target.layers.GetSize(); ++i) {
    QVLayer *layer = target.layers[i];
    std::unique_ptr<QVLayer> made;
    auto fresh = [&] {
      made.reset(page->CreateNewLayer(0, 0, owner->GetBitCount(), owner->GetResolution(), "", owner->GetLayerType(),
                                      owner->GetLayerCategory()));
      return made != nullptr;
    };
    // Frame lines are tested first so that they reach their own renderers instead of the branches
    // below.
    if (auto *frames = dynamic_cast<QVFrameLineLayer *>(layer)) {
      if (fresh() && !(vector ? frames->FrameLineRenderForVector(made.get()) : frames->FrameLineRenderForRaster(made.get())))
        made.reset();
    } else if (vector) {
      // Strokes, not a traced picture of the lines.
      auto *rulers = dynamic_cast<QVRulerLayer *>(layer);
      if (!rulers || (fresh() && !rulers->LayerRender(made.get(), 0))) made.reset();
    } else {
      made.reset(ConvertLayerToKind(layer, owner->GetLayerType(), 0, owner->GetBitCount(), owner->GetResolution(), 0,
                                    noName, nullptr, nullptr));
    }
    // A layer that could not be drawn is left out and the burn continues with the others.
    if (!made) continue;
    made->SetPaletteIndent(owner->GetPaletteIndent());
    made->SetTransparency(256);
    work.Add(made.get());
    drawn.push_back(std::move(made));
  }
  // Only the owner is in the list, so nothing was drawn and there is nothing to merge.
  if (work.GetSize() <= 1) return 0;
  std::unique_ptr<QVLayer> burnt(QVLayer::CreateLayer(owner->GetLayerType(), owner->GetLayerCategory(), page, 0));
  auto *bitmap = vector ? nullptr : dynamic_cast<QVBitmapLayer *>(burnt.get());
  auto *strokes = vector ? dynamic_cast<QVVectorV4Layer *>(burnt.get()) : nullptr;
  if (!bitmap && !strokes) return 0;
  {
    // The surrounding braces limit this lock to the merge; it has ended before CopyProperty reads
    // the owner.
    QVLockLayerSettings lock(owner, 0, 0, 0);
    owner->SetTransparency(256);
    if (strokes)
      MergeLayersToVector(strokes, work, owner->GetBitCount(), owner->GetName());
    else
      MergeLayersToBitmap(bitmap, work, owner->GetBitCount(), owner->GetResolution(), owner->GetName(), 0, 1, 0);
  }
  QVLayer::CopyProperty(burnt.get(), owner);
  burnt->SetName(owner->GetName());
  QVCallbackLocker callbacks(&array);
  burnt->SetPaletteIndent(owner->GetPaletteIndent());
  QVLayer *added = burnt.get();
  // The new layer goes directly after the owner. With the rulers at 0 and the owner at 1 it is
  // inserted at 2, and moves to 1 once the owner is deleted.
  page->InsertLayer(added, array.GetIndex(owner) + 1, 0);
  // Ownership is given up only after the insert has returned, so a throwing insert still frees the
  // layer through the unique_ptr.
  burnt.release();
  target.handler->BackupLayer(page->GetCurrentLayer(), 0);
  group->AddChild(CDoItemRestoreLayer::CreateAdded(target.handler, added, nullptr));
  // The record of the deletion is made while the owner is still in the page, before DeleteLayer
  // takes it out.
  group->AddChild(CDoItemRestoreLayer::CreateDeleted(target.handler, owner, nullptr));
  page->DeleteLayer(owner, 0);
  // The lines are now part of the new layer, so the collected rulers stop drawing themselves. The
  // null check is needed because places may no longer resolve after the rendering.
  for (int i = 0; i < target.RulerCount(); ++i)
    if (QVRulerObject *r = target.Ruler(i)) r->SetDrawMode(0);
  for (int i = 0; i < target.layers.GetSize(); ++i) RefreshRulers(target.layers[i]);
  return 1;
}

// ---- the property dialogs

void CWRulerPropertyDlgBase::Refresh() {
  // A dialog without a ruler view clears its target, which leaves only the notice visible.
  auto *rulerView = dynamic_cast<CPropertyRulerView *>(view);
  if (rulerView && IsValid())
    SetTarget(rulerView->GetTargetHandler(), rulerView->GetTargetLayer());
  else if (IsValid())
    SetTarget(nullptr, nullptr);
}

// Replaces the whole target, dropping layers, places and handler; SetTarget has to fill them in
// again.
int CWRulerPropertyDlgBase::StartTarget(QVLayer *layer) {
  m_target = RULERDLGTARGET{};
  ShowAll(layer != nullptr, kNoTarget);
  m_target.layer = layer;
  return layer != nullptr;
}

void CWRulerPropertyDlgBase::ShowAll(int show, int noTargetId) {
  if (!IsValid()) return;
  for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    ::ShowWindow(child, show ? SW_SHOW : SW_HIDE);
  // The loop above treated the notice like any other child, so its state is reversed afterwards.
  if (HWND none = GetDlgItem(m_hWnd, noTargetId)) ::ShowWindow(none, show ? SW_HIDE : SW_SHOW);
}

int CWRulerPropertyDlgBase::IsTargetHere() const {
  // The view knows whether its page window still shows that page; the page whether it holds the layers.
  if (auto *rulerView = dynamic_cast<CPropertyRulerView *>(view))
    if (rulerView->GetTargetLayer() != m_target.layer || rulerView->GetTargetHandler() != m_target.handler) return 0;
  const QVPageDocument *page = m_target.handler ? m_target.handler->GetPageDocument() : nullptr;
  if (!IsLayerOfPage(page, m_target.layer)) return 0;
  for (int i = 0; i < m_target.layers.GetSize(); ++i)
    if (!IsLayerOfPage(page, m_target.layers[i])) return 0;
  return 1;
}

// The order is fixed: records, write, burn or refresh, history, views, and finally a fresh
// SetTarget that shows what the rulers now hold.
void CWRulerPropertyDlgBase::Apply(int burn, int nameId, const std::function<void()> &write, int refreshFlags) {
  // The layers taken when the dialog was filled may have left the page since: nothing is written to them.
  if (!IsTargetHere()) {
    Refresh();
    return;
  }
  CPageDocHandler *handler = m_target.handler;
  auto group = std::make_unique<CDoItemMulti>(handler);
  group->SetNameById(nameId);
  std::vector<std::unique_ptr<CDoItemRuler>> records;
  // Once a burn has taken the owner layer out, it lives on only in the group: the group then goes to the
  // history with the ruler records made so far, so that an undo brings the page back.
  int pageChanged = 0;
  auto handOver = [&] {
    // Moves the records into the group and the group into the history. Without a handler, a
    // history or a child the group is not released and is freed when Apply ends.
    for (auto &r : records) {
      r->IsChanged();
      group->AddChild(r.release());
    }
    records.clear();
    if (handler && group->GetChildCount() && handler->GetDoManager())
      handler->GetDoManager()->AddItem(group.release());
  };
  try {
    // One record per layer, made before write() so that it is built from the rulers as they were.
    // Five rulers on one layer still give one record.
    for (int i = 0; i < m_target.layers.GetSize(); ++i)
      records.push_back(std::make_unique<CDoItemRuler>(handler, m_target.layers[i]));
    write();
    // From here on an exception still hands the records to the history.
    pageChanged = 1;
    if (m_stepHook) m_stepHook(1);
    // A burn that returns 0 falls through to the plain branch, so the settings just written are
    // still refreshed and recorded.
    if (burn && m_target.layers.GetSize() && BurnRulersIntoLayer(m_target, group.get())) {
      if (m_stepHook) m_stepHook(2);
    } else {
      for (int i = 0; i < m_target.layers.GetSize(); ++i) {
        RefreshRulers(m_target.layers[i]);
        m_target.layers[i]->PushModify();
      }
    }
    handOver();
  } catch (...) {
    // The exception goes on to the caller, but first the group reaches the history; after a burn
    // it carries the records of the added layer and the deleted owner.
    if (pageChanged) handOver();
    throw;
  }
  if (handler) handler->UpdateAllViews(refreshFlags, 0x30000, nullptr);
  // The layer is passed by value, so StartTarget can reset m_target without losing it.
  SetTarget(handler, m_target.layer);
}

// ---- rulers

CWPropertyRulerDlg::CWPropertyRulerDlg(CPropertyView *view)
    : CWRulerPropertyDlgBase(view), lineWidth(Mm(1)), inLength(Mm(20)), outLength(Mm(20)) {}

void CWPropertyRulerDlg::AttachControls() { m_edits.Attach(m_hWnd); }

int CWPropertyRulerDlg::DataToControls() {
  m_edits.width.Init(Mm(10), Mm(0.1), lineWidth);
  m_edits.in.Init(Mm(20), Mm(0), inLength);
  m_edits.out.Init(Mm(20), Mm(0), outLength);
  // Comes after the Init calls, which set range and start value; SetTarget then overwrites the
  // shown lengths with those of the rulers.
  Refresh();
  return CWPropertyDlg::DataToControls();
}

void CWPropertyRulerDlg::SetTarget(CPageDocHandler *handler, QVLayer *layer) {
  if (!StartTarget(layer)) return;
  // While the handler is in edit mode 1 on this very layer, the target keeps the layer but gets no
  // handler, layers or rulers.
  if (handler && handler->GetEditMode() == 1 && handler->GetEditModeLayer(0) == layer) return;
  m_target.handler = handler;
  QVPageDocument *page = layer->GetPageDocument();
  QVLayerPtrArray candidates;
  // A folder stands for the layers below it. Frame-line layers among them are filtered out, as the
  // other dialog edits those.
  if (layer->IsBitmapFolderLayer()) {
    if (page) page->GetLayerArray()->GetLowerIndentLayer(layer, 0, candidates);
  } else if (layer->IsRulerInLayer()) {
    candidates.Add(layer);
  }
  for (int i = 0; i < candidates.GetSize(); ++i)
    if (!candidates[i]->IsFrameLineInLayer()) m_target.layers.Add(candidates[i]);
  m_target.CollectRulers(1);
  // The in and out states: undecided (-1) until a drawing open ruler decides them; one that is off wins.
  UCLength width, in, out;
  // For in flags 1, 0, 1 the state goes 1, 0 and stays 0, because only -1 can turn into 1. For 1,
  // 1, 1 it stays 1 and the length of the first ruler is shown.
  int inState = -1, outState = -1, lines = 0, fills = 0;
  for (int i = 0; i < m_target.RulerCount(); ++i) {
    QVRulerObject *r = m_target.Ruler(i);
    if (r->GetDrawMode() & 1) ++lines;
    if (r->GetDrawMode() & 2) ++fills;
    // A ruler that draws nothing gives no width and no in or out state, yet it is part of the
    // count below and so keeps the line and fill boxes unticked.
    if (!r->GetDrawMode()) continue;
    // Taken before the closed test, so closed rulers count too; the last drawing ruler's width is
    // the one shown.
    width = r->GetLineWidth();
    if (r->IsClosed()) continue;
    if (r->IsIn()) {
      if (inState == -1) {
        inState = 1;
        in = r->GetInLength();
      }
    } else {
      inState = 0;
    }
    if (r->IsOut()) {
      if (outState == -1) {
        outState = 1;
        out = r->GetOutLength();
      }
    } else {
      outState = 0;
    }
  }
  const int count = m_target.RulerCount();
  // A box is ticked only when all collected rulers agree. With no rulers both sides are 0 and both
  // boxes are ticked.
  CheckDlgItem(m_hWnd, kFill, fills == count);
  CheckDlgItem(m_hWnd, kLine, lines == count);
  CheckDlgItem(m_hWnd, kIn, inState == 1);
  CheckDlgItem(m_hWnd, kOut, outState == 1);
  const double resolution = PageResolution(layer);
  m_edits.width.edit.SetLength(ShownMm(width, resolution));
  m_edits.in.edit.SetLength(ShownMm(in, resolution));
  m_edits.out.edit.SetLength(ShownMm(out, resolution));
  const int allLines = lines == count;
  EnableItem(m_hWnd, kIn, allLines);
  EnableItem(m_hWnd, kOut, allLines);
  m_edits.width.Enable(allLines);
  m_edits.in.Enable(allLines && inState == 1);
  m_edits.out.Enable(allLines && outState == 1);
}

void CWPropertyRulerDlg::ApplySettings(int burn) {
  // The controls are read before Apply starts, because Apply ends in SetTarget, which refills
  // them.
  const int fill = DlgItemChecked(m_hWnd, kFill), line = DlgItemChecked(m_hWnd, kLine);
  const int in = DlgItemChecked(m_hWnd, kIn), out = DlgItemChecked(m_hWnd, kOut);
  const UCLength width = m_edits.width.Read(), inLen = m_edits.in.Read(), outLen = m_edits.out.Read();
  Apply(
      burn, 5333,
      [&] {
        for (int i = 0; i < m_target.RulerCount(); ++i) {
          QVRulerObject *r = m_target.Ruler(i);
          if (!r) continue;
          r->SetLineWidth(width);
          r->SetInLength(inLen);
          r->SetOutLength(outLen);
          r->SetIn(in);
          r->SetOut(out);
          // Bit 1 draws the line and bit 2 the fill, which only closed rulers take. Line and fill
          // give 3 on a closed ruler and 1 on an open one; fill alone gives 0 on an open one.
          r->SetDrawMode((line ? 1u : 0u) | (fill && r->IsClosed() ? 2u : 0u));
        }
      },
      burn ? 250 : 254);
}

BOOL CWPropertyRulerDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  if (ReflectToFlatButtons(hwnd, msg, wParam, lParam, result)) return TRUE;
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (LineControlMessage(m_hWnd, m_edits, id, code)) return TRUE;
    if (code == BN_CLICKED && (id == kApply || id == kBurn)) {
      ApplySettings(id == kBurn);
      return TRUE;
    }
  }
  return CWPropertyDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- frame lines

CWPropertyFrameLineDlg::CWPropertyFrameLineDlg(CPropertyView *view)
    : CWRulerPropertyDlgBase(view), lineWidth(Mm(1)), ditchLength(Mm(50)) {}

void CWPropertyFrameLineDlg::AttachControls() {
  m_width.Attach(m_hWnd, 1072, 1277);
  m_ditch.Attach(m_hWnd, 1073, 1280);
}

int CWPropertyFrameLineDlg::DataToControls() {
  m_width.Init(Mm(10), Mm(0), lineWidth);
  m_ditch.Init(Mm(20), Mm(1), ditchLength);
  Refresh();
  return CWPropertyDlg::DataToControls();
}

void CWPropertyFrameLineDlg::SetTarget(CPageDocHandler *handler, QVLayer *layer) {
  if (!StartTarget(layer)) return;
  m_target.handler = handler;
  QVPageDocument *page = layer->GetPageDocument();
  int burnable = 0;
  if (layer->IsBitmapFolderLayer()) {
    QVLayerPtrArray lower;
    if (page) page->GetLayerArray()->GetLowerIndentLayer(layer, 0, lower);
    for (int i = 0; i < lower.GetSize(); ++i)
      if (lower[i]->IsFrameLineInLayer()) m_target.layers.Add(lower[i]);
    // Burning is offered for a folder, refused for a panel folder, and for a ruler layer it
    // depends on whether that layer belongs to another one.
    burnable = 1;
  } else if (layer->GetLayerType() == QVKIND_FRAME_FOLDER && !layer->IsInvisibleFrame()) {
    m_target.layers.Add(layer);
  } else if (layer->IsRulerFunction()) {
    m_target.layers.Add(layer);
    burnable = layer->IsRulerInLayer();
  }
  EnableItem(m_hWnd, kBurn, burnable);
  m_target.CollectRulers(0);
  // Comparing in millimetres lets rulers with different units compete; widths of 0.5 and 1.5 mm
  // show as 1.5.
  double widest = 0, deepest = 0;
  // One ruler without a double line is enough to untick the box and disable the ditch edit.
  int allDitched = 1;
  for (int i = 0; i < m_target.RulerCount(); ++i) {
    QVRulerObject *r = m_target.Ruler(i);
    if (r->GetLineWidth().GetResolution() > 0) widest = std::max(widest, r->GetLineWidth().GetAs(2));
    if (r->IsDoubleLine()) {
      if (r->GetLineDitch().GetResolution() > 0) deepest = std::max(deepest, r->GetLineDitch().GetAs(2));
    } else {
      allDitched = 0;
    }
  }
  const double resolution = PageResolution(layer);
  m_width.edit.SetLength(UCLength(widest, 2, resolution));
  m_ditch.edit.SetLength(UCLength(deepest, 2, resolution));
  CheckDlgItem(m_hWnd, 2458, allDitched);
  m_ditch.Enable(allDitched);
  // Fill white: hidden for panel folders only, offered for frame-line layers only.
  int frameLines = 0, folders = 0;
  int allWhite = 1;
  for (int i = 0; i < m_target.layers.GetSize(); ++i) {
    QVLayer *l = m_target.layers[i];
    if (l->GetLayerType() == QVKIND_FRAME_LINE) {
      ++frameLines;
      auto *f = dynamic_cast<QVFrameLineLayer *>(l);
      if (!f || !f->GetFillWhite()) allWhite = 0;
    } else if (l->GetLayerType() == QVKIND_FRAME_FOLDER) {
      ++folders;
    }
  }
  const int count = m_target.layers.GetSize();
  // A mix of frame lines and panel folders keeps the box visible, but disabled and unticked.
  HWND white = GetDlgItem(m_hWnd, 2564);
  if (white) {
    ::ShowWindow(white, count == 0 || folders == count ? SW_HIDE : SW_SHOW);
    ::EnableWindow(white, frameLines == count ? TRUE : FALSE);
    CheckDlgItem(m_hWnd, 2564, frameLines == count && allWhite);
  }
}

void CWPropertyFrameLineDlg::ApplySettings(int burn) {
  const int ditched = DlgItemChecked(m_hWnd, 2458);
  const UCLength width = m_width.Read(), ditch = m_ditch.Read();
  const int white = DlgItemChecked(m_hWnd, 2564);
  Apply(
      burn, 5334,
      [&] {
        for (int i = 0; i < m_target.RulerCount(); ++i) {
          QVRulerObject *r = m_target.Ruler(i);
          if (!r) continue;
          r->SetLineWidth(width);
          r->SetLineDitch(ditched, ditch);
        }
        for (int i = 0; i < m_target.layers.GetSize(); ++i) {
          QVLayer *l = m_target.layers[i];
          if (auto *f = dynamic_cast<QVFrameLineLayer *>(l)) {
            f->SetFillWhite(white);
            // The choice is also put into the application preferences, provided an application and
            // its preferences exist.
            if (CBaseApp *app = GetApp(); app && app->GetPreferences())
              app->GetPreferences()->m_rulerFrameLineFillWhite = white;
          }
          // Only separate, visible frame folders have their preview redrawn after the new widths
          // are in.
          if (auto *folder = dynamic_cast<QVFrameFolderLayer *>(l))
            if (folder->IsSeparateFrame() && !folder->IsInvisibleFrame()) folder->RefreshPreview(1);
        }
      },
      254);
}

BOOL CWPropertyFrameLineDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                  DWORD map) {
  if (ReflectToFlatButtons(hwnd, msg, wParam, lParam, result)) return TRUE;
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Only the ditch edit reacts at once; the rulers change when apply or burn is pressed.
    if (code == BN_CLICKED && id == 2458) {
      m_ditch.Enable(DlgItemChecked(m_hWnd, 2458));
      return TRUE;
    }
    if (code == EN_CHANGE && (id == 1072 || id == 1073)) return TRUE;
    if (code == BN_CLICKED && (id == kApply || id == kBurn)) {
      ApplySettings(id == kBurn);
      return TRUE;
    }
  }
  return CWPropertyDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
