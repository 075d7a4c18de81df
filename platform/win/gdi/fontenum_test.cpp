/*
 * Checks font enumeration first against a fixed list of families and then against the fonts
 * installed on the machine. The collect callback gathers each reported name and character set, and
 * the tests compare order, filtering and return values. The fixed list is global state, so the
 * test that sets it also clears it; otherwise the later tests would not reach the installed fonts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// The return value tells the enumeration whether to go on: 1 for a TrueType entry, 0 to stop at
// any other type.
int collect(const LOGFONTA *lf, const TEXTMETRICA *, DWORD type, LPARAM data) {
  auto *out = reinterpret_cast<std::vector<std::pair<std::string, int>> *>(data);
  out->emplace_back(lf->lfFaceName, lf->lfCharSet);
  return type == TRUETYPE_FONTTYPE;
}

TEST(FontFamilies, OneFamilyPerFaceAndAnAtTwinForVerticalForms) {
  const WinDriverFontFamily families[] = {{"Gothic", SHIFTJIS_CHARSET, true, 0}, {"Sans", ANSI_CHARSET, false, 0}};
  winDriverSetFontFamilies(families, 2, false);
  std::vector<std::pair<std::string, int>> got;
  LOGFONTA all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EXPECT_EQ(EnumFontFamiliesExA(nullptr, &all, collect, reinterpret_cast<LPARAM>(&got), 0), 1);
  // The twin comes after both horizontal families, not next to its own, because the twins are
  // listed in a second pass.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"Gothic", 128}, {"Sans", 0}, {"@Gothic", 128}}));
  // A character set limits the families.
  got.clear();
  all.lfCharSet = ANSI_CHARSET;
  EnumFontFamiliesExA(nullptr, &all, collect, reinterpret_cast<LPARAM>(&got), 0);
  // The Japanese family and its twin share one character set, so the filter drops both and leaves
  // "Sans".
  EXPECT_EQ(got.size(), 1u);
  winDriverSetFontFamilies(nullptr, 0, true);
  // The failing enumeration returns 0 even though no callback asked it to stop.
  EXPECT_EQ(EnumFontFamiliesExA(nullptr, &all, collect, reinterpret_cast<LPARAM>(&got), 0), 0);
  winDriverClearFontFamilies();
}

TEST(FontFamilies, TheInstalledFacesAreListedOnceEach) {
  std::vector<std::pair<std::string, int>> got;
  LOGFONTA all{};
  all.lfCharSet = DEFAULT_CHARSET;
  ASSERT_NE(EnumFontFamiliesExA(nullptr, &all, collect, reinterpret_cast<LPARAM>(&got), 0), 0);
  // Comparing neighbours is enough because the families arrive sorted by name, which puts
  // duplicates side by side. Twins are skipped as they form their own run at the end.
  for (size_t i = 1; i < got.size(); ++i) {
    if (got[i].first[0] == '@') continue;
    EXPECT_NE(got[i].first, got[i - 1].first);
  }
}

// The faces the program names by default are listed as installed where the family that draws them is,
// as the font lists and the text's missing-font mark ask.
TEST(FontFamilies, NamedFacesAreInstalledWhereTheirSubstituteIs) {
  // The family named here is meant to be absent, so the face has nothing to borrow an entry from.
  winDriverSubstituteFace("QvNowhere", "Qv No Such Family");
  // Asks for one exact name under any character set, so the result has one entry for a listed face
  // and none for an unknown one.
  const auto listed = [](const char *face) {
    std::vector<std::pair<std::string, int>> got;
    LOGFONTA one{};
    one.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(one.lfFaceName, face);
    EnumFontFamiliesExA(nullptr, &one, collect, reinterpret_cast<LPARAM>(&got), 0);
    return got;
  };
  const auto sans = listed("Sans");
  ASSERT_EQ(sans.size(), 1u) << "fontconfig's own name of its sans-serif family";
  const auto gothic = listed("MS UI Gothic");
  ASSERT_EQ(gothic.size(), 1u);
  EXPECT_EQ(gothic[0].second, SHIFTJIS_CHARSET) << "a Japanese face keeps the Japanese family's character set";
  // The alias copies the vertical flag of the family that draws it, which is what produces this
  // entry.
  EXPECT_EQ(listed("@MS UI Gothic").size(), 1u) << "and its vertical twin";
  EXPECT_TRUE(listed("QvNowhere").empty()) << "a substitute that is not installed installs nothing";
}

}  // namespace
