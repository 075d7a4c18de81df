#include "app/commands/layerframecommands.h"

#include <memory>
#include <vector>

#include "app/commands/layerfunctions.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/domanager.h"
#include "app/history/doitemselectarea.h"
#include "app/history/doitemsetting.h"
#include "app/shell/appcommand.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "app/shell/baseapp.h"
#include "common/base/ucexception.h"
#include "common/window/uccursor.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerscope.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/ulw/ulerror.h"

namespace {

QVFrameFolderLayer *usableFrameFolder(QVLayer *l) {
  if (l->GetLayerType() != QVKIND_FRAME_FOLDER || l->IsEssentialLocked() || !l->IsEssentialVisibility()) return nullptr;
  return static_cast<QVFrameFolderLayer *>(l);
}

void showError(unsigned alertId, int code) {
  UCAlert a;
  a.SetAlertID(alertId, code);
  a.doAlert(nullptr);
}

}  // namespace

// ---- frames shown and hidden

CCommandLayerFrameInvisible::CCommandLayerFrameInvisible(int32_t id, int32_t invisible)
    : CCommandLayerListBase(id), m_invisible(invisible) {
  commandCode = invisible ? 552 : 553;
}

CCommandLayerFrameOpen::CCommandLayerFrameOpen(int32_t id) : CCommandLayerListBase(id) {}

int32_t CCommandLayerFrameOpen::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Guard(context, t)) return APPCMD_DISABLED;
  if (t.view && t.view->IsTargetLayer()) return APPCMD_DISABLED;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    if (!l->IsSelected()) continue;
    if (!usableFrameFolder(l) || t.handler->ActivateWindowOfFrameFolder(l, 0) != 0) return APPCMD_DISABLED;
  }
  return APPCMD_ENABLED;
}

int32_t CCommandLayerFrameOpen::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  CBaseApp *app = GetApp();
  if (app && app->CountDocWindows(DOC_KIND_PAGE) >= 30) ucThrowError(496, 0x808001F0u);
  QVLayer *current = t.layers->GetCurrentLayer();
  if (!current) return COMMAND_FAILED;
  if (t.handler->OpenFrameFolder(current) == -1) return COMMAND_CANCELLED;
  if (context->docWindow != t.window && t.view && !t.view->IsTargetLayer() &&
      t.layers->GetCurrentLayer() != current)
    t.view->KeepLayerStatus(current);
  return COMMAND_DONE;
}

int32_t CCommandLayerFrameInvisible::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t) || t.layers->GetCount() == 0) return APPCMD_DISABLED;
  int differs = 0;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    if (!l->IsSelected()) continue;
    QVFrameFolderLayer *f = usableFrameFolder(l);
    if (!f || f->IsSeparateFrame() == 1 || f->GetRulerCount() < 1) return APPCMD_DISABLED;
    differs |= f->IsInvisibleFrame() != m_invisible;
  }
  return differs ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandLayerFrameInvisible::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    if (!l->IsSelected()) continue;
    QVFrameFolderLayer *f = usableFrameFolder(l);
    if (!f) break;  // what changed below stays
    f->SetInvisibleFrame(m_invisible);
    f->PushModify();
    auto *item = new CDoItemFrameInvisible(t.handler, f, m_invisible);
    item->SetNameById(m_invisible ? 5293 : 5292);
    t.handler->GetDoManager()->AddItem(item);
  }
  t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- frame separate and recombine

CCommandLayerFrameSeparate::CCommandLayerFrameSeparate(int32_t id, int32_t separate, int32_t rasterize)
    : CCommandLayerListBase(id), m_separate(separate), m_rasterize(rasterize) {
  commandCode = rasterize ? 565 : separate ? 554 : 555;
}

