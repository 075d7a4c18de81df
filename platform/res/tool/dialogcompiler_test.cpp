/*
 * Checks the dialog compiler from its text form to its output by calling CompileDialogs on short
 * templates held in string literals. One test compares a whole compiled template byte for byte,
 * one looks at names and at the font flag in the style, and one pairs faulty templates with the
 * exact error text. No files are read: "f.dlg" is just the source name that the messages repeat.
 */
#include "platform/res/tool/dialogcompiler.h"

#include <gtest/gtest.h>

namespace qvrc {
namespace {

// The title and face lengths matter here because controls must start on a 4-byte boundary. The
// title ends at byte 36, the font numbers at 42 and the face at 46, so two padding bytes bring the
// first control to 48. Both controls take 36 bytes and so start and end aligned, at 48, 84 and
// 120.
TEST(DialogCompiler, WritesTheExtendedTemplateByteForByte) {
  const char *text =
      "// fixture\n"
      "dialog 7\n"
      "  bounds 1 2 30 40\n"
      "  style WS_POPUP | 0x10\n"
      "  caption \"A\xC3\xA9\"\n"
      "  font 9 700 1 128 \"F\"\n"
      "  control BUTTON IDOK \"OK\" 3 4 20 10 style WS_CHILD|BS_DEFPUSHBUTTON helpid 5\n"
      "  control \"my\" -1 #12 0 0 1 1 style 0\n"
      "end\n";
  std::vector<CompiledDialog> dialogs;
  std::string error;
  ASSERT_TRUE(CompileDialogs(text, "f.dlg", dialogs, error)) << error;
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].id, 7u);
  EXPECT_EQ(dialogs[0].name, "");
  // Text is stored as UTF-16 with the low byte first, so the two UTF-8 bytes C3 A9 of the caption
  // become the single unit 0x00E9. An atom or a resource number is marked by a leading 0xFFFF in
  // place of a string.
  const std::vector<unsigned char> expected = {
      0x01, 0x00, 0xFF, 0xFF,                          // version 1, extended
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // help id, extended style
      0x50, 0x00, 0x00, 0x80,                          // WS_POPUP | 0x10 | DS_SETFONT
      0x02, 0x00,                                      // two controls
      0x01, 0x00, 0x02, 0x00, 0x1E, 0x00, 0x28, 0x00,  // bounds
      0x00, 0x00, 0x00, 0x00,                          // no menu, the dialog class
      0x41, 0x00, 0xE9, 0x00, 0x00, 0x00,              // the title at byte 30
      0x09, 0x00, 0xBC, 0x02, 0x01, 0x80,              // 9 points, weight 700, italic, charset 128
      0x46, 0x00, 0x00, 0x00, 0x00, 0x00,              // face, padding to the next 4 bytes
      0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // help id 5, extended style
      0x01, 0x00, 0x00, 0x40,                          // WS_CHILD | BS_DEFPUSHBUTTON
      0x03, 0x00, 0x04, 0x00, 0x14, 0x00, 0x0A, 0x00,  // bounds
      0x01, 0x00, 0x00, 0x00,                          // IDOK
      0xFF, 0xFF, 0x80, 0x00,                          // the button atom
      0x4F, 0x00, 0x4B, 0x00, 0x00, 0x00, 0x00, 0x00,  // "OK", no creation data
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // help id, extended style
      0x00, 0x00, 0x00, 0x00,                          // style
      0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,  // bounds
      0xFF, 0xFF, 0xFF, 0xFF,                          // -1
      0x6D, 0x00, 0x79, 0x00, 0x00, 0x00,              // the class named "my"
      0xFF, 0xFF, 0x0C, 0x00,                          // the text is resource 12
      0x00, 0x00,
  };
  EXPECT_EQ(dialogs[0].bytes, expected);
}

TEST(DialogCompiler, NamesAreUpperCaseAndSetFontFollowsTheFontLine) {
  std::vector<CompiledDialog> dialogs;
  std::string error;
  ASSERT_TRUE(CompileDialogs("dialog Small_1\n bounds 0 0 1 1\n style DS_SETFONT | WS_POPUP\nend\n"
                             "dialog 2\n bounds 0 0 1 1\n style WS_POPUP\n font 8 0 0 0 \"\"\nend\n",
                             "f.dlg", dialogs, error))
      << error;
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].name, "SMALL_1");
  // Without a font line the template has no font fields, so DS_SETFONT must not claim them.
  EXPECT_EQ(dialogs[0].bytes[12], 0x00);
  // 30 bytes of fixed fields and an empty title of one 2-byte terminator make 32.
  EXPECT_EQ(dialogs[0].bytes.size(), 32u);
  // Byte 12 is the lowest byte of the style, after version, signature, help id and extended style.
  // DS_SETFONT is 0x40 there, and WS_POPUP sets nothing in that byte.
  EXPECT_EQ(dialogs[1].bytes[12], 0x40);
}

// The line in a message is where the fault shows: a missing bounds is reported at "end", a missing
// "end" at the line that opened the dialog. Names clash after upper-casing, yet the message quotes
// the spelling of the second one.
TEST(DialogCompiler, RefusesBadTemplatesWithTheirLine) {
  struct Case {
    const char *text;
    const char *message;
  } cases[] = {
      {"dialog A\n bounds 0 0 1 1\n style WS_POPUP | WS_SHINY\nend\n", "f.dlg:3: unknown style \"WS_SHINY\""},
      {"dialog A\n bounds 0 0 1 1\n", "f.dlg:1: the dialog has no \"end\""},
      {"dialog A\n bounds 0 0 1 1\nend\ndialog a\n bounds 0 0 1 1\nend\n",
       "f.dlg:4: the dialog a is defined twice (first at line 1)"},
      {"dialog A\n bounds 0 0 1 1\n control WIDGET 1 \"\" 0 0 1 1\nend\n",
       "f.dlg:3: unknown control class \"WIDGET\" (a class of its own is written in double quotes)"},
      {"dialog A\n caption \"x\nend\n", "f.dlg:2: a quoted text is not closed"},
      {"dialog A\nend\n", "f.dlg:2: the dialog has no bounds"},
      {"dialog A\n bounds 0 0 1 99999\nend\n", "f.dlg:2: \"99999\" is not a number from -32768 to 32767"},
      {"dialog 0\nend\n", "f.dlg:1: \"0\" is not a number from 1 to 65535"},
      {"bounds 0 0 1 1\n", "f.dlg:1: a dialog starts with \"dialog\" and its name or number"},
  };
  // A fresh error string for each case keeps a message from an earlier case from passing for this
  // one.
  for (const Case &c : cases) {
    std::vector<CompiledDialog> dialogs;
    std::string error;
    EXPECT_FALSE(CompileDialogs(c.text, "f.dlg", dialogs, error)) << c.text;
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
}  // namespace qvrc
