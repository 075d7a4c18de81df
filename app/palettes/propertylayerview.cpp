/*
 * Shows the current layer's properties in the palette and carries out the edits made there. Two
 * dialogs stand for the two view modes, and a notice takes their place while no page window is
 * active. Most setters follow one path through Change: fetch the target, return 0 when there is
 * nothing to change, record the undo item, alter the layer, refresh views or palettes, then close
 * the step. The opacity and threshold setters take another path, because a slider drag alters the
 * layer many times but must leave one undo step; their drag state is kept at file level, outside
 * the view.
 */
#include "app/palettes/propertylayerview.h"

#include <memory>

#include "app/commands/commandtable.h"
#include "app/commands/layercommands.h"
#include "app/commands/layerrecords.h"
#include "app/dialogs/propertylayerdlg.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrasterv3layer.h"

namespace {

constexpr int kTitle = 7504;
constexpr int kNoPage = 7550;
constexpr int kRecordId = 45608;

// The starting value and idle state of one live slider, kept while a drag runs.
struct LiveSlider {
  int32_t start = 0;
  // 1 means no drag is running, and start then holds nothing usable. The first live call stores
  // the start value and sets this to 0; the closing call puts both back.
  int32_t idle = 1;
};
LiveSlider gOpacity, gSubOpacity, gThreshold;

// Gives the command table only while IsRecording is exactly 1, so callers can take a null result
// as "no step to record".
CCommandTable *recordingTable() {
  CBaseApp *app = GetApp();
  CCommandTable *table = app ? app->GetCommandTable() : nullptr;
  return table && table->IsRecording() == 1 ? table : nullptr;
}

void updatePalette(uint32_t kind) {
  if (CBaseApp *app = GetApp())
    if (CPaletteWindow *p = app->FindPalette(kind)) p->Update(0, nullptr);
}

void adaptColourSlots() {
  if (CBaseApp *app = GetApp())
    if (CAppColorSet *slots = app->GetColorSlots()) slots->UpdateForCurrentLayer();
}

// Layers whose drawing takes in other layers redraw more of the page.
int drawsOthers(const QVLayer *l) {
  const uint32_t kind = l->GetLayerType();
  return l->IsFolderLayer() || kind == QVKIND_FRAME_GROUP || kind == QVKIND_TEXT_GROUP ||
         kind == QVKIND_FRAME_LINE || l->IsBalloonLayer();
}

int isRendered(const QVLayer *l) {
  const uint32_t kind = l->GetLayerType();
  return kind != QVKIND_GRID && kind != QVKIND_GUIDE && kind != QVKIND_TOMBOW && !l->IsRulerLayer();
}

// The wider test has to come first: a folder layer also counts as rendered, and would get 0x20000
// instead of 0x30000 if the order were turned round. A guide layer that passes neither test gets
// 0x10000.
int opacityHint(const QVLayer *l) { return drawsOthers(l) ? 0x30000 : isRendered(l) ? 0x20000 : 0x10000; }

}  // namespace

// One change in the order every setter keeps: the undo item before, the recorded texts around it.
struct CPropertyLayerView::Change {
  // Filled by Begin and used by Record and End, so a setter must not touch it before Begin has
  // returned nonzero.
  PROPERTYTARGET t;
  _LAYER_PROP before{};
  CCommandTable *table = nullptr;

