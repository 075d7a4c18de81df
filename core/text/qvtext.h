// A text block: the content of one balloon text. An ordered list of one-character words and line
// breaks, ruby entries over word ranges, a gap and a pitch per line, the style and option words, the
// resolution it is measured at, and the editing state. Lengths are points (the edge width millimetres);
// layout and drawing work in pixels at the block's resolution.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"
#include "core/text/qvtextword.h"
#include "platform/win/windows.h"

class QVTextStyle;
class UCArchive;
class UCGdi;

// Text style bits.
inline constexpr uint32_t QVTEXT_VERTICAL = 0x10;
inline constexpr uint32_t QVTEXT_CENTER = 0x80;
inline constexpr uint32_t QVTEXT_END = 0x100;
inline constexpr uint32_t QVTEXT_EDGE = 0x100000;
inline constexpr uint32_t QVTEXT_LINE_PERCENT = 0x200000;

// The line tables' size, and so the most lines a block holds.
inline constexpr int QVTEXT_MAX_LINES = 256;

// Character class bits.
inline constexpr uint16_t QVTEXTCLASS_KANA = 0x1;
inline constexpr uint16_t QVTEXTCLASS_KANJI = 0x2;
inline constexpr uint16_t QVTEXTCLASS_SYMBOL = 0x4;
inline constexpr uint16_t QVTEXTCLASS_GAIJI = 0x8;
inline constexpr uint16_t QVTEXTCLASS_NUMBER = 0x10;
inline constexpr uint16_t QVTEXTCLASS_ALPHABET = 0x20;
inline constexpr uint16_t QVTEXTCLASS_PUNCTUATION = 0x40;
inline constexpr uint16_t QVTEXTCLASS_HANGEUL = 0x100;
inline constexpr uint16_t QVTEXTCLASS_HALF = 0x1000;

class QVText {
 public:
  QVText();
  QVText(const QVText &src);
  QVText &operator=(const QVText &src);
  virtual ~QVText();

  void CopyMembers(const QVText &src);
  bool CompMembers(const QVText &other) const;
  bool operator==(const QVText &o) const { return CompMembers(o); }
  bool operator!=(const QVText &o) const { return !CompMembers(o); }
  void Destroy();

  uint32_t GetStyle() const { return m_style; }
  void SetStyle(uint32_t style) { m_style = style; }
  int ModifyStyle(uint32_t clear, uint32_t set);
  uint32_t GetOption() const { return m_option; }
  void SetOption(uint32_t option) { m_option = option; }
  int ModifyOption(uint32_t clear, uint32_t set);
  int IsVertical() const { return (m_style & QVTEXT_VERTICAL) != 0; }
  double GetResolution() const { return m_resolution; }
  void SetResolution(double dpi) { m_resolution = dpi; }
  double GetLineGap(int line) const { return m_lineGap[line]; }
  void SetLineGap(int line, double points) { m_lineGap[line] = points; }
  double GetLinePercent(int line) const { return m_linePercent[line]; }
  void SetLinePercent(int line, double percent) { m_linePercent[line] = percent; }
  double GetEdgeWidth() const { return m_edgeWidth; }
  void SetEdgeWidth(double mm) { m_edgeWidth = mm; }
  int IsEdgePreview() const { return m_edgePreview; }
  void SetEdgePreview(int v) { m_edgePreview = v == 1 ? 1 : 0; }
  int IsAutoAssignQVFont() const { return m_autoAssignFont; }
  void SetAutoAssignQVFont(int v) { m_autoAssignFont = v == 1 ? 1 : 0; }
  const UCString &GetStyleName() const { return m_styleName; }
  void SetStyleName(const char *name) { m_styleName = name ? name : ""; }
  const UCString &GetCharacterName() const { return m_characterName; }
  void SetCharacterName(const char *name) { m_characterName = name ? name : ""; }
  int GetTextNumber() const { return m_textNumber; }
  void SetTextNumber(int n) { m_textNumber = n; }
  const UCString &GetCharacterPath() const { return m_characterPath; }
  void SetCharacterPath(const char *path) { m_characterPath = path ? path : ""; }
  int GetBlinkCaret() const { return m_blinkCaret; }
  void SetBlinkCaret(int v) { m_blinkCaret = v; }
  int GetWordCount() const { return m_words.GetSize(); }
  QVTextWord *GetWord(int i) const { return m_words.GetAt(i); }
  int GetRubiCount() const { return m_rubi.GetSize(); }
  QVTextRubi *GetRubi(int i) const { return m_rubi.GetAt(i); }
  int IsValid() const { return GetWordCount() > 0; }

  // Lines and characters; a line break counts as the two characters of "\r\n".
  int GetLineCount() const;
  int GetWordLine(int word) const;
  int LineIndex2(int word) const;
  // Lines counted from 1.
  int GetLineHeadWordIndex(int line) const;
  int GetTextLength() const;
  int LineIndex(int offset) const;
  int WordIndex(int offset) const;
  int GetText(UCWideString &out, int noBreaks) const;
  UCWideString GetString() const;
  UCWideString GetLineString(int line) const;
  void GetLineString(int line, UCTArray<QVTextWord *> &words) const;
  int IsExistenceRubiLine(int line) const;
  // The first and last words of a ruby's range that print: a line break at either end has no glyph to
  // stand beside, so the ruby's place and room go with the printed words. 0, with the range as it
  // stands, when none of them prints.
  int GetRubiBaseWords(const QVTextRubi *rubi, int &first, int &last) const;
  QVTextRubi *FindRubi(const QVTextWord *word, int *index) const;
  int IsKanji(const QVTextWord *word) const;
  static int GetWordCountFromString(const char *text);
  // The default font name of new words, decided by the installed fonts.
  static UCString GetDefaultFontName();
  void SetDefaultFont();

