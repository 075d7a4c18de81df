/*
 * Runs the pattern choice of a brush through real files: folder listings, set files, presets and
 * the copies beside them. Each fixture test gets a temporary tree with a "user" and an "installed"
 * folder set as the pattern folders, so set paths come out short, such as "Inks". Presets are
 * written by one object and loaded by another, which leaves the file as the only link between
 * them. Several tests then call ClearDeletingCopies and look at the disk to see which files are
 * still there.
 */
#include "app/tools/brushpatternparam.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/controls/testsupport/patternfolders.h"
#include "app/tools/brushpattern.h"
#include "app/tools/patternset.h"
#include "common/pref/ucpreferencefile.h"

namespace {

class Patterns : public ::testing::Test {
 protected:
  // The two folders must exist before any test asks SetSetPath about paths below them.
  Patterns() {
    dir.Folder("user");
    dir.Folder("installed");
    SetUserBrushPatternFolderForTests(dir.Path("user"));
    SetInstalledBrushPatternFolderForTests(dir.Path("installed"));
  }
  // Runs before dir is destroyed, so the setting does not outlive the folder it names.
  ~Patterns() override { SetInstalledBrushPatternFolderForTests(nullptr); }

  // Opens with 1 to write, where LoadPreset opens with 0 to read. The file object ends with this
  // call, so a later LoadPreset starts from a new one.
  void WritePreset(const UCFilePath &path, const std::function<void(UCPreferenceFile &)> &fill) {
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(1, path));
    fill(f);
  }
  int LoadPreset(CBrushPatternParam &param, const UCFilePath &path) {
    UCPreferenceFile f;
    // EXPECT and not ASSERT, because a fatal check cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(f.OpenPreferenceFile(0, path));
    return param.Load(f);
  }

  QvPatternFolders dir;
};

TEST_F(Patterns, FolderListingIsInNameOrderAndKeepsUnreadableDocuments) {
  dir.Folder("user/s");
  dir.Tip("user/s/b.brp", "Bee");
  dir.Tip("user/s/A.brp", "Ay");
  dir.Tip("user/s/c.brp", "Sea");
  std::ofstream(dir.Native("user/s/broken.brp")) << "not a pattern";
  std::ofstream(dir.Native("user/s/note.txt")) << "text";
  // The order follows the file names A, b, broken, c and not the document names: the third entry
  // has an empty name and would otherwise come first.
  CPatternFileInfoArray entries;
  ASSERT_EQ(EnumPatternFiles(dir.Path("user/s"), entries, 0), 1);
  // Five files were written; the text file is left out, and the unreadable document stays in with
  // an empty name and depth 0.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_STREQ(entries[0].name, "Ay");
  EXPECT_STREQ(entries[1].name, "Bee");
  EXPECT_STREQ(entries[2].name, "");  // broken.brp
  EXPECT_EQ(entries[2].bitDepth, 0);
  EXPECT_EQ(entries[2].kind, 3);
  EXPECT_STREQ(entries[3].name, "Sea");
  // 1 means the first entry goes before the second.
  EXPECT_EQ(ComparePatternFileNames(entries[0], entries[1]), 1);
  EXPECT_EQ(ComparePatternFileNames(entries[1], entries[0]), 0);
  CPatternFileInfoArray none;
  EXPECT_EQ(EnumPatternFiles(dir.Path("user/missing"), none, 0), 0);
}

TEST(PatternSetNames, UniqueName) {
  std::vector<PATTERNSETFILEINFO> sets(2);
  sets[0].name = "Set";
  sets[1].name = "Set 1";
  UCString out;
  // "Set" and "Set 1" are both taken, so the next free number is 2. The answer tells whether the
  // name had to change.
  EXPECT_EQ(MakeUniquePatternSetName(out, sets, "Set"), 1);
  EXPECT_STREQ(out, "Set 2");
  EXPECT_EQ(MakeUniquePatternSetName(out, sets, "Other"), 0);
  EXPECT_STREQ(out, "Other");
}

