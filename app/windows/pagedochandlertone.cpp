/*
 * Builds new tone layers for the page and changes the settings of existing ones. A new layer is
 * named, given its tone, filled from the selection if asked, and handed to the caller. Both
 * setters go through one template, which collects the tone layers concerned, wraps each change in
 * an undo item, adds the items to the undo manager as one group and then refreshes the page views.
 */
#include "app/windows/pagedochandler.h"

#include <memory>

#include "app/history/doitem.h"
#include "app/history/domanager.h"
#include "app/history/doitemsetting.h"
#include "app/tools/fillinselectarea.h"
#include "app/view/pageview.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerproperty.h"
#include "core/tones/qvtonelayer.h"

QVLayer *CPageDocHandler::CreateToneLayer(CPageView *view, const QVTone &tone, QVLayer *, const UCRect *, int,
                                          int select, int) {
  QVPageDocument *page = GetPageDocument();
  if (!page) return nullptr;
  _LAYER_PROP prop;
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(prop, 259);
  UCString name = prop.name;
  page->GetLayerArray()->GetUniqueLayerName(name, view ? view->GetTargetLayer() : nullptr);
  const double resolution = page->GetPageInfo()->GetBaseResolution();
  // Held by the smart pointer until the end, so the early return on a failed cast deletes the
  // layer; on success the caller takes ownership through release().
  std::unique_ptr<QVLayer> layer(page->CreateNewLayer(0, 0, 1, resolution, name, QVKIND_TONE, static_cast<uint32_t>(-1)));
  auto *toneLayer = dynamic_cast<QVToneLayer *>(layer.get());
  if (!toneLayer) return nullptr;
  toneLayer->SetTone(tone);
  // The tone shows where the selection selects.
  if (select) {
    UCRect changed;
    CFillInSelectArea().Fill(toneLayer, GetSelectArea(), 0xFF000000u, 0, 0, changed, 1);
  }
  return layer.release();
}

namespace {

// One tone-setting item per tone layer of the range, grouped under the name; an empty group is dropped.
template <class Change>
void ChangeTones(CPageDocHandler *handler, QVLayer *target, int32_t nameId, Change change) {
  QVPageDocument *page = handler->GetPageDocument();
  if (!page) return;
  QVLayerArray *layers = page->GetLayerArray();
  QVLayerPtrArray range;
  // With a target the range is whatever GetLowerIndentLayer collects for it; without one it is
  // every layer of the page, and the loop further down picks out the tones.
  if (target) {
    layers->GetLowerIndentLayer(target, 1, range);
  } else {
    for (int i = 0; i < layers->GetCount(); ++i) range.Add(layers->GetLayer(i));
  }
  auto group = std::make_unique<CDoItemMulti>(handler);
  group->SetNameById(nameId);
  for (int i = 0; i < range.GetSize(); ++i) {
    auto *tone = range[i] && range[i]->GetLayerType() == QVKIND_TONE ? dynamic_cast<QVToneLayer *>(range[i]) : nullptr;
    if (!tone) continue;
    // The item has to exist before change() runs and CaptureAfter() has to follow it, or the undo
    // step would not span the change. The pointer is used again after AddChild, so the group must
    // keep this very object.
    auto *item = new CDoItemToneLayerSetting(handler, tone);
    group->AddChild(item);
    change(tone);
    tone->PushModify();
    item->CaptureAfter(tone);
  }
  // Leaving here also skips the rebuild and repaint, since no layer was touched.
  if (group->GetChildCount() == 0) return;
  handler->GetDoManager()->AddItem(group.release());
  // The display arrays carry each layer's render words, which the tone words change.
  for (int i = 0; i < handler->GetViewCount(); ++i) {
    if (auto *view = dynamic_cast<CPageView *>(handler->GetView(i))) {
      view->RebuildLayerArray();
      view->RebuildCurrentLayerArray();
    }
  }
  handler->UpdateAllViews(PAGEUPDATE_NOT_LAYER, PAGEVIEW_UPDATE_IMAGE, nullptr);
}

}  // namespace

void CPageDocHandler::SetToneViewType(int value, QVLayer *target) {
  // The undo name follows the value: 1 gives 5285, 2 gives 5287, and anything else, such as 0,
  // gives 5286.
  const int32_t name = value == 1 ? 5285 : value == 2 ? 5287 : 5286;
  ChangeTones(this, target, name, [value](QVToneLayer *tone) {
    tone->GetTone().SetViewType(value);
    // The qualified call runs the base class's version even if the tone layer overrides it. It
    // comes after SetViewType, so the thumbnail is rendered with the new type already set.
    tone->QVLayer::RenderThumbnail();
    tone->DisposeWorkData();
  });
}

void CPageDocHandler::SetToneMaskArea(int value, QVLayer *target) {
  ChangeTones(this, target, value ? 5288 : 5289, [value](QVToneLayer *tone) { tone->SetVisibleMaskArea(value); });
}
