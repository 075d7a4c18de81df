/*
 * Runs CBrowseItem's copy, rename, delete and open calls on files built by a MaterialTree, then
 * its Open and ShowInProperty inside a running HostApp. The file tests check the answer, 1 for
 * done and 0 for refused, and mostly also what is then on disk or read back through a new item.
 * The application test collects its readings in locals while the app's body runs and checks them
 * once RunApplication has returned. StoryWindow and StoryApp give it page windows that can be
 * found by a story's path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/palettes/palettes.h"
#include "app/palettes/propertytoneviews.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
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
  // Each source is copied twice into the same dst, so the second copy must also step past the name
  // the first one took: beside the old a.jpg come a(1).jpg and a(2).jpg. Nothing in dst is called
  // plain, so that folder keeps its name the first time.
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
  // The tone under Settings/Tone refuses both calls, while its copy under User/Tone takes a new
  // name. That name is read back through another item, so it is checked as saved and not as held
  // by mine.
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
  // Boxes shown earlier would spoil the counts below, so the list starts empty.
  winDriverClearMessageBoxes();
  CBrowseItem a(tree.Path("f/a"));
  EXPECT_EQ(a.Rename("b"), 0);  // taken: told so, and the name stays
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(tree.Native("f/a")));
  // Neither its own name nor one made up of forbidden characters changes the file, and neither
  // shows a box: the count below is still 1.
  EXPECT_EQ(a.Rename("a"), 0);
  EXPECT_EQ(a.Rename("?*"), 0);
  EXPECT_EQ(a.Rename("c:d"), 1);  // the characters no name may hold are dropped
  EXPECT_TRUE(std::filesystem::exists(tree.Native("f/cd")));
  EXPECT_TRUE(a.GetPath() == tree.Path("f/cd"));
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u);

  // Renaming a material changes its display name: the folder is still f/m, where the second item
  // reads New.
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

  // The optional keeps a variable that was unset apart from one set to an empty text, so that each
  // can be put back as it was.
  std::vector<std::pair<const char *, std::optional<std::string>>> saved;
  for (const char *name : {"HOME", "XDG_DATA_HOME"}) {
    const char *v = std::getenv(name);
    saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  // Both variables point into the tree before anything is deleted, so that Delete(1) fills
  // home/data/Trash and not the account's real trash.
  setenv("HOME", tree.Native("home").c_str(), 1);
  setenv("XDG_DATA_HOME", tree.Native("home/data").c_str(), 1);
  tree.Folder("home");
  CBrowseItem gone(tree.Path("f/gone.txt")), kept(tree.Path("f/kept.txt"));
  EXPECT_EQ(gone.Delete(1), 1);
  // Delete(0) answers 1 as well but bypasses the trash, so kept.txt must not turn up there.
  EXPECT_EQ(kept.Delete(0), 1);
  for (const auto &[name, value] : saved) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  EXPECT_FALSE(std::filesystem::exists(tree.Native("f/gone.txt")));
  EXPECT_TRUE(std::filesystem::exists(tree.Native("home/data/Trash/files/gone.txt")));
  EXPECT_FALSE(std::filesystem::exists(tree.Native("home/data/Trash/files/kept.txt")));
  CBrowseItem root;
  root.SetVirtual(VIRTUAL_TONE_ROOT);
  EXPECT_EQ(root.Delete(0), 0);
}

// A page window that shows a story without reading it, known by the story's path.
class StoryWindow : public FakePageWindow {
 public:
  int OpenStory(const UCFilePath &path) override {
    m_story.SetDocumentFilePath(path);
    return FakePageWindow::OpenStory(path);
  }
  // The member is mutable because this const method hands out a pointer through which it can be
  // changed; the window stays its owner.
  UCDocument *GetStoryDocument() const override { return &m_story; }

 private:
  mutable UCDocument m_story;
};

struct StoryApp : HostApp {
  CPageWindow *NewPageWindow() override { return new StoryWindow; }
};

// In a running application: an item whose story is open brings that window to the front instead of
// opening it again, and tones and materials go to the property palette with their installed flag.
TEST(ItemFilesInApp, AnOpenStoryIsActivatedAndItemsShowInTheProperties) {
  ShellHome home;
  StoryApp app;
  // The counter is static and not tied to one window or test, so it starts from 0 here for the
  // count of 2 below to hold.
  FakePageWindow::storiesOpened = 0;
  HWND first = nullptr, activeBefore = nullptr, activeAfter = nullptr;
  int opened = -1, stories = -1, windows = -1;
  struct Shown {
    int answer, installed, view, shaded;
    std::string path;
  };
  std::vector<Shown> shown;
  std::vector<int> opens;
  app.body = [&](HostApp &a) {
    MaterialTree tree;
    // Stories are known by their head.
    tree.File("a.qst", std::string("TSVQ\x01\x00", 6));
    // The length 6 is given because the text ends in a zero byte, at which a plain C string would
    // stop after 5.
    tree.File("b.qst", std::string("TSVQ\x01\x00", 6));
    opens.push_back(a.OpenDocument(tree.Path("a.qst")));
    opens.push_back(a.OpenDocument(tree.Path("b.qst")));
    if (CDocWindow *w = a.FindDocWindowByPath(tree.Path("a.qst"), 0)) first = *w;
    activeBefore = reinterpret_cast<HWND>(SendMessageA(a.client, WM_MDIGETACTIVE, 0, 0));
    // The story b.qst was opened last, so opening a.qst must switch windows: the active one
    // becomes first, while stories and windows both stay at 2.
    opened = CBrowseItem(tree.Path("a.qst")).Open();
    activeAfter = reinterpret_cast<HWND>(SendMessageA(a.client, WM_MDIGETACTIVE, 0, 0));
    stories = FakePageWindow::storiesOpened;
    windows = a.CountDocWindows(0);

    auto *palette = new CPropertyPalette;
    RECT r{0, 0, 200, 180};
    palette->Create(a.frame, &r);
    ShowWindow(*palette, SW_SHOWNOACTIVATE);
    a.AddPalette(palette);
    tree.Tone("Settings/Tone/t.tne", "Dots");
    tree.Material("User/Material/m", MATERIAL_KIND_IMAGE, "Pic", "pic.png");
    tree.File("User/Material/m/pic.png");
    tree.File("plain.txt");
    // Each reading is taken right after its call, before the next show replaces the palette's
    // item.
    auto show = [&](const char *path, int keepTab) {
      CBrowseItem item(tree.Path(path));
      const int answer = item.ShowInProperty(keepTab);
      CPropertyMaterialView *view = palette->GetMaterialView();
      shown.push_back({answer, view->GetItemFlag(), palette->GetCurrentViewKind(), palette->IsShaded(),
                       view->GetItem().GetPath().operator const char *()});
    };
    show("plain.txt", 0);
    show("Settings/Tone/t.tne", 0);  // another view: the material view is chosen
    show("User/Material/m", 1);      // on the material view, shown: only updated
    palette->SetShade(1);
    show("Settings/Tone/t.tne", 0);  // on the material view: unshaded and shown
    for (Shown &s : shown) {
      UCString name;
      UCFilePath(s.path.c_str()).GetFileName(name);
      s.path = name.GetStr();
    }
  };
  ASSERT_EQ(RunApplication(app), 0);
  EXPECT_EQ(opens, (std::vector<int>{1, 1}));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(activeBefore, first);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(activeAfter, first);
  EXPECT_EQ(stories, 2);
  EXPECT_EQ(windows, 2);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].answer, 0);
  EXPECT_EQ(shown[0].view, 0);
  struct Want {
    int installed, view;
    const char *name;
  } want[] = {{1, 15, "t.tne"}, {0, 15, "m"}, {1, 15, "t.tne"}};
  // The first reading is the plain file, which answers 0, so want[0] belongs to shown[1]. The tone
  // under Settings is expected as installed, the material under User is not.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Shown &s = shown[static_cast<size_t>(i) + 1];
    EXPECT_EQ(s.answer, 1);
    EXPECT_EQ(s.installed, want[i].installed);
    EXPECT_EQ(s.view, want[i].view);
    EXPECT_EQ(s.shaded, 0);
    EXPECT_EQ(s.path, want[i].name);
  }
}

}  // namespace browseitemfileops_test
