// Font families of the system, from fontconfig: one family per face name, its character set read from
// the face's coverage, and an "@" twin for the faces that carry vertical forms (the CJK faces, which
// the text layer draws vertically with the font's vertical glyphs).
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ulw/ultext.h"
#include "platform/win/gdi/gdi_p.h"
#include "platform/win/wingdi.h"

namespace {

// One entry stands for a whole family, whatever number of styles it has. Entries marked vertical
// are reported a second time with "@" before the name.
struct Family {
  std::string face;  // CP932
  BYTE charSet;
  bool vertical;
  LONG weight;
};

// A list set here replaces the system's fonts even when it is empty; only an unset one leads to
// fontconfig. With fail set, enumeration returns 0 without calling back.
struct Fixture {
  std::mutex lock;
  std::optional<std::vector<Family>> families;
  bool fail = false;
};
Fixture &fixture() {
  static Fixture f;
  return f;
}

// Returns false when the converter cannot be opened or a character has no counterpart in the
// target code page. The output may then hold the part converted so far, so callers use it only on
// success.
bool toCP932(const char *utf8, std::string &out) {
  iconv_t cd = iconv_open(ulAnsiCodePageName(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  const size_t n = std::strlen(utf8);
  out.assign(n * 2 + 1, '\0');
  char *in = const_cast<char *>(utf8), *o = out.data();
  size_t inLeft = n, outLeft = out.size();
  const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return ok;
}

// The order decides for fonts that cover several scripts: one with kana, kanji and Hangul is
// reported as SHIFTJIS_CHARSET because that test comes first. A face without coverage data counts
// as ANSI_CHARSET.
BYTE charSetOf(FcCharSet *cs) {
  if (!cs) return ANSI_CHARSET;
  if (FcCharSetHasChar(cs, 0x3042) && FcCharSetHasChar(cs, 0x6F22)) return SHIFTJIS_CHARSET;  // kana and kanji
  if (FcCharSetHasChar(cs, 0xAC00)) return HANGUL_CHARSET;
  if (FcCharSetHasChar(cs, 0x9AD4) && FcCharSetHasChar(cs, 0x7E41)) return CHINESEBIG5_CHARSET;
  return ANSI_CHARSET;
}

// The thresholds reduce fontconfig's finer scale to four weights. Semi-bold, 180 there, lies
// between medium at 100 and bold at 200 and so becomes FW_MEDIUM.
LONG weightOf(int fcWeight) {
  if (fcWeight >= FC_WEIGHT_BOLD) return FW_BOLD;
  if (fcWeight >= FC_WEIGHT_MEDIUM) return FW_MEDIUM;
  if (fcWeight <= FC_WEIGHT_LIGHT) return FW_LIGHT;
  return FW_NORMAL;
}

// The family fontconfig draws a generic name ("Sans") with.
std::string genericFamily(const char *name) {
  std::string family;
  FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(name));
  if (!pattern) return family;
  // FcFontMatch expects a pattern that has been through both substitutions, first the
  // configuration's rules and then the defaults.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8 *got = nullptr;
    // The string belongs to the match, so it is copied before the match is destroyed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch && got) family = reinterpret_cast<const char *>(got);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return family;
}

// The faces the program names are listed as installed where the family drawn in their place is.
void addSubstitutes(std::vector<Family> &out) {
  std::vector<std::pair<std::string, std::string>> faces = qvw::substitutedFaces();
  faces.emplace_back("Sans", genericFamily("Sans"));
  for (const auto &[face, family] : faces) {
    std::string name, drawn;
    // The limit leaves room for an "@" in front and the closing NUL: 30 bytes of name, one for the
    // sign and one for the end make 32.
    if (!toCP932(face.c_str(), name) || name.empty() || name.size() >= static_cast<size_t>(LF_FACESIZE - 1)) continue;
    if (!toCP932(family.c_str(), drawn)) continue;
    const bool listed = std::any_of(out.begin(), out.end(), [&](const Family &f) { return f.face == name; });
    auto target = std::find_if(out.begin(), out.end(), [&](const Family &f) { return f.face == drawn; });
    // A face already in the list keeps its own entry, and one whose replacement family is absent
    // is not listed at all.
    if (listed || target == out.end()) continue;
    // The entry is copied before push_back, which may move the vector's storage and leave target
    // dangling. The copy keeps character set, weight and vertical flag, so the alias gets an "@"
    // twin whenever its family has one.
    Family alias = *target;
    alias.face = name;
    out.push_back(alias);
  }
}

bool installed(std::vector<Family> &out) {
  if (!FcInit()) return false;
  FcPattern *pattern = FcPatternCreate();
  FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, FC_WEIGHT, nullptr);
  // An empty pattern matches every font, and the object set limits each result to the three
  // properties read below.
  FcFontSet *set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  if (!set) return false;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8 *name = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || !name) continue;
    Family f;
    if (!toCP932(reinterpret_cast<const char *>(name), f.face) || f.face.empty() ||
        f.face.size() >= static_cast<size_t>(LF_FACESIZE - 1))
      continue;
    FcCharSet *cs = nullptr;
    FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
    f.charSet = charSetOf(cs);
    // Coverage stands in for a look at the font's vertical glyphs: any character set other than
    // ANSI_CHARSET gives the family a twin.
    f.vertical = f.charSet != ANSI_CHARSET;
    f.weight = weightOf(weight);
    // One entry per family: the regular face's weight wins over its bold and light faces.
    auto same = std::find_if(out.begin(), out.end(), [&](const Family &o) { return o.face == f.face; });
    if (same == out.end()) out.push_back(f);
    else if (f.weight == FW_NORMAL) same->weight = FW_NORMAL;
  }
  // The names and character sets read in the loop belong to this set, so nothing may refer to them
  // after this call.
  FcFontSetDestroy(set);
  // Aliases are added before the sort so that they take their alphabetical place among the real
  // families.
  addSubstitutes(out);
  std::sort(out.begin(), out.end(), [](const Family &a, const Family &b) { return a.face < b.face; });
  return true;
}

