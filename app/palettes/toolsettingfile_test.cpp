/*
 * Runs the tool setting reader, writer and scanner against real files in a test folder. The
 * fixture supplies a tool manager with a pen and an eraser, an item list and an emptied
 * message-box log, and ends the write fault afterwards. Files come from WriteToolSettingFile, or
 * are put together record by record or byte by byte when an older or damaged one is wanted. The
 * tests then compare item kinds, raw file bytes and the alerts shown, often reading a file twice
 * to see what a rewrite left behind.
 */
#include "app/palettes/toolsettingfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/toolmanager.h"
#include "common/archive/ucarchivefile.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/dialog/windialog.h"

namespace {

struct Variant : CToolParam {
  Variant(const TOOLKINDINFO *kind, const char *name) : CToolParam(kind) { m_name = name; }
  int HasVariantData() override { return 1; }
};

struct NamedTool : CTool {
  explicit NamedTool(const char (&id)[5]) : CTool(*FindToolKindInfo(ToolFourCC(id))) {}
  // The display name behind the word "default" is looked up by this id, the same one Tools loads
  // below.
  int32_t GetNameID() override { return 6050; }
};

// A pen whose first variant carries the tool's display name, as a default variant does, and an eraser.
struct Tools {
  CToolManager manager;
  CTool *pen = new NamedTool("PEN ");
  CTool *eraser = new NamedTool("ERAS");
  Variant *penDefault, *gpen, *hard;
  Tools() {
    // The static runs the lambda once per process, so the string table is added a single time
    // although each test builds its own Tools.
    static const bool loaded = [] {
      HMODULE m = qvResGetModule();
      HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033);
      return r && ucGetStringResource()->AddResource(m, r) == 1;
    }();
    EXPECT_TRUE(loaded);
    UCString display;
    display.LoadStringA(6050);
    manager.AddTool(pen);
    manager.AddTool(eraser);
    // Named from the loaded string, so the second lookup of findToolVariant, made under the
    // display name, ends at this variant.
    manager.AddParam(pen, penDefault = new Variant(&pen->GetKindInfo(), display));
    manager.AddParam(pen, gpen = new Variant(&pen->GetKindInfo(), "G-pen"));
    manager.AddParam(eraser, hard = new Variant(&eraser->GetKindInfo(), "Hard"));
  }
};

