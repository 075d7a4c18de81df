/*
 * Runs CUserEnvironment and CInitialFolder against real folders and checks both their getters and
 * what is left on disk. Apart from the text-id test at the end, a test makes a ShellHome first,
 * builds a TestEnvironment on it and calls Init before it reads a path. What must be there at the
 * start, such as stale temporary files or an older edition's settings, is written before that
 * Init. A second object on the same home stands for the next program start. Expected paths are
 * native ones, so the two helpers below convert between them and UCFilePath.
 */
#include "app/shell/userenvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "app/shell/testsupport/shellhome.h"
#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucregkey.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulfile.h"

namespace fs = std::filesystem;

namespace {

// A failed conversion is recorded but does not stop the test, and the text is returned as it
// stands. ASSERT_TRUE would not compile here, because it needs a function that returns void.
std::string native(const UCFilePath &p) {
  std::string n;
  EXPECT_TRUE(ulPathToNative(p, n));
  return n;
}

// The opposite way, for handing a file made through std::filesystem to the environment. The result
// goes through the same conversion as the program's paths, so the two can be compared as text.
UCFilePath cp932(const std::string &nativePath) {
  std::string p;
  EXPECT_TRUE(ulPathFromNative(nativePath.c_str(), p));
  return UCFilePath(p.c_str());
}

// Relative to home.Root(), hence the leading slash. The name is partly Japanese, so tests that
// compare user data paths also exercise the conversion of non-ASCII names.
const std::string kUserData = "/data/Quillvessel/Quillvessel Ver4 設定";

TEST(UserEnvironment, InitMakesTheTreeAndMarksAFirstStart) {
  ShellHome home;
  // One leftover lies in a sub-folder and one directly in the temporary folder: Init must clear
  // both and still keep the folder itself, which the is_empty check below relies on.
  ShellHome::WriteFile(home.Tmp() + "/VORMAK/Quillvessel/Sprig/4.0/old/leftover", "x");
  ShellHome::WriteFile(home.Tmp() + "/VORMAK/Quillvessel/Sprig/4.0/stale", "x");
  {
    // The block destroys the first environment before the second one starts on the same home, as
    // two program runs in a row would.
    TestEnvironment env(home);
    // 7 is INIT_PREFERENCE, INIT_USERDATA and INIT_TEMP together (1 + 2 + 4).
    env.Init(7);
    EXPECT_EQ(native(env.GetSettingsRoot()), home.Config() + "/VORMAK/Quillvessel/Sprig/4.0");
    EXPECT_TRUE(fs::is_directory(home.Config() + "/VORMAK/Quillvessel/Sprig/4.0/Preference"));
    EXPECT_EQ(native(env.GetCommonFolder()), home.Config() + "/VORMAK/Quillvessel/Common");
    EXPECT_TRUE(fs::is_directory(native(env.GetCommonFolder())));
    EXPECT_EQ(env.IsPreferenceCreated(), 1);
    EXPECT_EQ(native(env.GetUserDataFolder()), home.Root() + kUserData);
    EXPECT_TRUE(fs::is_directory(home.Root() + kUserData));
    EXPECT_EQ(native(env.GetPlugInFolder()), home.Root() + "/prog/PlugIn");
    EXPECT_EQ(native(env.GetCMYKProfileFolder()), home.Root() + "/prog/ICCProfiles/CMYKProfiles");
    EXPECT_EQ(native(env.GetRGBProfileFolder()), home.Root() + "/prog/ICCProfiles/RGBProfiles");
    EXPECT_EQ(native(env.GetTempFolder()), home.Tmp() + "/VORMAK/Quillvessel/Sprig/4.0");
    EXPECT_TRUE(fs::is_empty(home.Tmp() + "/VORMAK/Quillvessel/Sprig/4.0"));
    // No "Settings.ini" and no tool, page or thumbnail folders: every reset choice is offered.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(env.GetResetChoice(i), 1) << i;
  }
  // With Tool there, the next Init clears choice 0, while choice 1 stays on because no Page folder
  // was made. The preference folder is left from the first run, so it no longer counts as created.
  fs::create_directories(home.Root() + kUserData + "/Tool");
  TestEnvironment again(home);
  again.Init(7);
  EXPECT_EQ(again.IsPreferenceCreated(), 0);
  EXPECT_EQ(again.GetResetChoice(0), 0);
  EXPECT_EQ(again.GetResetChoice(1), 1);
}

TEST(UserEnvironment, SettingsIniIsWrittenOnceWithWindowsLineEnds) {
  ShellHome home;
  TestEnvironment env(home);
  env.Init(7);
  ASSERT_EQ(env.WriteSettingsIni(), 1);
  const std::string path = home.Root() + kUserData + "/Settings.ini";
  const std::string text = ShellHome::ReadFile(path);
  // Everything up to the date is known beforehand and compared exactly; the date depends on the
  // clock and is matched by its pattern.
  const std::string head = "[Initialize]\r\nproduct=Quillvessel Sprig\r\nversion=4.0\r\npath=" + home.Root() +
                           "/prog/bin/sprig\r\ndate=";
  // Must be an ASSERT: with a text shorter than head, the substr calls below would throw.
  ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
  // regex_match has to cover the whole rest, so this also checks that no line end follows the
  // date.
  EXPECT_TRUE(std::regex_match(text.substr(head.size()), std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)")))
      << text.substr(head.size());
  // Replaces the content by a marker. The second call must report success and leave the marker
  // alone: a file that exists is never rewritten.
  ShellHome::WriteFile(path, "kept");
  EXPECT_EQ(env.WriteSettingsIni(), 1);
  EXPECT_EQ(ShellHome::ReadFile(path), "kept");
}

TEST(UserEnvironment, RecentPathsKeepTenNewestFirst) {
  ShellHome home;
  TestEnvironment env(home);
  env.Init(7);
  std::vector<UCFilePath> docs;
  for (int i = 0; i < 12; ++i) {
    const std::string p = home.Root() + "/docs/d" + std::to_string(i) + ".qst";
    ShellHome::WriteFile(p, "x");
    docs.push_back(cp932(p));
  }
  // Eleven paths for ten places: d0, the oldest, drops out, and the list runs from d10 down to d1,
  // so index i holds docs[10 - i].
  for (int i = 0; i < 11; ++i) env.AddRecentPath(docs[i]);
  ASSERT_EQ(env.GetRecentPathCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(env.GetRecentPath(i), docs[10 - i]) << i;
  // d8 stands at index 2 (d10, d9, d8). Adding it again moves it to the front without a second
  // entry: d8, d10, d9, d7, and the count stays 10.
  env.AddRecentPath(docs[8]);  // the third
  ASSERT_EQ(env.GetRecentPathCount(), 10);
  EXPECT_STREQ(env.GetRecentPath(0), docs[8]);
  EXPECT_STREQ(env.GetRecentPath(1), docs[10]);
  EXPECT_STREQ(env.GetRecentPath(2), docs[9]);
  EXPECT_STREQ(env.GetRecentPath(3), docs[7]);

  // Paths that differ only in letter case are two documents here.
  const std::string upper = home.Root() + "/docs/D0.qst";
  ShellHome::WriteFile(upper, "x");
  env.AddRecentPath(cp932(upper));
  EXPECT_STREQ(env.GetRecentPath(0), cp932(upper));
  EXPECT_STRNE(env.GetRecentPath(1), cp932(upper));

  env.RemoveRecentPath(0);
  // An index past the end is ignored. From ten entries only the first removal counts, which leaves
  // nine.
  env.RemoveRecentPath(99);
  EXPECT_EQ(env.GetRecentPathCount(), 9);
}

TEST(UserEnvironment, RecentPathsAreStoredAtEvenNumbers) {
  ShellHome home;
  TestEnvironment env(home);
  env.Init(7);
  for (int i = 0; i < 3; ++i) {
    const std::string p = home.Root() + "/docs/d" + std::to_string(i);
    ShellHome::WriteFile(p, "x");
    env.AddRecentPath(cp932(p));
  }
  ASSERT_EQ(env.SavePaths(), 1);
  UCRegKey key;
  // The key is spelled out here rather than built by MakeRegKeyPath, so the test pins the stored
  // name itself.
  ASSERT_TRUE(key.Open(env.GetPreferenceFolder(), "Data\\AppPath", UCRegKey::kRead));
  int32_t count = 0;
  EXPECT_TRUE(key.GetValue(count, "RecentPathCount"));
  EXPECT_EQ(count, 3);
  UCFilePath p;
  // Entry i is stored under the number 2 * i, so three paths take 0, 2 and 4. Odd numbers stay
  // unused, and 6 would be a fourth path.
  for (const char *name : {"RecentPath0", "RecentPath2", "RecentPath4"}) EXPECT_TRUE(key.GetValue(p, name)) << name;
  for (const char *name : {"RecentPath1", "RecentPath3", "RecentPath6"}) EXPECT_FALSE(key.GetValue(p, name)) << name;
  EXPECT_TRUE(key.GetValue(p, "UserDataPath"));
  EXPECT_STREQ(p, env.GetUserDataFolder());
}

// The list is written straight into the settings, since AddRecentPath and SavePaths could not
// produce more than ten entries or a gap. With the gap at 3, RecentPath6 is absent: entries 0 to 2
// load, and 4 and 5 are not reached although they are stored. With the file of entry 1 gone,
// loading goes on past it and keeps d0, d2 and d3.
TEST(UserEnvironment, LoadingKeepsTheFirstTenExistingPathsAndStopsAtAGap) {
  struct Case {
    const char *what;
    int stored;
    int gapAt;      // -1: none
    int missingAt;  // -1: every file exists
    int expected;
  } cases[] = {
      {"twelve stored", 12, -1, -1, 10},
      {"a missing value ends the list", 6, 3, -1, 3},
      {"a gone file is dropped", 4, -1, 1, 3},
  };
  for (const Case &c : cases) {
    ShellHome home;
    TestEnvironment env(home);
    env.Init(7);
    {
      UCRegKey key;
      // MakeRegKeyPath answers with a shared text that its next call overwrites, so it is passed
      // on directly and not kept.
      ASSERT_TRUE(key.Open(env.GetPreferenceFolder(), MakeRegKeyPath("Data", "AppPath"), UCRegKey::kWrite));
      key.SetValue(static_cast<int32_t>(c.stored), "RecentPathCount");
      for (int i = 0; i < c.stored; ++i) {
        const std::string p = home.Root() + "/docs/d" + std::to_string(i);
        if (i != c.missingAt) ShellHome::WriteFile(p, "x");
        UCString name;
        name.Format("RecentPath%d", 2 * i);
        if (i != c.gapAt) key.SetValue(cp932(p), name);
      }
      // The key is closed before another environment reads the same settings.
      key.Close();
    }
    TestEnvironment loaded(home);
    loaded.Init(7);
    ASSERT_EQ(loaded.LoadPaths(), 1);
    EXPECT_EQ(loaded.GetRecentPathCount(), c.expected) << c.what;
    // d0 is neither the gap nor the missing file in any case, so it must come first: loading keeps
    // the stored order.
    EXPECT_EQ(native(loaded.GetRecentPath(0)), home.Root() + "/docs/d0") << c.what;
  }
}

TEST(UserEnvironment, FactoryAndUserDataPaths) {
  ShellHome home;
  TestEnvironment env(home);
  env.Init(7);
  UCFilePath p;
  EXPECT_EQ(native(env.GetSystemDataPath(p, UE_BALLOONMATERIAL)), home.Root() + "/prog/Settings/Material/フキダシ素材");
  // This kind has no factory folder of its own and gets the settings folder itself. The next check
  // shows that asking for a factory path creates nothing.
  EXPECT_EQ(native(env.GetSystemDataPath(p, UE_TONERECORD)), home.Root() + "/prog/Settings");
  EXPECT_FALSE(fs::exists(home.Root() + "/prog/Settings"));
  EXPECT_EQ(native(env.GetUserDataPath(p, UE_BRUSHPATTERN, 1)), home.Root() + kUserData + "/BrushPattern");
  EXPECT_TRUE(fs::is_directory(native(p)));
  // Likewise for 3D data on the user's side: the answer is the user data folder, with no
  // sub-folder added.
  EXPECT_EQ(native(env.GetUserDataPath(p, UE_3DDATA, 0)), home.Root() + kUserData);
  // This home holds no older edition, so there is no old data for any of these kinds.
  for (uint32_t kind : {UE_MATERIAL, UE_TONE, UE_3DDATA}) EXPECT_EQ(env.GetOldVersionDataPath(p, kind), 0) << kind;
}

// The first edition whose Preference folder exists settles the search, whatever its settings hold.
// In the second case VO lacks the value, and Zel is not tried although its value is good.
TEST(UserEnvironment, TheFirstOlderEditionWithSettingsDecides) {
  struct Edition {
    const char *name;
    const char *value;  // null: the settings file lacks the value; "-": no settings file
  };
  struct Case {
    const char *what;
    std::vector<Edition> editions;
    const char *expected;  // the edition whose data is found, or null
  } cases[] = {
      {"the first one found", {{"Zel", "Zel"}, {"Sprig", "Sprig"}}, "data-Zel"},
      {"a missing value ends the search", {{"VO", nullptr}, {"Zel", "Zel"}}, nullptr},
      {"a missing file ends it too", {{"VO", "-"}, {"Sprig", "Sprig"}}, nullptr},
      {"a stored Windows form", {{"Sprig", "win"}}, "data-win"},
  };
  for (const Case &c : cases) {
    ShellHome home;
    for (const Edition &e : c.editions) {
      const std::string folder = home.Config() + "/VORMAK/Quillvessel/" + e.name + "/3.0/Preference";
      fs::create_directories(folder);
      // The Preference folder has been made by now, so this edition is found but has no settings
      // file.
      if (e.value && std::string(e.value) == "-") continue;
      UCPreferenceFile file;
      ASSERT_TRUE(file.OpenPreferenceFile(1, cp932(folder + "/Quillvessel.pff")));
      // An unrelated value, so that the file has content even in the case where the data folder's
      // value is left out.
      file.SetPreferenceFile("PrefOtherToolAlign", int32_t(1));
      if (e.value) {
        const std::string data = home.Root() + "/data-" + e.value;
        fs::create_directories(data + "/Tone");
        // The Windows form puts a drive before the path and turns the slashes round. The
        // environment must undo both, as the expected folder is the plain native one.
        std::string stored = std::string(e.value) == "win" ? "D:" + data : data;
        if (std::string(e.value) == "win")
          for (char &ch : stored)
            if (ch == '/') ch = '\\';
        file.SetPreferenceFile("PrefOtherDataFolderPath", stored.c_str());
      }
      file.ClosePreferenceFile();
    }
    // Built only now, because Init itself looks for the older editions.
    TestEnvironment env(home);
    env.Init(7);
    UCFilePath p;
    if (!c.expected) {
      EXPECT_TRUE(env.GetOldDataFolder().IsEmpty()) << c.what;
      EXPECT_EQ(env.GetOldVersionDataPath(p, UE_TONE), 0) << c.what;
      continue;
    }
    EXPECT_EQ(native(env.GetOldDataFolder()), home.Root() + "/" + c.expected) << c.what;
    EXPECT_EQ(env.GetOldVersionDataPath(p, UE_TONE), 1) << c.what;
    EXPECT_EQ(native(p), home.Root() + "/" + c.expected + "/Tone") << c.what;
    // Only Tone was made in the old data, so Material answers 0. UE_THUMB answers 1 all the same:
    // a 1 does not prove that a folder named after the kind exists.
    EXPECT_EQ(env.GetOldVersionDataPath(p, UE_MATERIAL), 0) << c.what;
    EXPECT_EQ(env.GetOldVersionDataPath(p, UE_THUMB), 1) << c.what;
  }
}

// In the table U stands for the user data folder and P for the preference folder. Choices 0 to 2
// each remove one folder (Tool, Page, Thumb) together with Settings.ini; choice 3 removes the
// stored preferences, link.pff and the recent paths, but keeps Settings.ini.
TEST(UserEnvironment, EachResetChoiceDeletesItsPartIntoTheTrash) {
  struct Case {
    int choices[4];
    std::vector<std::string> gone;
    std::vector<std::string> kept;
  } cases[] = {
      {{0, 0, 0, 1}, {"P/Data", "P/PrefInfo", "U/link.pff"}, {"U/Settings.ini", "U/Tool", "U/Page", "U/Thumb"}},
      {{1, 0, 0, 0}, {"U/Tool", "U/Settings.ini"}, {"U/Page", "U/Thumb", "P/Data", "U/link.pff"}},
      {{0, 1, 0, 0}, {"U/Page", "U/Settings.ini"}, {"U/Tool", "U/Thumb"}},
      {{0, 0, 1, 0}, {"U/Thumb", "U/Settings.ini"}, {"U/Tool", "U/Page"}},
  };
  for (const Case &c : cases) {
    ShellHome home;
    TestEnvironment env(home);
    env.Init(7);
    const std::string u = native(env.GetUserDataFolder()), pref = native(env.GetPreferenceFolder());
    // Swaps the leading letter for the real folder: "U/Tool" becomes u + "/Tool".
    auto full = [&](const std::string &s) { return (s[0] == 'U' ? u : pref) + s.substr(1); };
    for (const char *f : {"U/Tool/a", "U/Page/a", "U/Thumb/a", "P/Data/AppPath/pref.pff", "P/PrefInfo/pref.pff"})
      ShellHome::WriteFile(full(f), "x");
    ShellHome::WriteFile(u + "/link.pff", "x");
    ASSERT_EQ(env.WriteSettingsIni(), 1);
    const std::string doc = home.Root() + "/d";
    ShellHome::WriteFile(doc, "x");
    env.AddRecentPath(cp932(doc));
    // All four are set, zeros included, because Init on a fresh home has switched every choice on.
    for (int i = 0; i < 4; ++i) env.SetResetChoice(i, c.choices[i]);
    env.ResetUserData();
    for (const std::string &g : c.gone) EXPECT_FALSE(fs::exists(full(g))) << g;
    for (const std::string &k : c.kept) EXPECT_TRUE(fs::exists(full(k))) << k;
    EXPECT_EQ(env.GetRecentPathCount(), c.choices[3] ? 0 : 1);
    // Folders go to the trash; single files are deleted for good.
    for (const std::string &g : c.gone) {
      // A dot in the name marks a single file (link.pff, Settings.ini), which does not reach the
      // trash.
      if (g.find('.') != std::string::npos) continue;
      const std::string name = fs::path(g).filename().string();
      EXPECT_TRUE(fs::exists(home.Data() + "/Trash/files/" + name)) << g;
    }
  }
}

TEST(InitialFolder, StartsPerKindAndWritesOnlyAChange) {
  ShellHome home;
  fs::create_directories(home.Root() + "/prog/Settings/3dデータ");
  TestEnvironment env(home);
  env.Init(7);
  {
    // Neither object in this block is changed, so their destruction must write nothing; the check
    // after the block looks for the settings folder that a write would have made.
    CInitialFolder import3d(CInitialFolder::IMPORT_3DLT, env);
    EXPECT_EQ(native(import3d.GetPath()), home.Root() + "/prog/Settings/3dデータ");
    EXPECT_EQ(import3d.SetDefault(), 1);
    CInitialFolder open(CInitialFolder::OPEN_DOCUMENT, env);
    EXPECT_EQ(native(open.GetPath()), home.Documents());
    EXPECT_EQ(open.GetFilterIndex(), 1);
    EXPECT_EQ(open.SetDefault(), 0);
  }
  EXPECT_FALSE(fs::exists(native(env.GetPreferenceFolder()) + "/InitialFolder"));
  {
    CInitialFolder save(CInitialFolder::SAVE_PAGE, env);
    save.SetPath(cp932(home.Root() + "/pages"));
    // SetFilterIndex just sets the member and Save is not called here, so the 3 read back below
    // shows that the destructor stores the change.
    save.SetFilterIndex(3);
  }
  CInitialFolder again(CInitialFolder::SAVE_PAGE, env);
  EXPECT_EQ(native(again.GetPath()), home.Root() + "/pages");
  EXPECT_EQ(again.GetFilterIndex(), 3);
  // A path that comes from the settings does not count as a changed folder.
  EXPECT_EQ(again.IsFolderChanged(), 0);
  // 8 is one past GENERAL, the last kind, and yields an empty name rather than a null pointer.
  EXPECT_STREQ(CInitialFolder::KindName(8), "");
  EXPECT_STREQ(MakeRegKeyPath("InitialFolder", CInitialFolder::KindName(5)), "InitialFolder\\Import3DLT");
}

TEST(UserEnvironment, ResetChoiceTexts) {
  // Indexed by the reset choice; the ids follow no order, so they cannot be computed from the
  // choice.
  const int expected[] = {1551, 1554, 1560, 1550};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ResetChoiceTextId(i), expected[i]);
  EXPECT_EQ(ResetChoiceTextId(4), -1);
  EXPECT_EQ(ResetChoiceTextId(-1), -1);
}

}  // namespace
