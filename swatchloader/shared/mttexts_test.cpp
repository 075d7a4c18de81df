#include "swatchloader/shared/mttexts.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/base/ucalert.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ultext.h"
#include "platform/win/winuser.h"

namespace {

// Every id of the table with the number of "%s" it takes.
const std::map<unsigned, int> kIds = {
    {1, 0},    {2, 1},    {3, 1},    {4, 1},    {5, 1},    {301, 0},  {302, 0},  {303, 0},  {304, 0},  {306, 0},
    {307, 0},  {701, 0},  {704, 0},  {706, 0},  {707, 0},  {708, 1},  {1101, 0}, {1102, 0}, {1103, 0}, {1104, 0}, {1105, 0},
    {1106, 0}, {1201, 0}, {1202, 0}, {1203, 0}, {1204, 0}, {1301, 0}, {1401, 0}, {1402, 0}, {1403, 0}, {2001, 0},
    {2002, 0}, {2003, 0}, {2004, 0}, {2005, 0}, {2006, 0}, {2007, 0}, {2008, 0}, {2009, 0},
};

// The table's entries as written: id, and the raw bytes between the quotes.
std::map<unsigned, std::string> Entries(const std::string &bytes) {
  std::map<unsigned, std::string> out;
  std::istringstream lines(bytes);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.compare(0, 2, "//") == 0) continue;
    const size_t open = line.find('"'), close = line.rfind('"');
    if (open == std::string::npos || close <= open) continue;
    out[static_cast<unsigned>(std::stoul(line))] = line.substr(open + 1, close - open - 1);
  }
  return out;
}

int CountArguments(const std::string &text) {
  int n = 0;
  for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) ++n;
  return n;
}

std::string FromCodePage(const std::string &bytes, const char *page) {
  iconv_t cd = iconv_open("UTF-8", page);
  std::string out(bytes.size() * 4 + 4, '\0');
  char *in = const_cast<char *>(bytes.data());
  size_t inLeft = bytes.size(), outLeft = out.size();
  char *o = out.data();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return "(not " + std::string(page) + ")";
  out.resize(out.size() - outLeft);
  return out;
}

struct Attached {
  HMODULE module;
  explicit Attached(const char *name) : module(ulGetModuleHandle(reinterpret_cast<const void *>(&CountArguments))) {
    qvResAttachModule(module, name);
  }
  ~Attached() { qvResDetachModule(module); }
  std::string Bytes(WORD language) const {
    HRSRC r = qvResFindEx(module, QVRES_TYPE_TEXT, qvResIntResource(1), language);
    if (!r) return {};
    return std::string(static_cast<const char *>(qvResLock(qvResLoad(module, r))), qvResSize(module, r));
  }
};

TEST(InstallerTexts, BothProgramsCarryEveryIdInEveryLanguageWithItsArguments) {
  for (const char *name : {MTMODULE_INSTALLER, MTMODULE_UNINSTALLER}) {
    Attached program(name);
    for (WORD language : {2052, 1033, 1041}) {
      const std::map<unsigned, std::string> entries = Entries(program.Bytes(language));
      ASSERT_EQ(entries.size(), kIds.size()) << name << " " << language;
      for (const auto &[id, arguments] : kIds) {
        auto it = entries.find(id);
        ASSERT_NE(it, entries.end()) << name << " " << language << " id " << id;
        EXPECT_FALSE(it->second.empty()) << id;
        EXPECT_EQ(CountArguments(it->second), arguments) << name << " " << language << " id " << id;
      }
    }
  }
}

TEST(InstallerTexts, TheChineseTableIsKeptInCodePage936AndReadsBackAsWritten) {
  Attached program(MTMODULE_INSTALLER);
  std::ifstream in(std::string(std::getenv("QV_SOURCE_DIR")) + "/platform/res/text/swatchloader.zh.txt", std::ios::binary);
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(source.empty());
  const std::string stored = program.Bytes(2052);
  EXPECT_EQ(FromCodePage(stored, "CP936"), source);
  EXPECT_NE(stored, source) << "converted, not kept as UTF-8";
  // 素材安装, the installer's title, in GBK.
  EXPECT_NE(stored.find("1401 \"\xCB\xD8\xB2\xC4\xB0\xB2\xD7\xB0\""), std::string::npos);
}

TEST(InstallerTexts, AlertsTakeTheirTextsFromTheTableWithTheirIconsAndButtons) {
  const struct {
    unsigned alert;
    int arguments;
    UINT style;
  } cases[] = {
      {MTALERT_LOWSPACE_CONTINUE, 0, MB_ICONQUESTION | MB_YESNO},
      {MTALERT_INSTALL_CONFIRM, 1, MB_ICONQUESTION | MB_YESNO},
      {MTALERT_UNINSTALL_CONFIRM, 1, MB_ICONQUESTION | MB_YESNO},
      {MTALERT_INSTALLED_CONTINUE, 1, MB_ICONQUESTION | MB_YESNO},
      {MTALERT_UPDATE_CONFIRM, 1, MB_ICONQUESTION | MB_YESNO},
      {MTALERT_INSTALL_DONE, 0, MB_ICONINFORMATION | MB_OK},
      {MTALERT_INSTALL_CANCELLED, 0, MB_ICONINFORMATION | MB_OK},
      {MTALERT_UNINSTALL_DONE, 0, MB_ICONINFORMATION | MB_OK},
      {MTALERT_ALREADY_RUNNING, 0, MB_ICONINFORMATION | MB_OK},
      {MTALERT_NO_DISC, 0, MB_ICONINFORMATION | MB_OK},
      {MTALERT_START_FROM_PROGRAM, 0, MB_ICONINFORMATION | MB_OK},
      {MTALERT_NO_SPACE, 0, MB_ICONWARNING | MB_OK},
      {MTALERT_NOT_FOR_THIS_PROGRAM, 0, MB_ICONWARNING | MB_OK},
      {MTALERT_NOT_A_PACK, 0, MB_ICONWARNING | MB_OK},
      {MTALERT_NOTHING_TO_UPDATE, 0, MB_ICONWARNING | MB_OK},
  };
  ulSetUILanguage(LANG_ID_ENGLISH);
  Attached program(MTMODULE_INSTALLER);
  UCStringResource table;
  ASSERT_EQ(MTLoadTextTable(table, program.module), 1);
  for (const auto &c : cases) {
    const UCAlertIDParts parts = ucDecodeAlertID(c.alert);
    EXPECT_EQ(parts.source, UC_ALERT_SOURCE_TABLE) << std::hex << c.alert;
    EXPECT_EQ(parts.argumentCount, c.arguments) << std::hex << c.alert;
    EXPECT_EQ(ucAlertStyle(c.alert, false), c.style) << std::hex << c.alert;
    UCString text;
    ASSERT_TRUE(table.LoadStringA(text, static_cast<int>(parts.stringId))) << parts.stringId;
    UCAlert alert;
    alert.SetAlertID(c.alert, 1, "Pack Q");
    UCString message;
    alert.GetAlertMessage(message, &table);
    EXPECT_EQ(std::string(message.GetStr()).find("Pack Q") != std::string::npos, c.arguments == 1) << message.GetStr();
  }
  UCString title;
  ASSERT_TRUE(table.LoadStringA(title, MTTEXT_TITLE_INSTALLER));
  EXPECT_STREQ(title.GetStr(), "Material Installation");
  EXPECT_EQ(MTLoadTextTable(table, nullptr), 0);
}

}  // namespace
