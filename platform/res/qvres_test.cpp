#include "platform/res/qvres.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ulw/ulerror.h"
#include "platform/ulw/ultext.h"

namespace {

// The handle the tests attach the common library's resources to.
HMODULE TestModule() { return ulGetModuleHandle(nullptr); }

struct Attached {
  Attached() { EXPECT_TRUE(qvResAttachModule(TestModule(), "qvwCmn")); }
  ~Attached() {
    qvResDetachModule(TestModule());
    ulSetUILanguage(LANG_ID_ENGLISH);
  }
};

std::vector<unsigned char> Bytes(HMODULE module, HRSRC r) {
  const unsigned char *p = static_cast<const unsigned char *>(qvResLock(qvResLoad(module, r)));
  return p ? std::vector<unsigned char>(p, p + qvResSize(module, r)) : std::vector<unsigned char>();
}

unsigned Word(const std::vector<unsigned char> &b, size_t at) { return b[at] | (b[at + 1] << 8); }
unsigned Dword(const std::vector<unsigned char> &b, size_t at) { return Word(b, at) | (Word(b, at + 2) << 16); }

// Every resource id the code names, by module; the list grows with the code that names them.
TEST(Resources, EveryIdInUseLoads) {
  Attached attached;
  struct Use {
    const char *module;
    LPCSTR type;
    LPCSTR name;
  } uses[] = {
      {"qvwCmn", qvResIntResource(QVRES_TYPE_BITMAP), qvResIntResource(101)},
      {"qvwCmn", qvResIntResource(QVRES_TYPE_BITMAP), qvResIntResource(102)},
      {"qvwCmn", qvResIntResource(QVRES_TYPE_BITMAP), qvResIntResource(103)},
      {"qvwCmn", qvResIntResource(QVRES_TYPE_BITMAP), qvResIntResource(104)},
      {"qvwCmn", qvResIntResource(QVRES_TYPE_BITMAP), qvResIntResource(105)},
      {"qvwRes", QVRES_TYPE_TEXT, qvResIntResource(1)},
      {"qvwRes", QVRES_TYPE_TEXT, qvResIntResource(2)},
      {"qvwRes", QVRES_TYPE_TEXT, "FIXTURE"},
      {"qvwRes", qvResIntResource(QVRES_TYPE_DIALOG), "FIXTURE_NOTE"},
      {"qvwRes", qvResIntResource(QVRES_TYPE_DIALOG), "FIXTURE_CONTROLS"},
      {"qvwRes", qvResIntResource(QVRES_TYPE_GROUP_ICON), "FIXTURE"},
      {"qvwRes", qvResIntResource(QVRES_TYPE_GROUP_CURSOR), "FIXTURE"},
      {"qvwRes", qvResIntResource(QVRES_TYPE_GROUP_CURSOR), qvResIntResource(156)},
      {"qvwRes", qvResIntResource(QVRES_TYPE_GROUP_CURSOR), qvResIntResource(798)},
      {"qvwRes", qvResIntResource(QVRES_TYPE_DIALOG), "CHOOSECOLOR"},
      {"qvwRes", qvResIntResource(QVRES_TYPE_DIALOG), "FILEDIALOG"},
      {"qvwRes", qvResIntResource(QVRES_TYPE_DIALOG), "FILEDIALOGHOOK"},
      {"qvwRes", qvResIntResource(QVRES_TYPE_DIALOG), "PRINTDLG"},
      {"qvwRes", qvResIntResource(QVRES_TYPE_DIALOG), "PAGESETUPDLG"},
      {"qvwRes", qvResIntResource(QVRES_TYPE_DIALOG), "BROWSEFOLDER"},
  };
  for (const Use &u : uses) {
    const HMODULE m = qvResGetModuleHandle(u.module);
    ASSERT_NE(m, nullptr) << u.module;
    const HRSRC r = qvResFind(m, u.name, u.type);
    ASSERT_NE(r, nullptr) << u.module << " " << reinterpret_cast<uintptr_t>(u.name);
    EXPECT_NE(qvResLock(qvResLoad(m, r)), nullptr);
    EXPECT_GT(qvResSize(m, r), 0u);
  }
  // The library's own texts, reached through the utility library's string loader in both languages.
  const UINT texts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 80, 100, 101, 102};
  for (WORD language : {LANG_ID_ENGLISH, LANG_ID_JAPANESE}) {
    ulSetUILanguage(language);
    for (UINT id : texts) {
      char text[512];
      EXPECT_GT(ulLoadString(TestModule(), id, 0, text, sizeof(text)), 0) << language << " " << id;
    }
  }
}