  int Begin() {
    t = GetPropertyTarget();
    return t.layer != nullptr;
  }
  // Must run before the layer is altered, since both the undo item and the "before" properties are
  // taken from the layer as it stands. Without a group the item goes straight to the undo manager;
  // with one it becomes a child, and the caller still has to add the group to the manager.
  CDoItemLayerProperty *Record(int undoName, CDoItemMulti *group = nullptr) {
    auto item = std::make_unique<CDoItemLayerProperty>(t.handler, t.layer);
    item->SetNameById(undoName);
    CDoItemLayerProperty *raw = item.get();
    if (group)
      group->AddChild(item.release());
    else
      t.handler->GetDoManager()->AddItem(item.release());
    table = recordingTable();
    if (table) t.layer->GetProperty(before);
    return raw;
  }
  // Runs after the last change to the layer, because the "after" properties are read here. The
  // layer is marked modified in any case; the recorded step is written only if Record found a
  // table that was recording.
  void End() {
    t.layer->PushModify();
    if (!table) return;
    _LAYER_PROP after{};
    t.layer->GetProperty(after);
    auto *data = new CCommandExtraLayerPropertyData;
    data->SetChanges(before, after);
    table->RecordStep(kRecordId, data);
  }
};

CPropertyLayerView::CPropertyLayerView(CPropertyPalette *palette) : CPropertyView(palette) {}

CPropertyLayerView::~CPropertyLayerView() = default;

void CPropertyLayerView::GetTitle(UCString &out) { out = PropertyString(kTitle); }

// Null before CreateDialogs and after DestroyDialogs. The result depends on m_viewMode, so
// changing the mode changes which dialog the show and hide calls reach.
CWPropertyLayerDlg *CPropertyLayerView::GetDialog() const {
  return m_viewMode ? m_dialogMode1.get() : m_dialogMode0.get();
}

RECT CPropertyLayerView::GetViewRect() {
  if (!GetActivePageWindow()) return GetNoticeRect();
  return DialogRect(GetDialog());
}

// Safe to repeat for the dialog objects, which are made only when absent. If there is no palette
// window yet they exist without being placed in it, and a later call does that part.
void CPropertyLayerView::CreateDialogs() {
  if (!m_dialogMode1) m_dialogMode1 = std::make_unique<CWPropertyLayerDlg>(this, 0);
  if (!m_dialogMode0) m_dialogMode0 = std::make_unique<CWPropertyLayerDlg>(this, 1);
  if (HWND palette = PaletteWindow()) {
    m_dialogMode1->CreateInPalette(palette);
    m_dialogMode0->CreateInPalette(palette);
  }
}

void CPropertyLayerView::DestroyDialogs() {
  m_dialogMode1.reset();
  m_dialogMode0.reset();
}

// Switches between dialog and notice only when the page window has come or gone since the last
// call. With a page and no notice up, a refresh of the dialog is enough; with no page and the
// notice already up, nothing is done. The other two cases go through ShowView so that the palette
// lays the view out again.
void CPropertyLayerView::Update() {
  if (GetActivePageWindow()) {
    if (!m_notice) {
      if (CWPropertyLayerDlg *d = GetDialog()) d->Refresh();
      return;
    }
    HideNotice();
    if (m_palette) m_palette->ShowView(this, -1, 1);
    return;
  }
  if (m_notice) return;
  HideDialog(GetDialog(), 0);
  m_notice = 1;
  if (m_palette) m_palette->ShowView(this, -1, 1);
}

void CPropertyLayerView::ShowAt(const RECT &rect) {
  if (GetActivePageWindow()) {
    HideNotice();
    ShowDialog(GetDialog(), rect);
  } else {
    HideDialog(GetDialog(), 0);
    ShowNotice(kNoPage, rect);
  }
}

void CPropertyLayerView::Hide() {
  if (GetActivePageWindow())
    HideDialog(GetDialog(), 0);
  else
    HideNotice();
}

// If the "Layer" subkey can't be opened, m_viewMode keeps the value it had.
void CPropertyLayerView::LoadSettings(UCRegKey &key) {
  UCRegKey sub;
  if (sub.Open(key, "Layer", UCRegKey::kRead)) sub.GetValue(m_viewMode, "ViewMode");
}

void CPropertyLayerView::SaveSettings(UCRegKey &key) {
  UCRegKey sub;
  if (sub.Open(key, "Layer", UCRegKey::kWrite)) sub.SetValue(m_viewMode, "ViewMode");
}

