/*
 * Runs alerts without showing real boxes: the fixture installs RecordingBox as the message-box
 * procedure, which stores each call in g_shown and returns g_answer. Tests set an id directly or
 * catch an exception that carries one, call doAlert or GetAlertMessage, and compare text, style,
 * owner and answer. The title, language, program module and box procedure are process-wide, so
 * whatever a test changes must be put back for the next. Japanese texts are converted to UTF-8
 * before they are compared.
 */
#include "common/base/ucalert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/base/ucmessagebox.h"
#include "common/base/ucreadfailure.h"
#include "common/dialog/ucwdialog.h"
#include "common/resource/ucstringresource.h"
#include "common/string/uccodepage.h"
#include "common/string/ucstring.h"
#include "common/window/ucwenv.h"
#include "platform/ulw/ultext.h"

namespace {

// Records every box the library shows and answers from a script.
struct ShownBox {
  HWND owner;
  std::string text, title;
  UINT style;
  // The modal state at the moment of the call; once doAlert has returned, the count is already
  // down again.
  int modalWhileShown;
};
std::vector<ShownBox> g_shown;
int g_answer = IDOK;

int RecordingBox(HWND owner, const char *text, const char *title, UINT style) {
  // The text and title are copied into strings, since doAlert's own strings are gone by the time a
  // test looks.
  g_shown.push_back({owner, text, title, style, ucwIsModalDlgVisible()});
  return g_answer;
}

// SetUp empties the record and sets a known answer, language and title, so the tests do not depend
// on their order. TearDown puts back the procedure that was installed before.
class Alerts : public ::testing::Test {
 protected:
  UCMessageBoxProc previous = nullptr;
  void SetUp() override {
    g_shown.clear();
    g_answer = IDOK;
    previous = ucSetMessageBoxProc(RecordingBox);
    ulSetUILanguage(LANG_ID_ENGLISH);
    UCAlert::SetTitleText("Quillvessel");
  }
  void TearDown() override {
    ucSetMessageBoxProc(previous);
    UCAlert::SetTitleText("");
    ulSetUILanguage(LANG_ID_ENGLISH);
  }
};

TEST(AlertID, DecodesItsFieldsAndTheBoxStyle) {
  // 0x96C5FFFF, for example, has the top byte 10010110: icon 2, buttons 2, three arguments. The
  // next byte, 11000101, gives source 3 and selector 5. The last two rows cover button values that
  // fall back to OK.
  const struct {
    unsigned id;
    unsigned stringId, selector;
    int source, args, buttons, icon;
    UINT style;
  } cases[] = {
      {0xE2400064, 100, 0, 1, 1, 4, 3, MB_ICONQUESTION | MB_YESNOCANCEL},
      {0x00000005, 5, 0, 0, 0, 0, 0, MB_ICONERROR | MB_OK},
      {0x48830007, 7, 3, 2, 0, 1, 1, MB_ICONWARNING | MB_OKCANCEL},
      {0x96C5FFFF, 0xFFFF, 5, 3, 3, 2, 2, MB_ICONINFORMATION | MB_YESNO},
      {0xD8000001, 1, 0, 0, 0, 3, 3, MB_ICONQUESTION | MB_YESNOCANCEL},
      {0x28000001, 1, 0, 0, 0, 5, 0, MB_ICONERROR | MB_OK},
      {0x38000001, 1, 0, 0, 0, 7, 0, MB_ICONERROR | MB_OK},
  };
  for (const auto &c : cases) {
    const UCAlertIDParts p = ucDecodeAlertID(c.id);
    EXPECT_EQ(p.stringId, c.stringId) << std::hex << c.id;
    EXPECT_EQ(p.selector, c.selector) << std::hex << c.id;
    EXPECT_EQ(p.source, c.source) << std::hex << c.id;
    EXPECT_EQ(p.argumentCount, c.args) << std::hex << c.id;
    EXPECT_EQ(p.buttons, c.buttons) << std::hex << c.id;
    EXPECT_EQ(p.icon, c.icon) << std::hex << c.id;
    EXPECT_EQ(ucAlertStyle(c.id, false), c.style) << std::hex << c.id;
  }
  // The same id that gives a question with three buttons above must lose both when it is a system
  // error.
  EXPECT_EQ(ucAlertStyle(0xE2400064, true), MB_ICONWARNING | MB_OK) << "a system error always warns with OK";
}

TEST_F(Alerts, OutOfMemoryShowsTheSystemTextWithWarningAndOK) {
  try {
    // Code 8 has no text among the library's own, so the words come from the system message. The
    // code also becomes the alert id.
    ucThrowError(8, UC_ALERT_SYSTEM_ERROR);
  } catch (UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), 8);
    EXPECT_EQ(static_cast<int>(e), 8);
    EXPECT_EQ(e.GetAlertID(), 8u);
    EXPECT_TRUE(e.IsSystemError());
    EXPECT_STREQ(e.GetFile(), "common/base/ucexception.cpp");
    // The file and line are compared literally, so the values that ucThrowError records are part
    // of what this test fixes.
    EXPECT_EQ(e.GetLine(), 241);
    EXPECT_EQ(e.doAlert(), IDOK);
  }
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].style, MB_ICONWARNING | MB_OK);
  EXPECT_EQ(g_shown[0].text, "There is not enough memory to complete the operation.");
  EXPECT_EQ(g_shown[0].title, "Quillvessel");
}

