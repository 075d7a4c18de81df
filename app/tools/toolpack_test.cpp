/*
 * Runs the pack writer, reader and installer, and the variant commands built on them, against real
 * files in scratch folders and a driver that answers message boxes and dialogs. Packs supplies a
 * manager with a pen and a custom brush whose blocks hold one value; BrushVariants supplies the
 * real custom brush. WritePack builds packs field by field, and the tests bend fields or bytes
 * before handing them to Read or ImportVariantPack. Answers and dialog scripts must be set up
 * before the call that opens the box, because that call does not return until the box is closed.
 * TempPackFiles shows whether temporary files were cleaned up.
 */
#include "app/tools/toolpack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/testsupport/patternfolders.h"
#include "app/tools/brushpatternparam.h"
#include "app/tools/patternset.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/toolparam.h"
#include "app/tools/toolvariantcommands.h"
#include "app/tools/toolvariantops.h"
#include "app/tools/tooltable.h"
#include "common/archive/ucarchivefile.h"
#include "common/fileop/ucfileop.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucpreferencefile.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/render/qvimageconvert.h"
#include "app/tools/qvfpimanager.h"
#include "platform/ulw/ulfile.h"
#include "app/dialogs/testsupport/colordialoganswer.h"
#include "app/dialogs/toolvariantdlg.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/wincommdlg.h"
#include "platform/win/winshell.h"

