// Reads of a layer's stored sections that refuse to run past the open section's end, so that a damaged
// length raises 0x2001000B instead of reading the next layer's bytes.
#pragma once

#include <cstdint>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"

class QVSectionReader {
 public:
  explicit QVSectionReader(UCArchive &ar) : m_ar(ar) {}
  uint32_t Left() const { return m_ar.GetRemainingSectionSize(); }
  void Need(uint32_t n) const {
    if (Left() < n) ucThrowError(UC_ERR_FILE_FORMAT);
  }
  template <class T>
  T Get() {
    Need(sizeof(T));
    T v{};
    m_ar >> v;
    return v;
  }
  // UCString or UCWideString: a 16-bit length and its text.
  template <class Text>
  void Get(Text &s) {
    Need(2);
    const uint32_t left = Left(), start = m_ar.GetPosition();
    m_ar >> s;
    if (m_ar.GetPosition() - start > left) ucThrowError(UC_ERR_FILE_FORMAT);
  }
  // Value, unit and resolution.
  void Get(UCLength &l) {
    Need(20);
    m_ar >> l;
  }
  // Whether the section goes on with the tag; when it does not, nothing is consumed.
  bool HasTag(uint32_t tag) {
    if (Left() < 4) return false;
    const uint32_t at = m_ar.GetPosition();
    if (Get<uint32_t>() == tag) return true;
    m_ar.Seek(static_cast<int32_t>(at), 0);
    return false;
  }

 private:
  UCArchive &m_ar;
};
