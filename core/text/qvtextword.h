// The pieces of a text block: a word holds one character or one line break with its font, size, gap
// and style bits; a ruby entry is reading text set beside a range of words.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"
#include "platform/win/windows.h"

class UCGdi;

// Word style bits.
inline constexpr uint32_t QVTEXTWORD_BOLD = 0x1;
inline constexpr uint32_t QVTEXTWORD_ITALIC = 0x2;
inline constexpr uint32_t QVTEXTWORD_UNDERLINE = 0x4;
inline constexpr uint32_t QVTEXTWORD_STRIKEOUT = 0x8;
inline constexpr uint32_t QVTEXTWORD_RETURN = 0x20;
inline constexpr uint32_t QVTEXTWORD_OUTLINE = 0x1000;
inline constexpr uint32_t QVTEXTWORD_OUTLINE2 = 0x2000;
inline constexpr uint32_t QVTEXTWORD_SPECIAL = 0x4000;
inline constexpr uint32_t QVTEXTWORD_SIDELINE_DOUBLE = 0x20000;
inline constexpr uint32_t QVTEXTWORD_SIDELINE_SHORT = 0x40000;
inline constexpr uint32_t QVTEXTWORD_SIDELINE = 0x80000;

// Whether the host's font list holds a face beginning with the name (0 without a font list).
int qvTextHasFont(const char *face);
// The thread's code page (CP932) and UTF-16; failed is set when a character had no exact form.
UCWideString qvTextToWide(const char *text, int bytes, int *failed = nullptr);
UCString qvTextToMultiByte(const UCWideString &text, int *failed = nullptr);

class QVTextWord {
 public:
  QVTextWord() = default;
  QVTextWord(const QVTextWord &) = default;
  QVTextWord &operator=(const QVTextWord &) = default;
  virtual ~QVTextWord() = default;

  void CopyMembers(const QVTextWord &src) { *this = src; }
  bool operator==(const QVTextWord &o) const;
  bool operator!=(const QVTextWord &o) const { return !(*this == o); }

  const UCString &GetFontName() const { return m_fontName; }
  void SetFontName(const char *name);
  double GetFontSize() const { return m_fontSize; }
  void SetFontSize(double points) { m_fontSize = points; }
  double GetWordGap() const { return m_wordGap; }
  void SetWordGap(double points) { m_wordGap = points; }
  const UCWideString &GetText() const { return m_text; }
  void SetText(const UCWideString &text) { m_text = text; }
  void SetText(const char *text);
  int GetTextLength() const { return m_text.GetLength(); }
  const UCRect &GetDrawRect() const { return m_drawRect; }
  void SetDrawRect(const RECT &r) { m_drawRect = r; }
  const UCRect &GetDrawedRect() const { return m_drawedRect; }
  void SetDrawedRect(const RECT &r) { m_drawedRect = r; }
  uint32_t GetStyle() const { return m_style; }
  void SetStyle(uint32_t style) { m_style = style; }
  int ModifyStyle(uint32_t clear, uint32_t set);
  int IsReturnCode() const { return (m_style & QVTEXTWORD_RETURN) != 0; }
  int IsSpecialWord() const { return (m_style & QVTEXTWORD_SPECIAL) && !(m_style & QVTEXTWORD_RETURN); }
  int IsFailedConvert() const { return m_failedConvert; }
  void SetFailedConvert(int failed) { m_failedConvert = failed; }
  int IsUseUnknownFont() const { return m_unknownFont; }
  void SetUseUnknownFont(int unknown) { m_unknownFont = unknown; }
  int IsInstalledFont() const { return qvTextHasFont(m_fontName); }
  // Outlined styles frame the glyphs' path instead of filling it.
  void Draw(UCGdi *gdi, int x, int y) const;