int32_t CCommandLayerFrameSeparate::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t) || t.layers->GetCount() == 0) return APPCMD_DISABLED;
  int differs = 0;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    if (!l->IsSelected()) continue;
    QVFrameFolderLayer *f = usableFrameFolder(l);
    if (!f || f->IsInvisibleFrame() == 1 || f->GetRulerCount() < 1) return APPCMD_DISABLED;
    differs += f->IsSeparateFrame() != m_separate;
  }
  return differs == 1 ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandLayerFrameSeparate::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  QVLayerArray &layers = *t.layers;
  std::vector<QVFrameFolderLayer *> folders;
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *l = layers.GetLayer(i);
    if (!l->IsSelected()) continue;
    QVFrameFolderLayer *f = usableFrameFolder(l);
    if (!f) break;
    folders.push_back(f);
  }
  for (QVFrameFolderLayer *f : folders) {
    if (m_rasterize) {
      QVLayerPtrArray made;
      if (!t.handler->RasterizeFrameFolder(f, made)) continue;
      auto group = std::make_unique<CDoItemMulti>(t.handler);
      group->SetNameById(5294);
      for (int i = 0; i < made.GetSize(); ++i)
        group->AddChild(CDoItemRestoreLayer::CreateAdded(t.handler, made[i], nullptr));
      f->SetInvisibleFrame(1);
      f->PushModify();
      group->AddChild(new CDoItemFrameInvisible(t.handler, f, 1));
      t.handler->GetDoManager()->AddItem(group.release());
      if (!f->IsOpen()) f->RefreshPreview(1);
    } else if (m_separate) {
      if (f->IsSeparateFrame() == 1) continue;
      UCString name;
      name.LoadStringA(3300);
      QVLayer *layer = t.page->CreateNewLayer(0, 0, 2, t.page->GetBaseResolution(), name, QVKIND_RASTER_V3, 1);
      if (!layer) continue;
      auto group = std::make_unique<CDoItemMulti>(t.handler);
      group->SetNameById(5290);
      auto item = std::make_unique<CDoItemFrameSeparate>(t.handler, 1);
      layer->SetPaletteIndent(f->GetPaletteIndent() + 1);
      layers.SimpleInsert(layer, layers.GetIndex(f));
      if (f->IsOpen()) layers.SetCurrentLayer(layer, 0, 1);
      group->AddChild(CDoItemRestoreLayer::CreateAdded(t.handler, layer, nullptr));
      layer->CreateAliasID();
      f->GetFrameLayerID() = layer->GetAliasID();
      f->SetSeparateFrame(1);
      f->PushModify();
      item->SetLayers(f, layer);
      group->AddChild(item.release());
      t.handler->GetDoManager()->AddItem(group.release());
      if (!f->IsOpen()) f->RefreshPreview(1);
    } else {
      if (f->IsSeparateFrame() == 0 || !f->GetFrameLayerID().IsCreatedID()) continue;
      QVLayerPtrArray inside;
      layers.GetLowerIndentLayer(f, 0, inside);
      QVLayer *found = nullptr;
      for (int i = 0; i < inside.GetSize() && !found; ++i)
        if (inside[i]->GetAliasID() == f->GetFrameLayerID()) found = inside[i];
      f->GetFrameLayerID().ClearID();
      f->SetSeparateFrame(0);
      f->PushModify();
      if (!found) continue;  // deleted by hand: nothing to undo
      auto group = std::make_unique<CDoItemMulti>(t.handler);
      group->SetNameById(5291);
      auto *item = new CDoItemFrameSeparate(t.handler, 0);
      item->SetLayers(f, found);
      group->AddChild(item);
      QVLayerPtrArray gone;
      layers.GetLowerIndentLayer(found, 1, gone);
      for (int i = gone.GetSize() - 1; i >= 0; --i) {
        group->AddChild(CDoItemRestoreLayer::CreateDeleted(t.handler, gone[i], nullptr));
        layers.SimpleDelete(gone[i], 0);
      }
      t.handler->GetDoManager()->AddItem(group.release());
    }
  }
  t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- text frame separate and join

