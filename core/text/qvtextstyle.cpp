#include "core/text/qvtextstyle.h"

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvsectionreader.h"
#include "core/text/qvtext.h"

namespace {

// "I-OTFアンチックStd B" in CP932.
constexpr const char *kDefaultTextFace = "I-OTF\x83\x41\x83\x93\x83\x60\x83\x62\x83\x4EStd B";
constexpr uint32_t kSpecialBit = QVTEXTWORD_SPECIAL;

uint32_t creatorCode() {
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}

// Without a main object the answer is 0, so such a style follows the same paths as locale code 0.
int languageCode() {
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_localeCode : 0;
}

UCWFontList *fontList() {
  QVMain *main = QVMain::GetMain();
  return main ? main->m_fontList : nullptr;
}

// Stays empty when there is no main object or no string resource.
UCString defaultFace() {
  UCString face;
  QVMain *main = QVMain::GetMain();
  if (main && main->GetStringResource()) main->GetStringResource()->LoadStringA(face, 10000);
  return face;
}

}  // namespace

// Gives the classes one common size and 100 percent, so turning percent mode on does not change a
// size by itself: size * 100 / 100. Faces then depend on the locale code. Code 0 prefers the
// product fonts, then the default text font, then the face from the string resource; the other
// codes use the resource face for the classes they name and leave the rest as declared.
QVTextStyle::QVTextStyle() : UCDocument(creatorCode(), QVTEXTSTYLE_FILE_TYPE, QVTEXTSTYLE_VERSION) {
  const double size = QVMain::GetDefaultFontSize();
  for (int c = 0; c < kClasses; ++c) {
    m_fontSize[c] = size;
    m_fontPercent[c] = 100.0;
  }
  m_percentFontSize = size;
  m_hangeulFontSize = size;
  const UCString face = defaultFace();
  const int code = languageCode();
  if (code == 0) {
    UCWFontList *fonts = fontList();
    if (fonts && fonts->HasProductFonts()) {
      // Indexed by Class, so the entries must stay in the order of that enum.
      const char *names[kClasses] = {"Quillvessel-PGA", "Quillvessel-GA", "Quillvessel-EXP", "Quillvessel-GA",
                                     "Quillvessel-GA",  "Quillvessel-TN", "Quillvessel-GA",  "Quillvessel-GA"};
      for (int c = 0; c < kClasses; ++c) m_fontName[c] = names[c];
      m_rubiFontName = "Quillvessel-GA";
    } else {
      const char *all = fonts && fonts->HasDefaultTextFont() ? kDefaultTextFace : face.GetStr();
      for (int c = 0; c < kClasses; ++c) m_fontName[c] = all;
      m_rubiFontName = all;
    }
    return;
  }
  m_rubiFontName = face;
  if (code == 1 || code == 3 || code == 4) {
    for (int c = 0; c < kClasses; ++c) m_fontName[c] = face;
  } else if (code == 2) {
    // Code 2 fills just the Hangeul, kanji and alphabet faces, the same three that Write stores
    // for it.
    m_hangeulFontName = face;
    m_fontName[kKanji] = face;
    m_fontName[kAlphabet] = face;
  } else {
    m_fontName[kAlphabet] = face;
  }
  if (code == 1) m_autoSpecial = 0;
}

// The two names CopyFields leaves out start at their defaults here, so a copy does not carry them.
QVTextStyle::QVTextStyle(const QVTextStyle &src) : UCDocument(src) { CopyFields(src); }

QVTextStyle &QVTextStyle::operator=(const QVTextStyle &src) {
  if (this != &src) {
    UCDocument::operator=(src);
    CopyFields(src);
  }
  return *this;
}

QVTextStyle::~QVTextStyle() = default;