TEST_F(Alerts, CancelShowsNothing) {
  try {
    ucThrowError(UC_ERR_CANCEL, UC_ALERT_SYSTEM_ERROR);
  } catch (UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), UC_ERR_CANCEL);
    EXPECT_EQ(e.GetAlertID(), 0u);
    EXPECT_EQ(e.doAlert(), -1);
  }
  UCAlert a;
  // A valid id and an argument are passed along with the cancel code to show that both are
  // dropped.
  a.SetAlertID(0xE2400064, UC_ERR_CANCEL, "x");
  EXPECT_EQ(a.GetAlertID(), 0u);
  EXPECT_STREQ(a.GetArgument(0), "");
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(Alerts, SaveChangesQuestionSubstitutesTheNameAndIsShownOnce) {
  UCAlert a;
  a.SetAlertID(0xE2400064, 0, "page1.qvd");
  g_answer = IDNO;
  // The recorder just stores the handle, so it need not name a window.
  const HWND owner = reinterpret_cast<HWND>(0x10);
  EXPECT_EQ(a.doAlert(owner), IDNO);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].owner, owner);
  EXPECT_EQ(g_shown[0].text, "page1.qvd has changed. Save the changes?");
  EXPECT_EQ(g_shown[0].style, MB_ICONQUESTION | MB_YESNOCANCEL);
  // Showing the box cleared the alert, so the second call returns -1 and adds no record.
  EXPECT_EQ(a.GetAlertID(), 0u);
  EXPECT_EQ(a.doAlert(owner), -1);
  EXPECT_EQ(g_shown.size(), 1u);
}

TEST_F(Alerts, ArgumentsAreCutTo255BytesOnACharacter) {
  UCAlert a;
  const std::string ascii(300, 'a');
  std::string kanji;
  // The second byte of this character equals an ASCII backslash, so a byte-wise view would misread
  // it.
  for (int i = 0; i < 150; ++i) kanji += "\x95\x5C";  // 300 bytes of 表
  a.SetAlertID(0x42000064, 0, ascii.c_str(), kanji.c_str());
  EXPECT_EQ(std::string(a.GetArgument(0)), ascii.substr(0, 255));
  // 255 bytes would end inside the 128th character; 127 whole characters take 254 bytes.
  EXPECT_EQ(std::string(a.GetArgument(1)), kanji.substr(0, 254));
  UCAlert copy(a);
  EXPECT_EQ(copy.GetAlertID(), 0x42000064u);
  EXPECT_STREQ(copy.GetArgument(1), a.GetArgument(1));
}

