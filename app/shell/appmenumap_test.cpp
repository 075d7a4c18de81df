/*
 * Checks the three fixed menu trees against known counts, ids and names, and against the program's
 * text resources. The tests build the maps afresh and visit their nodes with one recursive walk,
 * so a command added to or removed from a tree shows up as a changed total. Names must lead back
 * to their ids, because shortcut files store the names. The last two tests need the text resources
 * to be reachable through qvResGetModule(), one of them through the shared string table and the
 * other through a separate table for each language.
 */
#include "app/shell/appmenumap.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "platform/res/qvres.h"

namespace {

struct Counts {
  int commands = 0, separators = 0, submenus = 0;
  // Covers the three kinds counted, so a node of some other kind would make the total fall short
  // of the expected rows.
  int rows() const { return commands + separators + submenus; }
};

// Visits a node before its children. The node passed in is not visited itself, so the root never
// counts as a row.
void walk(const CMenuItem *node, const std::function<void(const CMenuItem *)> &visit) {
  for (int i = 0; i < node->GetChildCount(); ++i) {
    visit(node->GetChild(i));
    walk(node->GetChild(i), visit);
  }
}

Counts count(const CMenuMap &map) {
  Counts c;
  walk(map.GetRoot(), [&](const CMenuItem *n) {
    if (n->GetKind() == CMenuItem::COMMAND) ++c.commands;
    if (n->GetKind() == CMenuItem::SEPARATOR) ++c.separators;
    if (n->GetKind() == CMenuItem::SUBMENU) ++c.submenus;
  });
  return c;
}

// The program's text table 1 in one language, as its own table.
class ProgramTexts {
 public:
  explicit ProgramTexts(WORD language) {
    HMODULE m = qvResGetModule();
    HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), language);
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor. The explicit return then leaves the table empty, and later Has()
    // calls fail.
    EXPECT_NE(r, nullptr);
    if (!r) return;
    m_table.AddText(static_cast<const char *>(qvResLock(qvResLoad(m, r))), qvResSize(m, r));
  }
  // A text that loads but is empty counts as missing.
  bool Has(int id) {
    UCString s;
    return m_table.LoadStringA(s, id) && !s.IsEmpty();
  }

 private:
  UCStringResource m_table;
};

// The row totals are the sums of the three kinds: 179+48+24 = 251, 28+9+2 = 39 and 60+12+4 = 76.
// Changing a tree means changing both its kind count and its total here.
TEST(AppMenuMaps, ShapesOfTheThreeTrees) {
  struct Case {
    const char *what;
    Counts counts;
    int rows;
  };
  const CAppMenuMap app;
  const CMaterialMenuMap material;
  const CShortcutMenuMap shortcuts;
  const std::pair<const CMenuMap *, Case> cases[] = {
      {&app, {"menu bar", count(app), 251}},
      {&material, {"material", count(material), 39}},
      {&shortcuts, {"shortcuts", count(shortcuts), 76}},
  };
  // Indexed in the same order as cases: menu bar, material, shortcuts.
  const int commands[] = {179, 28, 60}, separators[] = {48, 9, 12}, submenus[] = {24, 2, 4};
  for (int i = 0; i < 3; ++i) {
    const Case &c = cases[i].second;
    EXPECT_EQ(c.counts.rows(), c.rows) << c.what;
    EXPECT_EQ(c.counts.commands, commands[i]) << c.what;
    EXPECT_EQ(c.counts.separators, separators[i]) << c.what;
    EXPECT_EQ(c.counts.submenus, submenus[i]) << c.what;
  }
  // Ten menus on the bar, with no parent; the recent-file menu is empty in the tree.
  EXPECT_EQ(app.GetRoot()->GetChildCount(), 10);
  // Items directly below the root report a null parent instead of the root, so code climbing the
  // parents stops at the top menu.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(app.GetRoot()->GetChild(i)->GetParent(), nullptr);
  const CMenuItem *file = app.GetRoot()->GetChild(0);
  const CMenuItem *recent = file->GetChild(2);
  EXPECT_EQ(recent->GetTextId(), 30080);
  EXPECT_EQ(recent->GetChildCount(), 0);
  EXPECT_EQ(recent->GetParent(), file);
  EXPECT_EQ(file->GetChild(0)->GetChild(0)->GetParent(), file->GetChild(0));
  // Popup maps: root items have no parent, a submenu's items have it.
  EXPECT_EQ(material.GetRoot()->GetChild(0)->GetParent(), nullptr);
  // Command 41022 lies in a submenu that itself stands at the top level: its parent has a text id,
  // and that parent's parent is null.
  const CMenuItem *sort = material.FindCommand(41022)->GetParent();
  ASSERT_NE(sort, nullptr);
  EXPECT_EQ(sort->GetTextId(), 31074);
  EXPECT_EQ(sort->GetParent(), nullptr);
  EXPECT_EQ(shortcuts.FindCommand(46001)->GetParent()->GetTextId(), 31350);
}

