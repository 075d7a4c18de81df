/*
 * Decides whether a remembered layer may still be used by searching the page's layer tree for its
 * address and then comparing ids. The search reads only layers the page holds, which makes it
 * possible to ask about one already freed.
 */
#include "app/canvas/keptlayer.h"

#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"

namespace {

const QVLayer *FindIn(const QVLayerArray *layers, const QVLayer *layer) {
  if (!layers) return nullptr;
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    // The address is compared before a group is entered, so a kept folder is found as well.
    if (l == layer) return l;
    if (l && l->IsGroupLayer())
      if (const QVLayer *found = FindIn(l->GetLayerArray(), layer)) return found;
  }
  return nullptr;
}

}  // namespace

int IsLayerOfPage(const QVPageDocument *page, const QVLayer *layer) {
  return page && layer && FindIn(page->GetLayerArray(), layer) ? 1 : 0;
}

void CKeptLayer::Keep(QVLayer *layer) {
  m_layer = layer;
  // The id is read here, so the layer has to be alive when it is kept.
  m_id = layer ? layer->GetLayerID() : 0;
}

// The id tells a layer made later at the address of a freed one from the kept layer.
int CKeptLayer::Is(const QVLayer *live) const { return live && live == m_layer && live->GetLayerID() == m_id; }

QVLayer *CKeptLayer::Get(const QVPageDocument *page) const {
  // The order matters: Is reads the layer's id, which is allowed only once the page is known to
  // hold it.
  return IsLayerOfPage(page, m_layer) && Is(m_layer) ? m_layer : nullptr;
}
