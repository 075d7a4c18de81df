#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/materialsearch.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/materials/testsupport/postbox.h"
#include "app/materials/testsupport/programtexts.h"
#include "common/resource/ucstringresource.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtone.h"
#include "platform/res/qvres.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windows.h"

namespace materialsearch_test {

// The alerts' own texts, so that a test sees which alert came.
void AddAlertTexts() {
  static bool added = false;
  if (added) return;
  added = true;
  AddProgramTexts({375, 376, 377, 378, 379});
}

std::string TextOf(int id) {
  UCString s;
  ucGetStringResource()->LoadStringA(s, id);
  return s.GetStr();
}

void Tone(const MaterialTree &tree, const std::string &relative, const char *name, int32_t type, double lines,
          const char *description = "") {
  std::filesystem::create_directories(std::filesystem::path(tree.Native(relative)).parent_path());
  QVTone tone;
  tone.SetName(name);
  tone.SetToneType(type);
  tone.SetLine(lines);
  tone.SetDescription(description);
  UCFilePath path = tree.Path(relative);
  ASSERT_TRUE(tone.OnSaveDocument(&path));
}

void Material(const MaterialTree &tree, const std::string &relative, uint16_t kind, const char *name,
              const char *keywords, uint32_t layerKind = 0) {
  tree.Folder(relative);
  MATERIALFOLDERINFO info;
  info.materialKind = kind;
  info.layerKind = layerKind;
  info.name = name;
  info.keywords = keywords;
  info.descriptorPath = tree.Path(relative + "/info.mfd");
  info.mainFilePath = tree.Path(relative + "/main.bin");
  info.Write();
  tree.File(relative + "/main.bin");
}

TEST(MaterialSearch, ConditionsAreCheckedInOrderWithTheirAlerts) {
  AddAlertTexts();
  struct Case {
    const char *what;
    int32_t mode;
    void (*change)(SEARCHCONDITION &);
    int answer;
    int text;  // 0: no alert
  } cases[] = {
      {"no name, no keyword", 0, [](SEARCHCONDITION &c) { c.useKeyword = 1; }, 0, 375},
      {"nothing used", 0, [](SEARCHCONDITION &c) { c.useName = 0; }, 0, 0},
      {"no keyword", 0, [](SEARCHCONDITION &c) { c.name = "a", c.useKeyword = 1, c.useKind = 1, c.toneType1 = 0; }, 0, 376},
      {"no tone type", 0, [](SEARCHCONDITION &c) { c.name = "a", c.useKind = 1, c.toneType1 = 0, c.useLineRange = 1, c.lineUpper = 1; }, 0, 377},
      {"line range", 0, [](SEARCHCONDITION &c) { c.name = "a", c.useLineRange = 1, c.lineUpper = 59.9; }, 0, 378},
      {"no material kind", 1, [](SEARCHCONDITION &c) { c.name = "a", c.useKind = 1, c.useLineRange = 1, c.lineUpper = 1; }, 0, 379},
      {"materials take no line range", 1, [](SEARCHCONDITION &c) { c.name = "a", c.useLineRange = 1, c.lineUpper = 1; }, 1, 0},
      {"lines alone", 0, [](SEARCHCONDITION &c) { c.useName = 0, c.useLineRange = 1; }, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    winDriverClearMessageBoxes();
    SEARCHCONDITION condition;
    c.change(condition);
    CSearchMaterialThread search;
    EXPECT_EQ(search.SetCondition(nullptr, c.mode, condition), c.answer);
    ASSERT_EQ(winDriverMessageBoxes().size(), c.text ? 1u : 0u);
    if (c.text) {
      EXPECT_EQ(winDriverMessageBoxes()[0].text, TextOf(c.text));
      EXPECT_EQ(winDriverMessageBoxes()[0].style & 0xF0u, static_cast<UINT>(MB_ICONINFORMATION));
    }
  }
  // What is taken: a tone search keeps its line range, a material search drops it.
  SEARCHCONDITION c;
  c.name = "a";
  c.useLineRange = 1;
  c.lineLower = 10;
  c.lineUpper = 20;
  c.materialKinds = MATERIAL_KIND_IMAGE;
  CSearchMaterialThread search;
  ASSERT_EQ(search.SetCondition(nullptr, 1, c), 1);
  EXPECT_EQ(search.GetCondition().useLineRange, 0);
  EXPECT_EQ(search.GetCondition().materialKinds, MATERIAL_KIND_IMAGE);
  ASSERT_EQ(search.SetCondition(nullptr, 0, c), 1);
  EXPECT_EQ(search.GetCondition().useLineRange, 1);
  EXPECT_EQ(search.GetCondition().lineUpper, 20.0);
  EXPECT_EQ(search.GetCondition().materialKinds, 0);
}

TEST(MaterialSearch, NamesAndKeywordsMatchByWords) {
  const std::string ideographic = "\x81\x40";  // U+3000 in CP932
  struct Name {
    std::string text;
    const char *name;
    int whole, matchCase, want;
  } names[] = {
      {"grey" + ideographic + "dots", "Big Dots", 0, 0, 1},
      {"grey" + ideographic + "dots", "Big Dots", 0, 1, 0},
      {"grey" + ideographic + "Dots", "Big Dots", 0, 1, 1},
      {"Big", "Big Dots", 1, 0, 0},
      {"big dots", "Big Dots", 1, 0, 1},
      {"big dots", "Big Dots", 1, 1, 0},
      {" " + ideographic + " ", "Big Dots", 0, 0, 0},
  };
  for (const Name &n : names) {
    SCOPED_TRACE(n.text);
    EXPECT_EQ(MatchSearchName(n.text.c_str(), n.name, n.whole, n.matchCase), n.want);
  }
  struct Keywords {
    const char *text, *keywords;
    int all, want;
  } keywords[] = {
      {"sky night", "night, city, SKY", 1, 1},
      {"sky night", "city, sky", 1, 0},
      {"sky night", "city, sky", 0, 1},
      {"SEA", "sea", 0, 1},
      {"  ", "sky", 1, 1},
      {"  ", "sky", 0, 0},
  };
  for (const Keywords &k : keywords) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(MatchSearchKeywords(k.text, k.keywords, k.all), k.want);
  }
}

// A window that keeps what the search posts to it, and the items it was given.
struct Receiver {
  std::vector<std::pair<int, std::string>> got;
  PostBox box{SEARCHMATERIAL_MESSAGE, SEARCHMATERIAL_MESSAGE, [this](UINT, WPARAM w, LPARAM l) {
                std::unique_ptr<CBrowseItem> item(reinterpret_cast<CBrowseItem *>(l));
                UCString name;
                if (item) item->GetPath().GetFileName(name);
                got.emplace_back(static_cast<int>(LOWORD(w)), name.GetStr());
              }};
  HWND hwnd = box.hwnd;
  // Pumps until the end was posted.
  bool RunToEnd() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      PostBox::Pump();
      if (!got.empty() && got.back().first == SEARCHMATERIAL_ENDED) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const auto &g : got) codes.push_back(g.first);
    return codes;
  }
};

