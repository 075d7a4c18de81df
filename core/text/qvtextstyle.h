// A named set of character settings for text blocks: a font, size and size percentage per character
// class, the ruby font and placement, spacing, character flags, edge width, quotation conversion and the
// block's option word. Kept as one small ".qxs" document per style.
#pragma once

#include <cstdint>

#include "common/document/ucdocument.h"
#include "common/string/ucstring.h"

class QVTextWord;

inline constexpr uint32_t QVTEXTSTYLE_FILE_TYPE = 0x51565458u;  // 'QVTX'
inline constexpr uint16_t QVTEXTSTYLE_VERSION = 0x0200;
// The style word's edge switch, which belongs to the text block rather than to its words.
inline constexpr uint32_t QVTEXTSTYLE_EDGE = 0x100000;

// Values per class sit in parallel arrays indexed by Class, and the named accessors only forward
// to them. A style is passive: QVText::RefreshFromStyle pushes its values into a text and
// CheckFromStyle compares them, both through a const reference, so editing a style changes no text
// until it is applied again. The inline setters take what they are given, without range checks.
class QVTextStyle : public UCDocument {
 public:
  // The character classes, in the order of every table of the style.
  enum Class { kKana, kKanji, kGaiji, kKigou, kHalfNumber, k1_3Number, kAlphabet, kFullPunctuation, kClasses };

  // m_fontSize, m_fontPercent, m_percentFontSize and m_hangeulFontSize have no initialiser below,
  // so the constructor has to fill them; otherwise reading one yields an indeterminate double.
  QVTextStyle();
  QVTextStyle(const QVTextStyle &src);
  QVTextStyle &operator=(const QVTextStyle &src);
  ~QVTextStyle() override;

  int IsReadOnly() const override { return m_readOnly; }
  // Stores the flag and nothing more. The inline setters of this class do not look at it, so a
  // caller that has to respect it must ask IsReadOnly first.
  void SetReadOnly(int readOnly) override { m_readOnly = readOnly; }
  // A damaged or truncated file raises the archive's error and leaves the style as it was.
  void Serialize(UCArchive &ar) override;

  int GetOrder() const { return m_order; }
  void SetOrder(int order) { m_order = order; }
  // A strict comparison, as std::sort and its kin require: orders 1 and 3 give 1, 3 and 1 give 0,
  // and equal orders give 0 both ways, which leaves their relative place to the sort. Both
  // pointers must be valid.
  static int SortOrder(const QVTextStyle *a, const QVTextStyle *b) { return a->m_order < b->m_order ? 1 : 0; }
  UCString GetName() const { return m_name; }
  // Null is taken as an empty name here and in the other string setters, so they never build a
  // string from a null pointer.
  void SetName(const char *name) { m_name = name ? name : ""; }
  UCString GetUCSPStyleName() const { return m_ucspStyleName; }
  void SetUCSPStyleName(const char *name) { m_ucspStyleName = name ? name : ""; }
  UCString GetUCSCompfontName() const { return m_ucsCompfontName; }
  void SetUCSCompfontName(const char *name) { m_ucsCompfontName = name ? name : ""; }

  // The index is not checked in this accessor or the five after it: c must be below kClasses,
  // which is the table length and not a class.
  UCString GetFontName(Class c) const { return m_fontName[c]; }
  void SetFontName(Class c, const char *name) { m_fontName[c] = name ? name : ""; }
  double GetFontSize(Class c) const { return m_fontSize[c]; }
  void SetFontSize(Class c, double points) { m_fontSize[c] = points; }
  double GetFontPercent(Class c) const { return m_fontPercent[c]; }
  void SetFontPercent(Class c, double percent) { m_fontPercent[c] = percent; }
  // The size a word of the class takes: the percent rule or the class size.
  double GetClassSize(Class c) const;

