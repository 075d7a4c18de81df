/*
 * Creates layers on the active page, records them for undo and, while the command table records,
 * hands it a data record of the run. The runs share one path: Find resolves the page, settings
 * come from a preset, a replayed record or a dialog, the layer is made, its tree is collected and
 * RecordAdded enters it in the history. Before RecordAdded each run has to remove its own layers
 * on an error; from that call on, RecordAdded does so. View updates follow the history entry. Tone
 * layers differ: they live as a preview until the dialog is accepted, may merge into an existing
 * layer, and are not recorded in the table.
 */
#include "app/commands/layernewcommands.h"

#include <memory>

#include "app/commands/commandtable.h"
#include "app/commands/layernewdata.h"
#include "app/dialogs/newlayerctrl.h"
#include "app/dialogs/simpletonedlg.h"
#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/history/doitemlayer.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/fillinselectarea.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/palettewindow.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerproperty.h"
#include "core/tones/qvtonelayer.h"

namespace {

// Null when there is no application object, so callers test the result and then fall back to the
// preset or to no preference.
const CAppPreference *Preferences() {
  const CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

// Without a main object prop keeps whatever its construction gave it; callers get no sign of this
// and use the values as they are.
void LoadPreset(_LAYER_PROP &prop, uint32_t kind) {
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(prop, static_cast<int>(kind));
}

// The flag selects the text source, because core texts and the application's string resources are
// numbered separately: an id only has meaning together with its flag.
UCString Load(int32_t id, int core) {
  UCString text;
  if (core)
    qvLoadCoreText(text, static_cast<uint32_t>(id));
  else
    text.LoadStringA(static_cast<unsigned>(id));
  return text;
}

}  // namespace

// ---- shared

int32_t CCommandLayerNewBase::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *window = context ? context->pageWindow : nullptr;
  CPageDocHandler *handler = window ? window->GetPageDocHandler() : nullptr;
  // Edit mode 1 disables the command even with a page open. The page view is not tested here but
  // in Find, so an enabled command can still end in COMMAND_FAILED.
  if (!handler || !handler->GetPageDocument() || handler->GetEditMode() == 1) return APPCMD_DISABLED;
  return APPCMD_ENABLED;
}

// Each pointer is looked up only if the one before it exists. Success implies a non-null context,
// which is why the Execute methods read context->table and context->data afterwards without
// testing context again.
int CCommandLayerNewBase::Find(const COMMAND_CONTEXT *context, Target &t) {
  t.window = context ? context->pageWindow : nullptr;
  t.handler = t.window ? t.window->GetPageDocHandler() : nullptr;
  t.page = t.handler ? t.handler->GetPageDocument() : nullptr;
  t.view = t.window ? t.window->GetPageView() : nullptr;
  return t.page && t.view;
}

// The caller owns the returned group until it passes it to RecordAdded.
CDoItemMulti *CCommandLayerNewBase::CreateGroup(CPageDocHandler *handler, int32_t textId) {
  auto *group = new CDoItemMulti(handler);
  group->SetNameById(textId);
  return group;
}

// Takes over the group: on failure it is deleted here, so a caller holding it in a smart pointer
// must release it in the call, or it would be deleted twice. The layers must already be in the
// page, since the rollback removes them through DeleteLayer.
void CCommandLayerNewBase::RecordAdded(const Target &t, QVLayerPtrArray &layers, CDoItemMulti *group) {
  try {
    CDoItemRestoreLayer::RecordAddedLayers(t.handler, layers, group, 1);
  } catch (...) {
    delete group;
    // Works from the end of the list to its start, the reverse of the collected order.
    for (int i = layers.GetSize() - 1; i >= 0; --i) t.page->DeleteLayer(layers[i], 1);
    t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    throw;
  }
}

// The callers' records are locals that end with their block, so the table is given a heap copy.
// Any recording state other than 1 leaves the table untouched.
void CCommandLayerNewBase::HandOver(const COMMAND_CONTEXT *context, const CCommandLayerNewData &record) {
  if (!context || !context->table || context->table->IsRecording() != 1) return;
  auto *kept = new CCommandLayerNewData;
  kept->CopyFrom(record);
  context->table->RecordStep(id, kept);
}

void CCommandLayerNewBase::CollectTree(QVPageDocument *page, QVLayer *layer, QVLayerPtrArray &out) {
  page->GetLayerArray()->GetLowerIndentLayer(layer, 1, out);
}

void CCommandLayerNewBase::UniqueName(const Target &t, UCString &name) {
  t.page->GetLayerArray()->GetUniqueLayerName(name, t.view->GetTargetLayer());
}