// Copy construction and assignment both depend on this list, and Read and ReadV2 finish with an
// assignment. A new member that is missing here would be read from the archive and then lost.
void QVTextStyle::CopyFields(const QVTextStyle &src) {
  // Every field but the two names no operation reads.
  const UCString ucsp = m_ucspStyleName, comp = m_ucsCompfontName;
  m_order = src.m_order;
  m_name = src.m_name;
  for (int c = 0; c < kClasses; ++c) {
    m_fontName[c] = src.m_fontName[c];
    m_fontSize[c] = src.m_fontSize[c];
    m_fontPercent[c] = src.m_fontPercent[c];
  }
  m_fontPercentMode = src.m_fontPercentMode;
  m_percentFontSize = src.m_percentFontSize;
  m_kuminumSize = src.m_kuminumSize;
  m_hangeulFontName = src.m_hangeulFontName;
  m_hangeulFontSize = src.m_hangeulFontSize;
  m_lineGap = src.m_lineGap;
  m_rubiLineGap = src.m_rubiLineGap;
  m_linePercent = src.m_linePercent;
  m_rubiLinePercent = src.m_rubiLinePercent;
  m_wordGap = src.m_wordGap;
  m_style = src.m_style;
  m_rubiFontName = src.m_rubiFontName;
  m_rubiFontSize = src.m_rubiFontSize;
  m_rubiStyle = src.m_rubiStyle;
  m_offset = src.m_offset;
  m_distance = src.m_distance;
  m_rubiWordGap = src.m_rubiWordGap;
  m_halfSizeRubi = src.m_halfSizeRubi;
  m_autoSpecial = src.m_autoSpecial;
  m_auto1_3 = src.m_auto1_3;
  m_changeDouble = src.m_changeDouble;
  m_changeDoublePrime = src.m_changeDoublePrime;
  m_option = src.m_option;
  m_readOnly = src.m_readOnly;
  m_ucs = src.m_ucs;
  m_edgeWidth = src.m_edgeWidth;
  m_ucspStyleName = ucsp;
  m_ucsCompfontName = comp;
}

// Clears first and sets second, so a bit given in both masks ends up set. Returns 1 just when the
// word changed: 0x5 with clear 0x1 and set 0x2 becomes 0x6 and gives 1, and the same call again
// gives 0.
int QVTextStyle::Modify(uint32_t &word, uint32_t clear, uint32_t set) {
  const uint32_t next = (word & ~clear) | set;
  if (next == word) return 0;
  word = next;
  return 1;
}

double QVTextStyle::GetClassSize(Class c) const {
  return m_fontPercentMode ? m_percentFontSize * m_fontPercent[c] / 100 : m_fontSize[c];
}

// Loading peeks at the first 32-bit value and seeks back, so whichever reader is picked starts at
// the first byte. A stream that does not open with the file type code is taken for the layout of
// ReadV2.
void QVTextStyle::Serialize(UCArchive &ar) {
  if (!ar.IsSaving()) {
    const uint32_t at = ar.GetPosition();
    uint32_t type = 0;
    ar >> type;
    ar.Seek(static_cast<int32_t>(at), 0);
    if (type == QVTEXTSTYLE_FILE_TYPE)
      Read(ar);
    else
      ReadV2(ar);
    return;
  }
  Write(ar);
}

// The order and types here are the stored format and must match Read step by step. Read accepts a
// section that ends after m_option or just before m_edgeWidth, so a further field belongs after
// m_edgeWidth, with its own check of what is left.
void QVTextStyle::Write(UCArchive &ar) {
  WriteVersionInfo(ar);
  ar.BeginSection();
  ar << m_name << m_order;
  if (languageCode() == 2) {
    ar << m_hangeulFontName << m_fontName[kKanji] << m_fontName[kAlphabet] << m_hangeulFontSize
       << m_fontSize[kKanji] << m_fontSize[kAlphabet];
  } else {
    // Stops at kAlphabet; the face and size of kFullPunctuation follow further down, in the part a
    // shorter section lacks.
    for (int c = 0; c <= kAlphabet; ++c) ar << m_fontName[c];
    for (int c = 0; c <= kAlphabet; ++c) ar << m_fontSize[c];
  }
  ar << m_lineGap << m_rubiLineGap << m_wordGap << m_style << m_rubiFontName << m_rubiFontSize << m_rubiStyle
     << m_offset << m_distance << m_rubiWordGap << m_autoSpecial << m_auto1_3 << m_changeDouble
     << m_changeDoublePrime << m_option;
  ar << m_fontName[kFullPunctuation] << m_fontSize[kFullPunctuation] << m_kuminumSize << m_linePercent
     << m_rubiLinePercent << m_halfSizeRubi << m_readOnly << m_ucs << m_fontPercentMode << m_percentFontSize;
  for (int c = 0; c < kClasses; ++c) ar << m_fontPercent[c];
  ar << m_ucspStyleName << m_ucsCompfontName;
  ar << m_edgeWidth;
  ar.EndSection();
}