TEST_F(Patterns, SetPathInsideAndOutsideThePatternFolders) {
  dir.Folder("user/Inks");
  dir.Folder("installed/Pens");
  dir.Folder("elsewhere");
  CBrushPatternParam param;
  EXPECT_EQ(param.SetSetPath(dir.Path("user/Inks")), 1);
  EXPECT_STREQ(param.m_setPath, "Inks");
  EXPECT_EQ(param.m_installed, 0);
  EXPECT_EQ(param.SetSetPath(dir.Path("installed/Pens")), 1);
  EXPECT_STREQ(param.m_setPath, "Pens");
  EXPECT_EQ(param.m_installed, 1);
  UCFilePath full;
  int32_t installed = 0;
  ASSERT_EQ(param.GetSetFullPath(full, installed), 1);
  EXPECT_STREQ(full, dir.Path("installed/Pens"));
  EXPECT_EQ(installed, 1);
  // An existing folder outside both roots is refused without touching the earlier choice, unlike
  // the missing path below, which clears it.
  EXPECT_EQ(param.SetSetPath(dir.Path("elsewhere")), 0);
  EXPECT_STREQ(param.m_setPath, "Pens");  // kept
  EXPECT_EQ(param.SetSetPath(dir.Path("user/none")), 0);
  EXPECT_STREQ(param.m_setPath, "");
}

TEST_F(Patterns, SingleFromASetIsCopiedBesideThePreset) {
  dir.Folder("user/Inks");
  dir.Folder("presets");
  const UCFilePath source = dir.Tip("user/Inks/dot.brp", "Dot");
  const UCFilePath preset = dir.Path("presets/pen.pff");
  CBrushPatternParam param;
  // The preset file does not exist yet; only its path is needed to name the copy "pen.brp".
  ASSERT_EQ(param.SetPatternFile(source, 0, preset), 1);
  // Choosing a single document records its file name but no set, and GetSourcePatternPath needs
  // both to lead back to the original.
  param.SetSetPath(dir.Path("user/Inks"));
  ASSERT_EQ(param.GetCount(), 1);
  EXPECT_STREQ(param.GetAt(0)->GetFilePath(), dir.Path("presets/pen.brp"));
  EXPECT_STREQ(param.m_sourceName, "dot.brp");
  UCFilePath sourcePath;
  param.GetSourcePatternPath(sourcePath);
  EXPECT_STREQ(sourcePath, source);
  WritePreset(preset, [&](UCPreferenceFile &f) { param.Save(f); });

  CBrushPatternParam loaded;
  ASSERT_EQ(LoadPreset(loaded, preset), 1);
  EXPECT_EQ(loaded.m_mode, 0);
  ASSERT_EQ(loaded.GetCount(), 1);
  // The name is read from the copy beside the preset, since mode 0 does not open the set.
  EXPECT_STREQ(loaded.GetAt(0)->GetName(), "Dot");
  EXPECT_STREQ(loaded.m_setPath, "Inks");
  EXPECT_STREQ(loaded.m_sourceName, "dot.brp");

  // Leaving the pattern head deletes the preset's own copy and never the set's document.
  loaded.ClearDeletingCopies(preset);
  EXPECT_EQ(loaded.GetCount(), 0);
  EXPECT_EQ(dir.Path("presets/pen.brp").IsExistence(), 0);
  EXPECT_EQ(source.IsExistence(), 1);
}

TEST_F(Patterns, WholeSetModesKeepTheSetAndPackPresetsLoadNothing) {
  dir.Folder("user/Inks");
  dir.Folder("presets");
  const UCFilePath a = dir.Tip("user/Inks/a.brp", "A");
  const UCFilePath b = dir.Tip("user/Inks/b.brp", "B");
  // Listed b before a, so that set order can be told from name order further down.
  ASSERT_TRUE(WritePatternSetFile("Inks set", {b, a}, dir.Path("user/Inks/set.pff")));
  const UCFilePath preset = dir.Path("presets/brush.pff");
  CBrushPatternParam param;
  // The preset path passed here has no effect, because a set file opens the documents where they
  // lie.
  ASSERT_EQ(param.SetPatternFile(dir.Path("user/Inks/set.pff"), 0, preset), 2);
  EXPECT_EQ(param.m_fromSet, 1);
  EXPECT_STREQ(param.m_displayName, "Inks set");
  // Any mode other than 0 makes Load open the set again instead of the one stored document.
  param.m_mode = 2;
  WritePreset(preset, [&](UCPreferenceFile &f) { param.Save(f); });

  CBrushPatternParam loaded;
  ASSERT_EQ(LoadPreset(loaded, preset), 1);
  EXPECT_EQ(loaded.m_mode, 2);
  ASSERT_EQ(loaded.GetCount(), 2);
  EXPECT_STREQ(loaded.GetAt(0)->GetFilePath(), b);  // the set's own files, in set order
  {
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(0, preset));
    int32_t count = 0;
    EXPECT_TRUE(f.GetPreferenceFile("PatternDataCount", count));
    EXPECT_EQ(count, 1);  // only the first document is stored with the preset
  }
  // The documents came from a set, so this only lets go of them and both files stay.
  loaded.ClearDeletingCopies(preset);
  EXPECT_EQ(a.IsExistence(), 1);
  EXPECT_EQ(b.IsExistence(), 1);

  const UCFilePath pack = dir.Path("presets/pack.pff");
  // A count of -1 ends Load before it reads the set path, so "Inks" must not turn up in the
  // result. The mode is read earlier, and 7 is out of range and becomes 0.
  WritePreset(pack, [](UCPreferenceFile &f) {
    f.SetPreferenceFile("PatternDataCount", int32_t{-1});
    f.SetPreferenceFile("PatternControl", int32_t{7});
    f.SetPreferenceFile("PatternSetPath", "Inks");
  });
  CBrushPatternParam fromPack;
  ASSERT_EQ(LoadPreset(fromPack, pack), 1);
  EXPECT_EQ(fromPack.m_mode, 0);
  EXPECT_EQ(fromPack.GetCount(), 0);
  EXPECT_STREQ(fromPack.m_setPath, "");
}