std::string bytesOf(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string &path, const std::string &bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next call reads it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file as an older or damaged writer left it.
struct Record {
  uint32_t kind;
  std::vector<std::string> strings;
  int32_t id = -1;  // written before the strings when not negative
};
// Bypasses WriteToolSettingFile, which can only write the current version. A null magic leaves the
// mark out, as the first version requires, and nothing checks that a record's strings suit its
// kind.
void writeFile(const UCFilePath &path, uint32_t version, const char *magic, const char *name,
               const std::vector<Record> &records) {
  UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
  ar.FileCreate(path, 0, 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS, 0);
  ar << version;
  if (magic) ar.Write(magic, 4);
  ar << UCString(name) << static_cast<uint32_t>(records.size());
  for (const Record &r : records) {
    ar << r.kind;
    if (r.id >= 0) ar << static_cast<uint32_t>(r.id);
    for (const std::string &s : r.strings) ar << UCString(s.c_str());
  }
  ar.FileClose();
}

uint32_t versionOf(const std::string &path) {
  const std::string b = bytesOf(path);
  if (b.size() < 4) return 0;
  return uint32_t(uint8_t(b[0])) | uint32_t(uint8_t(b[1])) << 8 | uint32_t(uint8_t(b[2])) << 16 |
         uint32_t(uint8_t(b[3])) << 24;
}

// Lets a whole list be compared at once: 0 is a separator, 1 a colour, 2 a tool, 3 a command and 4
// a tone.
std::vector<int> kindsOf(const UCTArray<CToolItem *> &items) {
  std::vector<int> out;
  for (int i = 0; i < items.GetSize(); ++i) out.push_back(items[i]->kind);
  return out;
}

int alertsWith(const char *text) {
  int n = 0;
  for (const WinDriverMessageBox &b : winDriverMessageBoxes()) n += b.text.find(text) != std::string::npos;
  return n;
}

class ToolSettingFile : public ::testing::Test {
 protected:
  void SetUp() override { winDriverClearMessageBoxes(); }
  void TearDown() override {
    items.AllDelete();
    // The fault is a static in the writer's file; a test that stops at a failed ASSERT would
    // otherwise pass it on to the next.
    SetToolSettingWriteFaultForTests(-1);
  }
  CToolItem *Add(int kind) {
    auto *item = new CToolItem(kind);
    items.Add(item);
    return item;
  }
  UCTestFolder dir;
  Tools tools;
  UCTArray<CToolItem *> items;
};

TEST_F(ToolSettingFile, EveryRecordKindComesBackAndFixedItemsAreNotWritten) {
  // These two are fixed, so of the ten items added eight come back.
  Add(TOOLITEM_SETTINGLIST)->fixed = 1;
  Add(TOOLITEM_SEPARATOR)->fixed = 1;
  Add(TOOLITEM_SEPARATOR);
  for (uint32_t code : {TOOLCOLOR_MAIN, TOOLCOLOR_SUB, TOOLCOLOR_TRANS}) Add(TOOLITEM_COLOR)->colorCode = code;
  Add(TOOLITEM_TONE)->colorCode = TOOLCOLOR_TONE;
  Add(TOOLITEM_TOOL)->AddTool(tools.pen, tools.gpen);
  Add(TOOLITEM_TOOL)->AddTool(tools.eraser, nullptr);  // its current variant is written
  CToolItem *command = Add(TOOLITEM_COMMAND);
  command->commandId = 40001;
  command->text = "Open";
  const UCFilePath path = dir.PathOf("mine.tps");
  ASSERT_EQ(WriteToolSettingFile(path, ToolSettingFileInfo{"Mine", path}, items), 1);
  EXPECT_EQ(versionOf(dir.Native("mine.tps")), TOOLSETTING_VERSION);

  ToolSettingFileInfo read;
  UCTArray<CToolItem *> back;
  ASSERT_EQ(ReadToolSettingFile(path, read, back, &tools.manager), 1);
  EXPECT_STREQ(read.name, "Mine");
  EXPECT_EQ(kindsOf(back), (std::vector<int>{0, 1, 1, 1, 4, 2, 2, 3}));
  EXPECT_EQ(back[1]->colorCode, TOOLCOLOR_MAIN);
  EXPECT_EQ(back[3]->colorCode, TOOLCOLOR_TRANS);
  EXPECT_EQ(back[4]->colorCode, TOOLCOLOR_TONE);
  EXPECT_EQ(back[5]->GetTool(0), tools.pen);
  EXPECT_EQ(back[5]->fixedVariant, tools.gpen);
  EXPECT_EQ(back[6]->GetTool(0), tools.eraser);
  // The null variant was stored as the name of the eraser's current one, so it returns pinned to
  // "Hard".
  EXPECT_EQ(back[6]->fixedVariant, tools.hard);
  EXPECT_EQ(back[7]->commandId, 40001);
  EXPECT_STREQ(back[7]->text, "Open");
  EXPECT_TRUE(winDriverMessageBoxes().empty());
  back.AllDelete();
}

TEST_F(ToolSettingFile, AnOlderFilesColourRecordIsTheWholeBlockAndTheFileIsWrittenAnew) {
  const UCFilePath path = dir.PathOf("old.tps");
  // Two records become five items: the colour record has no payload in this version and opens into
  // three colours and a tone.
  writeFile(path, 0x00010001u, "CTPS", "Old", {{TOOLITEM_COLOR, {}}, {TOOLITEM_TOOL, {"pen", "default"}}});
  ToolSettingFileInfo read;
  ASSERT_EQ(ReadToolSettingFile(path, read, items, &tools.manager), 1);
  EXPECT_EQ(kindsOf(items), (std::vector<int>{1, 1, 1, 4, 2}));
  EXPECT_EQ(items[3]->colorCode, TOOLCOLOR_TONE);
  // "default" names the variant that carries the tool's display name.
  EXPECT_EQ(items[4]->fixedVariant, tools.penDefault);
  EXPECT_EQ(versionOf(dir.Native("old.tps")), TOOLSETTING_VERSION);
  UCTArray<CToolItem *> again;
  ASSERT_EQ(ReadToolSettingFile(path, read, again, &tools.manager), 1);
  EXPECT_EQ(kindsOf(again), kindsOf(items)) << "the new file holds the colour slots one by one";
  again.AllDelete();
}

TEST_F(ToolSettingFile, RejectedRecordsAlertAndAreLeftOutOfTheRewrittenFile) {
  struct Case {
    const char *what;
    Record record;
    const char *alert;  // a part of its text
  };
  const Case cases[] = {
      {"a command the shortcut set refuses", {TOOLITEM_COMMAND, {"Quit"}, 40083}, "cannot be placed"},
      {"a command without an id", {TOOLITEM_COMMAND, {"Nothing"}, 0}, "without a command"},
      {"a tool that is gone", {TOOLITEM_TOOL, {"brush", "Soft"}}, "brush[Soft]"},
      {"a variant that is gone", {TOOLITEM_TOOL, {"pen", "Kabura"}}, "pen[Kabura]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    winDriverClearMessageBoxes();
    items.AllDelete();
    const UCFilePath path = dir.PathOf("rejects.tps");
    // The refused record sits between two good ones: the command 40000 only comes through if the
    // reader consumed the refused payload exactly.
    writeFile(path, TOOLSETTING_VERSION, "CTPS", "R", {{TOOLITEM_SEPARATOR, {}}, c.record, {TOOLITEM_COMMAND, {"New"}, 40000}});
    ToolSettingFileInfo read;
    ASSERT_EQ(ReadToolSettingFile(path, read, items, &tools.manager), 1);
    EXPECT_EQ(kindsOf(items), (std::vector<int>{0, 3}));
    EXPECT_EQ(alertsWith(c.alert), 1);
    UCTArray<CToolItem *> again;
    // With the log emptied, a silent second read shows that the refused record is gone from the
    // file itself.
    winDriverClearMessageBoxes();
    ASSERT_EQ(ReadToolSettingFile(path, read, again, &tools.manager), 1);
    EXPECT_EQ(kindsOf(again), (std::vector<int>{0, 3})) << "the file was written without it";
    EXPECT_TRUE(winDriverMessageBoxes().empty());
    again.AllDelete();
  }
}

TEST_F(ToolSettingFile, AReadOnlyFileIsNeverRewritten) {
  const UCFilePath path = dir.PathOf("locked.tps");
  // Both grounds for a rewrite are present, a missing variant and an old version, so only the
  // read-only test in WriteToolSettingFile keeps the bytes as they are.
  writeFile(path, 0x00010000u, nullptr, "Locked", {{TOOLITEM_TOOL, {"pen", "Gone"}}, {TOOLITEM_COMMAND, {"New"}, 40000}});
  chmod(dir.Native("locked.tps").c_str(), 0444);
  const std::string before = bytesOf(dir.Native("locked.tps"));
  ToolSettingFileInfo read;
  ASSERT_EQ(ReadToolSettingFile(path, read, items, &tools.manager), 1);
  EXPECT_EQ(kindsOf(items), (std::vector<int>{3}));
  EXPECT_EQ(bytesOf(dir.Native("locked.tps")), before);
  EXPECT_EQ(WriteToolSettingFile(path, read, items), 0);
  EXPECT_EQ(bytesOf(dir.Native("locked.tps")), before);
}

TEST_F(ToolSettingFile, DamagedFilesAreRefusedAndTheViewsOwnItemsStay) {
  Add(TOOLITEM_SETTINGLIST)->fixed = 1;
  Add(TOOLITEM_MENU)->fixed = 1;
  Add(TOOLITEM_SEPARATOR)->fixed = 1;
  const std::vector<CToolItem *> own{items[0], items[1], items[2]};
  const UCFilePath path = dir.PathOf("whole.tps");
  writeFile(path, TOOLSETTING_VERSION, "CTPS", "Whole",
            {{TOOLITEM_SEPARATOR, {}}, {TOOLITEM_COLOR, {"colorMain"}}, {TOOLITEM_TOOL, {"pen", "G-pen"}},
             {TOOLITEM_COMMAND, {"New"}, 40000}});
  const std::string whole = bytesOf(dir.Native("whole.tps"));
  std::vector<std::string> damaged;
  // Each proper prefix is tried, from 0 bytes to one short of the whole. The last record ends in a
  // string, so even the longest prefix cuts a value.
  for (size_t n = 0; n < whole.size(); ++n) damaged.push_back(whole.substr(0, n));
  std::string badMagic = whole;
  // Bytes 0 to 3 hold the version and 4 to 7 the mark, so index 7 is its final letter.
  badMagic[7] = 'X';
  damaged.push_back(badMagic);
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    winDriverClearMessageBoxes();
    writeBytes(dir.Native("cut.tps"), damaged[i]);
    ToolSettingFileInfo read;
    EXPECT_EQ(ReadToolSettingFile(dir.PathOf("cut.tps"), read, items, &tools.manager), 0);
    ASSERT_EQ(items.GetSize(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(items[k], own[static_cast<size_t>(k)]);
    EXPECT_EQ(alertsWith("could not be read"), 1);
    EXPECT_EQ(bytesOf(dir.Native("cut.tps")), damaged[i]) << "a refused file is not rewritten";
  }
}

TEST_F(ToolSettingFile, AFailedWriteLeavesTheOldFileAsItWas) {
  const UCFilePath path = dir.PathOf("kept.tps");
  writeFile(path, 0x00010003u, "CTPS", "Kept", {{TOOLITEM_SEPARATOR, {}}, {TOOLITEM_TOOL, {"pen", "G-pen"}}});
  const std::string before = bytesOf(dir.Native("kept.tps"));
  // Records count from 0, so the separator is written and the pen record fails, with the temporary
  // file already begun.
  SetToolSettingWriteFaultForTests(1);
  // The read converts the older file, and that write fails half-way.
  ToolSettingFileInfo read;
  // The read still returns 1, because it does not pass on the result of the conversion.
  ASSERT_EQ(ReadToolSettingFile(path, read, items, &tools.manager), 1);
  EXPECT_EQ(bytesOf(dir.Native("kept.tps")), before);
  EXPECT_EQ(WriteToolSettingFile(path, read, items), 0);
  EXPECT_EQ(bytesOf(dir.Native("kept.tps")), before);
  int files = 0;
  for (const auto &e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "no half-written file stays beside it";
  SetToolSettingWriteFaultForTests(-1);
  EXPECT_EQ(WriteToolSettingFile(path, read, items), 1);
  EXPECT_EQ(versionOf(dir.Native("kept.tps")), TOOLSETTING_VERSION);
  EXPECT_EQ(WriteToolSettingFile(UCFilePath(), read, items), 0) << "no path, no file";
}

TEST_F(ToolSettingFile, TheScanListsEveryFileBelowTheFolderOnce) {
  std::filesystem::create_directories(dir.Native("sub/deeper"));
  writeFile(dir.PathOf("a.tps"), TOOLSETTING_VERSION, "CTPS", "First", {});
  // Upper case checks the case-blind comparison of the extension, and the depth checks that the
  // scan goes below the first sub-folder.
  writeFile(dir.PathOf("sub/deeper/b.TPS"), 0x00010000u, nullptr, "Second", {});
  // The literal is split because C is a hex digit and would join the escape before it. The length
  // 8 is needed since the zero bytes would end a plain C string.
  writeBytes(dir.Native("sub/noname.tps"), std::string("\x04\x00\x01\x00" "CTPS", 8));  // the name is missing
  writeBytes(dir.Native("sub/other.txt"), "x");
  // A link back up the tree is not followed.
  std::filesystem::create_directory_symlink(dir.Path(), dir.Native("sub/loop"));
  UCTArray<ToolSettingFileInfo *> list;
  ASSERT_EQ(ScanToolSettingFiles(dir.PathOf(), list), 1);
  std::vector<std::string> names;
  for (int i = 0; i < list.GetSize(); ++i) names.push_back(static_cast<const char *>(list[i]->name));
  // The order in which a folder yields its entries is not fixed.
  std::sort(names.begin(), names.end());
  // The empty name is noname.tps, listed though its header breaks off. Following the link would
  // have listed "First" again.
  EXPECT_EQ(names, (std::vector<std::string>{"", "First", "Second"}));
  list.AllDelete();
  EXPECT_EQ(ScanToolSettingFiles(dir.PathOf("missing"), list), 0);
}

}  // namespace
