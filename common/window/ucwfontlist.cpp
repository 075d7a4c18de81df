/*
 * Enumerates the installed font families into an array with one record per face, and finds and
 * creates fonts from it. Enumerate has to run first: one pass collects horizontal faces, an
 * optional second pass adds the "@" descriptions to them, and then the records are sorted. Lookups
 * go by the beginning of the name and take the first match in that order. An index is good only
 * until the next Enumerate.
 */
#include "common/window/ucwfontlist.h"

#include <algorithm>
#include <cstring>

#include "common/length/uclength.h"
#include "common/string/ucmbstring.h"

namespace {

constexpr int kStandardSizes[27] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 26, 28, 36, 48, 64, 72};
// "ＭＳ Ｐゴシック" and "I-OTFアンチックStd B" in CP932.
constexpr const char *kJapaneseUIFace = "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr const char *kDefaultTextFace = "I-OTF\x83\x41\x83\x93\x83\x60\x83\x62\x83\x4EStd B";
constexpr const char *kProductFaces[5] = {"Quillvessel-PGA", "Quillvessel-GA", "Quillvessel-GT", "Quillvessel-TN",
                                          "Quillvessel-EXP"};

// The low 10 bits of a language id are the primary language, so 0x0411 gives 0x11, Japanese,
// whatever the sublanguage.
bool japaneseSystem() { return (GetSystemDefaultUILanguage() & 0x3FF) == 0x11; }

}  // namespace

UCWFontList::UCWFontList() = default;
UCWFontList::~UCWFontList() = default;

// Called once per family and character set; returning 1 keeps the enumeration going even when a
// record is skipped. The first accepted record of a face wins.
int UCWFontList::AddHorizontal(const LOGFONTA *lf, const TEXTMETRICA *, DWORD, LPARAM param) {
  auto *self = reinterpret_cast<UCWFontList *>(param);
  const char *name = lf->lfFaceName;
  if (name[0] == '@') return 1;
  if ((self->m_flags & kSkipFarEastSets) &&
      (lf->lfCharSet == SHIFTJIS_CHARSET || lf->lfCharSet == HANGUL_CHARSET || lf->lfCharSet == CHINESEBIG5_CHARSET))
    return 1;
  for (int i = 0; i < self->fonts.GetSize(); ++i)
    if (std::strcmp(self->fonts.GetAtDirect(i).faceName, name) == 0) return 1;
  // Zeroed, so hasVertical starts at 0, and the copy of at most 259 bytes leaves the name
  // terminated.
  _FONT_INFO info{};
  ucMbsNbCpy(info.faceName, name, sizeof info.faceName - 1);
  info.horizontal = *lf;
  self->fonts.Add(info);
  return 1;
}

// Compares the name behind the "@" with the faces already collected, so it depends on the
// horizontal pass. A vertical family without a horizontal entry is ignored; if a face is reported
// more than once, the last description stays.
int UCWFontList::AddVertical(const LOGFONTA *lf, const TEXTMETRICA *, DWORD, LPARAM param) {
  auto *self = reinterpret_cast<UCWFontList *>(param);
  if (lf->lfFaceName[0] != '@') return 1;
  for (int i = 0; i < self->fonts.GetSize(); ++i) {
    _FONT_INFO &info = self->fonts[i];
    if (std::strcmp(info.faceName, lf->lfFaceName + 1) == 0) {
      info.vertical = *lf;
      info.hasVertical = 1;
      break;
    }
  }
  return 1;
}