namespace {

QVTextLayer *textOf(QVLayer *balloon) { return dynamic_cast<QVTextLayer *>(balloon->GetTextLayer()); }

int wordsOf(QVLayer *l) {
  if (l->GetLayerType() == QVKIND_TEXT_FRAME_V4) {
    QVTextLayer *text = textOf(l);
    return text ? text->GetWordCount() : 0;
  }
  auto *text = dynamic_cast<QVTextLayer *>(l);
  return l->GetLayerType() == QVKIND_TEXT && text ? text->GetWordCount() : 0;
}

bool usableCurrent(QVLayer *l) { return l && !l->IsEssentialLocked() && l->IsEssentialVisibility(); }

// The empty balloon and the text layer directly above it, at the same indent, found from either one.
bool joinPair(QVLayerArray &layers, QVTextFrameV4Layer *&frame, QVTextLayer *&text) {
  QVLayer *current = layers.GetCurrentLayer();
  if (!usableCurrent(current)) return false;
  const int at = layers.GetIndex(current);
  QVLayer *lower = nullptr, *upper = nullptr;
  if (current->GetLayerType() == QVKIND_TEXT_FRAME_V4) {
    lower = current;
    upper = at + 1 < layers.GetCount() ? layers.GetLayer(at + 1) : nullptr;
  } else if (current->GetLayerType() == QVKIND_TEXT) {
    lower = at > 0 ? layers.GetLayer(at - 1) : nullptr;
    upper = current;
  }
  if (!lower || !upper || lower->GetLayerType() != QVKIND_TEXT_FRAME_V4 || upper->GetLayerType() != QVKIND_TEXT)
    return false;
  if (lower->GetPaletteIndent() != upper->GetPaletteIndent() || wordsOf(lower) != 0 || wordsOf(upper) == 0)
    return false;
  if (!(lower == current ? upper : lower)->IsEssentialVisibility()) return false;
  frame = dynamic_cast<QVTextFrameV4Layer *>(lower);
  text = dynamic_cast<QVTextLayer *>(upper);
  return frame && text;
}

}  // namespace

CCommandLayerTextSeparate::CCommandLayerTextSeparate(int32_t id, int32_t separate)
    : CCommandLayerListBase(id), m_separate(separate) {
  commandCode = separate ? 556 : 559;
}

