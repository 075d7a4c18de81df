/*
 * Keeps a text block as one flat list of words in which a line break is a word of its own, plus
 * ruby that points at its base words by index. Lines are not stored but worked out by counting
 * breaks, and offsets by adding up word lengths, so these queries must agree on how a break
 * counts. The block owns its words and ruby and copies them deeply. Write puts out four sections,
 * for settings, line tables, words and ruby; Read takes them in the same order into a separate
 * block and then hands the result to this one, adding to the words already held.
 */
#include "core/text/qvtext.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvsectionreader.h"
#include "platform/ulw/ultext.h"

namespace {

// "I-OTFアンチックStd B" in CP932.
constexpr const char *kDefaultTextFace = "I-OTF\x83\x41\x83\x93\x83\x60\x83\x62\x83\x4EStd B";
// A line break read back from a file shows as the middle dot.
constexpr char16_t kReadBreak[] = u"\u30FB";

// The smallest records: a section length and empty strings.
constexpr uint32_t kMinWordRecord = 4 + 4 + 2 + 2 + 4 + 4;
// Adds up to 36 bytes: section length, style, two empty strings, four 32-bit measures and the two
// word indexes, the shortest form Read accepts.
constexpr uint32_t kMinRubiRecord = 4 + 4 + 2 + 2 + 16 + 8;

[[noreturn]] void damaged() { ucThrowError(UC_ERR_FILE_FORMAT); }

// What a nested section may hold: no more than its parent has left, nor than the data.
uint32_t bytesLeft(UCArchive &ar, int inSection) {
  // A position past the end gives 0; the unsigned subtraction alone would wrap to a huge number.
  const uint32_t data = ar.GetLength() > ar.GetPosition() ? ar.GetLength() - ar.GetPosition() : 0;
  return inSection ? std::min(data, ar.GetRemainingSectionSize()) : data;
}

// The room is measured before BeginSection moves the position. Of 10 bytes left the length takes
// 4, so a section may claim at most 6, and a larger claim is refused before its contents are read.
void openSection(UCArchive &ar, int inSection) {
  const uint32_t room = bytesLeft(ar, inSection);
  if (room < 4) damaged();
  ar.BeginSection();
  if (ar.GetSectionSize() > room - 4) damaged();
}

int32_t truncated(double v) { return static_cast<int32_t>(v); }

}  // namespace

// The vertical flag is settled by what QVMain answers at the moment the block is made.
QVText::QVText() : m_style(QVTEXT_LINE_PERCENT | (QVMain::IsDefaultTextVertical() ? QVTEXT_VERTICAL : 0)) {
  InitAlignCharactor();
  for (int i = 0; i < QVTEXT_MAX_LINES; ++i) {
    m_lineGap[i] = 0;
    m_linePercent[i] = 100.0;
  }
}

// Delegating gives CopyMembers a valid, empty block to fill, and the destructor runs if the copy
// then throws.
QVText::QVText(const QVText &src) : QVText() { CopyMembers(src); }

// CopyMembers begins by deleting this block's words, which in a self-assignment would be the
// source as well.
QVText &QVText::operator=(const QVText &src) {
  if (this != &src) CopyMembers(src);
  return *this;
}

QVText::~QVText() { Destroy(); }

// The arrays hold plain pointers, so they are emptied after the deletes and a second call finds
// nothing to free. Settings, selection and caret stay as they were.
void QVText::Destroy() {
  for (int i = 0; i < m_words.GetSize(); ++i) delete m_words.GetAt(i);
  for (int i = 0; i < m_rubi.GetSize(); ++i) delete m_rubi.GetAt(i);
  m_words.SetSize(0);
  m_rubi.SetSize(0);
}

