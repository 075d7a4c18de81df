// The focus-line and speed-line filters with their parameter sets.
#pragma once

#include "core/layers/qvfilter.h"
#include "core/layers/qvfilterparams.h"

class QVFilterConcentrateLine : public QVFilter {
 public:
  QVFilterConcentrateLine() : QVFilter(QVFILTER_FOCUS_LINE) {}
  void Copy(const QVFilter &source) override {
    QVFilter::Copy(source);
    if (const auto *o = dynamic_cast<const QVFilterConcentrateLine *>(&source)) m_clData = o->m_clData;
  }
  QVFilterCLData m_clData;
};

class QVFilterStreamLine : public QVFilter {
 public:
  QVFilterStreamLine() : QVFilter(QVFILTER_SPEED_LINE) {}
  void Copy(const QVFilter &source) override {
    QVFilter::Copy(source);
    if (const auto *o = dynamic_cast<const QVFilterStreamLine *>(&source)) m_slData = o->m_slData;
  }
  QVFilterSLData m_slData;
};