TEST_F(Alerts, ProgramTextsAreFormattedSafely) {
  // The module is shared by all alerts, so the old one is kept and restored at the end, after the
  // made-up module's texts are unregistered.
  const HMODULE before = UCAlert::GetProgramModule();
  const HMODULE program = reinterpret_cast<HMODULE>(0x777);
  UCAlert::SetProgramModule(program);
  const ULSTRINGENTRY texts[] = {{40, "%s and %s, 100%% of %d%n"}, {41, "no arguments %s"}};
  ulRegisterStringTable(program, LANG_ID_ENGLISH, 2, texts, 2);
  UCString message;
  UCAlert a;
  a.SetAlertID(0x04020028, 0, "one", "two", "three");  // text 40, selector 2, two arguments
  a.GetAlertMessage(message);
  // Only %s takes an argument and %% becomes one sign; %d and %n stay as written. The third
  // argument has no place in the text and is ignored.
  EXPECT_STREQ(message, "one and two, 100% of %d%n");
  a.SetAlertID(0x00020029, 0, "one");  // no argument count: the text as loaded
  a.GetAlertMessage(message);
  EXPECT_STREQ(message, "no arguments %s");
  a.SetAlertID(0x0002002A, 0);  // a missing id shows an empty text
  a.GetAlertMessage(message);
  EXPECT_STREQ(message, "");
  ulUnregisterStringTables(program);
  UCAlert::SetProgramModule(before);
}

TEST_F(Alerts, TableTextsComeFromTheGivenTable) {
  // Declared outside the try block because the exception refers to the table, which must still
  // exist when the handler loads the text.
  UCStringResource table;
  const char text[] = "12 \"%s could not be read.\"\n";
  // The size leaves out the literal's terminator, and the result is the number of texts added.
  ASSERT_EQ(table.AddText(text, sizeof(text) - 1), 1);
  try {
    ucThrowError(&table, 0x0A80000C, "tone.png");  // text 12 of a table, one argument, OK and Cancel
  } catch (UCException &e) {
    UCString message;
    e.GetAlertMessage(message);
    EXPECT_STREQ(message, "tone.png could not be read.");
    g_answer = IDCANCEL;
    EXPECT_EQ(e.doAlert(), IDCANCEL);
  }
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].style, MB_ICONERROR | MB_OKCANCEL);
}

TEST_F(Alerts, WithoutATitleTheBoxIsNamedAfterTheProgram) {
  UCAlert::SetTitleText("");
  UCString title;
  UCAlert::GetTitleText(title);
  // The expected name is that of the test program itself, so renaming the executable changes the
  // result.
  EXPECT_STREQ(title, "test_qvwCmn_base");
}

TEST_F(Alerts, ThrowFormsRecordCodeLineAndTable) {
  // A made-up address is enough because the pointer is only compared; loading a message through it
  // would read invalid memory.
  UCStringResource *table = reinterpret_cast<UCStringResource *>(0x40);
  UCAlert alert;
  alert.SetAlertID(0x00000009, 0);
  const struct {
    void (*thrower)(UCStringResource *, const UCAlert &);
    int code, line;
    bool hasTable;
    unsigned id;
  } cases[] = {
      {[](UCStringResource *, const UCAlert &a) { ucThrowError(77, a); }, 77, 247, false, 9},
      {[](UCStringResource *t, const UCAlert &a) { ucThrowError(t, a); }, 1, 252, true, 9},
      {[](UCStringResource *t, const UCAlert &) { ucThrowError(t, 0x00800011, "x"); }, 1, 261, true, 0x00800011},
  };
  for (const auto &c : cases) {
    try {
      c.thrower(table, alert);
      ADD_FAILURE() << "no throw";
    } catch (const UCException &e) {
      EXPECT_EQ(e.GetErrorCode(), c.code);
      EXPECT_EQ(e.GetLine(), c.line);
      EXPECT_EQ(e.GetStringResource(), c.hasTable ? table : nullptr);
      EXPECT_EQ(e.GetAlertID(), c.id);
      EXPECT_FALSE(e.IsSystemError());
      // Throwing and catching by value copies the exception, so the position must survive a copy.
      UCException copy = e;
      EXPECT_EQ(copy.GetLine(), c.line);
      EXPECT_STREQ(copy.GetFile(), "common/base/ucexception.cpp");
    }
  }
}