namespace {

// The variant dialog's colour button clicked and the colour dialog answered with the colour.
void PickColour(HWND variantDialog, int red, int green, int blue) {
  // The answer is queued first, since the click opens the colour dialog inside SendMessageA,
  // before that returns.
  QvAnswerColorDialog(red, green, blue);
  HWND button = GetDlgItem(variantDialog, TOOLVARIANT_COLOR);
  SendMessageA(variantDialog, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_COLOR, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The smallest block that keeps variants. Its one value goes through the preset file, so a test
// can tell whether settings survived a round trip.
class PackParam : public CToolParam {
 public:
  using CToolParam::CToolParam;
  int HasVariantData() override { return 1; }
  void ReadValues(UCPreferenceFile &file) override { file.GetPreferenceFile("Width", width); }
  void WriteValues(UCPreferenceFile &file) override { file.SetPreferenceFile("Width", width); }
  int32_t width = 7;
};

class PackTool : public CTool {
 public:
  // The array of 5 is a four-character id with its terminator, so "PEN " needs its trailing space.
  // The table lookup is dereferenced at once, so the id must be a known kind.
  explicit PackTool(const char (&id)[5]) : CTool(*FindToolKindInfo(ToolFourCC(id))) {}
  CToolParam *CreateParam() override { return new PackParam(&GetKindInfo()); }
};

// The standard streams and std::filesystem need the host's form of the path, which ulPathToNative
// supplies.
std::string Native(const UCFilePath &p) {
  std::string out;
  ulPathToNative(static_cast<const char *>(p), out);
  return out;
}

// A tool folder, a user pattern folder and a pen and a custom brush that keep variants.
struct Packs {
  // Declared first and so destroyed last: the scratch folders outlast the other members and the
  // destructor body that deletes the manager.
  QvPatternFolders dirs;
  UCFilePath tools, user;
  CToolManager *m = new CToolManager;
  PackTool *pen = new PackTool("PEN ");
  PackTool *custom = new PackTool("CSBR");
  std::string oldTemp;
  Packs() {
    // Temporary files in a folder of their own, so that other processes' files are not counted.
    if (const char *t = getenv("TMPDIR")) oldTemp = t;
    std::filesystem::create_directories(dirs.Native("tmp"));
    // Set before anything asks for a temporary path, so that TempPackFiles counts in this folder.
    setenv("TMPDIR", dirs.Native("tmp").c_str(), 1);
    tools = dirs.Path("tool");
    user = dirs.Path("patterns");
    UCFileOperation::CreateFolder2(tools);
    UCFileOperation::CreateFolder2(user);
    // The data folders are redirected before LoadAll, so that presets are looked for in the
    // scratch folder and not in the one of the person running the tests.
    SetToolDataFolderForTests(&tools);
    SetUserBrushPatternFolderForTests(user);
    // The tools are handed to the manager; the destructor deletes only the manager.
    m->AddTool(pen);
    m->AddTool(custom);
    m->LoadAll();
    winDriverClearMessageBoxes();
    // The pack resolution is process-wide, so a value left by an earlier test is wiped here.
    CToolMaterialFileAccess::ResetPackResolutionForTests();
  }
  ~Packs() {
    delete m;
    // A variable that was not set before is removed again instead of being left empty.
    if (oldTemp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", oldTemp.c_str(), 1);
    SetToolDataFolderForTests(nullptr);
    winDriverClearMessageBoxes();
  }
  CToolParamGroup *Group(CTool *t) { return m->FindToolParamGroup(t->GetKindId()); }
  // A preset file of the tool as its current block writes it.
  std::string Preset(CTool *t);
  UCFilePath At(const char *name) { return dirs.Path(name); }
};

// The temporary files of packs in the temporary folder (the fixture's own).
int TempPackFiles() {
  UCFilePath probe;
  if (!probe.MakeTempPath("tvprobe", 0)) return -1;
  UCFilePath folder;
  probe.GetFolderPath(folder);
  probe.SafeDelete();
  int n = 0;
  for (const auto &e : std::filesystem::directory_iterator(Native(folder))) {
    const std::string name = e.path().filename().string();
    n += name.rfind("tv", 0) == 0 && name.rfind("tvprobe", 0) != 0;
  }
  return n;
}

struct Section {
  std::function<void(UCArchive &)> body;
};

// A pack written field by field, so that tests can damage any of them.
struct PackFields {
  std::string name = "Ink";
  uint32_t tool = ToolFourCC("PEN ");
  int32_t icons = 0, patterns = 0;
  double resolution = 600.0;
  int32_t single = 0, application = 0;
  std::string setPath = "Inks\\Inks.pff";
  int withSetName = 1;
  std::string setName = "Inks";
  std::string preset;
  // Kept apart from the header's counts so that a pack can announce more or fewer sections than
  // follow: patterns 2 with patternSections 1 is a pack that ends too early.
  int iconSections = -1, patternSections = -1;  // -1: as counted
};

// Follows the section order of WriteToolPack but applies none of its limits, so that bad counts
// reach the file as given. The contents are told apart by number: the second pattern is named "Tip
// 1" and holds "pattern1".
void WritePack(const UCFilePath &path, const PackFields &s) {
  UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
  ar.FileCreate(path, 0, 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS, 0);
  auto block = [&](const std::string &bytes) {
    ar << static_cast<uint32_t>(bytes.size());
    if (!bytes.empty()) ar.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  };
  ar.BeginSection();
  ar << UCString(s.name.c_str()) << s.tool << s.icons << s.patterns << s.resolution;
  if (s.patterns) {
    ar.BeginSection();
    ar << s.single << s.application << UCString(s.setPath.c_str());
    if (s.withSetName) ar << UCString(s.setName.c_str());
    ar.EndSection();
  }
  ar.EndSection();
  ar.BeginSection();
  ar << UCString("001.tpf");
  block(s.preset);
  ar.EndSection();
  // An icon count of -1 goes into the header and gives no section, since the loop then ends at
  // once.
  for (int i = 0; i < (s.iconSections < 0 ? s.icons : s.iconSections); ++i) {
    ar.BeginSection();
    ar << UCString("001.jpg");
    block(std::string("icon") + char('0' + i));
    ar.EndSection();
  }
  for (int i = 0; i < (s.patternSections < 0 ? s.patterns : s.patternSections); ++i) {
    ar.BeginSection();
    ar << UCString("0001.brp") << UCString(("Tip " + std::to_string(i)).c_str());
    block("pattern" + std::to_string(i));
    ar.EndSection();
  }
  ar.FileClose();
}

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// also fails when the file is missing.
std::string Bytes(const UCFilePath &p) {
  std::ifstream in(Native(p), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void PutBytes(const UCFilePath &p, const std::string &bytes) { std::ofstream(Native(p), std::ios::binary) << bytes; }

// Saves a copy and puts the block's path back, as WriteToolPack does, so that the block goes on
// naming its own preset.
std::string Packs::Preset(CTool *t) {
  CToolParam *p = Group(t)->GetCurrent();
  const UCFilePath kept = p->m_path, copy = At("preset.tpf");
  EXPECT_TRUE(p->SaveFile(&copy));
  p->m_path = kept;
  return Bytes(copy);
}

TEST(ToolPack, PenVariantWritesReadsAndInstallsTwiceWithAUniqueName) {
  Packs f;
  auto *param = static_cast<PackParam *>(f.Group(f.pen)->GetCurrent());
  ASSERT_NE(param, nullptr);
  param->m_name = "Soft ink";
  param->width = 42;
  param->m_iconColor = 0x00336699;
  ASSERT_TRUE(param->SaveFile(nullptr));
  UCFilePath icon;
  param->GetImagePath(icon);
  // Any bytes do for the icon, as writing, reading and installing copy the file without decoding
  // it.
  PutBytes(icon, "jpeg bytes");
  const UCFilePath kept = param->m_path;

  const UCFilePath pack = f.At("soft.tos");
  ASSERT_EQ(WriteToolPack(param, pack), 1);
  EXPECT_EQ(param->m_path, kept) << "the block keeps its own file";
  EXPECT_EQ(TempPackFiles(), 0);
  const std::string before = Bytes(pack);
  // Two failures, a null block and a folder that does not exist. The pack written before must stay
  // the same byte for byte.
  EXPECT_EQ(WriteToolPack(nullptr, pack), 0);
  EXPECT_EQ(WriteToolPack(param, f.At("missing/soft.tos")), 0);
  EXPECT_EQ(Bytes(pack), before);
  ASSERT_EQ(WriteToolPack(param, pack), 1) << "an older pack is replaced";
  EXPECT_EQ(Bytes(pack), before);
  EXPECT_EQ(TempPackFiles(), 0);
  param->m_name = "Original";  // the pack's name is free, as in another installation

  // The first import finds the name free and the second finds it taken, so it gets the number 1.
  // With the variant that was there from the start the group ends at 3.
  for (const char *want : {"Soft ink", "Soft ink 1"}) {
    int answer = 0;
    ASSERT_EQ(ImportVariantPack(pack, &answer, f.m), 1);
    // Install selects the block it adds, so the current one is the new one.
    auto *added = static_cast<PackParam *>(f.Group(f.pen)->GetCurrent());
    ASSERT_NE(added, param);
    EXPECT_STREQ(static_cast<const char *>(added->m_name), want);
    EXPECT_EQ(added->width, 42);
    EXPECT_EQ(added->m_iconColor, 0x00336699u);
    UCFilePath addedIcon, initial;
    added->GetImagePath(addedIcon);
    added->GetInitialCopyPath(initial);
    // The icon must have been copied beside the new preset, since the reader's temporary one is
    // gone by now.
    EXPECT_EQ(Bytes(addedIcon), "jpeg bytes");
    EXPECT_TRUE(initial.IsExistence());
  }
  EXPECT_EQ(f.Group(f.pen)->GetCount(), 3);
  EXPECT_EQ(TempPackFiles(), 0);
  EXPECT_TRUE(winDriverMessageBoxes().empty());
}

TEST(ToolPack, ReaderTakesTheFirstIconIgnoresForeignPatternCountsAndRefusesStrangers) {
  Packs f;
  const UCFilePath pack = f.At("p.tos");
  PackFields three;
  three.preset = f.Preset(f.pen);
  // Three icon sections are written, holding "icon0", "icon1" and "icon2"; the reader has to step
  // over the last two.
  three.icons = 3;
  WritePack(pack, three);
  {
    // The braces end the reader's life before the temporary files are counted again.
    CToolMaterialFileAccess r(f.m);
    ASSERT_EQ(r.Read(pack), 1);
    EXPECT_EQ(Bytes(r.GetIconFile()), "icon0");
    EXPECT_EQ(TempPackFiles(), 2) << "the preset and one icon";
  }
  EXPECT_EQ(TempPackFiles(), 0) << "the reader's files go with it";

  PackFields foreign;
  foreign.patterns = 2;  // a pen keeps no patterns: neither the set nor the sections are read
  foreign.icons = 1;
  WritePack(pack, foreign);
  {
    CToolMaterialFileAccess r(f.m);
    ASSERT_EQ(r.Read(pack), 1) << "the set section lies inside the header and is skipped with it";
    EXPECT_TRUE(r.GetPatternFiles().empty());
    EXPECT_TRUE(r.GetSetPath().IsEmpty());
  }
  // Now the header announces no patterns although two pattern sections follow. Read stops after
  // the announced ones, so the rest does no harm.
  foreign.patterns = 0;
  foreign.patternSections = 2;
  WritePack(pack, foreign);
  {
    CToolMaterialFileAccess r(f.m);
    ASSERT_EQ(r.Read(pack), 1);
    EXPECT_TRUE(r.GetPatternFiles().empty());
  }

  // A preset that no block can load installs nothing, and no file is left for it.
  PackFields garbage;
  garbage.icons = 1;
  garbage.preset = "\x01\x02 not a preset";
  WritePack(pack, garbage);
  UCFilePath presets;
  f.Group(f.pen)->GetCurrent()->GetPresetFolder(presets);
  // Counts the regular files in the preset folder, whatever their extension, so that a leftover
  // icon shows as well as a leftover preset.
  const auto count = [&] {
    int n = 0;
    for (const auto &e : std::filesystem::directory_iterator(Native(presets))) n += e.is_regular_file();
    return n;
  };
  const int files = count();
  {
    int answer = 0;
    // Install copies the icon into the preset folder before the preset fails to load, so an
    // unchanged count shows that the copy was taken back.
    EXPECT_EQ(ImportVariantPack(pack, &answer, f.m), 3);
  }
  EXPECT_EQ(count(), files);
  EXPECT_EQ(f.Group(f.pen)->GetCount(), 1);

  PackFields stranger;
  // An id that neither of the manager's two tools has, so FindVariantTool answers null.
  stranger.tool = ToolFourCC("ZZZZ");
  WritePack(pack, stranger);
  {
    CToolMaterialFileAccess r(f.m);
    EXPECT_EQ(r.Read(pack), -1);
  }
  int answer = 0;
  EXPECT_EQ(ImportVariantPack(pack, &answer, f.m), 3);
  // The one box is the import's alert for the unknown tool. Read by itself shows none, and the
  // garbage preset above failed in Install, which reports by its result alone.
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
  EXPECT_EQ(f.Group(f.pen)->GetCount(), 1);
  // No such file exists; the extension is tested before anything is opened.
  EXPECT_EQ(CToolMaterialFileAccess().Read(f.At("p.txt")), 0) << "not a pack by its extension";
}

TEST(ToolPack, DamagedPacksAnswerZeroAndLeaveNoTemporaryFile) {
  Packs f;
  const UCFilePath good = f.At("good.tos");
  PackFields fields;
  fields.tool = ToolFourCC("CSBR");
  fields.icons = 1;
  fields.patterns = 2;
  // The preset stays empty: Read unpacks it without parsing it, so the undamaged pack still reads.
  WritePack(good, fields);
  const std::string bytes = Bytes(good);
  const UCFilePath bad = f.At("bad.tos");
  std::vector<std::string> cases;
  // The cuts give an empty file, a part of the first length field, the header up to the end of the
  // name (4 + 2 + 3 = 9), half the pack, and all but its last byte.
  for (size_t cut : {size_t(0), size_t(3), size_t(9), bytes.size() / 2, bytes.size() - 1}) cases.push_back(bytes.substr(0, cut));
  // The header's section length, the name's length, the last file block's length.
  for (size_t at : {size_t(0), size_t(1), bytes.size() - std::strlen("pattern1") - 4 - 3}) {
    std::string b = bytes;
    // With the added 3 the bytes hit are 3, the top byte of the header's length; 4, the low byte
    // of the name's length; and size - 12, the low byte of the last block's count. That count then
    // claims 127 bytes where 8 follow.
    b[at + 3] = '\x7F';  // a length far past the end
    cases.push_back(b);
  }
  PackFields many = fields;
  // One more than TOOLPACK_MAX_PATTERNS. The header is refused before the preset is unpacked.
  many.patterns = 33;
  many.patternSections = 0;
  WritePack(bad, many);
  cases.push_back(Bytes(bad));
  PackFields negative = fields;
  // Needs a test of its own in Read: the icon loop would run zero times for -1, and the rest of
  // the pack would read without complaint.
  negative.icons = -1;
  WritePack(bad, negative);
  cases.push_back(Bytes(bad));
  // The pattern set section claims more than the header holds.
  {
    std::string b = bytes;
    const size_t set = 4 + 2 + 3 + 4 + 4 + 4 + 8;  // header length, "Ink", id, counts, resolution
    // The file is long enough for the 40 extra bytes, so only the comparison with the surrounding
    // section catches this one.
    b[set] = static_cast<char>(b[set] + 40);
    cases.push_back(b);
  }
  PackFields missing = fields;
  // Two patterns are announced and one follows. The preset, the icon and the first pattern are
  // already unpacked when Read fails, so this case shows that they are deleted again.
  missing.patternSections = 1;
  WritePack(bad, missing);
  cases.push_back(Bytes(bad));
  for (size_t i = 0; i < cases.size(); ++i) {
    PutBytes(bad, cases[i]);
    CToolMaterialFileAccess r(f.m);
    EXPECT_EQ(r.Read(bad), 0) << i;
    // Counted while the reader still lives, so the cleaning must have been done by Read and not by
    // the destructor.
    EXPECT_EQ(TempPackFiles(), 0) << i;
  }
  CToolMaterialFileAccess r(f.m);
  // The control: the same pack undamaged is accepted, so the refusals above come from the damage.
  EXPECT_EQ(r.Read(good), 1);
}

TEST(ToolPack, SetPathsAreKeptInsideThePatternFolder) {
  QvPatternFolders::LoadTexts();
  struct Case {
    const char *stored, *path, *name;
  } cases[] = {
      {"Inks\\Inks.pff", "Inks/Inks.pff", "Inks"},
      {"Inks:Wet", "Inks/Wet", "Inks"},
      {"Inks", "Imported Patterns", "Inks"},
      {"Inks.pff", "Imported Patterns/Imported Patterns.pff", "Inks.pff"},
      {"..\\..\\outside", "Imported Patterns", ".."},
      {"Inks\\..\\..\\x.pff", "Imported Patterns/Imported Patterns.pff", "Inks"},
      {"\\etc\\sets", "Imported Patterns", ""},
      {"C:\\sets", "Imported Patterns", "C"},  // the drive's colon leaves an empty part
      {"", "Imported Patterns", ""},
      {"Inks\\\\Wet", "Imported Patterns", "Inks"},
  };
  // Path and name are checked separately, because a refused path still gives a name.
  // "..\..\outside" answers the default folder but the name "..", and "\etc\sets" an empty name,
  // as nothing stands before its first separator.
  for (const Case &c : cases) {
    UCString name;
    const UCString path = CorrectPackSetPath(UCString(c.stored), &name);
    EXPECT_STREQ(static_cast<const char *>(path), c.path) << c.stored;
    EXPECT_STREQ(static_cast<const char *>(name), c.name) << c.stored;
  }
}

TEST(ToolPack, PatternSetInstallsIntoTheUserFolderOnce) {
  Packs f;
  const UCFilePath pack = f.At("set.tos");
  PackFields fields;
  fields.tool = ToolFourCC("CSBR");
  fields.preset = f.Preset(f.custom);
  fields.patterns = 3;
  fields.setPath = "Inks\\Inks.pff";
  WritePack(pack, fields);

  // One Yes is enough for the first import: the folder "Inks" is new, so the only question is
  // whether to install the patterns.
  winDriverAnswerMessageBox("", IDYES);
  int answer = 0;
  ASSERT_EQ(ImportVariantPack(pack, &answer, f.m), 1);
  EXPECT_EQ(answer, 1);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Bytes(f.dirs.Path("patterns/Inks/000" + std::to_string(i + 1) + ".brp")), "pattern" + std::to_string(i));
  UCString setName;
  std::vector<UCFilePath> listed;
  // The set file is read back to show that it lists the three copies.
  ASSERT_TRUE(ReadPatternSetFile(setName, listed, f.dirs.Path("patterns/Inks/Inks.pff")));
  EXPECT_EQ(listed.size(), 3u);

  // Outside forms are refused before anything is written.
  fields.setPath = "..\\..\\..\\escape\\x.pff";
  WritePack(pack, fields);
  winDriverAnswerMessageBox("", IDYES);  // the set already present: a new folder beside it
  // The variable answer still holds 1, so the question whether to install is not put again. The
  // ".." parts make CorrectPackSetPath fall back to the default folder inside the user's own.
  ASSERT_EQ(ImportVariantPack(pack, &answer, f.m), 1);
  EXPECT_FALSE(std::filesystem::exists(Native(f.user) + "/../escape"));
  EXPECT_FALSE(std::filesystem::exists(Native(f.user) + "/../../escape"));
  EXPECT_TRUE(std::filesystem::exists(Native(f.user) + "/Imported Patterns"));
  // The variant from the start and the two imported ones; the replaced path did not keep the
  // second from being installed.
  EXPECT_EQ(f.Group(f.custom)->GetCount(), 3);
}

TEST(ToolPack, ASetAlreadyPresentIsNamedAsInstalledAndGoesBesideIt) {
  Packs f;
  const UCFilePath pack = f.At("set.tos");
  PackFields fields;
  fields.tool = ToolFourCC("CSBR");
  fields.preset = f.Preset(f.custom);
  fields.patterns = 2;
  // The default fields are used, so the set goes to "Inks/Inks.pff".
  WritePack(pack, fields);
  winDriverAnswerMessageBox("", IDYES);
  int answer = 0;
  ASSERT_EQ(ImportVariantPack(pack, &answer, f.m), 1);
  // The user renamed the installed set.
  UCString name;
  std::vector<UCFilePath> listed;
  const UCFilePath setFile = f.dirs.Path("patterns/Inks/Inks.pff");
  ASSERT_TRUE(ReadPatternSetFile(name, listed, setFile));
  // Only the name inside the set file changes while the folder stays "Inks". The alert must
  // therefore take its text from the set file, as the pack still says "Inks".
  ASSERT_TRUE(WritePatternSetFile("My Inks", listed, setFile));

  // No comes first, so that "Inks1" can be seen to be missing before the Yes makes it. The import
  // answers 1 both times: declining the patterns does not stop the variant.
  for (const int button : {IDNO, IDYES}) {
    winDriverClearMessageBoxes();
    winDriverAnswerMessageBox("", button);
    ASSERT_EQ(ImportVariantPack(pack, &answer, f.m), 1);
    // The answer is already 1 from the first import, so the question about the set already present
    // is the only one.
    ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_NE(winDriverMessageBoxes()[0].text.find("My Inks"), std::string::npos) << winDriverMessageBoxes()[0].text;
    EXPECT_EQ(f.dirs.Exists("patterns/Inks1/0001.brp"), button == IDYES);
  }
  EXPECT_EQ(f.dirs.ListedNames("patterns/Inks/Inks.pff").size(), 2u) << "the installed set is left as it was";
}

TEST(ToolPack, ADeclinedPatternQuestionKeepsLaterSinglePatternPacksOut) {
  Packs f;
  const UCFilePath set = f.At("set.tos"), single = f.At("single.tos");
  PackFields s;
  s.tool = ToolFourCC("CSBR");
  s.preset = f.Preset(f.custom);
  s.patterns = 2;
  WritePack(set, s);
  // The same fields with one pattern and the single flag, which makes Install put a copy of the
  // pattern beside the preset.
  s.patterns = 1;
  s.single = 1;
  WritePack(single, s);
  winDriverAnswerMessageBox("", IDNO);
  int answer = 0;
  // Declining keeps the patterns out but the variant is still installed. The 2 left in answer is
  // what the next import goes by.
  ASSERT_EQ(ImportVariantPack(set, &answer, f.m), 1);
  EXPECT_EQ(answer, 2);
  ASSERT_EQ(ImportVariantPack(single, &answer, f.m), 1);
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u) << "asked once per import";
  // "Inks" is where the set would have gone, and "Imported Patterns" is where the single pattern
  // would have gone.
  EXPECT_FALSE(std::filesystem::exists(Native(f.user) + "/Inks"));
  EXPECT_FALSE(std::filesystem::exists(Native(f.user) + "/Imported Patterns"));
  // The single pattern still lies beside its preset.
  UCFilePath brp = f.Group(f.custom)->GetCurrent()->m_path;
  brp.ChangeExtension("brp");
  EXPECT_EQ(Bytes(brp), "pattern0");
}

TEST(ToolPack, AnApplicationSetFoundHereIsNotCopied) {
  struct Case {
    std::vector<const char *> installed;  // pattern names in the application's "Inks"
    size_t questions;
    bool copied;
  };
  // Patterns are matched by name, and WritePack names them "Tip 0" and "Tip 1". With both
  // installed nothing is asked or copied; with "Tip 1" missing the whole set is asked about and
  // copied, including the pattern that is there.
  for (const Case &c : {Case{{"Tip 0", "Tip 1"}, 0, false}, Case{{"Tip 0"}, 1, true}}) {
    SCOPED_TRACE(c.installed.size());
    Packs f;
    f.dirs.Folder("app/Inks");
    for (size_t i = 0; i < c.installed.size(); ++i)
      f.dirs.Tip("app/Inks/000" + std::to_string(i + 1) + ".brp", c.installed[i]);
    // InstallPatterns looks for "Inks" below this folder, as the pack's set path "Inks\Inks.pff"
    // is cut to its folder.
    SetInstalledBrushPatternFolderForTests(static_cast<const char *>(f.At("app")));
    const UCFilePath pack = f.At("app.tos");
    PackFields fields;
    fields.tool = ToolFourCC("CSBR");
    fields.preset = f.Preset(f.custom);
    fields.patterns = 2;
    fields.application = 1;
    WritePack(pack, fields);
    // A Yes is queued in both cases, so it is the number of boxes that shows whether a question
    // was put.
    winDriverAnswerMessageBox("", IDYES);
    int answer = 0;
    EXPECT_EQ(ImportVariantPack(pack, &answer, f.m), 1);
    SetInstalledBrushPatternFolderForTests(nullptr);
    EXPECT_EQ(winDriverMessageBoxes().size(), c.questions);
    EXPECT_EQ(f.dirs.Exists("patterns/Inks/0001.brp"), c.copied);
  }
}

TEST(ToolPack, ASinglePatternAlreadyPresentIsAskedAbout) {
  QvPatternFolders::LoadTexts();
  struct Case {
    const char *present;  // the name of the pattern already in the folder
    int answer;
    size_t questions;
    size_t listed;  // entries of the set file afterwards; 0: none written
    const char *setPath;
  };
  for (const Case &c : {Case{"Tip 0", IDNO, 1, 0, "Imported Patterns"},
                        Case{"Tip 0", IDYES, 1, 3, "Imported Patterns/Imported Patterns.pff"},
                        Case{"Other", 0, 0, 1, "Imported Patterns/Imported Patterns.pff"}}) {
    SCOPED_TRACE(c.answer);
    Packs f;
    // A single pattern goes into the default folder whatever set path the pack carries, so the
    // folder is prepared under that name.
    f.dirs.Folder("patterns/Imported Patterns");
    f.dirs.Tip("patterns/Imported Patterns/0001.brp", c.present);
    f.dirs.Tip("patterns/Imported Patterns/0002.brp", "Second");
    const UCFilePath pack = f.At("single.tos");
    PackFields fields;
    fields.tool = ToolFourCC("CSBR");
    fields.preset = f.Preset(f.custom);
    fields.patterns = 1;
    fields.single = 1;
    WritePack(pack, fields);
    // An answer of 0 marks the case that expects no question, and none is queued.
    if (c.answer) winDriverAnswerMessageBox("", c.answer);
    int answer = 1;  // the import's first question was answered already
    // The reader is used directly instead of ImportVariantPack, because its set path is examined
    // after the installation.
    CToolMaterialFileAccess r(f.m);
    ASSERT_EQ(r.Read(pack), 1);
    EXPECT_EQ(r.Install(&answer), 1);
    ASSERT_EQ(winDriverMessageBoxes().size(), c.questions);
    if (c.questions) {
      EXPECT_NE(winDriverMessageBoxes()[0].text.find("Tip 0"), std::string::npos) << winDriverMessageBoxes()[0].text;
      // The alert has to name both the pattern and the set it would join.
      EXPECT_NE(winDriverMessageBoxes()[0].text.find("Imported Patterns"), std::string::npos);
    }
    // Two patterns are there already, so a copied one takes the next number, 3. After No there is
    // no such file, and the set path names the folder alone.
    EXPECT_EQ(f.dirs.Exists("patterns/Imported Patterns/0003.brp"), c.listed != 0);
    EXPECT_EQ(f.dirs.ListedNames("patterns/Imported Patterns/Imported Patterns.pff").size(), c.listed);
    EXPECT_STREQ(r.GetSetPath(), c.setPath);
  }
}

TEST(ToolPack, AnotherResolutionRescalesWhileTheReaderLives) {
  Packs f;
  const UCFilePath pack = f.At("r.tos");
  PackFields fields;
  // Half of TOOLPACK_RESOLUTION. The preset is left empty, since Read takes the resolution from
  // the header and does not parse the preset.
  fields.resolution = 300.0;
  WritePack(pack, fields);
  {
    CToolMaterialFileAccess r(f.m);
    ASSERT_EQ(r.Read(pack), 1);
    EXPECT_EQ(CToolMaterialFileAccess::IsPackResolutionDifferent(), 1);
    EXPECT_DOUBLE_EQ(CToolMaterialFileAccess::GetPackResolution(), 300.0);
  }
  // The switch went off with the reader that had turned it on.
  EXPECT_EQ(CToolMaterialFileAccess::IsPackResolutionDifferent(), 0);
}

TEST(ToolVariant, DeleteRegisterAndResetAskFirst) {
  Packs f;
  CToolParamGroup *g = f.Group(f.pen);
  auto *only = static_cast<PackParam *>(g->GetCurrent());
  only->m_name = "Only";
  // The group holds a single variant at this point.
  EXPECT_EQ(DeleteVariant(*f.m, only), 0) << "the last variant stays";
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
  // The low four bits of a message box style hold its set of buttons. A plain OK means that the
  // user is told, not asked.
  EXPECT_EQ(winDriverMessageBoxes()[0].style & 0xF, static_cast<UINT>(MB_OK));

  // Reset without an initial copy offers to make one.
  UCFilePath initial;
  only->GetInitialCopyPath(initial);
  // Removes the copy that a reset goes back to, which leads ResetVariant to ask.
  UCFileOperation::Delete(initial, 0);
  winDriverAnswerMessageBox("", IDNO);
  // A separate pointer is passed because a reset may put a new block in the variant's place; the
  // test goes on with p afterwards.
  CToolParam *p = only;
  EXPECT_EQ(ResetVariant(*f.m, p), 0);
  EXPECT_FALSE(initial.IsExistence());
  winDriverAnswerMessageBox("", IDYES);
  EXPECT_EQ(ResetVariant(*f.m, p), 1);
  EXPECT_TRUE(initial.IsExistence());

  // Registered settings come back on reset, in a new block at the same place.
  only->width = 11;
  winDriverAnswerMessageBox("", IDNO);
  EXPECT_EQ(RegisterVariantInitial(only), 0);
  winDriverAnswerMessageBox("", IDYES);
  EXPECT_EQ(RegisterVariantInitial(only), 1);
  // A change that was not registered. The reset has to bring back 11, the value at the time of the
  // Yes above.
  only->width = 99;
  const UCFilePath path = only->m_path;
  EXPECT_EQ(ResetVariant(*f.m, p), 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(static_cast<PackParam *>(p)->width, 11);
  EXPECT_EQ(p->m_path, path);
  EXPECT_EQ(g->GetCurrent(), p);
  EXPECT_EQ(g->GetCount(), 1);

  const UCFilePath pack = f.At("v.tos");
  ASSERT_EQ(WriteToolPack(p, pack), 1);
  int answer = 0;
  // A second variant is needed, as the last one of a tool cannot be deleted.
  ASSERT_EQ(ImportVariantPack(pack, &answer, f.m), 1);
  ASSERT_EQ(g->GetCount(), 2);
  CToolParam *second = g->GetAt(1);
  winDriverAnswerMessageBox("", IDNO);
  // No leaves the group at two, and the Yes after it removes the block.
  EXPECT_EQ(DeleteVariant(*f.m, second), 0);
  EXPECT_EQ(g->GetCount(), 2);
  winDriverAnswerMessageBox("", IDYES);
  EXPECT_EQ(DeleteVariant(*f.m, second), 1);
  EXPECT_EQ(g->GetCount(), 1);
}

TEST(ToolVariant, ChangeTakesTheDialogsValuesButNoNameAnotherVariantHas) {
  Packs f;
  CToolParamGroup *g = f.Group(f.pen);
  CToolParam *first = g->GetCurrent();
  const UCFilePath pack = f.At("c.tos");
  ASSERT_EQ(WriteToolPack(first, pack), 1);
  int answer = 0;
  ASSERT_EQ(ImportVariantPack(pack, &answer, f.m), 1);
  ASSERT_EQ(g->GetCount(), 2);
  CToolParam *second = g->GetAt(1);
  first->m_name = "Ink";
  second->m_name = "Sketch";
  // The second variant has an icon picture beside its preset.
  UCFilePath icon = second->m_path;
  icon.ChangeExtension("jpg");
  std::ofstream(Native(icon)) << "jpeg";
  second->m_thumbnailPath = icon;

  struct Case {
    int button;
    const char *name, *colour;
    bool dropPicture;
    int result;
    const char *nameAfter;
    uint32_t colourAfter;
    bool iconAfter;
    size_t alerts;
  };
  // A colour picked replaces the picture: the icon file goes once the change is confirmed.
  for (const Case c : {Case{IDCANCEL, "Pencil", "red", true, 0, "Sketch", 0, true, 0},
                       Case{IDOK, "Ink", nullptr, false, 1, "Sketch", 0, true, 1},  // name taken
                       Case{IDOK, "Pencil", "red", true, 1, "Pencil", 0xFF0000FF, false, 0}}) {
    // The cases run in order on the same variant. Cancel changes nothing, the taken name raises
    // one alert and leaves the old name although the call answers 1, and the last case finds the
    // icon still there and drops it.
    SCOPED_TRACE(c.name);
    winDriverClearMessageBoxes();
    winDriverOnDialog("#980", [&c](HWND d) {
      SetDlgItemTextA(d, TOOLVARIANT_NAME, c.name);
      // The picture is cleared before the colour is picked, as a user would do it; in the
      // cancelled case both must be without effect.
      if (c.dropPicture) SendMessageA(d, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_CLEAR, BN_CLICKED), 0);
      if (c.colour) PickColour(d, 255, 0, 0);
      // Posted and not sent, so that the script has returned before the dialog acts on the button.
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    });
    EXPECT_EQ(ChangeVariant(*f.m, second), c.result);
    EXPECT_STREQ(second->m_name, c.nameAfter);
    // Red 255 ends as 0xFF0000FF: red sits in the low byte, as in a COLORREF, under a high byte of
    // 0xFF.
    EXPECT_EQ(second->m_iconColor, c.colourAfter);
    EXPECT_EQ(icon.IsExistence() != 0, c.iconAfter);
    EXPECT_EQ(winDriverMessageBoxes().size(), c.alerts);
    winDriverClearDialogScripts();
  }
  EXPECT_STREQ(first->m_name, "Ink");
}

TEST(ToolVariant, ExportOfAllGivesEveryVariantItsOwnFile) {
  const std::vector<UCString> names = {UCString("Ink"), UCString("ink"), UCString("Ink"), UCString("Ink 1"), UCString("")};
  // Names are compared without regard to case. "ink" meets "Ink" and becomes "ink 1"; the third
  // name then finds both "Ink" and "Ink 1" taken and becomes "Ink 2"; "Ink 1" is taken too and
  // becomes "Ink 1 1"; the empty name becomes "Variant".
  const std::vector<std::string> files = MakeExportFileNames(names);
  const std::vector<std::string> want = {"Ink", "ink 1", "Ink 2", "Ink 1 1", "Variant"};
  EXPECT_EQ(files, want);

  Packs f;
  const UCFilePath pack = f.At("same.tos");
  ASSERT_EQ(WriteToolPack(f.Group(f.pen)->GetCurrent(), pack), 1);
  int answer = 0;
  ASSERT_EQ(ImportVariantPack(pack, &answer, f.m), 1);
  // The import had made the name unique, so the clash is set up by hand.
  f.Group(f.pen)->GetAt(1)->m_name = f.Group(f.pen)->GetAt(0)->m_name;  // two variants of one name
  // Neither folder of this path is made by the test, so the export has to make them.
  const UCFilePath out = f.At("export/all");
  ASSERT_EQ(ExportVariantsToFolder(*f.m, ToolFourCC("PEN "), out), 1);
  int packs = 0;
  for (const auto &e : std::filesystem::directory_iterator(Native(out))) packs += e.path().extension() == ".tos";
  EXPECT_EQ(packs, 2);
}

TEST(ToolVariant, NewTakesTheDialogsValuesAndLeavesTheCurrentBlockAsItWas) {
  Packs f;
  CToolParamGroup *g = f.Group(f.pen);
  auto *current = static_cast<PackParam *>(g->GetCurrent());
  current->m_name = "Ink";
  current->m_iconColor = 0x112233;
  current->width = 5;
  const UCFilePath path = current->m_path;
  UCFilePath folder;
  current->GetPresetFolder(folder);
  // Only the presets are counted, by their extension.
  const auto files = [&] {
    int n = 0;
    for (const auto &e : std::filesystem::directory_iterator(Native(folder))) n += e.path().extension() == ".tpf";
    return n;
  };
  const int before = files();

  struct Case {
    int button;
    const char *name;  // null: the proposed one
    int made;
    size_t alerts;
  };
  // In order: cancelled, a name already taken with one alert, a fresh name, and the proposed name
  // left as it is. The last two make a variant.
  for (const Case c : {Case{IDCANCEL, "Fresh", 0, 0}, Case{IDOK, "Ink", 0, 1}, Case{IDOK, "Fresh", 1, 0},
                       Case{IDOK, nullptr, 1, 0}}) {
    SCOPED_TRACE(c.name ? c.name : "proposed");
    winDriverClearMessageBoxes();
    std::string proposed;
    // The proposed name is read before the script overwrites it.
    winDriverOnDialog("#980", [&](HWND d) {
      char shown[128] = {};
      GetDlgItemTextA(d, TOOLVARIANT_NAME, shown, sizeof shown);
      proposed = shown;
      if (c.name) SetDlgItemTextA(d, TOOLVARIANT_NAME, c.name);
      PickColour(d, 0, 255, 0);
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    });
    const int count = g->GetCount();
    CToolParam *made = NewVariant(*f.m, current, folder);
    winDriverClearDialogScripts();
    EXPECT_EQ(made != nullptr, c.made != 0);
    EXPECT_EQ(winDriverMessageBoxes().size(), c.alerts);
    // The proposal is the tool's name numbered from 1 (no variant has that name yet).
    ASSERT_GE(proposed.size(), 2u);
    EXPECT_EQ(proposed.substr(proposed.size() - 2), " 1");
    EXPECT_EQ(g->GetCount(), count + c.made);
    // The next four checks hold whether or not a variant was made: the dialog's name and colour
    // must not stay in the block that was copied.
    EXPECT_STREQ(current->m_name, "Ink");
    EXPECT_EQ(current->m_iconColor, 0x112233u);
    EXPECT_EQ(current->m_path, path);
    // A block without variant data has no folder to compare, so the expected one is compared with
    // itself.
    EXPECT_EQ(current->GetVariant() ? current->GetVariant()->folder : folder, folder);
    if (!made) continue;
    EXPECT_STREQ(made->m_name, c.name ? c.name : proposed.c_str());
    EXPECT_EQ(made->m_iconColor, 0xFF00FF00u) << "a picked colour carries the high byte";
    // The settings come from the current block, while name and colour come from the dialog.
    EXPECT_EQ(static_cast<PackParam *>(made)->width, 5);
    EXPECT_FALSE(made->m_path == path);
    EXPECT_TRUE(made->m_path.IsExistence());
  }
  EXPECT_EQ(files(), before + 2) << "a refused or cancelled variant leaves no preset file";

  // A preset folder that cannot take the file: nothing is made and the block keeps its values.
  const std::string kept = Native(folder) + ".kept";
  std::filesystem::rename(Native(folder), kept);
  PutBytes(folder, "not a folder");
  winDriverOnDialog("#980", [](HWND d) {
    SetDlgItemTextA(d, TOOLVARIANT_NAME, "Lost");
    PickColour(d, 255, 0, 0);
    // BN_CLICKED is 0, so the bare IDOK is the same message as the MAKEWPARAM form above.
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(NewVariant(*f.m, current, folder), nullptr);
  winDriverClearDialogScripts();
  EXPECT_STREQ(current->m_name, "Ink");
  EXPECT_EQ(current->m_iconColor, 0x112233u);
  EXPECT_EQ(current->m_path, path);
  std::filesystem::remove(Native(folder));
  std::filesystem::rename(kept, Native(folder));
}

// A manager with the real custom brush, whose blocks have a brush style.
struct BrushVariants {
  QvPatternFolders dirs;
  UCFilePath tools;
  CToolManager *m = new CToolManager;
  CCustombrushTool *brush = new CCustombrushTool;
  BrushVariants() {
    tools = dirs.Path("tool");
    UCFileOperation::CreateFolder2(tools);
    SetToolDataFolderForTests(&tools);
    m->AddTool(brush);
    m->LoadAll();
    m->FinishSetup();
    winDriverClearMessageBoxes();
  }
  ~BrushVariants() {
    delete m;
    SetToolDataFolderForTests(nullptr);
    winDriverClearMessageBoxes();
    winDriverClearDialogScripts();
  }
  CCustombrushToolParam *Current() {
    return dynamic_cast<CCustombrushToolParam *>(m->FindToolParamGroup(brush->GetKindId())->GetCurrent());
  }
};

// The kind rows of a changed variant: 2, 1, 4, 3; of a new one 0, -1, 2, 1, 4, 3.
void ChooseStyle(HWND d, int32_t style, bool isNew) {
  // The list box is driven by row, so the style is looked up by its place: style 4 is row 2 for a
  // changed variant and row 4 for a new one.
  const std::vector<int32_t> rows = isNew ? std::vector<int32_t>{0, -1, 2, 1, 4, 3} : std::vector<int32_t>{2, 1, 4, 3};
  HWND box = GetDlgItem(d, TOOLVARIANT_KIND);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == style) SendMessageA(box, LB_SETCURSEL, i, 0);
  // LB_SETCURSEL sends no notification of its own, so the one a click would cause is sent by hand.
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_KIND, LBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

TEST(ToolVariant, TheCustomBrushAsksItsOwnDialogWithTheBrushStyle) {
  QvPatternFolders::LoadTexts();
  BrushVariants f;
  CCustombrushToolParam *current = f.Current();
  ASSERT_NE(current, nullptr);
  // Given a style other than the one chosen below, so that a change to the wrong block would show.
  current->m_brushStyle = CRasterbrushToolParam::kStylePen;
  UCFilePath folder;
  current->GetPresetFolder(folder);
  int32_t shown = -1;
  winDriverOnDialog("#981", [&](HWND d) {
    // Read before ChooseStyle moves the selection.
    shown = static_cast<int32_t>(SendMessageA(GetDlgItem(d, TOOLVARIANT_KIND), LB_GETCURSEL, 0, 0));
    SetDlgItemTextA(d, TOOLVARIANT_NAME, "Ribbon brush");
    // The last argument picks the longer row list of a new variant; the change further down passes
    // false.
    ChooseStyle(d, CRasterbrushToolParam::kStyleRibbon, true);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  auto *made = dynamic_cast<CCustombrushToolParam *>(NewVariant(*f.m, current, folder));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(shown, 0) << "a new variant starts on the row that keeps the copied kind";
  EXPECT_EQ(made->m_brushStyle, CRasterbrushToolParam::kStyleRibbon) << "read back from the new file";
  EXPECT_EQ(current->m_brushStyle, CRasterbrushToolParam::kStylePen) << "the current block keeps its style";

  winDriverOnDialog("#981", [&](HWND d) {
    ChooseStyle(d, CRasterbrushToolParam::kStyleAirbrush, false);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(ChangeVariant(*f.m, current), 1);
  EXPECT_EQ(current->m_brushStyle, CRasterbrushToolParam::kStyleAirbrush);
}

// The default folder of the file dialogs, the person's documents ("Documents" in the home folder, as no
// desktop names another), pointed into the fixture.
struct DefaultFolder {
  static constexpr const char *kNames[] = {"HOME", "XDG_CONFIG_HOME"};
  // The flag records whether the variable was set at all, so that the destructor can tell an unset
  // one from an empty one.
  std::vector<std::pair<bool, std::string>> kept;
  std::string native;
  explicit DefaultFolder(const std::string &data) : native(data + "/Documents") {
    for (const char *n : kNames) kept.emplace_back(getenv(n) != nullptr, getenv(n) ? getenv(n) : "");
    setenv("HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (data + "/config").c_str(), 1);
    std::filesystem::create_directories(native);
  }
  ~DefaultFolder() {
    for (size_t i = 0; i < kept.size(); ++i) {
      if (kept[i].first) setenv(kNames[i], kept[i].second.c_str(), 1);
      else unsetenv(kNames[i]);
    }
  }
};

// The identifier edt1 is the file name field of the common file dialogs.
std::string NameBox(HWND d) {
  char text[512] = "";
  GetDlgItemTextA(d, edt1, text, sizeof text);
  return text;
}

TEST(ToolVariant, ExportProposesTheUsableNameAndAsksBeforeReplacing) {
  QvPatternFolders::LoadTexts();
  Packs f;
  // ExportVariants is given no tool, so the pen is made the selected one first.
  f.m->SelectTool(f.pen);
  DefaultFolder home(f.dirs.Native("data"));
  CToolParam *param = f.Group(f.pen)->GetCurrent();
  // The slash cannot stand in a file name. The proposal has to replace it, while the name inside
  // the pack must keep it.
  param->m_name = "Wet/Ink";
  std::string proposed, title;
  int prompts = 0;
  // An argument of 0 queues no answer, for a run that expects no question. Name, title and box
  // count are caught inside the script, as the dialog is gone when ExportVariants returns.
  const auto run = [&](int answer) {
    winDriverClearMessageBoxes();
    if (answer) winDriverAnswerMessageBox("", answer);
    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
      proposed = NameBox(d);
      char text[128] = "";
      GetWindowTextA(d, text, sizeof text);
      title = text;
      // Sent and not posted, so the question about replacing has been answered by the time the
      // next line counts the boxes.
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      prompts = static_cast<int>(winDriverMessageBoxes().size());
      // Refused to replace: the dialog stays and is cancelled.
      if (answer == IDNO) SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    const int r = ExportVariants(*f.m, 0);
    winDriverClearDialogScripts();
    return r;
  };
  EXPECT_EQ(run(0), 1);
  EXPECT_EQ(proposed.find('/'), std::string::npos) << proposed;
  ASSERT_GT(proposed.size(), 4u);
  EXPECT_EQ(proposed.substr(proposed.size() - 4), ".tos");
  EXPECT_EQ(title, "Export Tool Variants");
  const std::string written = home.native + "/" + proposed;
  ASSERT_TRUE(std::filesystem::exists(written));
  {
    CToolMaterialFileAccess r(f.m);
    ASSERT_EQ(r.Read(UCFilePath(written.c_str())), 1);
    EXPECT_STREQ(r.GetVariantName(), "Wet/Ink");
  }
  // A file of that name is replaced only on Yes.
  PutBytes(UCFilePath(written.c_str()), "old");
  // Answered No, the dialog stays open, so the script cancels it and the export answers 0.
  EXPECT_EQ(run(IDNO), 0);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(Bytes(UCFilePath(written.c_str())), "old");
  EXPECT_EQ(run(IDYES), 1);
  EXPECT_NE(Bytes(UCFilePath(written.c_str())), "old");
}

TEST(ToolVariant, ExportOfAllWritesIntoTheChosenFolderAndSaysSo) {
  QvPatternFolders::LoadTexts();
  Packs f;
  f.m->SelectTool(f.pen);
  DefaultFolder home(f.dirs.Native("data"));
  const UCFilePath pack = f.At("same.tos");
  ASSERT_EQ(WriteToolPack(f.Group(f.pen)->GetCurrent(), pack), 1);
  int answer = 0;
  ASSERT_EQ(ImportVariantPack(pack, &answer, f.m), 1);
  f.m->SelectTool(f.pen);
  const std::string chosen = f.dirs.Native("out");
  std::filesystem::create_directories(chosen);
  std::string title;
  winDriverOnDialog(QV_BROWSEFOLDER_TEMPLATE, [&](HWND d) {
    char text[128] = "";
    GetDlgItemTextA(d, QV_BFF_TITLE, text, sizeof text);
    title = text;
    // With TRUE as its first argument the message takes the folder as a path string instead of an
    // item list.
    SendMessageA(d, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(chosen.c_str()));
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  winDriverClearMessageBoxes();
  EXPECT_EQ(ExportVariants(*f.m, 1), 1);
  winDriverClearDialogScripts();
  EXPECT_EQ(title, "Export Tool Variants");
  int packs = 0;
  for (const auto &e : std::filesystem::directory_iterator(chosen)) packs += e.path().extension() == ".tos";
  EXPECT_EQ(packs, 2);
  // One box reports the end of a successful export.
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u) << "done";

  // A pack that cannot be written is shown as the error, not as done.
  const std::string blocked = chosen + "/" + MakeExportFileNames({f.Group(f.pen)->GetAt(0)->m_name})[0] + ".tos";
  std::filesystem::remove(blocked);
  // A folder now has the name of the first pack, so the finished file cannot be moved there.
  std::filesystem::create_directories(blocked);
  winDriverOnDialog(QV_BROWSEFOLDER_TEMPLATE, [&](HWND d) {
    SendMessageA(d, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(chosen.c_str()));
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  winDriverClearMessageBoxes();
  EXPECT_EQ(ExportVariants(*f.m, 1), 0);
  winDriverClearDialogScripts();
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
  // One box again, but its text must not be the one that reports success.
  EXPECT_EQ(winDriverMessageBoxes()[0].text.find("exported"), std::string::npos) << winDriverMessageBoxes()[0].text;
}

TEST(ToolVariant, ImportTakesEveryChosenPackWithOneAnswer) {
  QvPatternFolders::LoadTexts();
  Packs f;
  f.m->SelectTool(f.pen);
  DefaultFolder home(f.dirs.Native("data"));
  CToolParam *param = f.Group(f.pen)->GetCurrent();
  param->m_name = "Soft";
  // Two packs of one variant in the default folder, so both carry the name "Soft". The rename
  // after it frees that name for the first import.
  for (const char *n : {"a.tos", "b.tos"}) ASSERT_EQ(WriteToolPack(param, UCFilePath((home.native + "/" + n).c_str())), 1);
  param->m_name = "Original";
  std::string title;
  winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
    char text[128] = "";
    GetWindowTextA(d, text, sizeof text);
    title = text;
    // Several files are entered the way the dialog lists a multiple choice: each name in quotes,
    // with a space between.
    SetDlgItemTextA(d, edt1, "\"a.tos\" \"b.tos\"");
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  // The 0 is also what the cancelled import below gives, so it is the count of variants that tells
  // the two apart.
  EXPECT_EQ(ImportVariantPacks(*f.m), 0);
  winDriverClearDialogScripts();
  EXPECT_EQ(title, "Import Tool Packs");
  CToolParamGroup *g = f.Group(f.pen);
  ASSERT_EQ(g->GetCount(), 3);
  // The packs are taken in the order of the list, so the second one gets the number.
  EXPECT_STREQ(g->GetAt(1)->m_name, "Soft");
  EXPECT_STREQ(g->GetAt(2)->m_name, "Soft 1");
  EXPECT_TRUE(winDriverMessageBoxes().empty());

  // Cancelled: nothing is imported.
  winDriverAnswerDialog(QV_FILEDIALOG_TEMPLATE, IDCANCEL);
  EXPECT_EQ(ImportVariantPacks(*f.m), 0);
  winDriverClearDialogScripts();
  EXPECT_EQ(g->GetCount(), 3);
}

// A JPEG picture of one colour (0x00BBGGRR).
void WriteJpeg(const UCFilePath &path, int width, int height, uint32_t colour) {
  // The picture is owned here and freed once the file has been written.
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(24);
  image->Create(ucGetVirtualMemory(), width, height, 600);
  image->RectFill(UCRect(0, 0, width, height), 0, colour);
  qvOffscreenToJPEG(path, 0, image, 100);
  UCVOffscreen::DeleteOffscreen(image);
}

// The bounds leave room for what JPEG compression does to a pure colour: red above 200, green and
// blue below 60. Red is the low byte, and the picture stays locked while the pixel is read.
bool Reddish(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  const uint32_t c = image->Get24BitColor();
  return (c & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && ((c >> 16) & 0xFF) < 60;
}

TEST(ToolPack, APreviewWithoutAStrokeShowsTheIconPictureCentred) {
  // The pen's block is neither a brush nor a shape block, so CreatePreview makes no stroke and
  // goes on to the icon file.
  Packs f;
  const UCFilePath pack = f.At("icon.tos"), jpeg = f.At("icon.jpg");
  WriteJpeg(jpeg, 40, 20, 0x0000FF);
  PackFields fields;
  fields.preset = f.Preset(f.pen);
  fields.icons = 1;
  WritePack(pack, fields);
  // The pack's icon section holds test bytes: put the picture in its place.
  CToolMaterialFileAccess r(f.m);
  ASSERT_EQ(r.Read(pack), 1);
  // Writes over the reader's own temporary icon; the target is the first argument. The reader
  // still deletes the file, so the count at the end includes it.
  UCFilePath::CopyFileA(r.GetIconFile(), jpeg, 0);
  struct Case {
    int width, height;
    int inX, inY, outX, outY;  // a point on the picture and one beside it
  };
  for (const Case &c : {Case{58, 58, 29, 29, 5, 5},     // at its own size in the middle: (9, 19) to (49, 39)
                        Case{20, 20, 10, 10, 10, 2}}) {  // halved to 20 by 10 at (0, 5)
    SCOPED_TRACE(c.width);
    UCVOffscreen *preview = r.CreatePreview(c.width, c.height);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetBitCount(), 24);
    EXPECT_EQ(preview->GetWidth(), c.width);
    EXPECT_EQ(preview->GetHeight(), c.height);
    // One point inside the expected rectangle and one outside it settle both place and size: an
    // icon that was stretched or drawn in the corner would fail one of them.
    EXPECT_TRUE(Reddish(preview, c.inX, c.inY));
    EXPECT_FALSE(Reddish(preview, c.outX, c.outY));
    UCVOffscreen::DeleteOffscreen(preview);
  }

  // Without an icon the picture is still made; a preset that does not load gives none.
  fields.icons = 0;
  WritePack(pack, fields);
  UCString name;
  int tool = 0;
  // With no icon file the picture holds the tool's own icon, or stays as created when the tool has
  // none. Either way there is a picture of the size asked for.
  UCVOffscreen *plain = ReadToolPackPreview(pack, 58, 58, &name, &tool, f.m);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetBitCount(), 24);
  UCVOffscreen::DeleteOffscreen(plain);
  EXPECT_STREQ(name, "Ink");
  EXPECT_EQ(static_cast<uint32_t>(tool), ToolFourCC("PEN "));
  fields.preset = "\x01 not a preset";
  WritePack(pack, fields);
  EXPECT_EQ(ReadToolPackPreview(pack, 58, 58, nullptr, nullptr, f.m), nullptr);
  // An existing file, refused for its extension alone.
  EXPECT_EQ(ReadToolPackPreview(f.At("icon.jpg"), 58, 58, nullptr, nullptr, f.m), nullptr);
  EXPECT_EQ(TempPackFiles(), 2) << "only the reader still open keeps its files";
}

TEST(ToolVariant, ANewVariantsPictureBecomesItsIconWithin128) {
  Packs f;
  QVTestMain main;
  QVFPIManager plugins;
  // The picture chosen in the dialog is read through the plug-in manager, so a JPEG module has to
  // be there.
  plugins.AddModule(QVFPICreateJPEGModule());
  main->m_fpiManager = &plugins;
  const UCFilePath picture = f.At("wide.jpg");
  WriteJpeg(picture, 300, 150, 0x0000FF);
  CToolParam *current = f.Group(f.pen)->GetCurrent();
  UCFilePath folder;
  current->GetPresetFolder(folder);
  winDriverOnDialog("#980", [&](HWND d) {
    SetDlgItemTextA(d, TOOLVARIANT_NAME, "Pictured");
    // Registered inside the first script, as the file dialog opens from a button of the variant
    // dialog. The click is sent, so the picture has been chosen before OK is posted.
    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND files) {
      SetDlgItemTextA(files, edt1, static_cast<const char *>(picture));
      SendMessageA(files, WM_COMMAND, IDOK, 0);
    });
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(TOOLVARIANT_IMAGE, BN_CLICKED), 0);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  CToolParam *made = NewVariant(*f.m, current, folder);
  winDriverClearDialogScripts();
  // Detached by hand, because plugins is destroyed before main and would leave a dangling pointer
  // in it.
  main->m_fpiManager = nullptr;
  ASSERT_NE(made, nullptr);
  UCFilePath icon = made->m_path;
  icon.ChangeExtension("jpg");
  EXPECT_EQ(made->m_thumbnailPath, icon);
  UCVOffscreen *read = qvJPEGToOffscreen(icon, 0, nullptr);
  ASSERT_NE(read, nullptr);
  // Fitted into 128 by 128 with its proportions: 128 by 64 in the middle.
  EXPECT_EQ(read->GetWidth(), 128);
  EXPECT_EQ(read->GetHeight(), 128);
  EXPECT_TRUE(Reddish(read, 64, 64));
  // The picture is 64 high in the middle of 128, so it covers rows 32 to 95 and row 20 lies above
  // it.
  EXPECT_FALSE(Reddish(read, 64, 20));
  UCVOffscreen::DeleteOffscreen(read);
  EXPECT_TRUE(current->m_thumbnailPath.IsEmpty()) << "the current variant keeps its own icon";
}

// The columns of the picture that hold ink (24 bits on white).
int InkedColumns(UCVOffscreen *image) {
  UCVOffscreenAutoLock lock(image, 0);
  int columns = 0;
  for (int x = 0; x < image->GetWidth(); ++x) {
    bool ink = false;
    for (int y = 0; y < image->GetHeight() && !ink; ++y) {
      image->MoveCursor(x, y);
      ink = (image->Get24BitColor() & 0xFF) < 128;
    }
    columns += ink;
  }
  return columns;
}

TEST(ToolPack, ABrushPackPreviewIsItsStrokeOrAtSmallSizesOneStamp) {
  BrushVariants f;
  const UCFilePath pack = f.dirs.Path("brush.tos");
  ASSERT_EQ(WriteToolPack(f.Current(), pack), 1);
  CToolMaterialFileAccess r(f.m);
  ASSERT_EQ(r.Read(pack), 1);
  // Wider than 70 pixels, so a stroke is drawn; the 58 of the next call is below that limit and
  // gives a stamp. Both come from one Read, since CreatePreview leaves the unpacked files in
  // place.
  UCVOffscreen *stroke = r.CreatePreview(100, 40);
  UCVOffscreen *stamp = r.CreatePreview(58, 58);
  ASSERT_NE(stroke, nullptr);
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stroke->GetBitCount(), 24);
  EXPECT_GT(InkedColumns(stroke), 50) << "a stroke across the picture";
  const int dab = InkedColumns(stamp);
  EXPECT_GT(dab, 0);
  // Half of the 58 columns: a stroke across the picture would ink more.
  EXPECT_LT(dab, 29) << "one stamp in the middle";
  UCVOffscreen::DeleteOffscreen(stroke);
  UCVOffscreen::DeleteOffscreen(stamp);
}

TEST(ToolPack, ACustomBrushWithAThreePatternSetRoundTripsIntoAnEmptyUserFolder) {
  BrushVariants f;
  SetUserBrushPatternFolderForTests(static_cast<const char *>(f.dirs.Folder("patterns")));
  f.dirs.Folder("source/Leaves");
  std::vector<UCFilePath> tips;
  // Distinct names let the end of the test check that the three patterns kept their order.
  for (int i = 0; i < 3; ++i)
    tips.push_back(f.dirs.Tip("source/Leaves/000" + std::to_string(i + 1) + ".brp", ("Leaf " + std::to_string(i)).c_str()));
  CCustombrushToolParam *brush = f.Current();
  ASSERT_NE(brush, nullptr);
  CBrushPatternParam *patterns = brush->m_shape.GetPatternParam();
  ASSERT_NE(patterns, nullptr);
  ASSERT_TRUE(patterns->LoadPatterns(tips, 1));
  // Any mode but 0 is written as a whole set; with 0 the pack would be marked as a single pattern
  // and go to the default folder.
  patterns->m_mode = 1;
  // The writer turns the slash into a backslash and CorrectPackSetPath turns it back, so the
  // installed block must show this same path.
  patterns->m_setPath = "Leaves/Leaves.pff";
  patterns->m_displayName = "Leaves";
  brush->m_name = "Leafy";
  brush->m_brushStyle = CRasterbrushToolParam::kStyleRibbon;
  const UCFilePath pack = f.dirs.Path("leafy.tos");
  ASSERT_EQ(WriteToolPack(brush, pack), 1);
  // The writer has to lower its flag again once the pack is done.
  EXPECT_EQ(patterns->m_packWriting, 0);

  brush->m_name = "Original";
  // The user's folder is empty, so the question whether to install is the only one.
  winDriverAnswerMessageBox("", IDYES);
  int answer = 0;
  ASSERT_EQ(ImportVariantPack(pack, &answer, f.m), 1);
  SetUserBrushPatternFolderForTests(nullptr);
  CCustombrushToolParam *added = f.Current();
  ASSERT_NE(added, brush);
  EXPECT_STREQ(added->m_name, "Leafy");
  EXPECT_EQ(added->m_brushStyle, CRasterbrushToolParam::kStyleRibbon);
  // The installer numbers the copies itself, from 1 in the new folder.
  EXPECT_EQ(f.dirs.ListedNames("patterns/Leaves/Leaves.pff"), (std::vector<std::string>{"0001.brp", "0002.brp", "0003.brp"}));
  CBrushPatternParam *installed = added->m_shape.GetPatternParam();
  ASSERT_NE(installed, nullptr);
  EXPECT_STREQ(installed->m_setPath, "Leaves/Leaves.pff");
  ASSERT_EQ(installed->GetCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(installed->GetAt(i)->GetName(), ("Leaf " + std::to_string(i)).c_str());
}

}  // namespace