int CPropertyLayerView::ToggleViewMode() {
  // Hiding comes before the flip because Hide works on the dialog of the present mode. After the
  // flip it would reach the incoming dialog and leave the old one on screen.
  Hide();
  m_viewMode = !m_viewMode;
  if (m_palette) m_palette->ShowView(this, -1, 1);
  return 1;
}

int CPropertyLayerView::SetLayerLock(int lock) {
  Change c;
  // Both sides are reduced to 0 or 1, so a lock value of 2 on a locked layer counts as no change.
  // Returning before Record keeps such calls out of the undo list.
  if (!c.Begin() || (c.t.layer->IsLocked() != 0) == (lock != 0)) return 0;
  c.Record(5504);
  c.t.layer->Lock(lock);
  updatePalette(PALETTE_LAYER);
  updatePalette(PALETTE_PROPERTY);
  c.End();
  return 1;
}

int CPropertyLayerView::SetVisibleMaskArea(int on) {
  Change c;
  if (!c.Begin() || c.t.layer->GetLayerType() != QVKIND_TONE || c.t.layer->IsVisibleMaskArea() == on) return 0;
  c.Record(5505);
  c.t.layer->SetVisibleMaskArea(on);
  c.t.handler->UpdateAllViews(4, 0x20000, nullptr);
  c.End();
  return 1;
}

int CPropertyLayerView::SetLayerizeRuler(int on) {
  Change c;
  if (!c.Begin() || !c.t.layer->IsBitmapFolderLayer() || c.t.layer->GetLayerizeRuler() == on) return 0;
  // Turning the flag on can also add a layer, so both changes go into one group and are undone
  // together. The group reaches the undo manager only after its children are in place.
  auto group = std::make_unique<CDoItemMulti>(c.t.handler);
  group->SetNameById(5506);
  c.Record(5506, group.get());
  QVLayer *folder = c.t.layer;
  folder->SetLayerizeRuler(on);
  QVPageDocument *page = c.t.handler->GetPageDocument();
  QVLayerArray *layers = page->GetLayerArray();
  // A ruler layer is made only when the folder reports no layer indented below it. It gets the
  // folder's indent plus one, so a folder at indent 1 gets a ruler at 2. The folder is then made
  // current again, since the edit belongs to it and not to the new layer. If no ruler can be
  // created, the group holds just the property change.
  if (on && layers->GetLowerIndentLayer(folder, 0) == 0) {
    if (QVLayer *ruler = folder->CreateLowerRuler(QVKIND_RULER)) {
      ruler->SetPaletteIndent(folder->GetPaletteIndent() + 1);
      page->InsertLayer(ruler, layers->GetIndex(folder), 0);
      layers->SetCurrentLayer(folder, 1, 1);
      c.t.handler->BackupLayer(folder, 0);
      group->AddChild(CDoItemRestoreLayer::CreateAdded(c.t.handler, ruler, nullptr));
    }
  }
  c.t.handler->GetDoManager()->AddItem(group.release());
  c.t.handler->UpdateAllViews(0, 0x30000, nullptr);
  c.End();
  return 1;
}

int CPropertyLayerView::SetInvisibleRuler(int on) {
  Change c;
  if (!c.Begin() || !c.t.layer->IsBitmapFolderLayer() || c.t.layer->GetInvisibleRuler() == on) return 0;
  c.Record(5507);
  c.t.layer->SetInvisibleRuler(on);
  c.t.handler->UpdateAllViews(8, 0x30000, nullptr);
  c.End();
  return 1;
}

int CPropertyLayerView::SetColorize(int on) {
  Change c;
  if (!c.Begin() || c.t.layer->IsColorize() == on) return 0;
  c.Record(5510);
  c.t.layer->Colorize(on);
  c.t.handler->UpdateAllViews(8, 0x20000, nullptr);
  adaptColourSlots();
  c.End();
  return 1;
}