int32_t CCommandLayerNewBase::PageModeBitCount(QVPageDocument *page) {
  const uint32_t mode = page->GetPageInfo()->GetPageMode();
  // The order of the tests decides when several bits are set: mode 0x60 gives 8, because 0x20 is
  // tested before 0x40, and mode 0x30 gives 2.
  if (mode & 0x10) return 2;
  if (mode & 0x20) return 8;
  if (mode & 0x40) return 32;
  return 2;
}

// Sets the trace type first, then the tone, then the threshold. With type 3 and threshold 127 on a
// fresh 8-bit raster, the type is set with -1, tone type 7 and its gray tone are created, and the
// type is set again with 127. A threshold of -1 skips the last step.
void CCommandLayerNewBase::ApplyMonoTrace(QVLayer *layer, int32_t monoTraceType, int32_t threshold) {
  // Callers pass every new layer through here whatever its kind, so vector layers, folders and
  // rasters of other depths must drop out at this point.
  if (layer->GetLayerType() != QVKIND_RASTER_V3 || layer->GetBitCount() != 8) return;
  int type = 0, old = 0;
  layer->GetMonoTraceType(type, old);
  if (type != monoTraceType) layer->SetMonoTraceType(monoTraceType, -1);
  // A layer that already traced as a tone may not have its gray tone yet.
  if (monoTraceType == 3 && layer->GetToneType() != 7) {
    layer->SetToneType(7);
    layer->CreateGrayTone();
  }
  if (threshold != -1) layer->SetMonoTraceType(monoTraceType, threshold);
}

// An id of 0 leaves its part out. Ids 1076 and 30533 give text 3302, the core text, "/" and the
// sub text; the selection kinds pass core id 0 and slash 0, so their sub text follows text 3302
// directly.
void CCommandLayerNewBase::SetKindName(int32_t coreTextId, int32_t subTextId, int32_t slash) {
  UCString text = Load(3302, 0);
  if (coreTextId) text += Load(coreTextId, 1);
  if (subTextId) {
    if (slash) text += "/";
    text += Load(subTextId, 0);
  }
  name = text;
}

// ---- one-step commands

CCommandLayerPresetNew::CCommandLayerPresetNew(int32_t id, int32_t code, uint32_t preset, uint32_t kindWord,
                                               uint32_t category)
    : CCommandLayerNewBase(id), preset(preset), kindWord(kindWord), category(category) {
  commandCode = code;
}

void CCommandLayerPresetNew::Choose(const Target &t, Choice &c) { ChooseFrom(t, c, preset); }

// Takes the kind as an argument so that a command can start from a preset other than its own. The
// parameter and draft fields are not touched and keep -1 and 0 unless an override of Choose sets
// them.
void CCommandLayerPresetNew::ChooseFrom(const Target &t, Choice &c, uint32_t presetKind) {
  _LAYER_PROP prop;
  LoadPreset(prop, presetKind);
  c.bitCount = prop.bitCount;
  c.monoTraceType = static_cast<int32_t>(prop.monoTraceType);
  c.threshold = prop.threshold;
  c.name = prop.name;
  UniqueName(t, c.name);
  c.resolution = reviseResolution ? t.page->RevisionResolution(prop.resolution) : prop.resolution;
}

void CCommandLayerPresetNew::FillRecord(const Choice &c, QVLayer *layer, CCommandLayerNewData &r) {
  r.bitCount = recordFromLayer ? layer->GetBitCount() : c.bitCount;
  // A cleared recordResolution wins over recordFromLayer: such a kind records its bit count from
  // the layer but a resolution of 0.
  r.resolution = !recordResolution ? 0 : recordFromLayer ? layer->GetResolution() : c.resolution;
}

void CCommandLayerPresetNew::Refresh(const Target &t, QVLayer *, QVLayer *, const Choice &) {
  t.handler->UpdateAllViews(refreshFlags, refreshCode, nullptr);
}

