// One word of a text: its UTF-16 text and its style word (bit 0x20 a line break). The text model
// replaces it.
#pragma once

#include <cstdint>

#include "common/string/ucwidestring.h"

inline constexpr uint32_t QVTEXTWORD_LINE_BREAK = 0x20;

class QVTextWord {
 public:
  QVTextWord() = default;
  QVTextWord(const UCWideString &text, uint32_t style) : m_text(text), m_style(style) {}

  uint32_t GetStyle() const { return m_style; }
  int IsLineBreak() const { return (m_style & QVTEXTWORD_LINE_BREAK) != 0; }
  const UCWideString &GetText() const { return m_text; }

 private:
  UCWideString m_text;
  uint32_t m_style = 0;
};