struct SearchTree {
  MaterialTree tree;
  SearchTree() {
    Tone(tree, "User/Tone/top.tne", "Dots top", 1, 65.0);
    Tone(tree, "User/Tone/a/dots60.tne", "Dots 60", 1, 60.0, "round grey");
    Tone(tree, "User/Tone/a/dots65.tne", "Dots 65", 1, 65.0);
    Tone(tree, "User/Tone/a/lines.tne", "Lines 60", 2, 60.0);
    tree.ToneFolder("User/Tone/a/deep", 1, 0);
    Tone(tree, "User/Tone/a/deep/fine.tne", "Dots fine", 1, 60.0);
    Material(tree, "User/Material/sky", MATERIAL_KIND_LAYER_SET, "Night sky", "night, city, sky");
    Material(tree, "User/Material/sea", MATERIAL_KIND_IMAGE, "Sea", "sky, water");
    Material(tree, "User/Material/more/words", MATERIAL_KIND_LAYER, "Words", "text", QVKIND_TEXT);
  }
  UCTPtrArray<UCFilePath *> Folders(std::initializer_list<const char *> names) const {
    UCTPtrArray<UCFilePath *> folders;
    for (const char *n : names) folders.Add(new UCFilePath(tree.Path(n)));
    return folders;
  }
};