// Follows command names in both directions, id to name and name to id, and requires a name to
// stand for one command across all three maps.
TEST(AppMenuMaps, NamesAndIdsRoundTrip) {
  const CAppMenuMap app;
  const CMaterialMenuMap material;
  const CShortcutMenuMap shortcuts;
  std::map<std::string, int> seen;
  for (const CMenuMap *map : {static_cast<const CMenuMap *>(&app), static_cast<const CMenuMap *>(&shortcuts),
                              static_cast<const CMenuMap *>(&material)}) {
    walk(map->GetRoot(), [&](const CMenuItem *n) {
      if (n->GetKind() != CMenuItem::COMMAND) return;
      const std::string name = static_cast<const char *>(n->GetName());
      // Inside the lambda a fatal assertion leaves only this visit; the walk goes on with the next
      // node.
      ASSERT_FALSE(name.empty());
      UCString back;
      EXPECT_TRUE(map->GetCommandName(back, n->GetCommandId()));
      EXPECT_STREQ(back, name.c_str());
      EXPECT_EQ(map->FindCommandId(name.c_str()), n->GetCommandId()) << name;
      // emplace() keeps the first id stored for a name, so a repeat is compared with both the old
      // and the new id, and only 41021 is let through.
      auto [it, fresh] = seen.emplace(name, n->GetCommandId());
      // One command stands in the file menu and the material menu.
      if (!fresh) {
        EXPECT_EQ(n->GetCommandId(), 41021) << name;
        EXPECT_EQ(it->second, 41021) << name;
      }
    });
  }
  // The material menu has 28 commands but adds 27 names, since MATERIAL_INSTALL was already
  // entered from the menu bar.
  EXPECT_EQ(seen.size(), 179u + 60u + 27u);
  EXPECT_EQ(app.FindCommandId("MATERIAL_INSTALL"), 41021);
  // 0 is the answer for an unknown name, so it cannot serve as a command id.
  EXPECT_EQ(app.FindCommandId("NO_SUCH_COMMAND"), 0);
}

TEST(AppMenuMaps, ReasonsAndTips) {
  const CAppMenuMap app;
  const CMaterialMenuMap material;
  const CShortcutMenuMap shortcuts;
  for (const CMenuMap *map : {static_cast<const CMenuMap *>(&app), static_cast<const CMenuMap *>(&material)})
    walk(map->GetRoot(), [&](const CMenuItem *n) {
      if (n->GetKind() == CMenuItem::COMMAND) {
        // The reason text lies 5000 above the tip text: tip 50037 belongs to reason 55037. A
        // command given new texts in these two maps has to keep that distance.
        EXPECT_EQ(n->GetReasonId(), n->GetTipId() + 5000) << n->GetCommandId();
      }
    });
  // Commands that exist only as shortcuts carry neither text, and the same is required of the
  // submenus and separators among them.
  walk(shortcuts.GetRoot(), [&](const CMenuItem *n) {
    EXPECT_EQ(n->GetTipId(), 0);
    EXPECT_EQ(n->GetReasonId(), 0);
  });
  EXPECT_EQ(app.FindCommand(40000)->GetReasonId(), 55000);
  EXPECT_EQ(material.FindCommand(41000)->GetReasonId(), 56000);
  for (const CMenuMap *map : {static_cast<const CMenuMap *>(&app), static_cast<const CMenuMap *>(&material)}) {
    EXPECT_EQ(map->FindCommand(41021)->GetTipId(), 50037);
    EXPECT_EQ(map->FindCommand(41021)->GetReasonId(), 55037);
  }
}

TEST(AppMenuMaps, PathsThroughTheMenuTexts) {
  // The application adds its text table at start; here the English one stands in.
  HMODULE m = qvResGetModule();
  HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(ucGetStringResource()->AddResource(m, r), 1);
  const CAppMenuMap app;
  UCString path;
  ASSERT_TRUE(app.GetCommandPath(path, 41021, false, true));
  UCString file, item;
  file.LoadStringA(30000u);
  item.LoadStringA(31073u);
  // The expected path is built from the loaded texts, stripped the way a path shows them, so a
  // changed wording of these two items does not break the test.
  StripMenuText(file, true);
  StripMenuText(item, true);
  EXPECT_EQ(std::string(path), std::string(file) + "/" + std::string(item));
  // With the third argument true, the path expected for command 40000 begins at "New"; the call
  // above passes false and expects the path to begin with the title of text 30000.
  ASSERT_TRUE(app.GetCommandPath(path, 40000, true, true));
  EXPECT_EQ(std::string(path), "New/New Story");
}

TEST(AppMenuMaps, EveryTextLoadsInBothLanguages) {
  const CAppMenuMap app;
  const CMaterialMenuMap material;
  const CShortcutMenuMap shortcuts;
  // Starts with text ids that the walk below does not supply by itself; the set then drops ids
  // that occur more than once.
  std::set<int> ids = {MATERIAL_MENU_TITLE_ID, 211, 212, 611, 1550, 1551, 1554, 1560,
                       1360, 6013, 6014, 6015, 6017, 6019, 6023, 6035, 6045};
  for (const CMenuMap *map : {static_cast<const CMenuMap *>(&app), static_cast<const CMenuMap *>(&material),
                              static_cast<const CMenuMap *>(&shortcuts)})
    walk(map->GetRoot(), [&](const CMenuItem *n) {
      if (n->GetKind() == CMenuItem::SEPARATOR) return;
      ids.insert(n->GetTextId());
      if (n->GetKind() != CMenuItem::COMMAND) return;
      // A command without a tip uses its own id as the text id. Shortcut commands have tip 0, so
      // for command 46001 the text 46001 must exist.
      ids.insert(n->GetTipId() ? n->GetTipId() : n->GetCommandId());
      if (n->GetReasonId()) ids.insert(n->GetReasonId());
    });
  for (WORD language : {WORD(1033), WORD(1041)}) {
    // One table per language, so a text missing in one cannot be covered by the other. 1033 is
    // English and 1041 Japanese.
    ProgramTexts texts(language);
    for (int id : ids) EXPECT_TRUE(texts.Has(id)) << id << " in " << language;
  }
}

}  // namespace
