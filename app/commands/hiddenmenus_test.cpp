/*
 * Checks the built menu trees in two ways: the shape, parents and ids of chosen entries, and the
 * presence of the texts they refer to. The second test collects the ids from all five trees with a
 * recursive walk and looks each one up in the text resource of two languages.
 */
#include "app/commands/hiddenmenus.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "platform/res/qvres.h"

namespace {

// A node is visited before its children, and the starting node itself is not passed to the
// function.
void walk(const CMenuItem *node, const std::function<void(const CMenuItem *)> &f) {
  for (int i = 0; i < node->GetChildCount(); ++i) {
    f(node->GetChild(i));
    walk(node->GetChild(i), f);
  }
}

TEST(HiddenMenus, ShapesNamesAndParents) {
  const CLayerNewBitmapMenuMap bitmap;
  const CDummyMenuMap hidden;
  // Raster layer, the raster submenu of eight commands, then tone and the other layers.
  ASSERT_EQ(bitmap.GetRoot()->GetChildCount(), 11);
  const CMenuItem *raster = bitmap.GetRoot()->GetChild(1);
  EXPECT_EQ(raster->GetKind(), CMenuItem::SUBMENU);
  EXPECT_EQ(raster->GetChildCount(), 9);
  EXPECT_EQ(raster->GetChild(7)->GetKind(), CMenuItem::SEPARATOR);
  EXPECT_EQ(bitmap.FindCommand(40558)->GetParent(), raster);
  // A root-level command reports no parent although the root holds it, unlike the raster command
  // checked just above.
  EXPECT_EQ(bitmap.FindCommand(40551)->GetParent(), nullptr);
  // The row's status id is found under the tip and its tip id under the reason.
  EXPECT_EQ(bitmap.FindCommand(40531)->GetTipId(), 51431);
  EXPECT_EQ(bitmap.FindCommand(40531)->GetReasonId(), 56431);
  EXPECT_EQ(hidden.GetRoot()->GetChildCount(), 32);
  EXPECT_EQ(hidden.FindCommand(40574)->GetTipId(), 51401);
  EXPECT_EQ(hidden.FindCommand(40522)->GetTipId(), 0);
  EXPECT_EQ(hidden.FindCommandId("EDIT_CURRENTPAINT"), 40108);
  EXPECT_EQ(CLayerNewSelectMenuMap().FindCommand(40545)->GetTextId(), 3208);
  EXPECT_EQ(CLayerNewRulerMenuMap().FindCommandId("LAYER_FRAMELINE_NEW"), 40548);
  EXPECT_EQ(CLayerNewGuideMenuMap().FindCommandId("LAYER_GUIDE_NEW"), 40549);
}

TEST(HiddenMenus, EveryTextLoadsInBothLanguages) {
  // The set starts with four ids that are checked besides those of the trees, and an id used by
  // several entries is looked up once.
  std::set<int> ids = {7000, 7001, 7036, 7037};
  const CLayerNewBitmapMenuMap bitmap;
  const CLayerNewSelectMenuMap select;
  const CLayerNewRulerMenuMap ruler;
  const CLayerNewGuideMenuMap guide;
  const CDummyMenuMap hidden;
  for (const CMenuMap *map : std::vector<const CMenuMap *>{&bitmap, &select, &ruler, &guide, &hidden})
    walk(map->GetRoot(), [&](const CMenuItem *n) {
      // An id of 0 means that the entry has no text, so it is left out and not looked up.
      for (int id : {n->GetTextId(), n->GetTipId(), n->GetReasonId()})
        if (id) ids.insert(id);
    });
  HMODULE m = qvResGetModule();
  for (WORD language : {WORD{1033}, WORD{1041}}) {
    HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), language);
    // Without the resource for a language there is nothing to load from, so the test stops here.
    ASSERT_NE(r, nullptr);
    UCStringResource table;
    table.AddText(static_cast<const char *>(qvResLock(qvResLoad(m, r))), qvResSize(m, r));
    for (int id : ids) {
      UCString s;
      // An empty string fails as well as a missing one, and the message names the id and the
      // language.
      EXPECT_TRUE(table.LoadStringA(s, id) && !s.IsEmpty()) << id << " in " << language;
    }
  }
}

}  // namespace