// Works on a copy, so an exception that leaves qvReadStoredForm finds this style unchanged. The
// section is read in the order of Write, with defaults where it ends early.
void QVTextStyle::Read(UCArchive &ar) {
  QVTextStyle in(*this);
  // The copy constructor skips these two names, so they are handed over separately.
  in.m_ucspStyleName = m_ucspStyleName;
  in.m_ucsCompfontName = m_ucsCompfontName;
  qvReadStoredForm([&] {
    in.ReadVersionInfo(ar);
    ar.BeginSection();
    QVSectionReader r(ar);
    r.Get(in.m_name);
    in.m_order = r.Get<int32_t>();
    if (languageCode() == 2) {
      r.Get(in.m_hangeulFontName);
      r.Get(in.m_fontName[kKanji]);
      r.Get(in.m_fontName[kAlphabet]);
      in.m_hangeulFontSize = r.Get<double>();
      in.m_fontSize[kKanji] = r.Get<double>();
      in.m_fontSize[kAlphabet] = r.Get<double>();
    } else {
      for (int c = 0; c <= kAlphabet; ++c) r.Get(in.m_fontName[c]);
      for (int c = 0; c <= kAlphabet; ++c) in.m_fontSize[c] = r.Get<double>();
    }
    in.m_lineGap = r.Get<double>();
    in.m_rubiLineGap = r.Get<double>();
    in.m_wordGap = r.Get<double>();
    in.m_style = r.Get<uint32_t>();
    r.Get(in.m_rubiFontName);
    in.m_rubiFontSize = r.Get<double>();
    in.m_rubiStyle = r.Get<uint32_t>();
    in.m_offset = r.Get<double>();
    in.m_distance = r.Get<double>();
    in.m_rubiWordGap = r.Get<double>();
    in.m_autoSpecial = r.Get<int32_t>();
    in.m_auto1_3 = r.Get<int32_t>();
    in.m_changeDouble = r.Get<int32_t>();
    in.m_changeDoublePrime = r.Get<int32_t>();
    in.m_option = r.Get<uint32_t>();
    // Nothing left after m_option means the shorter form. The remaining fields get fixed defaults
    // instead of keeping what this style held before.
    if (r.Left() == 0) {
      const double size = QVMain::GetDefaultFontSize();
      in.m_fontName[kFullPunctuation] = "Quillvessel-GA";
      in.m_fontSize[kFullPunctuation] = size;
      in.m_kuminumSize = 1;
      in.m_linePercent = 100.0;
      in.m_rubiLinePercent = 150.0;
      in.m_halfSizeRubi = 0;
      in.m_readOnly = 0;
      in.m_ucs = 0;
      in.m_fontPercentMode = 0;
      in.m_percentFontSize = size;
      for (double &p : in.m_fontPercent) p = 100.0;
      in.m_ucspStyleName.Empty();
      in.m_ucsCompfontName.Empty();
    } else {
      r.Get(in.m_fontName[kFullPunctuation]);
      in.m_fontSize[kFullPunctuation] = r.Get<double>();
      in.m_kuminumSize = r.Get<int32_t>();
      in.m_linePercent = r.Get<double>();
      in.m_rubiLinePercent = r.Get<double>();
      in.m_halfSizeRubi = r.Get<int32_t>();
      in.m_readOnly = r.Get<int32_t>();
      in.m_ucs = r.Get<int32_t>();
      in.m_fontPercentMode = r.Get<int32_t>();
      in.m_percentFontSize = r.Get<double>();
      for (double &p : in.m_fontPercent) p = r.Get<double>();
      r.Get(in.m_ucspStyleName);
      r.Get(in.m_ucsCompfontName);
    }
    // The edge width can be missing on its own, and it is also missing in the shorter form; both
    // cases give 0.1.
    in.m_edgeWidth = r.Left() == 0 ? 0.1 : r.Get<double>();
    ar.EndSection();
  });
  const UCString ucsp = in.m_ucspStyleName, comp = in.m_ucsCompfontName;
  *this = in;
  // Assignment leaves these two names alone, so without these lines the values just read would be
  // dropped.
  m_ucspStyleName = ucsp;
  m_ucsCompfontName = comp;
}