int32_t CCommandLayerTextSeparate::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return APPCMD_DISABLED;
  QVLayer *current = t.layers->GetCurrentLayer();
  if (!usableCurrent(current)) return APPCMD_DISABLED;
  if (m_separate)
    return current->GetLayerType() == QVKIND_TEXT_FRAME_V4 && wordsOf(current) > 0 ? APPCMD_ENABLED : APPCMD_DISABLED;
  QVTextFrameV4Layer *frame = nullptr;
  QVTextLayer *text = nullptr;
  return joinPair(*t.layers, frame, text) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandLayerTextSeparate::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  QVLayerArray &layers = *t.layers;
  QVLayer *current = layers.GetCurrentLayer();
  if (!usableCurrent(current)) return COMMAND_FAILED;
  if (m_separate) {
    auto *frame = dynamic_cast<QVTextFrameV4Layer *>(current);
    if (!frame || current->GetLayerType() != QVKIND_TEXT_FRAME_V4 || wordsOf(frame) == 0) return COMMAND_FAILED;
    std::unique_ptr<QVLayer> text(textOf(frame)->CopyLayer(1, t.page, 0, 0));
    std::unique_ptr<QVLayer> emptied(frame->CopyLayer(1, t.page, 0, 0));
    auto *emptiedFrame = dynamic_cast<QVTextFrameV4Layer *>(emptied.get());
    if (!text || !emptiedFrame || !textOf(emptiedFrame)) ucThrowError(8, static_cast<unsigned>(-1));
    text->SetName(frame->GetName());
    textOf(emptiedFrame)->SetTextString("");
    textOf(emptiedFrame)->RefreshTextBitmap();
    UCString name;
    qvLoadCoreText(name, 1086);
    emptied->SetName(name);
    if (t.view) {
      auto group = std::make_unique<CDoItemMulti>(t.handler);
      group->SetNameById(5295);
      QVLayer *textLayer = text.get();
      QVLayerPtrArray inserted;
      try {
        QVCallbackLocker lock(&layers);
        for (std::unique_ptr<QVLayer> *made : {&text, &emptied}) {
          QVLayer *l = made->get();
          t.page->InsertLayer(l, t.view->GetNewLayerIndex(l, 0, nullptr), 0);
          inserted.Add(made->release());
          group->AddChild(CDoItemRestoreLayer::CreateAdded(t.handler, l, nullptr));
        }
        group->AddChild(CDoItemRestoreLayer::CreateDeleted(t.handler, frame, nullptr));
        t.page->DeleteLayer(frame, 0);
      } catch (...) {
        // Nothing of the split stays without its undo step; the balloon is still in place.
        group.reset();
        for (int i = 0; i < inserted.GetSize(); ++i) t.page->DeleteLayer(inserted[i], 1);
        layers.SetCurrentLayer(frame, 0, 1);
        throw;
      }
      t.handler->BackupLayer(textLayer, 1);
      t.handler->GetDoManager()->AddItem(group.release());
      layers.SetCurrentLayer(textLayer, 0, 1);
      t.handler->BackupLayer(textLayer, 1);
    }
  } else {
    QVTextFrameV4Layer *frame = nullptr;
    QVTextLayer *text = nullptr;
    if (joinPair(layers, frame, text)) {
      std::unique_ptr<QVLayer> made(frame->CopyLayer(1, t.page, 0, 0));
      auto *joined = dynamic_cast<QVTextFrameV4Layer *>(made.get());
      if (!joined || !textOf(joined)) ucThrowError(8, static_cast<unsigned>(-1));
      textOf(joined)->SetText(text->GetText());
      textOf(joined)->SetOffset(text->GetOffset());
      textOf(joined)->RefreshTextBitmap();
      auto group = std::make_unique<CDoItemMulti>(t.handler);
      group->SetNameById(5296);
      const int at = t.view ? t.view->GetNewLayerIndex(joined, 0, nullptr) : layers.GetIndex(text) + 1;
      t.page->InsertLayer(made.release(), at, 0);
      try {
        group->AddChild(CDoItemRestoreLayer::CreateAdded(t.handler, joined, nullptr));
      } catch (...) {
        t.page->DeleteLayer(joined, 1);
        throw;
      }
      try {
        t.handler->BackupLayer(joined, 1);
        for (QVLayer *gone : {static_cast<QVLayer *>(text), static_cast<QVLayer *>(frame)}) {
          group->AddChild(CDoItemRestoreLayer::CreateDeleted(t.handler, gone, nullptr));
          t.page->DeleteLayer(gone, 0);
        }
      } catch (...) {
        // What was recorded is taken back, so the pair stays as it was; undoing counts no change.
        UNDO_REPORT report;
        group->Undo(report);
        for (int i = 0; i < group->GetChildCount(); ++i) t.page->PushModify();
        layers.SetCurrentLayer(current, 0, 1);
        throw;
      }
      t.handler->GetDoManager()->AddItem(group.release());
      layers.SetCurrentLayer(joined, 0, 1);
      t.handler->BackupLayer(joined, 1);
    }
  }
  t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- tone display