void QVText::CopyMembers(const QVText &src) {
  Destroy();
  m_style = src.m_style;
  m_option = src.m_option;
  m_resolution = src.m_resolution;
  m_edgeWidth = src.m_edgeWidth;
  std::memcpy(m_lineGap, src.m_lineGap, sizeof m_lineGap);
  std::memcpy(m_linePercent, src.m_linePercent, sizeof m_linePercent);
  // If a copy fails part way, the words and ruby added so far are dropped; the block ends up empty
  // but with the source's settings from the lines above.
  try {
    for (int i = 0; i < src.m_words.GetSize(); ++i) m_words.Add(new QVTextWord(*src.m_words.GetAt(i)));
    for (int i = 0; i < src.m_rubi.GetSize(); ++i) m_rubi.Add(new QVTextRubi(*src.m_rubi.GetAt(i)));
  } catch (...) {
    Destroy();
    throw;
  }
  m_selStart = src.m_selStart;
  m_selEnd = src.m_selEnd;
  m_selActive = src.m_selActive;
  m_caret = src.m_caret;
  m_blinkCaret = src.m_blinkCaret;
  m_styleName = src.m_styleName;
  m_edgePreview = src.m_edgePreview;
  m_autoAssignFont = src.m_autoAssignFont;
  m_characterName = src.m_characterName;
  m_textNumber = src.m_textNumber;
  m_characterPath = src.m_characterPath;
}

// Selection and caret count as differences, but m_blinkCaret does not. The line tables are
// compared in full, including entries past the last line in use.
bool QVText::CompMembers(const QVText &o) const {
  if (m_style != o.m_style || m_option != o.m_option || m_resolution != o.m_resolution ||
      m_edgeWidth != o.m_edgeWidth || std::memcmp(m_lineGap, o.m_lineGap, sizeof m_lineGap) != 0 ||
      std::memcmp(m_linePercent, o.m_linePercent, sizeof m_linePercent) != 0 || m_selStart != o.m_selStart ||
      m_selEnd != o.m_selEnd || m_selActive != o.m_selActive || m_caret != o.m_caret ||
      m_styleName != o.m_styleName || m_edgePreview != o.m_edgePreview || m_autoAssignFont != o.m_autoAssignFont ||
      m_characterName != o.m_characterName || m_textNumber != o.m_textNumber || m_characterPath != o.m_characterPath)
    return false;
  if (m_words.GetSize() != o.m_words.GetSize() || m_rubi.GetSize() != o.m_rubi.GetSize()) return false;
  for (int i = 0; i < m_words.GetSize(); ++i)
    if (*m_words.GetAt(i) != *o.m_words.GetAt(i)) return false;
  for (int i = 0; i < m_rubi.GetSize(); ++i)
    if (*m_rubi.GetAt(i) != *o.m_rubi.GetAt(i)) return false;
  return true;
}

// Bits in set win over the same bits in clear: a style of 5 becomes 6 with clear 1 and set 2, and
// stays 5 with clear 1 and set 1. The result is 1 only when the value changed.
int QVText::ModifyStyle(uint32_t clear, uint32_t set) {
  const uint32_t next = set | (m_style & ~clear);
  if (next == m_style) return 0;
  m_style = next;
  return 1;
}

int QVText::ModifyOption(uint32_t clear, uint32_t set) {
  const uint32_t next = set | (m_option & ~clear);
  if (next == m_option) return 0;
  m_option = next;
  return 1;
}

// An empty block has 1 line, and a break at the end opens one more, empty line.
int QVText::GetLineCount() const { return 1 + GetWordLine(GetWordCount()); }

// Counts lines from 0 by the breaks before the word, so a break belongs to the line it ends.
int QVText::GetWordLine(int word) const {
  int lines = 0;
  const int n = std::min(word, GetWordCount());
  for (int i = 0; i < n; ++i)
    if (m_words.GetAt(i)->IsReturnCode()) ++lines;
  return lines;
}

int QVText::LineIndex2(int word) const { return GetWordLine(std::min(word, GetWordCount())); }

int QVText::GetLineHeadWordIndex(int line) const {
  const int n = GetWordCount();
  if (n == 0) return -1;
  if (line == 1) return 0;
  int current = 1;
  for (int i = 0; i < n; ++i) {
    if (!m_words.GetAt(i)->IsReturnCode()) continue;
    if (++current == line) return i + 1;
  }
  return 0;
}