// Runs the hooks in a fixed order: Choose before the layer exists, FillRecord only while the table
// records, Refresh last. A subclass changes the result through these hooks and the flags set in
// its constructor.
int32_t CCommandLayerPresetNew::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  // Read before the layer is created, because creation may change the current layer and Refresh
  // needs the earlier one to compare with.
  QVLayer *previous = t.page->GetLayerArray()->GetCurrentLayer();
  Choice c;
  Choose(t, c);

  // Held in a smart pointer so that the group is freed if the layer cannot be created.
  std::unique_ptr<CDoItemMulti> early(groupFirst ? CreateGroup(t.handler, 5250) : nullptr);
  PAGEVIEW_NEWLAYER request;
  request.bitCount = c.bitCount;
  request.resolution = c.resolution;
  request.name = c.name;
  request.kind = kindWord;
  // The default of -1 arrives as 0xFFFFFFFF in this unsigned field.
  request.extra = static_cast<uint32_t>(c.parameter);
  request.category = category;
  QVLayer *layer = t.view->CreateNewLayer(request);
  if (!layer) return COMMAND_FAILED;
  // Parameter 2 comes from the raster command's variant 2, which also marks the choice as a draft.
  if (c.parameter == 2) layer->Colorize(1);

  QVLayerPtrArray tree;
  CollectTree(t.page, layer, tree);
  CDoItemMulti *group = nullptr;
  // The layers are already in the page but not yet in the history, so an error in this block has
  // to take them out again. The group may still be null in the handler, which delete accepts.
  try {
    group = early ? early.release() : CreateGroup(t.handler, 5250);
    ApplyMonoTrace(layer, c.monoTraceType, c.threshold);
  } catch (...) {
    delete group;
    for (int i = tree.GetSize() - 1; i >= 0; --i) t.page->DeleteLayer(tree[i], 1);
    throw;
  }
  RecordAdded(t, tree, group);

  // Placed after RecordAdded, so a run that failed never becomes a recorded step.
  if (context->table && context->table->IsRecording() == 1) {
    CCommandLayerNewData record;
    record.layerKind = preset;
    record.kindWord = kindWord;
    record.name = c.name;
    record.draft = c.draft;
    record.threshold = c.threshold;
    record.monoTraceType = static_cast<uint32_t>(c.monoTraceType);
    record.pageResolution = t.page->GetPageInfo()->GetBaseResolution();
    FillRecord(c, layer, record);
    HandOver(context, record);
  }
  Refresh(t, previous, layer, c);
  return COMMAND_DONE;
}

CCommandLayerRasterLayerNew::CCommandLayerRasterLayerNew(int32_t id, int32_t bitCount, int32_t monoTraceType,
                                                         int32_t variant)
    : CCommandLayerPresetNew(id, 519, 269, QVKIND_RASTER_V3, 1),
      bitCount(bitCount),
      monoTraceType(monoTraceType),
      variant(variant) {
  int32_t sub = 0;
  // A bit count of 0 matches no case and leaves sub at 0, so the name ends after the core text
  // without a slash. For 8 bits, trace types 0, 1 and 2 have texts of their own and any other type
  // takes 30539.
  switch (bitCount) {
    case 1: sub = variant == 2 ? 30571 : 30532; break;
    case 2: sub = 30533; break;
    case 8: sub = monoTraceType == 0 ? 30535 : monoTraceType == 1 ? 30536 : monoTraceType == 2 ? 30537 : 30539; break;
    case 32: sub = 30540; break;
    default: break;
  }
  SetKindName(1076, sub);
}

void CCommandLayerRasterLayerNew::Choose(const Target &t, Choice &c) {
  CCommandLayerPresetNew::Choose(t, c);
  const CAppPreference *prefs = Preferences();
  // A fixed bit count replaces the preset's depth, trace type and threshold together. With 0 the
  // preset's trace settings stay, and only the depth may follow the page mode, if the preference
  // asks for it.
  if (bitCount != 0) {
    c.bitCount = bitCount;
    c.monoTraceType = monoTraceType;
    // Differs from -1, so ApplyMonoTrace really sets it on an 8-bit raster; at other depths it
    // only ends up in the record.
    c.threshold = 127;
  } else if (prefs && prefs->m_layerPaletteUseDocBitCount == 1) {
    c.bitCount = PageModeBitCount(t.page);
  }
  // The parameter makes Execute colorize the layer and Refresh update the color slots, while the
  // draft flag goes only into the record.
  if (variant == 2) {
    c.parameter = 2;
    c.draft = 1;
  }
}

void CCommandLayerRasterLayerNew::FillRecord(const Choice &c, QVLayer *, CCommandLayerNewData &r) {
  r.bitCount = c.bitCount;
  r.resolution = c.resolution;
}

void CCommandLayerRasterLayerNew::Refresh(const Target &t, QVLayer *previous, QVLayer *layer, const Choice &c) {
  // Code 0x30000 is 0x10000 with the bit 0x20000 added; it is sent when the change of current
  // layer itself calls for rendering.
  t.handler->UpdateAllViews(2, QVLayer::NeedRenderWithCurrentChange(previous, layer) == 1 ? 0x30000 : 0x10000,
                            nullptr);
  if (c.parameter == 2)
    if (CBaseApp *app = GetApp())
      if (CAppColorSet *slots = app->GetColorSlots()) slots->UpdateForCurrentLayer();
}

CCommandLayerVectorLayerNew::CCommandLayerVectorLayerNew(int32_t id, int32_t bitCount)
    : CCommandLayerPresetNew(id, 521, 274, QVKIND_VECTOR_V4, 1), bitCount(bitCount) {
  SetKindName(1063, bitCount == 2 ? 30533 : bitCount == 32 ? 30540 : 0);
}