TEST(Resources, LibraryTextsAreCP932InJapaneseAndPlainInEnglish) {
  Attached attached;
  char text[512];
  ulSetUILanguage(LANG_ID_JAPANESE);
  ulLoadString(TestModule(), 13, 0, text, sizeof(text));
  // 指定のファイル形式はサポートされていません
  EXPECT_STREQ(text,
               "\x8E\x77\x92\xE8\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x8C\x60\x8E\xAE\x82\xCD\x83\x54\x83\x7C\x81"
               "\x5B\x83\x67\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1");
  ulLoadString(TestModule(), 100, 0, text, sizeof(text));
  EXPECT_STREQ(text, "%s \x82\xCD\x8D\x58\x90\x56\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42\x95\xDB\x91"
                     "\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48");
  ulSetUILanguage(LANG_ID_ENGLISH);
  ulLoadString(TestModule(), 18, 0, text, sizeof(text));
  EXPECT_STREQ(text, "Error occurred during vector data processing!\nThe vector data may be corrupted.");
}

TEST(Resources, TextTablesAreTheAuthoredLinesInCP932) {
  const HMODULE m = qvResGetModule();
  const std::vector<unsigned char> b = Bytes(m, qvResFindEx(m, QVRES_TYPE_TEXT, "FIXTURE", LANG_ID_JAPANESE));
  const std::string text(b.begin(), b.end());
  // 表示, then タブ, a written tab escape and ここ; escapes stay for the reader of the table.
  EXPECT_NE(text.find("\n1 \"\x95\x5C\x8E\xA6\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n2 \"\x83\x5E\x83\x75\\t\x82\xB1\x82\xB1\"\n"), std::string::npos) << text;
}

TEST(Resources, DetachedModuleFindsNothing) {
  {
    Attached attached;
    EXPECT_EQ(qvResGetModuleHandle("qvwCmn"), TestModule());
  }
  EXPECT_EQ(qvResGetModuleHandle("qvwCmn"), nullptr);
  EXPECT_EQ(qvResFind(TestModule(), qvResIntResource(101), qvResIntResource(QVRES_TYPE_BITMAP)), nullptr);
  char text[64];
  EXPECT_EQ(ulLoadString(TestModule(), 6, 0, text, sizeof(text)), 0);
  EXPECT_FALSE(qvResAttachModule(TestModule(), "noSuchModule"));
  EXPECT_FALSE(qvResAttachModule(nullptr, "qvwCmn"));
}

TEST(Resources, LookupByNumberTextNameAndLanguage) {
  const HMODULE m = qvResGetModule();
  const LPCSTR dialog = qvResIntResource(QVRES_TYPE_DIALOG);
  // Names ignore case; "#n" is the number n.
  EXPECT_EQ(qvResFind(m, "fixture_note", dialog), qvResFind(m, "FIXTURE_NOTE", dialog));
  EXPECT_EQ(qvResFind(m, "#1", "text"), qvResFind(m, qvResIntResource(1), QVRES_TYPE_TEXT));
  EXPECT_EQ(qvResFind(m, "#2", "#5"), nullptr);
  EXPECT_EQ(ulGetLastError(), 1814u);
  EXPECT_EQ(qvResFind(m, qvResIntResource(1), "SOUND"), nullptr);
  EXPECT_EQ(ulGetLastError(), 1813u);
  EXPECT_EQ(qvResFind(m, "#0", dialog), nullptr);
  EXPECT_EQ(ulGetLastError(), 87u);

  // The user-interface language picks the table; a language without one falls back to English.
  const HRSRC en = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), LANG_ID_ENGLISH);
  const HRSRC ja = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), LANG_ID_JAPANESE);
  ASSERT_NE(en, nullptr);
  ASSERT_NE(ja, nullptr);
  EXPECT_NE(en, ja);
  ulSetUILanguage(LANG_ID_JAPANESE);
  EXPECT_EQ(qvResFind(m, qvResIntResource(1), QVRES_TYPE_TEXT), ja);
  ulSetUILanguage(1049);
  EXPECT_EQ(qvResFind(m, qvResIntResource(1), QVRES_TYPE_TEXT), en);
  ulSetUILanguage(LANG_ID_ENGLISH);
  EXPECT_EQ(qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1049), nullptr);
  EXPECT_EQ(ulGetLastError(), 1815u);
  // Language-neutral resources answer any language.
  EXPECT_NE(qvResFind(m, "FIXTURE_NOTE", dialog), nullptr);
  EXPECT_EQ(qvResLoad(m, nullptr), nullptr);
  EXPECT_EQ(qvResSize(m, nullptr), 0u);
}