int CPropertyLayerView::SetPrintability(uint32_t printability) {
  Change c;
  if (!c.Begin() || c.t.layer->GetPrintability() == printability) return 0;
  c.Record(5512);
  c.t.layer->SetPrintability(printability);
  updatePalette(PALETTE_LAYER);
  c.End();
  return 1;
}

// Live calls alter the layer directly and leave no undo item; the closing call with live 0 makes
// the single step. Dragging from 80 through 60 to 50 stores 80 at the first live call, and the
// closing call with 50 records 80 to 50. Live and closing calls of one drag must concern the same
// layer, as the stored start doesn't name one.
int CPropertyLayerView::SetLiveOpacity(int which, int32_t percent, int live) {
  const PROPERTYTARGET t = GetPropertyTarget();
  if (!t.layer) return 0;
  LiveSlider &s = which ? gSubOpacity : gOpacity;
  QVLayer *l = t.layer;
  const int32_t now = which ? l->GetMaskTransparency(1) : l->GetTransparency(1);
  if (live) {
    if (s.idle) {
      s.start = now;
      s.idle = 0;
    }
    if (which)
      l->SetMaskTransparency(percent, 1);
    else
      l->SetTransparency(percent, 1);
    if (CPageEditView *view = t.window->GetPageView()) view->Update(opacityHint(l), nullptr);
    return 1;
  }
  const int wasLive = !s.idle;
  const int32_t start = wasLive ? s.start : now;
  // The state is reset after its values are read but before the early return, so a drag that ends
  // where it began is closed too.
  s = LiveSlider{};
  if (percent == start) {
    // Back where the drag began: the layer shows its old value again, with nothing to undo.
    if (wasLive) {
      if (which)
        l->SetMaskTransparency(start, 1);
      else
        l->SetTransparency(start, 1);
    }
    return 0;
  }
  // The undo call takes both opacities, so the one not being edited is passed with equal old and
  // new values. With which 1, a main value of 70 and a drag from 100 to 40, the pairs are 70 to 70
  // and 100 to 40.
  const int32_t oldMain = which ? l->GetTransparency(1) : start;
  const int32_t oldSub = which ? start : l->GetMaskTransparency(1);
  const int32_t newMain = which ? oldMain : percent;
  const int32_t newSub = which ? percent : oldSub;
  SetLayerOpacityWithUndo(t.window->GetPageView(), l, oldMain, oldSub, newMain, newSub);
  t.handler->UpdateAllViews(wasLive ? 1 : 0, opacityHint(l), nullptr);
  return 1;
}

int CPropertyLayerView::SetOpacity(int32_t percent, int live) { return SetLiveOpacity(0, percent, live); }

int CPropertyLayerView::SetSubOpacity(int32_t percent, int live) { return SetLiveOpacity(1, percent, live); }

int CPropertyLayerView::SetMonoTraceType(int type) {
  Change c;
  if (!c.Begin() || c.t.layer->GetLayerType() != QVKIND_RASTER_V3) return 0;
  c.Record(5508);
  auto *raster = dynamic_cast<QVRasterV3Layer *>(c.t.layer);
  int changed = 0;
  // Only an 8-bit raster layer whose type differs is altered, and the return value tells whether
  // that happened. Type 3 additionally needs its tone type set before the gray tone is created.
  if (raster && raster->GetBitCount() == 8 && static_cast<int>(raster->GetMonoTraceType()) != type) {
    raster->SetMonoTraceType(type, -1);
    if (type == 3) {
      raster->SetToneType(7);
      raster->CreateGrayTone();
    }
    changed = 1;
  }
  c.t.handler->UpdateAllViews(0, 0x20000, nullptr);
  c.End();
  return changed;
}

