/*
 * Builds small layer lists by hand and checks the list-wide queries and bulk setters of
 * QVLayerArray, from visibility, colour and opacity to text links, rulers and type searches. Make
 * and the two subclasses supply layers whose kind, printability and indent decide whether a call
 * picks them. Insertion order matters, since a folder stands after its members, which carry a
 * deeper palette indent. The tests share no layers, but within a test later expectations build on
 * the state left by earlier calls.
 */
#include <gtest/gtest.h>

#include "core/layers/qvaliaslayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulervanish.h"
#include "core/text/qvtextlayer.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace {

// The defaults give a top-level finish layer. These tests use printability 1 for finish and 2 for
// rough, and an indent above 0 puts the layer inside a folder that follows it in the list.
QVTestLayer *Make(uint32_t kind, uint32_t printability = 1, int indent = 0) {
  auto *t = new QVTestLayer;
  t->SetLayerType(kind);
  t->SetPrintability(printability);
  t->SetPaletteIndent(indent);
  t->SetLayerID(QVLayer::NextLayerID());
  return t;
}

// A group owning a list of its own.
class TestGroup : public QVTestLayer {
 public:
  TestGroup() { SetLayerType(QVKIND_GROUP); }
  // Tests fill members directly; list code gets to the same layers through this accessor.
  QVLayerArray *GetLayerArray() override { return &members; }
  QVLayerArray members;
};

class ToneFunction : public QVTestLayer {
 public:
  ToneFunction() { SetLayerType(QVKIND_RASTER_V3); }
  int IsToneFunction() const override { return 1; }
};

// Each rough layer is reached by a different route: rough belongs to the folder inserted after it,
// roughInGroup sits in the group's own list, and alias only points at a rough target.
TEST(QVLayerQuery, NameLayersHideInFoldersGroupsAndAliases) {
  QVLayerArray list;
  QVLayer *rough = Make(1, 2, 1);
  QVLayer *finish = Make(1, 1);
  auto *group = new TestGroup;
  QVLayer *roughInGroup = Make(5, 2);
  group->members.SimpleInsert(roughInGroup, -1);
  QVLayer *target = Make(5, 2);
  // The alias ID must exist before it is handed to the alias below, or the alias would have
  // nothing to resolve to.
  target->CreateAliasID();
  auto *alias = static_cast<QVAliasLayer *>(QVLayer::CreateLayer(QVKIND_ALIAS, 0, nullptr, 0));
  alias->SetOrgLayerID(target->GetAliasID());
  // The casts give the braced list a single element type, without which the range loop does not
  // compile.
  for (QVLayer *l : {rough, static_cast<QVLayer *>(QVLayer::CreateLayer(QVKIND_FOLDER, 0, nullptr, 0)), finish,
                     static_cast<QVLayer *>(group), target, static_cast<QVLayer *>(alias)})
    list.SimpleInsert(l, -1);
  target->SetVisibility(1);
  list.AllNameLayerVisible(0);
  EXPECT_EQ(rough->IsVisibility(), 0);
  EXPECT_EQ(roughInGroup->IsVisibility(), 0);
  EXPECT_EQ(alias->IsVisibility(), 0);
  EXPECT_EQ(finish->IsVisibility(), 1);
}

TEST(QVLayerQuery, FinishColourLeavesToneFunctionsAndRoughLayers) {
  QVLayerArray list;
  QVLayer *finish = Make(1, 1), *rough = Make(1, 2), *tone = new ToneFunction, *raster = Make(5, 1);
  // Printability 1 places the tone layer among the finish layers, so only its IsToneFunction
  // answer can keep it uncoloured.
  tone->SetPrintability(1);
  for (QVLayer *l : {finish, rough, tone, raster}) list.SimpleInsert(l, -1);
  // Mode 2 switches colouring on with the given main and sub colours; mode 1 further down switches
  // it off again.
  list.AllFinishLayerColor(2, 0xFF0000FF, 0xFF00FF00);
  EXPECT_EQ(finish->GetMainColor(), 0xFF0000FFu);
  EXPECT_EQ(finish->IsColorize(), 1);
  EXPECT_EQ(raster->GetSubColor(), 0xFF00FF00u);
  EXPECT_EQ(tone->IsColorize(), 0);
  EXPECT_EQ(rough->IsColorize(), 0);
  list.AllFinishLayerColor(1, 0, 0);
  EXPECT_EQ(finish->IsColorize(), 0);
}

TEST(QVLayerQuery, OpacityThroughGroupsAndFolders) {
  {
    QVLayerArray list;
    auto *group = new TestGroup;
    QVLayer *a = Make(1), *b = Make(1);
    b->SetTransparency(100);
    group->members.SimpleInsert(a, -1);
    group->members.SimpleInsert(b, -1);
    list.SimpleInsert(group, -1);
    // Full opacity is 256, so a value becomes value * 128 / 256: a goes from 256 to 128 and b from
    // 100 to 50. The group keeps its own 256.
    list.AllInGroupLayerTransparency(128);
    EXPECT_EQ(a->GetTransparency(), 128);
    EXPECT_EQ(b->GetTransparency(), 50);
    EXPECT_EQ(group->GetTransparency(), 256);
  }
  QVLayerArray list;
  QVLayer *deep = Make(1, 1, 2), *inner = QVLayer::CreateLayer(QVKIND_FOLDER, 0, nullptr, 0), *member = Make(1, 1, 1),
          *outer = QVLayer::CreateLayer(QVKIND_FOLDER, 0, nullptr, 0), *loose = Make(1);
  inner->SetPaletteIndent(1);
  inner->SetTransparency(128);
  outer->SetTransparency(128);
  for (QVLayer *l : {deep, inner, member, outer, loose}) list.SimpleInsert(l, -1);
  // Folder opacity is multiplied into the members. deep lies in both folders and goes 256, 128,
  // 64; member lies only in outer and stops at 128. inner keeps its 128 although outer encloses
  // it.
  list.AllInFolderLayerTransparency(256);
  EXPECT_EQ(member->GetTransparency(), 128);
  EXPECT_EQ(deep->GetTransparency(), 64);  // once for each enclosing folder
  EXPECT_EQ(inner->GetTransparency(), 128);
  EXPECT_EQ(outer->GetTransparency(), 128);
  EXPECT_EQ(loose->GetTransparency(), 256);
}