  // The current archive block; Read appends to the words and ruby it finds, and refuses damaged counts
  // with 0x2001000B before it changes anything.
  void Write(UCArchive &ar) const;
  void Read(UCArchive &ar);
  // The block of older layer files.
  void Convert(UCArchive &ar);

  // Layout.
  static uint16_t GetStringClassification(const char16_t *text);
  static uint16_t GetStringClassification(const char *text);
  static int CheckVerticalWord(const char16_t *text);
  static int CheckPunctuationWord(const char16_t *text);
  static void InitAlignCharactor();
  HFONT CreateWordFont(const QVTextWord *word, int vertical) const;
  HFONT CreateRubiFont(QVTextRubi *rubi, int vertical) const;
  HFONT CreateRubiFont(QVTextRubi *rubi) const { return CreateRubiFont(rubi, 0); }
  int WordSizeCalc(UCGdi *gdi, const char16_t *text, SIZE &size, int &x, int &y, int vertical, int isReturn) const;
  int WordSizeCalcSub(UCGdi *gdi, const char16_t *text, SIZE &size, int &x, int &y, int vertical) const;
  int SpecialWordSize(UCGdi *gdi, int first, int count, SIZE &size) const;
  int GetDrawRect(UCGdi *gdi, UCRect &out);
  UCRect GetLineSize(const QVTextWord *word) const;

  // Drawing.
  int DrawGDI(UCGdi *gdi, int dx, int dy);
  void SpecialWordDraw(UCGdi *gdi, int first, int count, int x, int y);
  // A one-bit section, colour 0 white and 1 black; raises error 8 when it cannot be made.
  static HBITMAP CreateBitmap(int width, int height);

  // Styles over word ranges (first <= last within the words). RefreshFromStyle answers 0 for a text
  // without words; CheckFromStyle 1 when applying would change nothing it checks.
  int RefreshFromStyle(const QVTextStyle &style, int byLines, int first, int last);
  int CheckFromStyle(const QVTextStyle &style, int byLines, int first, int last) const;
  void GetAverageFontSize(double &out) const;
  void GetAverageFontSize(double &out, const QVTextStyle &style) const;
  // Clears the option bit of every narrow mark the text holds.
  void AdjustWordSize();

  // Editing.
  int GetCaretIndex() const;
  void SetCaretIndex(int index);
  int GetEditSelection(int &start, int &end) const;
  void SetEditSelection(int a, int b);
  void ClearEditSelection();
  int GetCaretLine() const;
  void SetLineSelection();
  void MoveCaret(int key, int extend, int byClass);
  int MoveCaretLineHead() const;
  int MoveCaretLineFoot() const;
  int MoveCaretPrevLine() const;
  int MoveCaretNextLine() const;
  int MoveCaretPrevWord(int byClass) const;
  int MoveCaretNextWord(int byClass) const;
  int FindDiffClass(int word, int direction) const;
  // Refuses (0, nothing changed) words whose breaks would take the block past 256 lines.
  int AddWord(const QVTextWord *words, int count, int position);
  int AddWord(const QVTextWord &word, int position = -1) { return AddWord(&word, 1, position); }
  void DeleteWord(int count, int position);
  void AddRubi(const QVTextRubi &rubi);
  void DeleteRubi(int index);
  void SortRubi();
  void AddRubiSub(const UCWideString &text, int first, int last);
  void AddRubi(const UCWideString &reading, int first, int last);
  // 0, and the block unchanged, for text of more than 256 lines.
  int SetString(const char *text);
  int SetString(const char16_t *text);
  int SetString(const char *text, uint32_t style);
  int SetString(const char16_t *text, uint32_t style);
  int SetString(const char *text, const char *font, double size);
  int SetString(const char16_t *text, const char *font, double size);
  int SetString(const char *text, const char *font, double size, uint32_t style);
  int SetString(const char16_t *text, const char *font, double size, uint32_t style);
  void ReplaceTextA(const QVText &other);
  int ReplaceTextA(const char16_t *text);
  int ReplaceTextA(const char *text);

 private:
  void ApplyToWords(const char *font, double size, const uint32_t *style);
  void ConvertTagged(UCArchive &ar, uint32_t left);
  void ConvertLines(UCArchive &ar, uint32_t version, uint32_t left);
  int Pixels(double points) const;
  void MeasureWord(UCGdi *gdi, const QVTextWord *w, HFONT horizontal, HFONT vertical, SIZE &size, int &x,
                   int &y, int forDrawing) const;

  uint32_t m_style;
  uint32_t m_option = 0xffff;
  double m_lineGap[QVTEXT_MAX_LINES];
  double m_linePercent[QVTEXT_MAX_LINES];
  double m_resolution = 600.0;
  double m_edgeWidth = 0.1;
  UCTArray<QVTextWord *> m_words;
  UCTArray<QVTextRubi *> m_rubi;
  int32_t m_selStart = 0;
  int32_t m_selEnd = 0;
  int32_t m_selActive = 0;
  int32_t m_caret = 0;
  int32_t m_blinkCaret = 0;
  UCString m_styleName;
  int32_t m_edgePreview = 1;
  int32_t m_autoAssignFont = 0;
  UCString m_characterName;
  int32_t m_textNumber = 0;
  UCString m_characterPath;
};