// The library's texts for its own codes, in both languages (Japanese given in UTF-8 here).
struct TableCase {
  int code;
  const char *english;
  const char *japanese;
};
// The codes are written as numbers, so renumbering a constant that ULErrorToString handles makes
// its row fail.
const TableCase kTable[] = {
    {0x20010000, "Non-full color image cannot be opened!", "フルカラー画像以外は開くことができません！"},
    {0x20010008, "Incorrect parameter!", "パラメータが不正です！"},
    {0x20010009, "Failed to obtain time!", "時間の取得に失敗しました！"},
    {0x2001000A, "That file already exists!", "このファイルは既に存在しています！"},
    {0x2001000B, "Wrong file format!", "ファイルの形式が異なります！"},
    {0x2001000C, "Wrong file version number; it cannot be used!", "ファイルのバージョン番号が異なるため利用できません！"},
    {0x2001000F, "Error occurred during vector data processing!\nThe vector data may be corrupted.",
     "ベクターデータの操作中にエラーが発生しました！\nベクターデータが壊れた可能性があります。"},
    {0x6001138A, "File format not supported!", "指定のファイル形式はサポートされていません"},
    {0x6001138C, "DDR not connected!", "DDRが接続されていません！"},
};

// The words a box shows for the code in the language, as UTF-8.
std::string SystemErrorText(int code, WORD language) {
  // The language stays set after the return; TearDown sets English again.
  ulSetUILanguage(language);
  UCAlert a;
  a.SetAlertID(UC_ALERT_SYSTEM_ERROR, code);
  UCString message;
  a.GetAlertMessage(message);
  std::string utf8;
  EXPECT_TRUE(ucAnsiToUTF8(message, utf8)) << std::hex << code;
  return utf8;
}

TEST_F(Alerts, LibraryErrorTableInBothLanguages) {
  for (const auto &c : kTable) {
    EXPECT_EQ(SystemErrorText(c.code, LANG_ID_ENGLISH), c.english) << std::hex << c.code;
    EXPECT_EQ(SystemErrorText(c.code, LANG_ID_JAPANESE), c.japanese) << std::hex << c.code;
  }
  // A cancel has no text on purpose, as no box is shown for it.
  EXPECT_EQ(ULErrorToString(UC_ERR_CANCEL), 0u);
}

// The codes the program raises with no words of their own: each shows words, in both languages.
TEST_F(Alerts, EveryCodeThatReachesABoxHasWords) {
  // The rows take three routes: the UC_ERR codes use library texts, the small numbers up to 1117
  // use system messages, and the last two have no description and are named by number. 1223 is
  // 0x4C7, padded to eight digits.
  const struct {
    int code;
    const char *english;
  } cases[] = {
      {UC_ERR_PLUGIN_FAILURE,
       "The file-format plug-in could not read or write the file: it may be damaged, or of a kind the plug-in does not "
       "support."},
      {UC_ERR_PLUGIN_CANCEL, "The file-format plug-in stopped before it was done."},
      {UC_ERR_SWAP_FILE, "The swap file could not be made or enlarged. Check the free space of its folder."},
      {UC_ERR_SWAP_PATH, "No name could be made for the swap file in its folder."},
      {UC_ERR_READ_ONLY_DOCUMENT, "The document is read-only."},
      {13, "The data are not valid."},
      {29, "The file could not be written."},
      {30, "The file could not be read."},
      {38, "The file ends before its data do."},
      {50, "The request is not supported."},
      {1117, "The device reported an input or output error."},
      {0x20019999, "An unexpected error occurred (code 0x20019999)."},
      {1223, "An unexpected error occurred (code 0x000004C7)."},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(SystemErrorText(c.code, LANG_ID_ENGLISH), c.english) << std::hex << c.code;
    const std::string japanese = SystemErrorText(c.code, LANG_ID_JAPANESE);
    // Kana and kanji take three bytes each in UTF-8, so this asks for more than two such
    // characters. The next check catches an English text returned for Japanese.
    EXPECT_GT(japanese.size(), 6u) << std::hex << c.code;
    EXPECT_NE(japanese, c.english) << std::hex << c.code;
  }
}