int32_t CCommandLayerToneBase::GetState(const COMMAND_CONTEXT *context) {
  return context && context->pageWindow ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandLayerToneBase::Apply(const COMMAND_CONTEXT *context, int mask, int value) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  QVLayer *target = t.view ? t.view->GetTargetLayer() : nullptr;
  if (mask)
    t.handler->SetToneMaskArea(value, target);
  else
    t.handler->SetToneViewType(value, target);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandLayerToneAuto::CCommandLayerToneAuto(int32_t id) : CCommandLayerToneBase(id) { commandCode = 540; }
CCommandLayerTonePoint::CCommandLayerTonePoint(int32_t id) : CCommandLayerToneBase(id) { commandCode = 541; }
CCommandLayerToneGray::CCommandLayerToneGray(int32_t id) : CCommandLayerToneBase(id) { commandCode = 542; }
CCommandLayerToneMask::CCommandLayerToneMask(int32_t id, int32_t on) : CCommandLayerToneBase(id), m_on(on) {
  commandCode = on ? 543 : 544;
}

// ---- selection from the current layer

namespace {

int selectableSource(QVLayer *l, QVPageDocument *page) {
  if (!l || !l->GetOffscreenImage()) return 0;
  const uint32_t kind = l->GetLayerType();
  if (kind == QVKIND_FOLDER || kind == QVKIND_TEXT_FOLDER || kind == QVKIND_FRAME_FOLDER) return 0;
  // A finer layer than the mask would need several source pixels per mask pixel.
  return l->GetResolution() > 0 && l->GetResolution() <= page->GetBaseResolution();
}

}  // namespace

CCommandLayerCreateSelectArea::CCommandLayerCreateSelectArea(int32_t id) : CCommandLayerListBase(id) {
  commandCode = 560;
}

int32_t CCommandLayerCreateSelectArea::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t) || t.handler->GetEditMode() != 0) return APPCMD_DISABLED;
  if (!selectableSource(t.layers->GetCurrentLayer(), t.page)) return APPCMD_DISABLED;
  return SelectedCount(*t.layers) < 2 ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandLayerCreateSelectArea::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  QVLayer *source = t.layers->GetCurrentLayer();
  CSelectArea *area = t.handler->GetSelectArea();
  if (!area || !selectableSource(source, t.page) || SelectedCount(*t.layers) > 1) return COMMAND_FAILED;
  try {
    const int depth = source->GetBitCount() < 3 ? 1 : 8;
    const double resolution = t.page->GetBaseResolution();
    const int width = t.page->GetPageInfo()->GetWidth().GetAsPixel(resolution);
    const int height = t.page->GetPageInfo()->GetHeight().GetAsPixel(resolution);
    UCWaitCursor wait(1);
    auto item = std::make_unique<CDoItemSelectArea>(t.handler);
    item->SetNameById(5297);
    item->Begin(area);
    UCRect bounds;
    area->GetRect(bounds, 0);
    item->SaveArea(bounds);
    area->DeleteLayers();
    if (!area->CreateMaskLayers(depth)) ucThrowError(8, static_cast<unsigned>(-1));
    try {
      std::unique_ptr<QVLayer> mask(QVLayer::CreateLayer(QVKIND_SELECT_AREA, 3, t.page, 0));
      if (!mask) ucThrowError(8, static_cast<unsigned>(-1));
      mask->Create(width, height, depth, resolution, "");
      CopyLayerToSelectionMask(mask.get(), source);
      delete area->GetLayer(0);
      area->SetLayer(mask.release(), 0);
      area->OnMaskChanged(nullptr);
    } catch (...) {
      area->CreateMaskLayers(depth);
      area->EndRecord();
      throw;
    }
    area->GetRect(bounds, 0);
    if (QVLayer *mask = area->GetLayer(0)) {
      const UCPoint o = mask->GetRealOffset();
      bounds.OffsetRect(-o.x, -o.y);
    }
    item->SaveArea(bounds);
    if (item->End(area)) t.handler->GetDoManager()->AddItem(item.release());
    t.handler->SetViewsSelectionState(0);
    const QVMain *main = QVMain::GetMain();
    t.handler->UpdateAllViews(PAGEUPDATE_NOT_PROPERTY,
                              main && main->m_selectionRerender ? PAGEVIEW_UPDATE_ALL : PAGEVIEW_UPDATE_OVERLAY,
                              nullptr);
    t.handler->UpdateViewsSelectionTimer();
  } catch (const UCException &e) {
    // A failure is shown and the command fails, whatever the last error says.
    UCAlert a(e.GetAlert());
    if (!a.GetAlertID()) a.SetAlertID(UC_ALERT_SYSTEM_ERROR, e.GetErrorCode());
    a.doAlert(nullptr);
    return COMMAND_FAILED;
  } catch (const std::bad_alloc &) {
    showError(UC_ALERT_SYSTEM_ERROR, 8);
    return COMMAND_FAILED;
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}
