#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/testsupport/materialtree.h"
#include "core/tones/qvtone.h"
#include "platform/win/dialog/windialog.h"

namespace browseitemfileops_test {

std::string NameOf(const UCFilePath &path) {
  UCString name;
  path.GetFileName(name);
  return name.GetStr();
}

TEST(ItemFiles, CopiesTakeNumberedNamesByKind) {
  MaterialTree tree;
  tree.File("src/a.jpg", "jpeg");
  tree.File("dst/a.jpg", "old");
  tree.Tone("src/t.tne", "Dots");
  tree.Tone("dst/t.tne", "Other");
  tree.Material("src/m", MATERIAL_KIND_OTHER, "M", "main.bin");
  tree.File("src/m/main.bin", "abc");
  tree.Folder("src/m/parts");
  tree.File("src/m/parts/p.txt");
  tree.Folder("dst/m");
  tree.File("src/plain/f.txt");
  struct Case {
    const char *source;
    std::vector<std::string> names;
  } cases[] = {
      {"src/a.jpg", {"a(1).jpg", "a(2).jpg"}},
      {"src/t.tne", {"tzw0001.tne", "tzw0002.tne"}},
      {"src/m", {"mt0001", "mt0002"}},
      {"src/plain", {"plain", "plain(1)"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.source);
    CBrowseItem item(tree.Path(k.source));
    for (const std::string &expected : k.names) {
      UCFilePath copied;
      ASSERT_EQ(item.CopyInto(tree.Path("dst"), nullptr, &copied), 1);
      EXPECT_EQ(NameOf(copied), expected);
    }
  }
  // A renamed folder copy holds every entry of the material.
  EXPECT_TRUE(std::filesystem::exists(tree.Native("dst/mt0001/info.mfd")));
  EXPECT_TRUE(std::filesystem::exists(tree.Native("dst/mt0001/parts/p.txt")));
  EXPECT_TRUE(std::filesystem::exists(tree.Native("dst/plain/f.txt")));
  UCFilePath numbered = tree.Path("src/missing.txt");
  EXPECT_EQ(MakeNumberedCopyPath(numbered), 0);
  CBrowseItem a(tree.Path("src/a.jpg"));
  EXPECT_EQ(a.CopyInto(tree.Path("nowhere"), nullptr, nullptr), 0);
}

TEST(ItemFiles, AFactoryToneCopiesButKeepsItsNameAndItsFile) {
  MaterialTree tree;
  tree.Tone("Settings/Tone/f.tne", "Factory");
  tree.Folder("User/Tone/mine");
  CBrowseItem factory(tree.Path("Settings/Tone/f.tne"));
  EXPECT_EQ(factory.Rename("Renamed"), 0);
  EXPECT_EQ(factory.Delete(0), 0);
  EXPECT_TRUE(std::filesystem::exists(tree.Native("Settings/Tone/f.tne")));
  UCFilePath copied;
  ASSERT_EQ(factory.CopyInto(tree.Path("User/Tone/mine"), nullptr, &copied), 1);
  CBrowseItem mine(copied);
  EXPECT_EQ(mine.Rename("Renamed"), 1);
  CBrowseItem reread(copied);
  EXPECT_EQ(std::string(reread.GetDisplayName().GetStr()), "Renamed");
  EXPECT_EQ(reread.Rename("renamed"), 1);  // a change of case is a change
}

TEST(ItemFiles, RenamingFilesAndMaterials) {
  MaterialTree tree;
  tree.File("f/a");
  tree.File("f/b");
  tree.Material("f/m", MATERIAL_KIND_OTHER, "Old", "main.bin");
  winDriverClearMessageBoxes();
  CBrowseItem a(tree.Path("f/a"));
  EXPECT_EQ(a.Rename("b"), 0);  // taken: told so, and the name stays
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(tree.Native("f/a")));
  EXPECT_EQ(a.Rename("a"), 0);
  EXPECT_EQ(a.Rename("?*"), 0);
  EXPECT_EQ(a.Rename("c:d"), 1);  // the characters no name may hold are dropped
  EXPECT_TRUE(std::filesystem::exists(tree.Native("f/cd")));
  EXPECT_TRUE(a.GetPath() == tree.Path("f/cd"));
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u);

  CBrowseItem material(tree.Path("f/m"));
  EXPECT_EQ(material.Rename("New"), 1);
  CBrowseItem reread(tree.Path("f/m"));
  EXPECT_EQ(std::string(reread.GetDisplayName().GetStr()), "New");
}

TEST(ItemFiles, OpeningAndDeleting) {
  MaterialTree tree;
  tree.File("f/actions.qaf");
  tree.File("f/gone.txt");
  tree.File("f/kept.txt");
  CBrowseItem action(tree.Path("f/actions.qaf")), none;
  EXPECT_EQ(action.Open(), 0);
  EXPECT_EQ(none.Open(), 0);

  std::vector<std::pair<const char *, std::optional<std::string>>> saved;
  for (const char *name : {"HOME", "XDG_DATA_HOME"}) {
    const char *v = std::getenv(name);
    saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  setenv("HOME", tree.Native("home").c_str(), 1);
  setenv("XDG_DATA_HOME", tree.Native("home/data").c_str(), 1);
  tree.Folder("home");
  CBrowseItem gone(tree.Path("f/gone.txt")), kept(tree.Path("f/kept.txt"));
  EXPECT_EQ(gone.Delete(1), 1);
  EXPECT_EQ(kept.Delete(0), 1);
  for (const auto &[name, value] : saved) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  EXPECT_FALSE(std::filesystem::exists(tree.Native("f/gone.txt")));
  EXPECT_TRUE(std::filesystem::exists(tree.Native("home/data/Trash/files/gone.txt")));
  EXPECT_FALSE(std::filesystem::exists(tree.Native("home/data/Trash/files/kept.txt")));
  CBrowseItem root;
  root.SetVirtual(VIRTUAL_TONE_ROOT);
  EXPECT_EQ(root.Delete(0), 0);
}

}  // namespace browseitemfileops_test