// Reads the layout without version information. Unlike Read, it sets no defaults: fields this
// layout does not hold, such as the line percents and the edge width, keep the values this style
// had.
void QVTextStyle::ReadV2(UCArchive &ar) {
  QVTextStyle in(*this);
  in.m_ucspStyleName = m_ucspStyleName;
  in.m_ucsCompfontName = m_ucsCompfontName;
  qvReadStoredForm([&] {
    ar.BeginSection();
    QVSectionReader r(ar);
    // Sizes, gaps and offsets are stored here as 32-bit integers and widened, so a stored 9
    // becomes 9.0; Read takes them as doubles.
    const auto size = [&] { return static_cast<double>(r.Get<int32_t>()); };
    r.Get(in.m_name);
    in.m_order = r.Get<int32_t>();
    const int code = languageCode();
    if (code == 0) {
      for (int c = 0; c <= kAlphabet; ++c) r.Get(in.m_fontName[c]);
      for (int c = 0; c <= kAlphabet; ++c) in.m_fontSize[c] = size();
    } else if (code == 2) {
      r.Get(in.m_hangeulFontName);
      r.Get(in.m_fontName[kKanji]);
      r.Get(in.m_fontName[kAlphabet]);
      in.m_hangeulFontSize = size();
      in.m_fontSize[kKanji] = size();
      in.m_fontSize[kAlphabet] = size();
    } else {
      // Codes other than 0 and 2 have a single face and size in this layout, whereas Read expects
      // the whole run of classes up to kAlphabet for them.
      r.Get(in.m_fontName[kAlphabet]);
      in.m_fontSize[kAlphabet] = size();
    }
    in.m_lineGap = size();
    in.m_rubiLineGap = size();
    in.m_wordGap = size();
    in.m_style = r.Get<uint32_t>();
    r.Get(in.m_rubiFontName);
    in.m_rubiFontSize = size();
    in.m_rubiStyle = r.Get<uint32_t>();
    in.m_offset = size();
    in.m_distance = size();
    in.m_rubiWordGap = size();
    in.m_autoSpecial = r.Get<int32_t>();
    in.m_auto1_3 = r.Get<int32_t>();
    in.m_changeDouble = r.Get<int32_t>();
    in.m_changeDoublePrime = r.Get<int32_t>();
    in.m_option = r.Get<uint32_t>();
    ar.EndSection();
  });
  const UCString ucsp = in.m_ucspStyleName, comp = in.m_ucsCompfontName;
  *this = in;
  m_ucspStyleName = ucsp;
  m_ucsCompfontName = comp;
}

// Picks the class whose face and size apply, or -1 when the font is to be left alone. The bits are
// written out before a class is chosen, so the caller has them even with -1.
int QVTextStyle::ChooseClass(const QVTextWord &word, uint16_t *classification) const {
  const uint16_t bits = QVText::GetStringClassification(word.GetText().GetStr());
  if (classification) *classification = bits;
  const int code = languageCode();
  if (code == 0 || code == 3 || code == 4) {
    // The first matching bit wins, so a word with both the kana and the symbol bit counts as kana.
    if (bits & QVTEXTCLASS_KANA) return kKana;
    if (bits & QVTEXTCLASS_KANJI) return kKanji;
    if (bits & QVTEXTCLASS_SYMBOL) return kKigou;
    if (bits & QVTEXTCLASS_GAIJI) return kGaiji;
    if (bits & QVTEXTCLASS_NUMBER) return kHalfNumber;
    if (bits & QVTEXTCLASS_ALPHABET) return kAlphabet;
    if (bits & QVTEXTCLASS_PUNCTUATION) return kFullPunctuation;
    return -1;
  }
  if (code == 1) {
    if (bits & QVTEXTCLASS_GAIJI) return kGaiji;
    if (bits & QVTEXTCLASS_NUMBER) return kHalfNumber;
    if (bits & QVTEXTCLASS_ALPHABET) return kAlphabet;
    // Under code 1 kana, kanji, punctuation and words without a class bit land here, so the result
    // is never -1.
    return kKigou;
  }
  return -1;
}