TEST_F(Alerts, AReadFailureNamesTheFileAndKeepsTheCode) {
  const struct {
    int code;
    unsigned alert;
    const char *message;
  } cases[] = {
      {UC_ERR_PLUGIN_FAILURE, UC_ALERT_SYSTEM_ERROR,
       "cut.tif could not be read.\nThe file-format plug-in could not read or write the file: it may be damaged, or of "
       "a kind the plug-in does not support."},
      {38, UC_ALERT_SYSTEM_ERROR, "cut.tif could not be read.\nThe file ends before its data do."},
      // A thrower's own words stand; a cancel stays silent.
      {5, 0x82400066, "cut.tif is read-only."},
      {UC_ERR_CANCEL, UC_ALERT_SYSTEM_ERROR, ""},
  };
  for (const auto &c : cases) {
    try {
      // The inner handler passes the first exception to ucThrowReadFailure, whose new exception
      // leaves that handler and reaches the outer one. Just the second exception is checked.
      try {
        ucThrowError(c.code, c.alert, "cut.tif");
      } catch (const UCException &e) {
        ucThrowReadFailure(e, "cut.tif");
      }
    } catch (const UCException &e) {
      EXPECT_EQ(e.GetErrorCode(), c.code);
      UCString message;
      e.GetAlertMessage(message);
      EXPECT_STREQ(message, c.message) << std::hex << c.code;
    }
  }
}

TEST_F(Alerts, LibraryTextsOfSourceOne) {
  ulSetUILanguage(LANG_ID_JAPANESE);
  UCAlert a;
  // The button bits are 0, which gives a single OK.
  a.SetAlertID(0x82400066, 0, "a.qvd");  // text 102, one argument, information
  UCString message;
  a.GetAlertMessage(message);
  std::string utf8;
  ASSERT_TRUE(ucAnsiToUTF8(message, utf8));
  EXPECT_EQ(utf8, "a.qvd は読み取り専用属性が指定されています！");
  EXPECT_EQ(a.doAlert(), IDOK);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].style, MB_ICONINFORMATION | MB_OK);
}

}  // namespace

namespace {

// Uses a real window because its enabled state is checked; the box itself is still recorded, not
// shown.
TEST_F(Alerts, ABoxWithoutOwnerBelongsToTheMainWindowAndCountsAsModal) {
  HWND main = CreateWindowExA(0, "Static", "main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_TRUE(main);
  ucwSetMainWnd(main, nullptr);
  UCAlert alert;
  // Null arguments are stored as empty texts.
  alert.SetAlertID(0xE2400064, 0, "page", nullptr, nullptr, nullptr, nullptr);
  alert.doAlert(nullptr, nullptr);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].owner, main);
  EXPECT_EQ(g_shown[0].modalWhileShown, 1);
  // The count must return to zero and the main window accept input again, or the program would
  // stay locked after a box.
  EXPECT_EQ(ucwIsModalDlgVisible(), 0);
  EXPECT_TRUE(IsWindowEnabled(main));
  // Cleared before the window is destroyed, so no later alert takes a dead handle as its owner.
  ucwSetMainWnd(nullptr, nullptr);
  DestroyWindow(main);
}

}  // namespace
