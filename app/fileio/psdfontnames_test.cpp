/*
 * Pins down the font name translation in both directions with tables of input and expected answer:
 * plain hits, misses that give the fallback, names shared by two rows, and the last row before the
 * end of the table.
 */
#include "app/fileio/psdfontnames.h"

#include <gtest/gtest.h>

#include <string>

namespace psdfontnames_test {

// A lone "?" must miss, which shows that the closing empty pair did not become an entry.
TEST(PsdFontNames, PostScriptToFace) {
  struct Case {
    const char *postScript, *face;
  } cases[] = {
      {"?ArialMT", "Arial"},
      {"ArialMT", "MS UI Gothic"},  // without the leading "?"
      {"?arialmt", "MS UI Gothic"},  // exact, case included
      {"?MicrosoftYaHei", "Microsoft YaHei Bold"},  // the later pair wins
      {"?TimesNewRomanPS-BoldMT", "Times New Roman Bold"},
      {"?Quillvessel-GAj", "Quillvessel-GA"},
      {"?ArialNarrow-BoldItalic", "Arial Narrow Bold Italic"},
      {"?TeenLight-Italic", "Teen Light Italic"},
      {"?MS-Mincho", "\x82l\x82r \x96\xBE\x92\xA9"},
      {"?MT-Extra", "MT Extra"},  // the last pair
      {"?", "MS UI Gothic"},
  };
  // The input is streamed into the message, so a failure names its row.
  for (const Case &c : cases)
    EXPECT_STREQ(PostScriptToFaceName(c.postScript).GetStr(), c.face) << c.postScript;
}

// "Minya Nouvelle" stands with two spaces in its table row, so the spelling with one space must
// give the fallback.
TEST(PsdFontNames, FaceToPostScript) {
  struct Case {
    const char *face, *postScript;
  } cases[] = {
      {"Arial", "?ArialMT"},
      {"No Such Face", "?MS-UIGothic"},
      {"\x82l\x82r \x96\xBE\x92\xA9", "?MS-Mincho"},  // stands twice in the table
      {"Microsoft YaHei", "?MS-UIGothic"},  // its name was taken over
      {"Microsoft YaHei Bold", "?MicrosoftYaHei"},
      {"Times New Roman Bold Italic", "?TimesNewRomanPS-BoldItalicMT"},
      {"Minya Nouvelle  Bold Italic", "?MinyaNouvelleBoldItalic"},
      {"Minya Nouvelle Bold Italic", "?MS-UIGothic"},
      {"Arial Unicode MS", "?ArialUnicodeMS"},
      {"Aharoni Bold", "?Aharoni-Bold"},
      {"HG\xBA\xDE\xBC\xAF\xB8" "E", "?HGGothicE"},
  };
  for (const Case &c : cases)
    EXPECT_STREQ(FaceToPostScriptName(c.face).GetStr(), c.postScript) << c.face;
}

}  // namespace psdfontnames_test
