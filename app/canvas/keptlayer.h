// A layer kept beside the page's own list by a control, a palette or a dialog. A layer leaves the page
// in many ways (deleted, its creation undone, merged, changed in kind, rasterized, cut, its folder
// released, the page reverted) and may then be freed or sit in the history; neither may be touched. So
// the layer is kept by address and id and handed out only while the page still holds that very layer.
#pragma once

#include <cstdint>

class QVLayer;
class QVPageDocument;

class CKeptLayer {
 public:
  CKeptLayer() = default;
  explicit CKeptLayer(QVLayer *layer) { Keep(layer); }

  void Keep(QVLayer *layer);
  void Clear() {
    m_layer = nullptr;
    m_id = 0;
  }
  // The layer while the page holds it; null when it left the page or none is kept.
  QVLayer *Get(const QVPageDocument *page) const;
  // 1 when live is the kept layer itself, for a layer found outside the page's list.
  int Is(const QVLayer *live) const;
  // 1 when a layer is kept that the page no longer holds.
  int IsGone(const QVPageDocument *page) const { return m_layer && !Get(page); }
  // The kept address unchecked: for comparisons, and for a holder that let go of gone layers first.
  QVLayer *Peek() const { return m_layer; }

 private:
  QVLayer *m_layer = nullptr;
  int32_t m_id = 0;
};

// 1 while the page's layer list, groups descended, holds this very layer. Only the page's own layers
// are read, never the one asked about.
int IsLayerOfPage(const QVPageDocument *page, const QVLayer *layer);
