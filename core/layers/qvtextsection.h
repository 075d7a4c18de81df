// Reads of the text classes' own sections that refuse to run past the open section's end, so that a
// damaged length raises 0x2001000B instead of reading the next layer's bytes.
#pragma once

#include <cstdint>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"

class QVTextSectionReader {
 public:
  explicit QVTextSectionReader(UCArchive &ar) : m_ar(ar) {}
  uint32_t Left() const { return m_ar.GetRemainingSectionSize(); }
  void Need(uint32_t n) const {
    if (Left() < n) ucThrowError(UC_ERR_FILE_FORMAT);
  }
  // Whether the section starts with the tag; when it does not, nothing is consumed.
  bool HasTag(uint32_t tag) {
    if (Left() < 4) return false;
    const uint32_t at = m_ar.GetPosition();
    if (Get<uint32_t>() == tag) return true;
    m_ar.Seek(static_cast<int32_t>(at), 0);
    return false;
  }
  template <class T>
  T Get() {
    Need(sizeof(T));
    T v{};
    m_ar >> v;
    return v;
  }
  template <class Text>
  void Get(Text &s) {
    Need(2);
    const uint32_t left = Left(), start = m_ar.GetPosition();
    m_ar >> s;
    if (m_ar.GetPosition() - start > left) ucThrowError(UC_ERR_FILE_FORMAT);
  }

 private:
  UCArchive &m_ar;
};