int CPropertyLayerView::SetThreshold(int32_t threshold, int live) {
  const PROPERTYTARGET t = GetPropertyTarget();
  auto *raster = t.layer && t.layer->GetLayerType() == QVKIND_RASTER_V3 ? dynamic_cast<QVRasterV3Layer *>(t.layer)
                                                                         : nullptr;
  if (!raster) return 0;
  LiveSlider &s = gThreshold;
  if (live) {
    if (s.idle) {
      s.start = raster->GetThreshold();
      s.idle = 0;
    }
    raster->SetThreshold(threshold);
    if (CPageEditView *view = t.window->GetPageView()) view->Update(0x20000, nullptr);
    return 1;
  }
  const int wasLive = !s.idle;
  // After a drag the layer already holds the last live value, so the old one must come from the
  // slider state. Dragging from 128 to 200 puts 128 back while the undo item is made, then sets
  // 200.
  const int32_t start = wasLive ? s.start : raster->GetThreshold();
  s = LiveSlider{};
  if (threshold == start) {
    if (wasLive) raster->SetThreshold(start);
    return 0;
  }
  // The item keeps the threshold the drag started from.
  raster->SetThreshold(start);
  auto item = std::make_unique<CDoItemLayerProperty>(t.handler, raster);
  item->SetNameById(5508);
  t.handler->GetDoManager()->AddItem(item.release());
  raster->SetThreshold(threshold);
  raster->PushModify();
  t.handler->UpdateAllViews(wasLive ? 1 : 0, 0x20000, nullptr);
  return 1;
}

int CPropertyLayerView::SwapColors() {
  Change c;
  if (!c.Begin()) return 0;
  c.Record(5509);
  // Kept aside because the next line overwrites it. The whole values change places, top byte
  // included, whereas SetLayerColor leaves the top byte where it is.
  const uint32_t main = c.t.layer->GetMainColor();
  c.t.layer->SetMainColor(c.t.layer->GetSubColor());
  c.t.layer->SetSubColor(main);
  c.t.handler->UpdateAllViews(8, 0x30000, nullptr);
  adaptColourSlots();
  c.End();
  return 1;
}

int CPropertyLayerView::SetLayerColor(int type, uint32_t colour) {
  Change c;
  if (type < kColorMain || type > kColorPalette || !c.Begin()) return 0;
  QVLayer *l = c.t.layer;
  // The palette colour is compared and stored with all 32 bits and refreshes just the layer
  // palette; the page views and colour slots are not touched.
  if (type == kColorPalette) {
    if (l->GetPaletteColor() == colour) return 0;
    c.Record(5511);
    l->SetPaletteColor(colour);
    updatePalette(PALETTE_LAYER);
    c.End();
    return 1;
  }
  const uint32_t old = type == kColorMain ? l->GetMainColor() : type == kColorSub ? l->GetSubColor() : l->GetMaskColor();
  if ((old & 0xFFFFFFu) == (colour & 0xFFFFFFu)) return 0;
  c.Record(5502);
  // The top byte stays the layer's own and the low 24 bits come from the caller: old 0xFF102030
  // with colour 0x00405060 gives 0xFF405060. The test above ignores the top byte for the same
  // reason, so 0x00102030 would count as no change.
  const uint32_t merged = (old & 0xFF000000u) | (colour & 0xFFFFFFu);
  if (type == kColorMain)
    l->SetMainColor(merged);
  else if (type == kColorSub)
    l->SetSubColor(merged);
  else
    l->SetMaskColor(merged);
  c.t.handler->UpdateAllViews(8, 0x20000, nullptr);
  adaptColourSlots();
  c.End();
  return 1;
}

int CPropertyLayerView::SetLayerName(const char *name) {
  Change c;
  // A null or empty name is refused before the target is fetched, and the present name is refused
  // after it, so neither leaves an undo item.
  if (!name || !*name || !c.Begin() || c.t.layer->GetName() == name) return 0;
  c.Record(5500);
  c.t.layer->SetName(name);
  updatePalette(PALETTE_LAYER);
  c.End();
  return 1;
}