  // From here to the full punctuation class, each accessor is the general one with its class
  // filled in, so both ways share one value: SetKanaFontSize(12) makes GetFontSize(kKana) return
  // 12.
  UCString GetKanaFontName() const { return GetFontName(kKana); }
  void SetKanaFontName(const char *name) { SetFontName(kKana, name); }
  double GetKanaFontSize() const { return GetFontSize(kKana); }
  void SetKanaFontSize(double points) { SetFontSize(kKana, points); }
  double GetKanaFontPercent() const { return GetFontPercent(kKana); }
  void SetKanaFontPercent(double percent) { SetFontPercent(kKana, percent); }
  UCString GetKanjiFontName() const { return GetFontName(kKanji); }
  void SetKanjiFontName(const char *name) { SetFontName(kKanji, name); }
  double GetKanjiFontSize() const { return GetFontSize(kKanji); }
  void SetKanjiFontSize(double points) { SetFontSize(kKanji, points); }
  double GetKanjiFontPercent() const { return GetFontPercent(kKanji); }
  void SetKanjiFontPercent(double percent) { SetFontPercent(kKanji, percent); }
  UCString GetGaijiFontName() const { return GetFontName(kGaiji); }
  void SetGaijiFontName(const char *name) { SetFontName(kGaiji, name); }
  double GetGaijiFontSize() const { return GetFontSize(kGaiji); }
  void SetGaijiFontSize(double points) { SetFontSize(kGaiji, points); }
  double GetGaijiFontPercent() const { return GetFontPercent(kGaiji); }
  void SetGaijiFontPercent(double percent) { SetFontPercent(kGaiji, percent); }
  UCString GetKigouFontName() const { return GetFontName(kKigou); }
  void SetKigouFontName(const char *name) { SetFontName(kKigou, name); }
  double GetKigouFontSize() const { return GetFontSize(kKigou); }
  void SetKigouFontSize(double points) { SetFontSize(kKigou, points); }
  double GetKigouFontPercent() const { return GetFontPercent(kKigou); }
  void SetKigouFontPercent(double percent) { SetFontPercent(kKigou, percent); }
  UCString GetHalfNumberFontName() const { return GetFontName(kHalfNumber); }
  void SetHalfNumberFontName(const char *name) { SetFontName(kHalfNumber, name); }
  double GetHalfNumberFontSize() const { return GetFontSize(kHalfNumber); }
  void SetHalfNumberFontSize(double points) { SetFontSize(kHalfNumber, points); }
  double GetHalfNumberFontPercent() const { return GetFontPercent(kHalfNumber); }
  void SetHalfNumberFontPercent(double percent) { SetFontPercent(kHalfNumber, percent); }
  // RefreshFromStyle gives this font, with a size derived from the settings that follow, to runs
  // of three or more digit words, over what their own class gave them.
  UCString Get1_3NumberFontName() const { return GetFontName(k1_3Number); }
  void Set1_3NumberFontName(const char *name) { SetFontName(k1_3Number, name); }
  double Get1_3NumberFontSize() const { return GetFontSize(k1_3Number); }
  void Set1_3NumberFontSize(double points) { SetFontSize(k1_3Number, points); }
  double Get1_3NumberFontPercent() const { return GetFontPercent(k1_3Number); }
  void Set1_3NumberFontPercent(double percent) { SetFontPercent(k1_3Number, percent); }
  UCString GetAlphabetFontName() const { return GetFontName(kAlphabet); }
  void SetAlphabetFontName(const char *name) { SetFontName(kAlphabet, name); }
  double GetAlphabetFontSize() const { return GetFontSize(kAlphabet); }
  void SetAlphabetFontSize(double points) { SetFontSize(kAlphabet, points); }
  double GetAlphabetFontPercent() const { return GetFontPercent(kAlphabet); }
  void SetAlphabetFontPercent(double percent) { SetFontPercent(kAlphabet, percent); }
  UCString GetFullPunctuationFontName() const { return GetFontName(kFullPunctuation); }
  void SetFullPunctuationFontName(const char *name) { SetFontName(kFullPunctuation, name); }
  double GetFullPunctuationFontSize() const { return GetFontSize(kFullPunctuation); }
  void SetFullPunctuationFontSize(double points) { SetFontSize(kFullPunctuation, points); }
  double GetFullPunctuationFontPercent() const { return GetFontPercent(kFullPunctuation); }
  void SetFullPunctuationFontPercent(double percent) { SetFontPercent(kFullPunctuation, percent); }