std::vector<std::string> Names(UCTPtrArray<CBrowseItem *> &items) {
  std::vector<std::string> names;
  for (int i = 0; i < items.GetSize(); ++i) {
    UCString name;
    items[i]->GetPath().GetFileName(name);
    names.push_back(name.GetStr());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MaterialSearch, TheWorkerPostsStartFoldersHitsAndEnd) {
  SearchTree t;
  struct Case {
    const char *what;
    int32_t mode;
    void (*change)(SEARCHCONDITION &);
    std::vector<std::string> hits;
  } cases[] = {
      {"name", 0, [](SEARCHCONDITION &c) { c.name = "dots"; }, {"dots60.tne", "dots65.tne", "fine.tne", "top.tne"}},
      {"sub-folders off", 0, [](SEARCHCONDITION &c) { c.name = "dots", c.subFolders = 0; }, {"top.tne"}},
      {"60 to 60 lines", 0, [](SEARCHCONDITION &c) { c.useName = 0, c.useLineRange = 1; }, {"dots60.tne", "fine.tne", "lines.tne"}},
      {"type 2", 0, [](SEARCHCONDITION &c) { c.useName = 0, c.useKind = 1, c.toneType1 = 0, c.toneType2 = 1; }, {"lines.tne"}},
      {"description as keywords", 0, [](SEARCHCONDITION &c) { c.useName = 0, c.useKeyword = 1, c.keyword = "GREY"; }, {"dots60.tne"}},
      {"all keywords", 1, [](SEARCHCONDITION &c) { c.useName = 0, c.useKeyword = 1, c.keyword = "sky night", c.allKeywords = 1; }, {"sky"}},
      {"any keyword", 1, [](SEARCHCONDITION &c) { c.useName = 0, c.useKeyword = 1, c.keyword = "sky night"; }, {"sea", "sky"}},
      {"kinds 0x1004", 1, [](SEARCHCONDITION &c) { c.useName = 0, c.useKind = 1, c.materialKinds = 0x1004; }, {"sky", "words"}},
      {"text only", 1, [](SEARCHCONDITION &c) { c.useName = 0, c.useKind = 1, c.materialKinds = 0x1004, c.textMaterialsOnly = 1; }, {"words"}},
      {"name or keyword", 1, [](SEARCHCONDITION &c) { c.name = "words", c.useKeyword = 1, c.keyword = "water", c.combineWithOr = 1; }, {"sea", "words"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Receiver receiver;
    CSearchMaterialThread search;
    SEARCHCONDITION condition;
    c.change(condition);
    ASSERT_EQ(search.SetCondition(nullptr, c.mode, condition), 1);
    UCTPtrArray<UCFilePath *> folders = t.Folders({c.mode ? "User/Material" : "User/Tone", "missing"});
    search.SetFolders(c.mode, folders);
    EXPECT_EQ(folders.GetSize(), 0);
    search.SetNotifyWindow(receiver.hwnd);
    ASSERT_TRUE(search.Start());
    ASSERT_TRUE(receiver.RunToEnd());
    search.WaitForSignal();
    EXPECT_EQ(Names(search.GetResults()), c.hits);
    // 1 first, 2 last, a folder before each of its hits, one 4 per hit.
    const std::vector<int> codes = receiver.Codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), SEARCHMATERIAL_STARTED);
    EXPECT_EQ(codes.back(), SEARCHMATERIAL_ENDED);
    EXPECT_EQ(codes[1], SEARCHMATERIAL_FOLDER);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), SEARCHMATERIAL_FOUND), static_cast<long>(c.hits.size()));
    std::vector<std::string> posted;
    for (const auto &g : receiver.got)
      if (g.first == SEARCHMATERIAL_FOUND) posted.push_back(g.second);
    std::sort(posted.begin(), posted.end());
    EXPECT_EQ(posted, c.hits);
  }
}