 private:
  uint32_t m_style = 0;
  UCString m_fontName;
  double m_fontSize = 0;
  double m_wordGap = 0;
  UCWideString m_text;
  UCRect m_drawRect;
  UCRect m_drawedRect;
  int32_t m_failedConvert = 0;
  int32_t m_unknownFont = 0;
};

// Ruby style bits: spacing, placement along the base, half-size font.
inline constexpr uint32_t QVTEXTRUBI_SPREAD = 0x1;
inline constexpr uint32_t QVTEXTRUBI_EVEN = 0x2;
inline constexpr uint32_t QVTEXTRUBI_EVEN_AFTER = 0x4;
inline constexpr uint32_t QVTEXTRUBI_FIXED_GAP = 0x8;
inline constexpr uint32_t QVTEXTRUBI_START = 0x10;
inline constexpr uint32_t QVTEXTRUBI_CENTER = 0x20;
inline constexpr uint32_t QVTEXTRUBI_END = 0x40;
inline constexpr uint32_t QVTEXTRUBI_HALF_SIZE = 0x100;

class QVTextRubi {
 public:
  QVTextRubi() = default;
  QVTextRubi(const QVTextRubi &) = default;
  QVTextRubi &operator=(const QVTextRubi &) = default;
  virtual ~QVTextRubi() = default;

  void CopyMembers(const QVTextRubi &src) { *this = src; }
  bool operator==(const QVTextRubi &o) const;
  bool operator!=(const QVTextRubi &o) const { return !(*this == o); }

  const UCWideString &GetText() const { return m_text; }
  void SetText(const UCWideString &text) { m_text = text; }
  void SetText(const char *text);
  int GetTextLength() const { return m_text.GetLength(); }
  int IsValid() const { return !m_text.IsEmpty(); }
  const UCString &GetFontName() const { return m_fontName; }
  void SetFontName(const char *name);
  double GetFontSize() const { return m_fontSize; }
  void SetFontSize(double points) { m_fontSize = points; }
  double GetDistance() const { return m_distance; }
  void SetDistance(double points) { m_distance = points; }
  double GetOffset() const { return m_offset; }
  void SetOffset(double points) { m_offset = points; }
  double GetWordGap() const { return m_wordGap; }
  void SetWordGap(double points) { m_wordGap = points; }
  int GetWordStart() const { return m_first; }
  void SetWordStart(int i) { m_first = i; }
  int GetWordEnd() const { return m_last; }
  void SetWordEnd(int i) { m_last = i; }
  const UCRect &GetDrawRect() const { return m_drawRect; }
  void SetDrawRect(const RECT &r) { m_drawRect = r; }
  uint32_t GetStyle() const { return m_style; }
  void SetStyle(uint32_t style) { m_style = style; }
  int ModifyStyle(uint32_t clear, uint32_t set);
  int IsFailedConvert() const { return m_failedConvert; }
  void SetFailedConvert(int failed) { m_failedConvert = failed; }
  int IsUseUnknownFont() const { return m_unknownFont; }
  void SetUseUnknownFont(int unknown) { m_unknownFont = unknown; }
  int IsInstalledFont() const { return qvTextHasFont(m_fontName); }

  // The largest character height (vertical) or width (horizontal); the font is selected first when given.
  int GetTextSize(UCGdi *gdi, int vertical, HFONT font) const;
  // Places the ruby beside base; measuring only writes its rectangle into base.
  void Draw(UCGdi *gdi, UCRect &base, double resolution, int vertical, int measureOnly, int dx, int dy);

 private:
  UCWideString m_text;
  uint32_t m_style = QVTEXTRUBI_SPREAD | QVTEXTRUBI_START;
  UCString m_fontName;
  double m_fontSize = 0;
  double m_distance = 0;
  double m_offset = 0;
  double m_wordGap = 0;
  int32_t m_first = 0;
  int32_t m_last = 0;
  UCRect m_drawRect;
  int32_t m_failedConvert = 0;
  int32_t m_unknownFont = 0;
};