  // Use 0 or 1. The size chosen for digit runs treats any non-zero value as on, while
  // QVText::GetAverageFontSize scales sizes back only when this is exactly 1.
  int IsFontPercent() const { return m_fontPercentMode; }
  void SetFontPercent(int on) { m_fontPercentMode = on; }
  // The base that percent mode multiplies: with 9 here and a class percent of 50, a word gets 4.5
  // points. The sizes per class are then ignored.
  double GetPercentFontSize() const { return m_percentFontSize; }
  void SetPercentFontSize(double points) { m_percentFontSize = points; }
  // The fewest consecutive half-width words that RefreshFromStyle marks as special. With 1 a
  // single word is enough; with 2 a lone one stays unmarked.
  int GetATCYKuminumSize() const { return m_kuminumSize; }
  void SetATCYKuminumSize(int words) { m_kuminumSize = words; }
  UCString GetHangeulFontName() const { return m_hangeulFontName; }
  void SetHangeulFontName(const char *name) { m_hangeulFontName = name ? name : ""; }
  double GetHangeulFontSize() const { return m_hangeulFontSize; }
  void SetHangeulFontSize(double points) { m_hangeulFontSize = points; }
  double GetLineGap() const { return m_lineGap; }
  void SetLineGap(double v) { m_lineGap = v; }
  double GetRubiLineGap() const { return m_rubiLineGap; }
  void SetRubiLineGap(double v) { m_rubiLineGap = v; }
  double GetLinePercent() const { return m_linePercent; }
  void SetLinePercent(double v) { m_linePercent = v; }
  double GetRubiLinePercent() const { return m_rubiLinePercent; }
  void SetRubiLinePercent(double v) { m_rubiLinePercent = v; }
  double GetWordGap() const { return m_wordGap; }
  void SetWordGap(double v) { m_wordGap = v; }
  // May include QVTEXTSTYLE_EDGE, which is meant for the block: SetStyleData leaves that bit out
  // of a word, so 0x100001 puts 0x1 on it.
  uint32_t GetStyle() const { return m_style; }
  void SetStyle(uint32_t v) { m_style = v; }
  int ModifyStyle(uint32_t clear, uint32_t set) { return Modify(m_style, clear, set); }
  UCString GetRubiFontName() const { return m_rubiFontName; }
  void SetRubiFontName(const char *name) { m_rubiFontName = name ? name : ""; }
  double GetRubiFontSize() const { return m_rubiFontSize; }
  void SetRubiFontSize(double v) { m_rubiFontSize = v; }
  uint32_t GetRubiStyle() const { return m_rubiStyle; }
  void SetRubiStyle(uint32_t v) { m_rubiStyle = v; }
  int ModifyRubiStyle(uint32_t clear, uint32_t set) { return Modify(m_rubiStyle, clear, set); }
  double GetOffset() const { return m_offset; }
  void SetOffset(double v) { m_offset = v; }
  double GetDistance() const { return m_distance; }
  void SetDistance(double v) { m_distance = v; }
  double GetRubiWordGap() const { return m_rubiWordGap; }
  void SetRubiWordGap(double v) { m_rubiWordGap = v; }
  int IsHalfSizeRubiFont() const { return m_halfSizeRubi; }
  void SetHalfSizeRubiFont(int on) { m_halfSizeRubi = on; }
  // When off, a refresh removes the special flag from the words in its range instead of leaving it
  // as it was.
  int IsAutoSpecialWord() const { return m_autoSpecial; }
  void SetAutoSpecialWord(int on) { m_autoSpecial = on; }
  int IsAuto1_3Size() const { return m_auto1_3; }
  void SetAuto1_3Size(int on) { m_auto1_3 = on; }
  // Off, a double quotation mark keeps its character and takes the full punctuation font; on, it
  // becomes the text face's own character if that face is installed.
  int IsChangeDoubleQuotation() const { return m_changeDouble; }
  void SetChangeDoubleQuotation(int on) { m_changeDouble = on; }
  int IsChangeDoublePrimeQuotation() const { return m_changeDoublePrime; }
  void SetChangeDoublePrimeQuotation(int on) { m_changeDoublePrime = on; }
  uint32_t GetOption() const { return m_option; }
  void SetOption(uint32_t v) { m_option = v; }
  int ModifyOption(uint32_t clear, uint32_t set) { return Modify(m_option, clear, set); }
  int IsUCS() const { return m_ucs; }
  void SetUCS(int on) { m_ucs = on; }
  // Reaches a block only while the style word has the edge bit; without it a refresh leaves the
  // block's former width in place.
  double GetEdgeWidth() const { return m_edgeWidth; }
  void SetEdgeWidth(double mm) { m_edgeWidth = mm; }

  // Overwrites the word's look but keeps its line-break flag: a break with flag 0x20 under style
  // word 0x1 ends as 0x21, and its text is left alone.
  void SetStyleData(QVTextWord &word) const;
  int CheckStyleData(const QVTextWord &word) const;

 private:
  static int Modify(uint32_t &word, uint32_t clear, uint32_t set);
  void CopyFields(const QVTextStyle &src);
  // The class a word's text belongs to under the language code; -1 leaves font and size alone.
  int ChooseClass(const QVTextWord &word, uint16_t *classification) const;
  void Read(UCArchive &ar);
  void ReadV2(UCArchive &ar);
  void Write(UCArchive &ar);

  int32_t m_order = 0;
  UCString m_name;
  UCString m_ucspStyleName;
  UCString m_ucsCompfontName;
  UCString m_fontName[kClasses];
  double m_fontSize[kClasses];
  // New styles start in percent mode, but a file that stops before the extension fields reads back
  // as 0, so its stored class sizes count.
  int32_t m_fontPercentMode = 1;
  double m_percentFontSize;
  double m_fontPercent[kClasses];
  int32_t m_kuminumSize = 1;
  UCString m_hangeulFontName;
  double m_hangeulFontSize;
  double m_lineGap = 0.0;
  double m_rubiLineGap = 0.0;
  double m_linePercent = 100.0;
  double m_rubiLinePercent = 150.0;
  double m_wordGap = 0.0;
  uint32_t m_style = 0;
  UCString m_rubiFontName;
  double m_rubiFontSize = 5.0;
  uint32_t m_rubiStyle = 0x21;
  double m_offset = 0.0;
  double m_distance = 0.0;
  double m_rubiWordGap = 0.0;
  int32_t m_halfSizeRubi = 1;
  int32_t m_autoSpecial = 1;
  int32_t m_auto1_3 = 1;
  int32_t m_changeDouble = 1;
  int32_t m_changeDoublePrime = 1;
  uint32_t m_option = 0xFFFF;
  int32_t m_readOnly = 0;
  int32_t m_ucs = 0;
  // Also the value a versioned file without this field gives, even to a style that held 0.7; a
  // file without the version head leaves the width alone.
  double m_edgeWidth = 0.1;
};