TEST(MaterialSearch, AStopStillEndsWithTwoAndKeepsTheHitsAndALinkLoopEnds) {
  SearchTree t;
  for (int i = 0; i < 40; ++i) Tone(t.tree, "User/Tone/many/t" + std::to_string(i) + ".tne", "Dots", 1, 60.0);
  std::filesystem::create_directory_symlink(t.tree.Native("User/Tone"), t.tree.Native("User/Tone/a/loop"));
  // Stopped before it runs: the folder's first child is still looked at, then the listing ends.
  Receiver receiver;
  CSearchMaterialThread search;
  SEARCHCONDITION condition;
  condition.name = "dots";
  ASSERT_EQ(search.SetCondition(nullptr, 0, condition), 1);
  UCTPtrArray<UCFilePath *> folders = t.Folders({"User/Tone/many"});
  search.SetFolders(0, folders);
  search.SetNotifyWindow(receiver.hwnd);
  search.Stop();
  ASSERT_TRUE(search.Start());
  ASSERT_TRUE(receiver.RunToEnd());
  search.WaitForSignal();
  EXPECT_EQ(receiver.Codes(), (std::vector<int>{1, 8, 4, 2}));
  EXPECT_EQ(Names(search.GetResults()), std::vector<std::string>{"t0.tne"});

  // A new search starts unstopped; the link back to the store is not entered again: every tone once.
  Receiver again;
  UCTPtrArray<UCFilePath *> whole = t.Folders({"User/Tone"});
  search.SetFolders(0, whole);
  search.SetNotifyWindow(again.hwnd);
  ASSERT_TRUE(search.Start());
  ASSERT_TRUE(again.RunToEnd());
  search.WaitForSignal();
  EXPECT_EQ(search.GetResults().GetSize(), 44);
}

TEST(MaterialSearch, CollectingByKindIsUniqueOrFirstOnlyPerFolder) {
  MaterialTree tree;
  Material(tree, "m/a", MATERIAL_KIND_IMAGE, "A", "");
  Material(tree, "m/b", MATERIAL_KIND_IMAGE, "B", "");
  Material(tree, "m/l", MATERIAL_KIND_LAYER, "L", "", QVKIND_TEXT);
  Material(tree, "m/sub/c", MATERIAL_KIND_IMAGE, "C", "");
  Material(tree, "m/sub/d", MATERIAL_KIND_IMAGE, "D", "");
  struct Case {
    uint32_t kinds, layerKind;
    int unique, firstOnly;
    int count;
  } cases[] = {
      {MATERIAL_KIND_IMAGE, 0, 0, 0, 4},
      {0, 0, 0, 0, 5},
      {MATERIAL_KIND_LAYER, QVKIND_TEXT, 0, 0, 1},
      {MATERIAL_KIND_LAYER, QVKIND_RASTER_V3, 0, 0, 0},
      {MATERIAL_KIND_IMAGE, 0, 0, 1, 2},  // one in m, one in m/sub
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kinds);
    UCTPtrArray<CBrowseItem *> out;
    EXPECT_EQ(CollectMaterialsByKind(out, tree.Path("m"), c.kinds, c.layerKind, c.unique, c.firstOnly), c.count);
    EXPECT_EQ(out.GetSize(), c.count);
    out.AllDelete();
  }
  UCTPtrArray<CBrowseItem *> out;
  EXPECT_EQ(CollectMaterialsByKind(out, tree.Path("m"), MATERIAL_KIND_IMAGE, 0, 1, 0), 4);
  EXPECT_EQ(CollectMaterialsByKind(out, tree.Path("m"), MATERIAL_KIND_IMAGE, 0, 1, 0), 0);
  EXPECT_EQ(CollectMaterialsByKind(out, tree.Path("m"), MATERIAL_KIND_IMAGE, 0, 0, 0), 4);
  EXPECT_EQ(out.GetSize(), 8);
  EXPECT_EQ(CollectMaterialsByKind(out, tree.Path("none"), 0, 0, 0, 0), 0);
  out.AllDelete();
}

}  // namespace materialsearch_test