void CCommandLayerVectorLayerNew::Choose(const Target &t, Choice &c) {
  CCommandLayerPresetNew::Choose(t, c);
  if (bitCount == 2 || bitCount == 32) {
    c.bitCount = bitCount;
  } else if (bitCount == 0) {
    const uint32_t mode = t.page->GetPageInfo()->GetPageMode();
    // Gives 32 only when 0x40 is set without 0x10 and 0x20, and otherwise 2, never 8. Mode 0x60
    // therefore gives 2 here, where PageModeBitCount gives 8.
    c.bitCount = (mode & 0x10) || (mode & 0x20) || !(mode & 0x40) ? 2 : 32;
  }
}

CCommandLayerSelectAreaLayerNew::CCommandLayerSelectAreaLayerNew(int32_t id, int32_t bitCount)
    : CCommandLayerPresetNew(id, 524, 513, QVKIND_SELECT_AREA, 1), bitCount(bitCount) {
  // The record then reads depth and resolution from the finished layer, not from the choice.
  recordFromLayer = 1;
  groupFirst = 1;
  if (bitCount == 0)
    SetKindName(1056, 0);
  else
    SetKindName(0, bitCount == 1 ? 30549 : 30550, 0);
}

void CCommandLayerSelectAreaLayerNew::Choose(const Target &t, Choice &c) {
  CCommandLayerPresetNew::Choose(t, c);
  // Any other constructor value, 0 included, keeps the preset's depth.
  if (bitCount == 1 || bitCount == 8) c.bitCount = bitCount;
}

CCommandLayerRasAndFLLayerNew::CCommandLayerRasAndFLLayerNew(int32_t id)
    : CCommandLayerPresetNew(id, 547, 770, QVKIND_FRAME_LINE, 1) {
  refreshFlags = 0;
  refreshCode = 0x30000;
  SetKindName(1082, 0);
}

// Mixes two presets: name, resolution and trace settings come from raster preset 269, the bit
// count from frame line preset 770. The bit count must be set after ChooseFrom, which would
// overwrite it.
void CCommandLayerRasAndFLLayerNew::Choose(const Target &t, Choice &c) {
  _LAYER_PROP frameLine;
  LoadPreset(frameLine, 770);
  ChooseFrom(t, c, 269);
  c.bitCount = frameLine.bitCount;
  c.parameter = 1;
}

void CCommandLayerRasAndFLLayerNew::FillRecord(const Choice &, QVLayer *layer, CCommandLayerNewData &r) {
  r.bitCount = layer->GetBitCount();
  r.resolution = 0;
  r.mode = NEWLAYERMODE_BITMAP_IN_FOLDER;
}

// ---- frame folders

CCommandLayerFrameFolderLayerNew::CCommandLayerFrameFolderLayerNew(int32_t id) : CCommandLayerNewBase(id) {
  commandCode = 549;
  SetKindName(1085, 0);
}

