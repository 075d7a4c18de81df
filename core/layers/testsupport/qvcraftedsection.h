// A layer whose class section the test writes itself, for files a reader must refuse or keep.
#pragma once

#include <functional>
#include <utility>

#include "common/archive/ucarchive.h"

template <class Layer>
class QVCraftedSection : public Layer {
 public:
  explicit QVCraftedSection(std::function<void(UCArchive &)> body) : m_body(std::move(body)) {}
  void WriteSelf(UCArchive &ar) override {
    ar.BeginSection();
    m_body(ar);
    ar.EndSection();
  }

 private:
  std::function<void(UCArchive &)> m_body;
};