bool UCWFontList::Enumerate(unsigned flags) {
  fonts.SetSize(0);
  // Stored before the enumeration because the callback reads it from the object.
  m_flags = flags;
  HDC dc = GetDC(nullptr);
  LOGFONTA all{};
  // DEFAULT_CHARSET with an empty face name asks for every family in every character set, which is
  // why one face can be reported several times.
  all.lfCharSet = DEFAULT_CHARSET;
  // The result is the last value the callback returned. As the callbacks return 1, a 0 means the
  // enumeration itself failed.
  bool ok = EnumFontFamiliesExA(dc, &all, AddHorizontal, reinterpret_cast<LPARAM>(this), 0) != 0;
  if (ok && (flags & kWithVertical))
    ok = EnumFontFamiliesExA(dc, &all, AddVertical, reinterpret_cast<LPARAM>(this), 0) != 0;
  ReleaseDC(nullptr, dc);
  if (!ok) {
    fonts.SetSize(0);
    return false;
  }
  std::sort(fonts.GetData(), fonts.GetData() + fonts.GetSize(),
            [](const _FONT_INFO &a, const _FONT_INFO &b) { return ucMbsCmp(a.faceName, b.faceName) < 0; });
  return true;
}

// An empty prefix compares 0 bytes and so matches the first entry, if there is one.
int UCWFontList::FindPrefix(const char *prefix) const {
  const size_t n = std::strlen(prefix);
  for (int i = 0; i < fonts.GetSize(); ++i)
    if (ucMbsNbCmp(fonts.GetAtDirect(i).faceName, prefix, n) == 0) return i;
  return -1;
}

bool UCWFontList::HasFacePrefix(const char *prefix) const { return FindPrefix(prefix) >= 0; }

int UCWFontList::FindFont(const char *face) const {
  if (int i = FindPrefix(face ? face : ""); i >= 0) return i;
  UCString ui;
  GetDefaultUIFaceName(ui);
  const int i = FindPrefix(ui);
  return i >= 0 ? i : 0;
}

void UCWFontList::GetDefaultUIFaceName(UCString &out) { out = japaneseSystem() ? kJapaneseUIFace : "Tahoma"; }

HFONT UCWFontList::CreateFont(const char *face, double points, int bold, int italic, int underline, int strikeOut,
                              int vertical, double dpi) const {
  // An empty catalogue has no entry to take the face from.
  if (fonts.GetSize() == 0) return nullptr;
  const _FONT_INFO &entry = fonts.GetAtDirect(FindFont(face));
  // A request for vertical text falls back to the horizontal description when the face has no "@"
  // family.
  const bool useVertical = vertical && entry.hasVertical;
  LOGFONTA lf = useVertical ? entry.vertical : entry.horizontal;
  // A negative height sets the character height without the internal leading: 12 points at 96 dpi
  // are 16 pixels, so -16.
  lf.lfHeight = -UCLength(points, 5).GetAsPixel(dpi);
  // Lets the system choose the width that fits the height; the enumerated width belongs to another
  // size.
  lf.lfWidth = 0;
  // Tenths of a degree: 2700 turns the line by 270 degrees, so the text runs downwards.
  lf.lfEscapement = useVertical ? 2700 : 0;
  // The style arguments only add: with bold at 0 the weight stays as the system described the
  // face.
  if (bold) lf.lfWeight = FW_BOLD;
  if (italic) lf.lfItalic = 1;
  if (underline) lf.lfUnderline = 1;
  if (strikeOut) lf.lfStrikeOut = 1;
  lf.lfQuality = PROOF_QUALITY;
  return CreateFontIndirectA(&lf);
}

bool UCWFontList::HasProductFonts() const {
  // The first object asked decides for all later ones, even after another Enumerate. It has to be
  // filled before that call, since an empty catalogue would fix the answer at false.
  static const bool answer = [this] {
    if (!japaneseSystem()) return false;
    for (const char *face : kProductFaces)
      if (!HasFacePrefix(face)) return false;
    return true;
  }();
  return answer;
}

bool UCWFontList::HasExpFont() const { return HasFacePrefix("Quillvessel-EXP"); }
bool UCWFontList::HasDefaultTextFont() const { return HasFacePrefix(kDefaultTextFace); }
const char *UCWFontList::DefaultTextFace() { return kDefaultTextFace; }

// Index 17 gives 18 and index 18 gives 20; an index outside 0 to 26 gives 0, so a caller can count
// up until 0 appears.
int UCWFontList::GetStandardSize(int index) { return index >= 0 && index < 27 ? kStandardSizes[index] : 0; }
