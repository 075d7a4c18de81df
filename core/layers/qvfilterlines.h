// The focus-line and speed-line filters with their parameter sets.
#pragma once

#include <cstdint>

#include "core/layers/qvfilter.h"
#include "core/layers/qvfilterparams.h"
#include "core/layers/qvlayer.h"

// What both line filters share: the white line colour where their layer can show it, the colour list's
// rows, and the random base of the line placement.
class QVFilterLineBase : public QVFilter {
 public:
  int CanOverSampling() const override { return 1; }
  // A layer of one bit has no white to draw with.
  int CanUseWhite() const {
    const QVLayer *l = m_currentLayer ? m_currentLayer : m_layer;
    return !l || l->GetBitCount() != 1;
  }
  // Without white the rows are the codes 0, 2 and 3.
  static int32_t IndexToColor(int row, int white) { return white ? row : row == 1 ? 2 : row == 2 ? 3 : 0; }
  static int ColorToIndex(int32_t code, int white) {
    return white ? code : code == 2 ? 1 : code == 3 || code == 4 ? 2 : 0;
  }
  void DefaultRandomize() {
    ++m_randomBase;
    m_modified = 1;
  }
  uint32_t GetRandomBase() const { return m_randomBase; }

 protected:
  using QVFilter::QVFilter;
  uint32_t m_randomBase = 1;
};

class QVFilterConcentrateLine : public QVFilterLineBase {
 public:
  QVFilterConcentrateLine() : QVFilterLineBase(QVFILTER_FOCUS_LINE) {}
  void Copy(const QVFilter &source) override {
    QVFilter::Copy(source);
    if (const auto *o = dynamic_cast<const QVFilterConcentrateLine *>(&source)) m_clData = o->m_clData;
  }
  QVFilterCLData m_clData;
};

class QVFilterStreamLine : public QVFilterLineBase {
 public:
  QVFilterStreamLine() : QVFilterLineBase(QVFILTER_SPEED_LINE) {}
  void Copy(const QVFilter &source) override {
    QVFilter::Copy(source);
    if (const auto *o = dynamic_cast<const QVFilterStreamLine *>(&source)) m_slData = o->m_slData;
  }
  QVFilterSLData m_slData;
};