// A break counts 2, for the "\r\n" that GetText writes. LineIndex and WordIndex have to use the
// same measure.
int QVText::GetTextLength() const {
  int length = 0;
  for (int i = 0; i < GetWordCount(); ++i) {
    const QVTextWord *w = m_words.GetAt(i);
    length += w->IsReturnCode() ? 2 : w->GetTextLength();
  }
  return length;
}

int QVText::LineIndex(int offset) const {
  int sum = 0, line = 0;
  for (int i = 0; i < GetWordCount() && sum < offset; ++i) {
    const QVTextWord *w = m_words.GetAt(i);
    if (w->IsReturnCode()) {
      sum += 2;
      ++line;
    } else {
      sum += w->GetTextLength();
    }
  }
  return line;
}

// Rounds up like LineIndex: for a, break, b the offsets 0 to 4 give 0, 1, 2, 2, 3. The last of
// these is the word count and no valid word index.
int QVText::WordIndex(int offset) const {
  int sum = 0, i = 0;
  for (; i < GetWordCount() && sum < offset; ++i) {
    const QVTextWord *w = m_words.GetAt(i);
    sum += w->IsReturnCode() ? 2 : w->GetTextLength();
  }
  return i;
}

// An empty block returns 0 and leaves out untouched, so a caller that reuses a string must look at
// the result.
int QVText::GetText(UCWideString &out, int noBreaks) const {
  if (GetWordCount() == 0) return 0;
  UCWideString text;
  for (int i = 0; i < GetWordCount(); ++i) {
    const QVTextWord *w = m_words.GetAt(i);
    if (w->IsReturnCode()) {
      if (!noBreaks) text += u"\r\n";
    } else {
      text += w->GetText();
    }
  }
  out = text;
  return 1;
}

UCWideString QVText::GetString() const {
  UCWideString out;
  GetText(out, 0);
  return out;
}

void QVText::GetLineString(int line, UCTArray<QVTextWord *> &words) const {
  int current = 0;
  for (int i = 0; i < GetWordCount(); ++i) {
    QVTextWord *w = m_words.GetAt(i);
    if (w->IsReturnCode()) {
      if (current == line) return;
      ++current;
      words.SetSize(0);
    } else {
      words.Add(w);
    }
  }
}

UCWideString QVText::GetLineString(int line) const {
  UCTArray<QVTextWord *> words;
  GetLineString(line, words);
  UCWideString out;
  for (int i = 0; i < words.GetSize(); ++i) out += words.GetAt(i)->GetText();
  return out;
}

// A ruby counts for the line of its first base word, even if its range runs on past a break.
int QVText::IsExistenceRubiLine(int line) const {
  for (int i = 0; i < GetRubiCount(); ++i) {
    int first = 0, last = 0;
    GetRubiBaseWords(m_rubi.GetAt(i), first, last);
    if (GetWordLine(first) == line) return 1;
  }
  return 0;
}

// Narrows the stored range to the first and last word that prints: over break, a, b, break a range
// of 0 to 3 becomes 1 to 2. If none prints, the result is 0 and first and last keep the stored
// ends.
int QVText::GetRubiBaseWords(const QVTextRubi *rubi, int &first, int &last) const {
  first = rubi->GetWordStart();
  last = rubi->GetWordEnd();
  const auto prints = [&](int i) { return !GetWord(i)->IsReturnCode() && !GetWord(i)->GetText().IsEmpty(); };
  // The stored ends may lie outside the word list, so they are cut to it before prints calls
  // GetWord.
  int a = std::max(first, 0), b = std::min(last, GetWordCount() - 1);
  while (a <= b && !prints(a)) ++a;
  while (b >= a && !prints(b)) --b;
  if (a > b) return 0;
  first = a;
  last = b;
  return 1;
}