TEST_F(Patterns, StoredPathsThatLeaveTheFolderAreRefused) {
  dir.Folder("presets");
  dir.Folder("victim");
  const UCFilePath victim = dir.Tip("victim/keep.brp", "Keep");
  struct Case {
    const char *what;
    const char *stored;
  } cases[] = {{"climbing out", "../victim/keep.brp"},
               {"climbing out, older form", "..\\victim\\keep.brp"},
               {"absolute", static_cast<const char *>(victim)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const UCFilePath preset = dir.Path("presets/evil.pff");
    WritePreset(preset, [&](UCPreferenceFile &f) {
      f.SetPreferenceFile("PatternDataCount", int32_t{1});
      f.SetPreferenceFile("PatternData_01", c.stored);
      f.SetPreferenceFile("PatternControl", int32_t{0});
    });
    CBrushPatternParam param;
    // Load still answers 1, as a preset without a usable pattern is not an error. There is no
    // "evil.brp" beside the preset either, so the fallback finds nothing and the count stays 0.
    ASSERT_EQ(LoadPreset(param, preset), 1);
    EXPECT_EQ(param.GetCount(), 0);
    // With no document taken in, there is nothing whose file could be deleted.
    param.ClearDeletingCopies(preset);
    EXPECT_EQ(victim.IsExistence(), 1);
  }
  // A relative path below the folder, in the older form, is taken.
  dir.Folder("presets/sub");
  dir.Tip("presets/sub/ok.brp", "Ok");
  const UCFilePath preset = dir.Path("presets/fine.pff");
  WritePreset(preset, [](UCPreferenceFile &f) {
    f.SetPreferenceFile("PatternDataCount", int32_t{1});
    // The separator is turned into '/' on reading. PatternControl is left out, which gives mode 0.
    f.SetPreferenceFile("PatternData_01", "sub\\ok.brp");
  });
  CBrushPatternParam param;
  ASSERT_EQ(LoadPreset(param, preset), 1);
  ASSERT_EQ(param.GetCount(), 1);
  EXPECT_STREQ(param.GetAt(0)->GetName(), "Ok");
}

TEST_F(Patterns, SetFileEntriesThatAreMissingAreSkippedWhenOpened) {
  dir.Folder("user/Mixed");
  const UCFilePath a = dir.Tip("user/Mixed/a.brp", "A");
  ASSERT_TRUE(WritePatternSetFile("Mixed", {a, dir.Path("user/Mixed/gone.brp")}, dir.Path("user/Mixed/m.pff")));
  CBrushPatternParam param;
  // The answer counts the two paths in the set file, while GetCount below counts the one document
  // that was there to open.
  EXPECT_EQ(param.SetPatternFile(dir.Path("user/Mixed/m.pff"), 0, UCFilePath()), 2);
  EXPECT_EQ(param.GetCount(), 1);
  CBrushPatternParam folder;
  // Opening the folder instead lists what is on disk: one document, with the set file not counted
  // as a pattern.
  EXPECT_EQ(folder.SetPatternFile(dir.Path("user/Mixed"), 0, UCFilePath()), 1);
  EXPECT_STREQ(folder.m_displayName, "Mixed");
  EXPECT_EQ(folder.SetPatternFile(dir.Path("user/none.brp"), 0, UCFilePath()), 0);
}

}  // namespace