// Builds all folders outside the page first and inserts them in one call, so a folder that cannot
// be made leaves the page unchanged. The second folder follows the indent of the first, and only
// the first becomes current and supplies the recorded values.
int32_t CCommandLayerFrameFolderLayerNew::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  _LAYER_PROP prop;
  LoadPreset(prop, 273);
  const double resolution = t.page->RevisionResolution(prop.resolution);
  UCString layerName = prop.name;
  UniqueName(t, layerName);
  const QVPageInfo *info = t.page->GetPageInfo();
  // Structure 1 or a tombow merge gives one folder. Otherwise there are two, and their base frames
  // below are numbered 1 and 2, while a single folder uses 0.
  const int count = info->GetStructure() == 1 || info->IsTombowMerge() ? 1 : 2;

  // The first list holds only the folders, for the indent and current-layer steps; the second also
  // receives the layers made inside them and is the one that is inserted and undone.
  QVLayerPtrArray folders, collected;
  // Valid only before InsertLayer: it deletes the layers directly, whereas layers in the page have
  // to leave through DeleteLayer.
  auto discard = [&] {
    for (int i = 0; i < collected.GetSize(); ++i) delete collected[i];
  };
  const QVMain *main = QVMain::GetMain();
  for (int i = 0; i < count; ++i) {
    QVLayer *made = t.page->CreateNewLayer(0, 0, prop.bitCount, resolution, layerName, QVKIND_FRAME_FOLDER,
                                           static_cast<uint32_t>(-1));
    auto *folder = dynamic_cast<QVFrameFolderLayer *>(made);
    if (!folder) {
      // This layer is not in the list yet, so discard would miss it. It may also be null.
      delete made;
      discard();
      return COMMAND_FAILED;
    }
    // Added before CreateLowerRaster gets the same list, so that the folder stands ahead of its
    // own lower layers.
    collected.Add(folder);
    folders.Add(folder);
    if (main) folder->SetFrameSpace(main->m_frameSpace);
    folder->CreateBaseFrame(t.page, count == 1 ? 0 : i + 1);
    folder->RefreshRulerImage();
    folder->CalcFrameArea();
    folder->FolderClose(0);
    folder->CreateLowerRaster(collected, QVKIND_RULER);
  }

  QVLayer *first = folders[0];
  // Taken before GetNewLayerIndex, which can change the first folder's indent. The difference is
  // then applied to the other folder: if the first goes from 0 to 1, a second at 0 becomes 0 + 1 -
  // 0 = 1.
  const int indent = first->GetPaletteIndent();
  const int index = t.view->GetNewLayerIndex(first, 0, nullptr);
  for (int i = 1; i < folders.GetSize(); ++i)
    folders[i]->SetPaletteIndent(folders[i]->GetPaletteIndent() + first->GetPaletteIndent() - indent);
  t.page->InsertLayer(collected, index, 1);
  // The folder, not the raster layer made inside it, is the new current layer.
  t.page->SetCurrentLayer(first);
  t.handler->BackupLayer(first, 1);

  CDoItemMulti *group = nullptr;
  try {
    group = CreateGroup(t.handler, 5250);
  } catch (...) {
    for (int i = collected.GetSize() - 1; i >= 0; --i) t.page->DeleteLayer(collected[i], 1);
    throw;
  }
  RecordAdded(t, collected, group);

  if (context->table && context->table->IsRecording() == 1) {
    CCommandLayerNewData record;
    record.layerKind = 273;
    record.kindWord = QVKIND_FRAME_FOLDER;
    record.name = layerName;
    record.bitCount = first->GetBitCount();
    record.resolution = first->GetResolution();
    record.threshold = prop.threshold;
    record.monoTraceType = prop.monoTraceType;
    record.pageResolution = info->GetBaseResolution();
    HandOver(context, record);
  }
  t.handler->UpdateAllViews(2, 0x30000, nullptr);
  return COMMAND_DONE;
}

// ---- the new-layer dialog

namespace {

// The kind word is derived again from the layer kind; the one stored in the record is not used.
// Mode and page resolution are not dialog values and stay behind.
NEWLAYERDLG_VALUES ValuesOf(const CCommandLayerNewData &r) {
  NEWLAYERDLG_VALUES v;
  v.bitCount = r.bitCount;
  v.resolution = r.resolution;
  v.layerKind = r.layerKind;
  v.kindWord = CWNewLayerCtrl::GetLayerKindToType(static_cast<int>(r.layerKind));
  v.name = r.name;
  v.draft = r.draft;
  v.threshold = r.threshold;
  v.monoTraceType = r.monoTraceType;
  return v;
}

// Leaves mode, pageResolution and edited alone, so callers set them separately or, as EditData
// does, keep those already in the record.
void Store(const NEWLAYERDLG_VALUES &v, CCommandLayerNewData &r) {
  r.resolution = v.resolution;
  r.bitCount = v.bitCount;
  r.kindWord = v.kindWord;
  r.layerKind = v.layerKind;
  r.name = v.name;
  r.draft = v.draft;
  r.threshold = v.threshold;
  r.monoTraceType = v.monoTraceType;
}

// The current layer is a bitmap folder or holds rulers, and is of the category.
int InFolderOf(QVPageDocument *page, uint32_t category) {
  QVLayer *c = page->GetLayerArray()->GetCurrentLayer();
  return c && c->GetLayerCategory() == category && (c->IsBitmapFolderLayer() == 1 || c->IsRulerInLayer() == 1);
}

}  // namespace

CCommandLayerNew::CCommandLayerNew(int32_t id) : CCommandLayerNewBase(id) { commandCode = 501; }

int32_t CCommandLayerNew::CategoryMode(const Target &) { return NEWLAYERMODE_ALL; }

int32_t CCommandLayerNew::Parameter(uint32_t kindWord, int32_t draft) const {
  if (kindWord == 1 || kindWord == QVKIND_RASTER_V3) return draft ? 2 : 1;
  return 3;
}

CCommandDataBase *CCommandLayerNew::CreateData() { return new CCommandLayerNewData; }

CCommandDataBase *CCommandLayerNew::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandLayerNewData>(data);
}