// Looks the word up by address, so a copy with equal text is not found. The first ruby whose range
// covers it wins, and index is written only on success.
QVTextRubi *QVText::FindRubi(const QVTextWord *word, int *index) const {
  int at = -1;
  for (int i = 0; i < GetWordCount(); ++i)
    if (m_words.GetAt(i) == word) at = i;
  if (at < 0) return nullptr;
  for (int i = 0; i < GetRubiCount(); ++i) {
    QVTextRubi *r = m_rubi.GetAt(i);
    if (r->GetWordStart() <= at && at <= r->GetWordEnd()) {
      if (index) *index = i;
      return r;
    }
  }
  return nullptr;
}

int QVText::IsKanji(const QVTextWord *word) const {
  return word && (GetStringClassification(word->GetText().GetStr()) & QVTEXTCLASS_KANJI) ? 1 : 0;
}

// "\r\n" and a double-byte character each count once, so "a\r\nb" gives 3. A lead byte at the very
// end counts as a single step, which keeps i from passing n.
int QVText::GetWordCountFromString(const char *text) {
  if (!text) return 0;
  int count = 0;
  const int n = static_cast<int>(std::strlen(text));
  for (int i = 0; i < n; ++count) {
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')
      i += 2;
    else if (ulIsDoubleByteCheckEx(text, i) == 1 && i + 1 < n)
      i += 2;
    else
      ++i;
  }
  return count;
}

// The fonts are tried in order of preference, with the string resource last. Without a QVMain the
// name comes back empty.
UCString QVText::GetDefaultFontName() {
  QVMain *main = QVMain::GetMain();
  UCWFontList *fonts = main ? main->m_fontList : nullptr;
  if (fonts && fonts->HasProductFonts()) return UCString("Quillvessel-GA");
  if (fonts && fonts->HasDefaultTextFont()) return UCString(kDefaultTextFace);
  UCString face;
  if (main && main->GetStringResource()) main->GetStringResource()->LoadStringA(face, 10000);
  return face;
}

void QVText::SetDefaultFont() {
  UCString face;
  bool decided = false;
  for (int i = 0; i < GetWordCount(); ++i) {
    QVTextWord *w = m_words.GetAt(i);
    if (!w->GetFontName().IsEmpty()) continue;
    // Looked up at the first word that lacks a face and then reused for the others.
    if (!decided) {
      face = GetDefaultFontName();
      decided = true;
    }
    w->SetFontName(face);
  }
}

// The field order is the file format and has to match Read. Whole numbers and multi-byte text come
// first, with the full doubles and the wide text behind them, so Read can also take a record that
// ends after the first part.
void QVText::Write(UCArchive &ar) const {
  const int32_t lines = GetLineCount();
  ar.BeginSection();
  ar << m_style << m_option << m_resolution << lines << int32_t(GetWordCount()) << int32_t(GetRubiCount())
     << m_edgeWidth << m_styleName << m_edgePreview << m_autoAssignFont << m_characterName << m_textNumber
     << m_characterPath;
  ar.EndSection();

  const int tableLines = std::min(lines, QVTEXT_MAX_LINES);
  ar.BeginSection();
  for (int i = 0; i < tableLines; ++i) ar << truncated(m_lineGap[i]);
  for (int i = 0; i < tableLines; ++i) ar << m_lineGap[i];
  for (int i = 0; i < tableLines; ++i) ar << m_linePercent[i];
  ar.EndSection();

  ar.BeginSection();
  for (int i = 0; i < GetWordCount(); ++i) {
    const QVTextWord *w = m_words.GetAt(i);
    // A break goes out with empty text; Read recognises it through IsReturnCode and gives it the
    // middle dot.
    const UCWideString text = w->IsReturnCode() ? UCWideString() : w->GetText();
    int failed = 0;
    const UCString mb = qvTextToMultiByte(text, &failed);
    ar.BeginSection();
    ar << w->GetStyle() << mb << w->GetFontName() << truncated(w->GetFontSize()) << truncated(w->GetWordGap())
       << w->GetFontSize() << w->GetWordGap() << text << int32_t(failed);
    ar.EndSection();
  }
  ar.EndSection();

  ar.BeginSection();
  for (int i = 0; i < GetRubiCount(); ++i) {
    const QVTextRubi *r = m_rubi.GetAt(i);
    int failed = 0;
    const UCString mb = qvTextToMultiByte(r->GetText(), &failed);
    ar.BeginSection();
    ar << r->GetStyle() << mb << r->GetFontName() << truncated(r->GetFontSize()) << truncated(r->GetDistance())
       << truncated(r->GetOffset()) << truncated(r->GetWordGap()) << int32_t(r->GetWordStart())
       << int32_t(r->GetWordEnd()) << r->GetFontSize() << r->GetDistance() << r->GetOffset() << r->GetWordGap()
       << r->GetText() << int32_t(failed);
    ar.EndSection();
  }
  ar.EndSection();
}