void QVTextStyle::SetStyleData(QVTextWord &word) const {
  const int c = ChooseClass(word, nullptr);
  if (c >= 0) {
    word.SetFontName(m_fontName[c]);
    word.SetFontSize(GetClassSize(static_cast<Class>(c)));
  }
  // Asked before SetStyle, which replaces the word's style; the break bit is then put back so that
  // a line break remains one.
  const bool wasReturn = word.IsReturnCode();
  word.SetStyle((m_style & ~QVTEXTSTYLE_EDGE) | (wasReturn ? QVTEXTWORD_RETURN : 0));
  word.SetWordGap(m_wordGap);
  const int code = languageCode();
  // Quote replacement applies to codes 0 and 1, and not to line breaks. The word already has its
  // font, style and gap by now, so the early returns leave a fully stamped word.
  if ((code != 0 && code != 1) || wasReturn || (!m_changeDouble && !m_changeDoublePrime)) return;
  UCWFontList *fonts = fontList();
  const bool product = fonts && fonts->HasProductFonts();
  const bool fallback = !product && fonts && fonts->HasDefaultTextFont();
  if ((!product && !fallback) || word.GetText().IsEmpty()) return;
  const char16_t first = word.GetText().GetAt(0);
  char16_t to = first;
  // The targets are private use code points that differ between the two fonts, so the text and the
  // face must change together. With m_changeDouble, U+201C becomes U+E02C for the product fonts
  // and U+E54C for the default text font.
  if (m_changeDouble && first == 0x201C) to = product ? 0xE02C : 0xE54C;
  if (m_changeDouble && first == 0x201D) to = product ? 0xE02D : 0xE54D;
  if (m_changeDoublePrime && first == 0x301D) to = product ? 0xE034 : 0xE544;
  if (m_changeDoublePrime && first == 0x301F) to = product ? 0xE035 : 0xE545;
  if (to == first) return;
  const char16_t one[2] = {to, 0};
  word.SetText(UCWideString(one));
  // Overrides the class face set above; the size stays that of the class of the original
  // character.
  word.SetFontName(product ? "Quillvessel-EXP" : kDefaultTextFace);
}

// Returns 1 when the word has the face, size, style bits and gap this style would give it, and 0
// at the first difference. Sizes and gaps are compared exactly, without a tolerance.
int QVTextStyle::CheckStyleData(const QVTextWord &word) const {
  uint16_t bits = 0;
  const int c = ChooseClass(word, &bits);
  const int code = languageCode();
  if (c >= 0) {
    const bool matches = word.GetFontName() == m_fontName[c] && word.GetFontSize() == GetClassSize(static_cast<Class>(c));
    bool third = false;
    // With m_auto1_3 on, a half-width number may carry the k1_3Number face and size instead of its
    // own and still match.
    if (!matches && c == kHalfNumber && (code == 0 || code == 1) && m_auto1_3)
      third = word.GetFontName() == m_fontName[k1_3Number] && word.GetFontSize() == GetClassSize(k1_3Number);
    if (!matches && !third) return 0;
  }
  // Stamping gives a line break an extra bit that m_style need not hold, so its style is not
  // compared; its font and gap still are.
  if (!word.IsReturnCode()) {
    uint32_t want = m_style & ~QVTEXTSTYLE_EDGE, have = word.GetStyle();
    // For half-width characters, numbers and letters the special bit is masked on both sides, so a
    // word that differs from the style in that bit alone still matches.
    if (bits & (QVTEXTCLASS_NUMBER | QVTEXTCLASS_ALPHABET | QVTEXTCLASS_HALF)) {
      want &= ~kSpecialBit;
      have &= ~kSpecialBit;
    }
    if (want != have) return 0;
  }
  return word.GetWordGap() == m_wordGap ? 1 : 0;
}