TEST(Resources, DialogTemplateHasItsTitleAndPointSizeWhereTheFontPatchLooks) {
  const HMODULE m = qvResGetModule();
  const std::vector<unsigned char> b = Bytes(m, qvResFind(m, "FIXTURE_NOTE", qvResIntResource(QVRES_TYPE_DIALOG)));
  ASSERT_GT(b.size(), 48u);
  EXPECT_EQ(Word(b, 2), 0xFFFFu);
  EXPECT_EQ(Dword(b, 12) & 0x40, 0x40u);  // the font fields follow the title
  EXPECT_EQ(Word(b, 16), 2u);
  const char16_t title[] = u"Note";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Word(b, 30 + 2 * i), static_cast<unsigned>(title[i]));
  EXPECT_EQ(Word(b, 40), 9u);
}

TEST(Resources, PatternBitmapsAreEightByEightDashPhases) {
  Attached attached;
  const HMODULE m = TestModule();
  std::vector<std::vector<unsigned char>> phases;
  for (int id : {104, 102, 103, 101, 105}) {
    const std::vector<unsigned char> b = Bytes(m, qvResFind(m, qvResIntResource(static_cast<WORD>(id)),
                                                            qvResIntResource(QVRES_TYPE_BITMAP)));
    ASSERT_EQ(b.size(), 40u + 8 * 24) << id;
    EXPECT_EQ(Dword(b, 0), 40u);
    EXPECT_EQ(Dword(b, 4), 8u);
    EXPECT_EQ(Dword(b, 8), 8u);  // bottom-up
    EXPECT_EQ(Word(b, 14), 24u);
    phases.push_back(b);
  }
  // Each phase is the one before it moved two pixels along its diagonal stripes.
  for (int p = 1; p < 4; ++p)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(phases[p][40 + y * 24 + x * 3], phases[0][40 + y * 24 + ((x + 2 * p) % 8) * 3]) << p << x << y;
  EXPECT_EQ(phases[4], phases[0]);
}

TEST(Resources, IconAndCursorGroupsListTheirImages) {
  const HMODULE m = qvResGetModule();
  const std::vector<unsigned char> icons = Bytes(m, qvResFind(m, "FIXTURE", qvResIntResource(QVRES_TYPE_GROUP_ICON)));
  ASSERT_EQ(icons.size(), 6u + 2 * 14);
  EXPECT_EQ(Word(icons, 2), 1u);
  EXPECT_EQ(Word(icons, 4), 2u);
  for (int i = 0; i < 2; ++i) {
    const size_t e = 6 + 14 * i;
    const unsigned size = i == 0 ? 16 : 32;
    EXPECT_EQ(icons[e], size);
    EXPECT_EQ(icons[e + 1], size);
    EXPECT_EQ(Word(icons, e + 6), 32u);
    const HRSRC image = qvResFind(m, qvResIntResource(static_cast<WORD>(Word(icons, e + 12))), qvResIntResource(QVRES_TYPE_ICON));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(qvResSize(m, image), Dword(icons, e + 8));
    const std::vector<unsigned char> dib = Bytes(m, image);
    EXPECT_EQ(Dword(dib, 8), 2 * size);  // colour and mask
  }
  const std::vector<unsigned char> cursors = Bytes(m, qvResFind(m, "FIXTURE", qvResIntResource(QVRES_TYPE_GROUP_CURSOR)));
  ASSERT_EQ(cursors.size(), 6u + 14);
  EXPECT_EQ(Word(cursors, 2), 2u);
  EXPECT_EQ(Word(cursors, 6), 16u);
  EXPECT_EQ(Word(cursors, 8), 32u);
  const std::vector<unsigned char> cursor =
      Bytes(m, qvResFind(m, qvResIntResource(static_cast<WORD>(Word(cursors, 18))), qvResIntResource(QVRES_TYPE_CURSOR)));
  ASSERT_EQ(cursor.size(), Dword(cursors, 14));
  EXPECT_EQ(Word(cursor, 0), 7u);  // hot spot
  EXPECT_EQ(Word(cursor, 2), 7u);
  EXPECT_EQ(Dword(cursor, 4), 40u);
}

}  // namespace