TEST(QVLayerQuery, EmptyTextLinkIndex) {
  QVLayerArray list;
  EXPECT_EQ(list.GetEmptyTextLinkIndex(), 1u);
  // The taken indexes are out of order, so the answer cannot come from the last layer alone, which
  // would give 2.
  for (unsigned k : {0u, 2u, 1u}) {
    QVLayer *l = Make(1);
    l->SetSpecialTextLinkIndex(k);
    list.SimpleInsert(l, -1);
  }
  EXPECT_EQ(list.GetEmptyTextLinkIndex(), 3u);
}

TEST(QVLayerQuery, RulerObjectInUniqueModeNeedsASingleHit) {
  QVLayerArray list;
  QVRulerObject *objects[2];
  for (auto &o : objects) {
    auto *ruler = static_cast<QVRulerLayer *>(QVLayer::CreateLayer(QVKIND_RULER, 0, nullptr, 0));
    ruler->SetCommonLayer(1);
    // A special kind: a plain ruler is always a snap target.
    o = new QVRulerConcentrateV3;
    o->SetSnapThis(1);
    ruler->AddRulerObject(o);
    ruler->AddRulerObject(new QVRulerObject(3));
    list.SimpleInsert(ruler, -1);
  }
  // The fourth argument asks for a unique hit: two layers each hold a matching object, so the
  // result is null. With 0 there, several hits are allowed.
  EXPECT_EQ(list.GetRulerObject(4, 0, 0, 1, 0), nullptr);
  EXPECT_EQ(list.GetRulerObject(4, 0, 0, 0, 0), objects[0]);  // the last one found, top down
  EXPECT_EQ(list.GetRulerCount(4, 0), 2);
  objects[0]->SetSnapThis(0);
  // A second argument of 1 counts only objects that snap, which leaves objects[1] as the single
  // hit for the unique lookup that follows.
  EXPECT_EQ(list.GetRulerCount(4, 1), 1);
  EXPECT_EQ(list.GetRulerObject(4, 1, 0, 1, 0), objects[1]);
  list.SetAllSnapOff();
  EXPECT_EQ(list.GetRulerCount(4, 1), 0);
  // a hidden ruler layer offers nothing
  list.GetLayer(1)->SetVisibility(0);
  EXPECT_EQ(list.GetRulerObject(4, 0, 0, 1, 0), objects[0]);
}

TEST(QVLayerQuery, TypeLayerGSearchesGroupsButNeverAnswersOne) {
  QVLayerArray list;
  auto *group = new TestGroup;
  auto *inner = new TestGroup;
  inner->members.SimpleInsert(Make(QVKIND_TEXT), -1);
  group->members.SimpleInsert(inner, -1);
  group->members.SimpleInsert(Make(QVKIND_TEXT), -1);
  list.SimpleInsert(group, -1);
  list.SimpleInsert(Make(QVKIND_TEXT), -1);
  QVLayerPtrArray found;
  // One text layer from inner, one from group and one from the top list make 3, whereas
  // GetTypeCount below sees only the top list.
  EXPECT_EQ(list.GetTypeLayerG(found, QVKIND_TEXT), 3);
  QVLayerPtrArray groups;
  EXPECT_EQ(list.GetTypeLayerG(groups, QVKIND_GROUP), 0);
  EXPECT_EQ(list.GetTypeCount(QVKIND_TEXT), 1);
  EXPECT_EQ(list.GetCategoryIndex(1, list.GetLayer(1)), 1);
  // inner is a member of group, not of this list, so it has no index here.
  EXPECT_EQ(list.GetCategoryIndex(1, inner), -1);
}

TEST(QVLayerQuery, StoryTextFamiliesByAttribute) {
  QVLayerArray list;
  QVLayer *texts[9];
  for (uint32_t a = 0; a <= 8; ++a) {
    texts[a] = QVLayer::CreateLayer(QVKIND_TEXT, 0, nullptr, 0);
    texts[a]->SetTextAttribute(a);
    list.SimpleInsert(texts[a], -1);
  }
  list.AllNombreLayerVisible(0);
  list.AllTextLayerTransparency(10);
  for (uint32_t a = 0; a <= 8; ++a) {
    // The two setters cover separate families: attributes 2 and 6 are hidden, while only attribute
    // 0 takes the new opacity.
    EXPECT_EQ(texts[a]->IsVisibility(), a == 2 || a == 6 ? 0 : 1) << a;
    EXPECT_EQ(texts[a]->GetTransparency(), a == 0 ? 10 : 256) << a;
  }
}

}  // namespace