// The values come either from a replayed record without asking or from the dialog; from there both
// go the same way. Subclasses steer it through CategoryMode, CreationCategory, Parameter and the
// flags set in their constructors.
int32_t CCommandLayerNew::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  QVPageInfo *info = t.page->GetPageInfo();
  const double pageResolution = info->GetBaseResolution();
  const int32_t mode = CategoryMode(t);
  const auto *replayed = dynamic_cast<const CCommandLayerNewData *>(context->data);
  const int replaying = context->table && context->table->IsReplaying() == 1;

  NEWLAYERDLG_VALUES v;
  // A record of the wrong type or none at all gives a null pointer and leads to the dialog. The
  // resolution check that follows applies only to layer kind 269 and only while resolutionTest is
  // set.
  int fromRecord = replayed && TakesReplayedData(context);
  // A raster recorded on a page of another resolution whose own resolution the page would change asks.
  if (fromRecord && resolutionTest && pageResolution != replayed->pageResolution && replayed->layerKind == 269 &&
      t.page->RevisionResolution(replayed->resolution) != replayed->resolution)
    fromRecord = 0;
  if (fromRecord) {
    v = ValuesOf(*replayed);
    // The page may already hold the recorded name, so the category forms make it unique again; the
    // general form uses it as recorded.
    if (isCategory) UniqueName(t, v.name);
  } else {
    const CAppPreference *prefs = Preferences();
    // The value -1 tells the dialog that no bit count is taken from the page mode.
    const int32_t bits = prefs && prefs->m_layerPaletteUseDocBitCount == 1 ? PageModeBitCount(t.page) : -1;
    CWNewLayerDlg dialog({t.view, info->GetWidth(), info->GetHeight(), bits, pageResolution, NEWLAYER_CONTEXT_NEW,
                          mode, 0});
    // A replay that has to ask still starts from the recorded values.
    if (replaying && replayed) dialog.Preset(ValuesOf(*replayed));
    // Cancelling a category form outside a replay reports COMMAND_FAILED; every other cancel
    // reports COMMAND_CANCELLED.
    if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return isCategory && !replaying ? COMMAND_FAILED : COMMAND_CANCELLED;
    v = dialog.Values();
  }

  std::unique_ptr<CDoItemMulti> group(CreateGroup(t.handler, 5250));
  PAGEVIEW_NEWLAYER request;
  request.bitCount = v.bitCount;
  request.resolution = v.resolution;
  request.name = v.name;
  request.kind = v.kindWord;
  request.extra = static_cast<uint32_t>(Parameter(v.kindWord, v.draft));
  request.category = CreationCategory();
  QVLayer *layer = t.view->CreateNewLayer(request);
  if (!layer) return COMMAND_FAILED;

  QVLayerPtrArray tree;
  CollectTree(t.page, layer, tree);
  // The group is still held by its smart pointer here, so only the layers need removing.
  try {
    ApplyMonoTrace(layer, static_cast<int32_t>(v.monoTraceType), v.threshold);
  } catch (...) {
    for (int i = tree.GetSize() - 1; i >= 0; --i) t.page->DeleteLayer(tree[i], 1);
    throw;
  }
  RecordAdded(t, tree, group.release());
  if (!isCategory) t.page->PushModify();
  t.handler->UpdateAllViews(refreshFlags, refreshCode, nullptr);

  if (context->table && context->table->IsRecording() == 1) {
    CCommandLayerNewData record;
    Store(v, record);
    // Kept so that EditData can reopen the dialog in the same category mode.
    record.mode = mode;
    record.pageResolution = pageResolution;
    HandOver(context, record);
  }
  return COMMAND_DONE;
}

// Works without a page: the dialog gets no view, empty sizes and no page bit count, only the page
// resolution and mode from the record. The record is changed only after OK, so a cancel leaves it
// as it was.
int32_t CCommandLayerNew::EditData(CCommandDataBase *data) {
  auto *r = dynamic_cast<CCommandLayerNewData *>(data);
  if (!r) return COMMAND_CANCELLED;
  CWNewLayerDlg dialog({nullptr, UCLength(), UCLength(), -1, r->pageResolution, NEWLAYER_CONTEXT_NEW, r->mode, 0});
  if (!r->IsEmpty()) dialog.Preset(ValuesOf(*r));
  if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return COMMAND_CANCELLED;
  Store(dialog.Values(), *r);
  r->edited = 1;
  return COMMAND_DONE;
}

CCommandLayerBitmapTypeLayerNew::CCommandLayerBitmapTypeLayerNew(int32_t id) : CCommandLayerNew(id) {
  commandCode = 531;
  isCategory = 1;
  refreshFlags = 2;
  refreshCode = 0x10000;
}

int32_t CCommandLayerBitmapTypeLayerNew::CategoryMode(const Target &t) {
  return InFolderOf(t.page, 1) ? NEWLAYERMODE_BITMAP_IN_FOLDER : NEWLAYERMODE_BITMAP;
}