void describe(const std::string &face, const Family &f, ENUMLOGFONTEXA &elf, NEWTEXTMETRICEXA &tm) {
  elf = ENUMLOGFONTEXA{};
  LOGFONTA &lf = elf.elfLogFont;
  lf.lfHeight = 16;
  lf.lfWeight = f.weight;
  lf.lfCharSet = f.charSet;
  lf.lfOutPrecision = 3;
  lf.lfClipPrecision = 2;
  lf.lfQuality = DRAFT_QUALITY;
  // The copy stops at 31 bytes. The longest name, 30 bytes with "@" in front, fills them all, and
  // its NUL comes from the structure cleared above.
  std::memcpy(lf.lfFaceName, face.c_str(), std::min<size_t>(face.size() + 1, LF_FACESIZE - 1));
  std::memcpy(elf.elfFullName, face.c_str(), std::min<size_t>(face.size() + 1, LF_FULLFACESIZE - 1));
  std::memcpy(elf.elfStyle, f.weight >= FW_BOLD ? "Bold" : "Regular", f.weight >= FW_BOLD ? 5 : 8);
  tm = NEWTEXTMETRICEXA{};
  tm.ntmTm.tmHeight = 16;
  tm.ntmTm.tmAscent = 13;
  tm.ntmTm.tmDescent = 3;
  tm.ntmTm.tmWeight = f.weight;
  tm.ntmTm.tmCharSet = f.charSet;
  tm.ntmSizeEM = 2048;
}

}  // namespace

int EnumFontFamiliesExA(HDC, LOGFONTA *logFont, FONTENUMPROCA proc, LPARAM param, DWORD) {
  if (!proc) return 0;
  std::vector<Family> families;
  {
    std::lock_guard<std::mutex> g(fixture().lock);
    if (fixture().fail) return 0;
    // The list is copied so that the callbacks run without the lock. A callback that enumerates
    // again would otherwise wait for a mutex its own thread holds.
    if (fixture().families) families = *fixture().families;
  }
  if (!fixture().families && !installed(families)) return 0;
  const std::string only = logFont ? std::string(logFont->lfFaceName, strnlen(logFont->lfFaceName, LF_FACESIZE)) : "";
  const BYTE set = logFont ? logFont->lfCharSet : BYTE{DEFAULT_CHARSET};
  // This stays the result when no family matches, so an empty selection differs from the 0 of a
  // failure or a callback that stopped.
  int answer = 1;
  // Every horizontal family, then the "@" twins, as the system lists them.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Family &f : families) {
      if (pass == 1 && !f.vertical) continue;
      const std::string face = pass == 1 ? "@" + f.face : f.face;
      // The name is compared with its "@" included, so asking for "Gothic" does not bring
      // "@Gothic", and the twin can be asked for by itself.
      if (!only.empty() && face != only) continue;
      if (set != DEFAULT_CHARSET && set != f.charSet) continue;
      ENUMLOGFONTEXA elf;
      NEWTEXTMETRICEXA tm;
      describe(face, f, elf, tm);
      answer = proc(&elf.elfLogFont, &tm.ntmTm, TRUETYPE_FONTTYPE, param);
      if (!answer) return 0;
    }
  }
  return answer;
}

void winDriverSetFontFamilies(const WinDriverFontFamily *families, int count, bool fail) {
  std::vector<Family> list;
  // A weight of 0 stands for FW_NORMAL, so a caller can leave it out.
  for (int i = 0; i < count; ++i)
    list.push_back({families[i].face, families[i].charSet, families[i].vertical,
                    families[i].weight ? families[i].weight : FW_NORMAL});
  std::lock_guard<std::mutex> g(fixture().lock);
  fixture().families = std::move(list);
  fixture().fail = fail;
}

void winDriverClearFontFamilies() {
  std::lock_guard<std::mutex> g(fixture().lock);
  // Resetting the list, as opposed to emptying it, makes the next enumeration ask fontconfig
  // again.
  fixture().families.reset();
  fixture().fail = false;
}