void QVText::Read(UCArchive &ar) {
  // When a section is already open around the call, the sections read here must also fit into what
  // is left of it.
  const int outer = ar.GetSectionSize() > 0 ? 1 : 0;
  // Everything is read aside first, so that a damaged block leaves this one as it was.
  QVText in;
  in.Destroy();
  // A head that ends before these two fields keeps the values this block has.
  in.m_edgeWidth = m_edgeWidth;
  in.m_styleName = m_styleName;

  openSection(ar, outer);
  QVSectionReader head(ar);
  in.m_style = head.Get<uint32_t>();
  in.m_option = head.Get<uint32_t>();
  in.m_resolution = head.Get<double>();
  const int32_t lines = head.Get<int32_t>();
  const int32_t wordCount = head.Get<int32_t>();
  const int32_t rubiCount = head.Get<int32_t>();
  // lines drives loops over fixed tables, and a negative count would turn into a huge one in the
  // casts below.
  if (lines < 1 || lines > QVTEXT_MAX_LINES || wordCount < 0 || rubiCount < 0) damaged();
  in.m_edgePreview = -1;
  in.m_autoAssignFont = -1;
  if (head.Left() > 0) in.m_edgeWidth = head.Get<double>();
  if (head.Left() > 0) head.Get(in.m_styleName);
  if (head.Left() > 0) {
    in.m_edgePreview = head.Get<int32_t>();
    in.m_autoAssignFont = head.Get<int32_t>();
  }
  if (head.Left() > 0) head.Get(in.m_characterName);
  if (head.Left() > 0) {
    in.m_textNumber = head.Get<int32_t>();
    head.Get(in.m_characterPath);
  }
  ar.EndSection();

  for (int i = 0; i < QVTEXT_MAX_LINES; ++i) {
    // Lines the input does not cover keep this block's gap and percentage.
    in.m_lineGap[i] = m_lineGap[i];
    in.m_linePercent[i] = m_linePercent[i];
  }
  openSection(ar, outer);
  QVSectionReader table(ar);
  if (table.Left() / 4 < static_cast<uint32_t>(lines)) damaged();
  for (int i = 0; i < lines; ++i) in.m_lineGap[i] = table.Get<int32_t>();
  // The doubles, when present, replace the whole-number gaps just read: a gap of 2.5 arrives first
  // as 2, then as 2.5.
  if (table.Left() > 0) {
    for (int i = 0; i < lines; ++i) in.m_lineGap[i] = table.Get<double>();
    if (table.Left() > 0)
      for (int i = 0; i < lines; ++i) in.m_linePercent[i] = table.Get<double>();
  }
  ar.EndSection();

  openSection(ar, outer);
  // Refuses a count that cannot fit before any word is made: 100 bytes hold at most 5 records of
  // 20. Dividing the room avoids the overflow that multiplying the count could bring.
  if (ar.GetRemainingSectionSize() / kMinWordRecord < static_cast<uint32_t>(wordCount)) damaged();
  int breaks = 0;
  for (int32_t i = 0; i < wordCount; ++i) {
    // Held here until in takes it over, so an error in the middle of the record frees the word.
    auto w = std::make_unique<QVTextWord>();
    openSection(ar, 1);
    QVSectionReader r(ar);
    w->SetStyle(r.Get<uint32_t>());
    UCString mb, font;
    r.Get(mb);
    r.Get(font);
    double size = r.Get<int32_t>();
    double gap = r.Get<int32_t>();
    if (r.Left() > 0) {
      size = r.Get<double>();
      gap = r.Get<double>();
    }
    w->SetFontSize(size);
    w->SetWordGap(gap);
    if (r.Left() > 0) {
      UCWideString text;
      r.Get(text);
      w->SetText(text);
      w->SetFailedConvert(r.Get<int32_t>());
    } else {
      int failed = 0;
      w->SetText(qvTextToWide(mb, mb.GetLength(), &failed));
      w->SetFailedConvert(failed);
    }
    ar.EndSection();
    w->SetFontName(font);
    if (w->IsReturnCode()) {
      w->SetText(UCWideString(kReadBreak));
      // QVTEXT_MAX_LINES lines have one break fewer, so the break that reaches that number is
      // refused.
      if (++breaks >= QVTEXT_MAX_LINES) damaged();
    }
    in.m_words.Add(w.release());
  }
  ar.EndSection();

  openSection(ar, outer);
  if (ar.GetRemainingSectionSize() / kMinRubiRecord < static_cast<uint32_t>(rubiCount)) damaged();
  for (int32_t i = 0; i < rubiCount; ++i) {
    auto rubi = std::make_unique<QVTextRubi>();
    openSection(ar, 1);
    QVSectionReader r(ar);
    rubi->SetStyle(r.Get<uint32_t>());
    UCString mb, font;
    r.Get(mb);
    r.Get(font);
    double v[4];
    // The order is font size, distance, offset and word gap, here and again for the doubles; the
    // word range lies between the two sets.
    for (double &d : v) d = r.Get<int32_t>();
    rubi->SetWordStart(r.Get<int32_t>());
    rubi->SetWordEnd(r.Get<int32_t>());
    if (r.Left() > 0)
      for (double &d : v) d = r.Get<double>();
    rubi->SetFontSize(v[0]);
    rubi->SetDistance(v[1]);
    rubi->SetOffset(v[2]);
    rubi->SetWordGap(v[3]);
    if (r.Left() > 0) {
      UCWideString text;
      r.Get(text);
      rubi->SetText(text);
      rubi->SetFailedConvert(r.Get<int32_t>());
    } else {
      int failed = 0;
      rubi->SetText(qvTextToWide(mb, mb.GetLength(), &failed));
      rubi->SetFailedConvert(failed);
    }
    ar.EndSection();
    rubi->SetFontName(font);
    in.m_rubi.Add(rubi.release());
  }
  ar.EndSection();

  // Appended to what this block holds; its own breaks count towards the lines too.
  if (GetLineCount() - 1 + breaks >= QVTEXT_MAX_LINES) damaged();
  // The checks are all behind, so damaged input has not touched this block. Selection and caret
  // are not stored and stay as they are.
  m_style = in.m_style;
  m_option = in.m_option;
  m_resolution = in.m_resolution;
  m_edgeWidth = in.m_edgeWidth;
  m_styleName = in.m_styleName;
  m_edgePreview = in.m_edgePreview;
  m_autoAssignFont = in.m_autoAssignFont;
  m_characterName = in.m_characterName;
  m_textNumber = in.m_textNumber;
  m_characterPath = in.m_characterPath;
  std::memcpy(m_lineGap, in.m_lineGap, sizeof m_lineGap);
  std::memcpy(m_linePercent, in.m_linePercent, sizeof m_linePercent);
  for (int i = 0; i < in.m_words.GetSize(); ++i) m_words.Add(in.m_words.GetAt(i));
  for (int i = 0; i < in.m_rubi.GetSize(); ++i) m_rubi.Add(in.m_rubi.GetAt(i));
  // The pointers now belong to this block; emptying the arrays keeps the destructor of in from
  // deleting them.
  in.m_words.SetSize(0);
  in.m_rubi.SetSize(0);
}