int32_t CCommandLayerBitmapTypeLayerNew::Parameter(uint32_t kindWord, int32_t draft) const {
  // Frame lines also take the draft choice here, and the remaining kinds give -1, where the
  // general form gives 3 for both.
  if (kindWord == 1 || kindWord == QVKIND_RASTER_V3 || kindWord == QVKIND_FRAME_LINE) return draft ? 2 : 1;
  return -1;
}

CCommandLayerSelectAreaTypeLayerNew::CCommandLayerSelectAreaTypeLayerNew(int32_t id) : CCommandLayerNew(id) {
  commandCode = 533;
  isCategory = 1;
  // A replay then uses the recorded values whatever the page resolution, without falling back to
  // the dialog on that account.
  resolutionTest = 0;
  refreshFlags = 2;
  refreshCode = 0x10000;
}

int32_t CCommandLayerSelectAreaTypeLayerNew::CategoryMode(const Target &t) {
  return InFolderOf(t.page, QVKIND_SELECT_AREA) ? NEWLAYERMODE_SELECT_IN_FOLDER : NEWLAYERMODE_SELECT;
}

CCommandLayerRulerTypeLayerNew::CCommandLayerRulerTypeLayerNew(int32_t id) : CCommandLayerNew(id) {
  commandCode = 534;
  isCategory = 1;
  resolutionTest = 0;
}

CCommandLayerGuideTypeLayerNew::CCommandLayerGuideTypeLayerNew(int32_t id) : CCommandLayerNew(id) {
  commandCode = 535;
  isCategory = 1;
  resolutionTest = 0;
  refreshFlags = 2;
  refreshCode = 0x10000;
}

// ---- tone layers

CCommandLayerToneLayerNew::CCommandLayerToneLayerNew(int32_t id) : CCommandLayerNewBase(id) {
  commandCode = 550;
  SetKindName(1052, 0);
}

int CCommandLayerToneLayerNew::HasSelection(const Target &t) {
  const CSelectArea *selection = t.handler->GetSelectArea();
  return selection && selection->GetState() != 0;
}

int CCommandLayerToneLayerNew::FillSelection(const Target &t, QVLayer *layer, UCRect &changed) {
  return CFillInSelectArea().Fill(layer, t.handler->GetSelectArea(), 0xFF000000u, 0, 0, changed, 1);
}

namespace {

// Two tone layers are one screen with the same type, screening, angles and density, and the same line
// count or, for a noise screening, the same noise.
bool IsEqualTone(const QVTone &a, const QVTone &b) {
  if (a.GetToneType() != b.GetToneType() || a.GetScreeningType() != b.GetScreeningType() ||
      a.GetScreeningAngle() != b.GetScreeningAngle() || a.GetDefaultViewAngle() != b.GetDefaultViewAngle() ||
      a.GetDensity() != b.GetDensity())
    return false;
  if (a.GetScreeningType() == QVTone::SCREENING_NOISE)
    return a.GetNoiseSize() == b.GetNoiseSize() && a.GetNoiseDw() == b.GetNoiseDw();
  return a.GetLine() == b.GetLine();
}

}  // namespace

// Null stands both for no usable selection and for a center outside every panel; the caller treats
// either as the page itself.
QVLayer *CCommandLayerToneLayerNew::PanelUnderSelection(const Target &t) {
  CSelectArea *selection = t.handler->GetSelectArea();
  UCRect bounds;
  if (!selection || selection->GetState() == 0 || !selection->GetRect(bounds, 0)) return nullptr;
  // The rectangle is in the coordinates of the selection's own layer, so it must be converted
  // before its center is looked up in the page.
  if (QVLayer *mask = selection->GetLayer(0)) bounds = mask->LayerToPage(bounds);
  return t.view->GetLayerForNewObject(bounds.CenterPoint());
}

QVLayer *CCommandLayerToneLayerNew::FindEqualTone(const Target &t, const QVTone &tone, QVLayer *panel) {
  QVLayerArray *layers = t.page->GetLayerArray();
  // Runs from the highest index down, so the first match is the topmost one.
  for (int i = layers->GetCount() - 1; i >= 0; --i) {
    auto *candidate = dynamic_cast<QVToneLayer *>(layers->GetLayer(i));
    if (!candidate || candidate->GetLayerType() != QVKIND_TONE) continue;
    if (!candidate->CanDrawing() || !candidate->IsModifiable()) continue;
    // IsFrameChild yields the enclosing panel folder, not a flag; a null panel therefore matches
    // only layers outside every panel.
    if (candidate->IsFrameChild() != panel) continue;
    if (IsEqualTone(candidate->GetTone(), tone)) return candidate;
  }
  return nullptr;
}

