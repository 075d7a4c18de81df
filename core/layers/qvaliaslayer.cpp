/*
 * Stands in for another layer of the same page and draws that layer's content at its own place. It
 * keeps no pointer, only the source's identity, and looks the source up in the page's layer array
 * for each draw. All four drawing methods go through DrawExpanded(), which draws nothing when the
 * page or the source is not found. Only the identity is stored in this layer's section.
 */
#include "core/layers/qvaliaslayer.h"

#include "common/archive/ucarchive.h"
#include "common/resource/ucstringresource.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/documents/qvpagedocument.h"

namespace {
constexpr int kCoreTextAliasSuffix = 10002;
}  // namespace

QVAliasLayer::QVAliasLayer() {
  SetLayerType(QVKIND_ALIAS);
  SetDrawable(0);
  SetVisibility(1);
  SetPrintability(0);
  Colorize(0);
  SetBitCount(0);
  SetModifiable(0);
  m_canLock = 0;
  m_canColorize = 0;
  m_haveThumbnail = 0;
  m_haveSetting = 0;
  SetCommonLayer(0);
  SetLumoraAttribute(QVLAYER_LUMORA_NOT_SET);
  // Clears the alias's own identity; the source's is held separately in m_sourceID.
  GetAliasID().ClearID();
}

QVAliasLayer::~QVAliasLayer() = default;

void QVAliasLayer::SetOrgLayer(QVLayer *source, int rename) {
  if (!source) return;
  // Must come before the copy, so that the source has an identity to be found by later.
  source->CreateAliasID();
  m_sourceID = source->GetAliasID();
  m_sourceCategory = source->GetLayerCategory();
  if (rename) {
    UCString name(source->GetName()), suffix;
    qvLoadCoreText(suffix, kCoreTextAliasSuffix);
    name += suffix;
    SetName(name);
  }
}

// Finds the source again and renews the copied category, which is not stored with the identity.
// The identity is copied back after CreateAliasID() so both sides stay equal. Null means no page
// or no such layer, and the old values remain.
QVLayer *QVAliasLayer::RefreshOrgLayer() {
  QVPageDocument *page = GetPageDocument();
  QVLayer *source = page ? page->GetLayerArray()->FindAliasLayer(&m_sourceID) : nullptr;
  if (!source) return nullptr;
  source->CreateAliasID();
  m_sourceID = source->GetAliasID();
  m_sourceCategory = source->GetLayerCategory();
  return source;
}

int QVAliasLayer::CanDropAlias(const QVLayer *layer) {
  if (!layer) return 0;
  switch (layer->GetLayerType()) {
    case QVKIND_TOMBOW:
    case QVKIND_GRID:
    case QVKIND_UNKNOWN:
    case QVKIND_ALIAS:
    case QVKIND_MASK:
      return 0;
    default:
      return layer->GetLayerCategory() == 1 && !layer->IsNormalFolderLayer() && !layer->IsRulerInLayer();
  }
}

// Returns the single selected layer an alias can be made from, or null. A ruler may be selected as
// well, provided the layer above it in the indent order is also in the list. A raster layer with
// its own ruler gives the raster layer; two usable layers give null.
QVLayer *QVAliasLayer::CanDropAlias(QVLayerArray *array, const QVLayerPtrArray &layers) {
  QVLayer *candidate = nullptr;
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *layer = layers[i];
    if (!layer || !layer->IsSelected()) continue;
    if (CanDropAlias(layer)) {
      if (candidate) return nullptr;
      candidate = layer;
      continue;
    }
    if (!layer->IsRulerInLayer() || !array) return nullptr;
    QVLayer *holder = array->GetUpperIndentLayer(layer);
    bool listed = false;
    // The holder needs to be in the list, but it need not be selected itself.
    for (int j = 0; j < layers.GetSize() && !listed; ++j) listed = j != i && layers[j] == holder;
    if (!holder || !listed) return nullptr;
  }
  return candidate;
}

void QVAliasLayer::ExpandAliasLayer(QVLayerPtrArray &out) {
  QVPageDocument *page = GetPageDocument();
  if (!page) return;
  QVLayerArray *list = page->GetLayerArray();
  QVLayer *source = list->FindAliasLayer(&m_sourceID);
  if (!source) return;
  QVLayerPtrArray found;
  if (list->IsContainLayer(source))
    list->GetLowerIndentLayer(source, 1, found);
  else
    found.Add(source);
  // Aliases are dropped because one lying inside the folder it stands for would expand to itself
  // without end. Going backwards keeps the remaining indices valid after each removal.
  for (int i = found.GetSize() - 1; i >= 0; --i)
    if (found[i]->IsAliasLayer()) found.RemoveAt(i);
  for (int i = 0; i < found.GetSize(); ++i) out.Add(found[i]);
}

template <class Draw>
void QVAliasLayer::DrawExpanded(Draw &&draw, bool balloonDirect) {
  QVLayerPtrArray layers;
  ExpandAliasLayer(layers);
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *layer = layers[i];
    if (i == 0) {
      // Only the first layer is forced visible, so hiding the source does not blank its alias; the
      // others are drawn with their own visibility. The guard lives until the drawing is done.
      QVLockLayerSettings lock(layer, 0, 0, 0);
      // Render() asks for balloon layers to take the base class's SetVisibility(), bypassing any
      // override; the other drawing methods use the virtual one.
      if (balloonDirect && layer->IsBalloonLayer())
        layer->QVLayer::SetVisibility(1);
      else
        layer->SetVisibility(1);
      draw(layer);
    } else {
      draw(layer);
    }
  }
}

void QVAliasLayer::Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) {
  DrawExpanded([&](QVLayer *l) { l->Render(target, view, info); }, true);
}

void QVAliasLayer::RenderWithDummy(QVDummyLayerManager *dummy, UCVOffscreen *target, QVPageView *view,
                                   const _RENDERLAYERINFO &info) {
  DrawExpanded([&](QVLayer *l) { l->RenderWithDummy(dummy, target, view, info); }, false);
}

void QVAliasLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) {
  DrawExpanded([&](QVLayer *l) { l->BitmapRender(bitmap, view, rect); }, false);
}

void QVAliasLayer::BitmapBlendRender(QVBitmap &bitmap, QVPageView *view, const UCRect &rect, const QVBitmap &under) {
  DrawExpanded([&](QVLayer *l) { l->BitmapBlendRender(bitmap, view, rect, under); }, false);
}

void QVAliasLayer::ReadSelf(UCArchive &ar) {
  // Read into a local first, so an error leaves m_sourceID pointing at the old source.
  QVAliasID id;
  qvReadStoredForm([&] {
    ar.BeginSection();
    id.ReadSelf(ar);
    ar.EndSection();
  });
  m_sourceID = id;
}

void QVAliasLayer::WriteSelf(UCArchive &ar) {
  ar.BeginSection();
  m_sourceID.WriteSelf(ar);
  ar.EndSection();
}