// Ownership of the new layer moves in steps: to the view as its preview while the dialog runs, to
// a local smart pointer after OK, then to the page, unless an equal tone is found and the layer is
// dropped. The exits before OK must therefore go through DeletePreviewLayer.
int32_t CCommandLayerToneLayerNew::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  QVLayer *layer = nullptr;
  {
    const QVTone tone;
    layer = t.handler->CreateToneLayer(t.view, tone, nullptr, nullptr, 0, 1, 1);
  }
  if (!layer) return COMMAND_FAILED;
  t.view->SetPreviewLayer(layer);
  t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);

  const int hasSelection = HasSelection(t);
  auto *toneLayer = dynamic_cast<QVToneLayer *>(layer);
  if (!toneLayer) {
    t.view->DeletePreviewLayer();
    return COMMAND_FAILED;
  }
  CWSimpleToneDlg dialog(t.handler, toneLayer, hasSelection, 1);
  INT_PTR answer = IDCANCEL;
  try {
    answer = RunKeepingDocument(t.window, [&] { return dialog.DoModalLoop(1); });
  } catch (...) {
    t.view->DeletePreviewLayer();
    throw;
  }

  // Cancelling counts as a completed run: the preview goes, the image is redrawn and nothing
  // enters the history.
  if (answer != IDOK) {
    t.view->DeletePreviewLayer();
    t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_IMAGE, nullptr);
    return COMMAND_DONE;
  }
  // Detaches the preview without deleting it. This must come before the smart pointer takes the
  // layer, so that the view does not keep a pointer to a layer that may be freed.
  t.view->SetPreviewLayer(nullptr);
  std::unique_ptr<QVLayer> owned(layer);
  const CAppPreference *prefs = Preferences();
  const int makeCurrent = prefs && prefs->m_layerPaletteToneTextCurrent ? 1 : 0;
  QVLayer *previous = t.page->GetLayerArray()->GetCurrentLayer();

  // A panel clips what it holds: a tone over a selection goes into the panel under it, or into the page
  // outside every panel, not into the panel of the current layer.
  const int overSelection = hasSelection && !t.view->IsTargetLayer();
  QVLayer *panel = overSelection ? PanelUnderSelection(t) : t.view->GetTargetLayer();
  if (dialog.m_merge == 1 && hasSelection) {
    const auto *made = dynamic_cast<const QVToneLayer *>(layer);
    if (QVLayer *found = made ? FindEqualTone(t, made->GetTone(), panel) : nullptr) {
      // Frees the new layer, so neither layer nor made may be used in the rest of this branch.
      owned.reset();
      if (makeCurrent) t.page->GetLayerArray()->SetCurrentLayer(found, 0, 1);
      // Backed up before the fill, since a later backup would already contain the painted area;
      // the history entry follows the fill because it needs the changed bounds.
      t.handler->BackupLayer(found, 1);
      UCRect changed;
      if (!FillSelection(t, found, changed)) return COMMAND_FAILED;
      CDoItemBitmapLayer::Record(t.view, found, changed, 5156);
      // The found layer did not become current, so the backup is moved back to the layer that
      // still is.
      if (!makeCurrent && previous) t.handler->BackupLayer(previous, 1);
      t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_IMAGE, nullptr);
      return COMMAND_DONE;
    }
  }

  const int index =
      overSelection ? t.view->CalcInsertIndexIn(layer, panel, 0) : t.view->GetNewLayerIndex(layer, 0, nullptr);
  // The page owns the layer from here on, and the raw pointer stays usable. The returned index is
  // where the layer really went.
  const int at = t.page->InsertLayer(owned.release(), index, makeCurrent);
  if (makeCurrent) t.handler->BackupLayer(layer, 1);
  QVLayerPtrArray tree;
  try {
    // Inserting at the tone layer's own index puts the ruler directly beneath it: with the tone at
    // 5, the ruler takes 5 and the tone moves to 6.
    if (QVLayer *ruler = layer->CreateLowerRuler(QVKIND_RULER)) t.page->InsertLayer(ruler, at, 0);
  } catch (...) {
    t.page->DeleteLayer(layer, 1);
    throw;
  }
  // Collected only after the ruler is in the page, so that one undo step covers both layers.
  CollectTree(t.page, layer, tree);
  CDoItemMulti *group = nullptr;
  try {
    group = CreateGroup(t.handler, 5251);
  } catch (...) {
    for (int i = tree.GetSize() - 1; i >= 0; --i) t.page->DeleteLayer(tree[i], 1);
    throw;
  }
  RecordAdded(t, tree, group);
  t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_IMAGE, nullptr);
  return COMMAND_DONE;
}
