/*
 * Checks the layer list against small hand-built lists: where an inserted layer lands among the
 * categories, which layer becomes current after a delete, and how often the change callbacks fire.
 * Lists are built bottom-up, so index 0 is the bottom layer. The callbacks count into one global
 * record, which a test resets after its setup and reads after the call it checks. Further tests
 * nest lists in group layers, ask which area a change of the current layer redraws, and check that
 * kept selection status and held callbacks come back.
 */
#include "core/layers/qvlayerarray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace {

// Makes a heap layer with a new ID. Once inserted it is left to its list; a layer that no list
// holds is deleted by the test itself.
QVTestLayer *Layer(uint32_t category, const char *name = "") {
  auto *layer = new QVTestLayer;
  layer->keepCategory = 1;
  layer->SetLayerCategory(category);
  layer->SetLayerID(QVLayer::NextLayerID());
  layer->SetName(name);
  return layer;
}

// A list built bottom-up from categories.
void Fill(QVLayerArray &list, std::initializer_list<uint32_t> categories) {
  // Each -1 puts the layer on top, so {O, G} gives an ordinary layer at index 0 and a guide at 1.
  for (uint32_t c : categories) list.SimpleInsert(Layer(c), -1);
}

struct Calls {
  int current = 0;
  int changed = 0;
  QVLayer *previous = nullptr;
  QVLayer *now = nullptr;
};
// Global because the callbacks are plain functions with no argument for a test's own data. It
// carries over between tests, so Watch must reset it before counts are compared.
Calls g_calls;

void OnCurrent(QVLayer *previous, QVLayer *current) {
  ++g_calls.current;
  g_calls.previous = previous;
  g_calls.now = current;
}
void OnChanged(QVLayerArray *) { ++g_calls.changed; }

// Called after the list is filled, so that building it leaves no counts. A second call starts them
// from zero again.
void Watch(QVLayerArray &list) {
  g_calls = Calls{};
  list.SetCallback(OnCurrent);
  list.SetChangeLayerArrayCallback(OnChanged);
}

constexpr uint32_t O = QVCATEGORY_ORDINARY, G = QVCATEGORY_GUIDE, M = QVCATEGORY_MASK, R = QVCATEGORY_RULER,
                   S = QVCATEGORY_SELECT_AREA, T = QVCATEGORY_TEMPLATE, A = QVCATEGORY_ADJUSTMENT;

TEST(QVLayerArray, InsertPlacesLayersBesideTheirCategory) {
  // A row gives the categories from the bottom up, the category to insert, the position asked for
  // and the index expected. For {M, M, O, O, O} with a mask at 3, the nearest mask below is at 1,
  // so the new one lands just above it at 2. For {O, O, O, M} with a mask at 1, the mask found
  // above is at 3, and the new one takes its place.
  const struct {
    std::vector<uint32_t> list;
    uint32_t category;
    int position;
    int expected;
  } cases[] = {
      {{}, O, -1, 0},
      {{O}, O, -1, 1},               // index 0 is never looked at; nothing to fall back on: the top
      {{O, G}, O, -1, 2},            // falls back to above the topmost guide
      {{G, O, O, M}, O, -1, 3},      // above the topmost ordinary layer
      {{G, O, O, M}, O, 9, 3},       // beyond the end is an append
      {{O, G}, O, 0, 0},
      {{G, O}, O, 0, 1},             // the first ordinary layer from below takes its place
      {{O, G, O, O}, O, 2, 2},
      {{M, M, O, O, O}, M, 3, 2},    // scanning down
      {{O, O, O, M}, M, 1, 3},       // scanning up
      {{O, R, G}, M, -1, 2},         // a mask looks for rulers first
      {{O, G, T}, O, 1, 1},          // beside the ordinary layer below
      {{G, G, T}, O, 1, 2},          // none near: above the topmost guide
      {{G, O}, A, -1, 2},            // an adjustment layer for masks, then ordinary layers
      {{O, O}, T, 0, 2},             // templates go to the top
      {{O, G}, S, 0, 2},
  };
  for (const auto &c : cases) {
    QVLayerArray list;
    for (uint32_t cat : c.list) list.SimpleInsert(Layer(cat), -1);
    Watch(list);
    QVLayer *layer = Layer(c.category);
    const int at = list.Insert(layer, c.position);
    EXPECT_EQ(at, c.expected) << c.list.size() << " " << std::hex << c.category << " at " << c.position;
    EXPECT_EQ(list.GetLayer(at), layer);
    EXPECT_EQ(g_calls.changed, 1);
    // No layer is current in these lists, and inserting one does not make it so.
    EXPECT_EQ(g_calls.current, 0);
  }
}

TEST(QVLayerArray, EntriesCarryTheLayersWordsAndSimpleInsertAppendsBeyondTheEnd) {
  QVLayerArray list;
  Fill(list, {O, O, O});
  QVLayer *layer = Layer(O);
  Watch(list);
  EXPECT_EQ(list.SimpleInsert(layer, 5), 3);
  // Inserting at 1 pushes the watched layer up from index 3 to 4, where its entry is looked up.
  // Unlike Insert, neither call reports a change.
  EXPECT_EQ(list.SimpleInsert(Layer(O), 1), 1);
  EXPECT_EQ(g_calls.changed, 0);
  const QVLayerArray::_LAYERINFO *entry = list.GetLayerInfo(4);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->layer, layer);
  EXPECT_EQ(entry->modifiable, 1);
  EXPECT_EQ(entry->copiedWords[2], 0xFF000000u);
  EXPECT_EQ(entry->copiedWords[3], 0xFFFFFFFFu);
  EXPECT_EQ(entry->copiedWords[4], 255u);
  EXPECT_EQ(list.GetLayerInfo(5), nullptr);
  list.SetReverseStop(4, 1);
  EXPECT_EQ(list.GetReverseStop(4), 0);  // only reverse layers take it
  list.SetTextFrameInclude(4, 1);
  EXPECT_EQ(list.GetTextFrameInclude(4), 1);
}

TEST(QVLayerArray, TheListConstructorReversesTheOrder) {
  QVLayerPtrArray given;
  QVLayer *a = Layer(O), *b = Layer(O), *c = Layer(O);
  given.Add(a);
  given.Add(b);
  given.Add(c);
  // The given array runs from the top layer down and the list from the bottom up, so the last one
  // added lands at index 0.
  QVLayerArray list(1, given);
  EXPECT_EQ(list.GetLayer(0), c);
  EXPECT_EQ(list.GetLayer(1), b);
  EXPECT_EQ(list.GetLayer(2), a);
  EXPECT_EQ(list.GetCurrentIndex(), -1);
}

TEST(QVLayerArray, DeletingTheCurrentTopLayerReportsOnceAndTheListTwice) {
  QVLayerArray list;
  Fill(list, {O, O, O});
  list.SetCurrentIndex(2, 0, 0);
  QVLayer *below = list.GetLayer(1);
  Watch(list);
  // The current layer goes, so the one beneath it, at index 1, takes over and is selected.
  list.Delete(2, 1);
  EXPECT_EQ(list.GetCurrentIndex(), 1);
  EXPECT_TRUE(below->IsSelected());
  EXPECT_EQ(g_calls.current, 1);
  EXPECT_EQ(g_calls.previous, nullptr);  // the old one is gone
  EXPECT_EQ(g_calls.now, below);
  EXPECT_EQ(g_calls.changed, 2);
  EXPECT_EQ(list.GetCallback(), OnCurrent);

  QVLayerArray single;
  Fill(single, {O});
  single.SetCurrentIndex(0, 0, 0);
  single.Delete(0, 1);
  EXPECT_EQ(single.GetCurrentIndex(), -1);
  EXPECT_EQ(single.GetCount(), 0);
}

TEST(QVLayerArray, DeletingBelowTheCurrentLayerKeepsItCurrent) {
  QVLayerArray list;
  Fill(list, {O, O, O});
  list.SetCurrentIndex(2, 0, 0);
  // Held by pointer, because its index drops from 2 to 1 when the bottom layer goes.
  QVLayer *current = list.GetCurrentLayer();
  Watch(list);
  list.Delete(0, 1);
  EXPECT_EQ(list.GetCurrentLayer(), current);
  EXPECT_EQ(g_calls.current, 0);
  EXPECT_EQ(g_calls.changed, 2);
}

TEST(QVLayerArray, ClearAndSwitchCallbacks) {
  QVLayerArray list;
  Fill(list, {O, O});
  Watch(list);
  QVLayer *fresh = Layer(O);
  // Switch puts the new layer in at the same index and hands the old one back, which the caller
  // must then delete.
  QVLayer *old = list.Switch(fresh, 1);
  EXPECT_EQ(list.GetLayer(1), fresh);
  EXPECT_EQ(g_calls.changed, 1);
  delete old;
  // Clear can report a lost current layer only if there is one, so layer 0 is made current first.
  list.SetCurrentIndex(0, 1, 0);
  Watch(list);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCurrentIndex(), -1);
  EXPECT_EQ(g_calls.current, 1);
  EXPECT_EQ(g_calls.now, nullptr);
  EXPECT_EQ(g_calls.changed, 1);
}

TEST(QVLayerArray, SetCurrentIndexForms) {
  QVLayerArray list;
  Fill(list, {O, O, O});
  list.GetLayer(0)->Select(1);
  Watch(list);
  // With the second argument 1 only the current index moves: layer 0 stays selected and layer 2
  // does not become so.
  EXPECT_EQ(list.SetCurrentIndex(2, 1, 0), -1);
  EXPECT_EQ(list.GetCurrentIndex(), 2);
  EXPECT_TRUE(list.GetLayer(0)->IsSelected());
  EXPECT_FALSE(list.GetLayer(2)->IsSelected());
  EXPECT_EQ(g_calls.current, 1);
  // The third argument 1 also deselects layer 0, although layer 2 was the current one until now.
  EXPECT_EQ(list.SetCurrentIndex(1, 0, 1), -1);
  EXPECT_FALSE(list.GetLayer(0)->IsSelected());
  EXPECT_TRUE(list.GetLayer(1)->IsSelected());
  // Selection moves from layer 1 to layer 0, and the result is 1, the index that was current
  // before.
  EXPECT_EQ(list.SetCurrentIndex(0, 0, 0), 1);
  EXPECT_TRUE(list.GetLayer(0)->IsSelected());
  EXPECT_FALSE(list.GetLayer(1)->IsSelected());
  EXPECT_EQ(g_calls.current, 3);
  list.SetCurrentIndex(-1, 0, 0);
  EXPECT_EQ(list.GetCurrentLayer(), nullptr);
  EXPECT_FALSE(list.GetLayer(0)->IsSelected());
  list.SetSimpleCurrentIndex(2, nullptr);
  // Three calls so far, one for going to -1 and one for the simple form make five.
  EXPECT_EQ(g_calls.current, 5);
  EXPECT_EQ(g_calls.now, list.GetLayer(2));
  QVLayer *outside = Layer(O);
  // A layer that is not in the list leaves the current one as it is.
  list.SetCurrentLayer(outside, 0, 0);
  EXPECT_EQ(list.GetCurrentIndex(), 2);
  delete outside;
}

TEST(QVLayerArray, UniqueNamesCountOnFromTheNumberAtTheEnd) {
  QVLayerArray list;
  list.SimpleInsert(Layer(O, "Layer 3"), -1);
  list.SimpleInsert(Layer(O, "Layer 2"), -1);
  list.SimpleInsert(Layer(O, "Layer"), -1);
  list.SimpleInsert(Layer(O, "abc\x95\x5c"), -1);
  // The number is the one put at the end of the name, or 0 for a name left alone. "Layer 3" is
  // taken, so counting goes on to 4. "Layer" has no number, and 2 and 3 are taken, so it gets 4
  // too. In "123" the digits are the whole name and not a counter, so a 2 is added.
  const struct {
    const char *name;
    const char *expected;
    int number;
  } cases[] = {{"Layer 3", "Layer 4", 4},
               {"Layer", "Layer 4", 4},
               {"Free", "Free", 0},
               {"abc\x95\x5c", "abc\x95\x5c 2", 2},
               {"123", "123 2", 2}};
  list.SimpleInsert(Layer(O, "123"), -1);
  for (const auto &c : cases) {
    UCString name(c.name);
    EXPECT_EQ(list.GetUniqueLayerName(name, nullptr), c.number) << c.name;
    EXPECT_EQ(name, c.expected);
  }
  // A raster layer holding its ruler is no scope: a new layer beside it is named apart from it.
  QVLayer *ruler = Layer(O, "Ruler");
  ruler->SetLayerType(QVKIND_RULER);
  // Indented by one and inserted before the raster, the ruler lies beneath it as its member.
  ruler->SetPaletteIndent(1);
  list.SimpleInsert(ruler, -1);
  QVLayer *raster = Layer(O, "Ink");
  raster->SetLayerType(QVKIND_RASTER_V3);
  list.SimpleInsert(raster, -1);
  UCString name("Ink");
  EXPECT_EQ(list.GetUniqueLayerName(name, raster), 2);
  EXPECT_EQ(name, "Ink 2");
}

TEST(QVLayerArray, LookupDescendsNothingWithoutGroupsAndFindsByIdAndName) {
  QVLayerArray list;
  Fill(list, {O, O});
  QVLayer *layer = list.GetLayer(1);
  layer->SetDocumentFilePath(UCFilePath("/page/layer/0002.qbt"));
  EXPECT_EQ(list.FindLayerID(layer->GetLayerID()), layer);
  EXPECT_EQ(list.FindLayerID(-5), nullptr);
  EXPECT_EQ(list.FindLayerFileName("0002.QBT"), layer);
  // Starts at 7 so that the -1 below is seen to be written; it means that no group owns the list.
  int32_t owner = 7;
  EXPECT_EQ(list.FindOwnerLayerArray(layer->GetLayerID(), &owner), &list);
  EXPECT_EQ(owner, -1);
  EXPECT_EQ(list.FindLayerArray(layer->GetLayerID()), nullptr);
  // Slot 0 holds 256 and the rest zero. A layer at indent 0 with transparency 128 puts 128 into
  // slot 1, one past its indent.
  int table[256] = {256};
  layer->SetTransparency(128);
  layer->SetPaletteIndent(0);
  QVLayerArray::SetTransMatrix(layer, table);
  EXPECT_EQ(table[1], 128);
}

TEST(QVLayerArray, FoldersPassTheirStatusOnToTheirMembers) {
  QVLayerArray list;
  Fill(list, {O, O, O, O});
  QVLayer *folder = list.GetLayer(2);
  folder->SetLayerType(QVKIND_FOLDER);
  // Members lie directly beneath their folder, one indent deeper: indices 0 and 1 belong to the
  // folder at 2, while 3 stays outside.
  list.GetLayer(1)->SetPaletteIndent(1);
  list.GetLayer(0)->SetPaletteIndent(1);
  EXPECT_EQ(list.GetLowerIndentLayer(folder, 0), 2);
  // The second argument 1 counts the folder itself along with its two members.
  EXPECT_EQ(list.GetLowerIndentLayer(folder, 1), 3);
  EXPECT_EQ(list.GetUpperIndentLayer(list.GetLayer(0)), folder);
  EXPECT_EQ(list.GetUpperIndentLayer(folder), nullptr);
  folder->SetVisibility(0);
  folder->Lock(1);
  folder->SetRenderClipArea(UCRect(0, 0, 5, 5));
  list.RefreshLowerStatus(folder);
  EXPECT_FALSE(list.GetLayer(0)->IsUpperVisibility());
  EXPECT_TRUE(list.GetLayer(1)->IsUpperLocked());
  EXPECT_EQ(list.GetLayer(1)->GetRenderClipArea(), UCRect(0, 0, 5, 5));
  EXPECT_TRUE(list.GetLayer(3)->IsUpperVisibility());
  // Unique names within a folder compare against its members and the layers below.
  list.GetLayer(3)->SetName("Inside");
  // The layer of this name sits above the folder, at index 3, and is not compared, so the name
  // stays as it is.
  UCString name("Inside");
  EXPECT_EQ(list.GetUniqueLayerName(name, folder), 0);
}

// A group that owns a list of its members, as group layers do.
class Group : public QVTestLayer {
 public:
  Group() {
    SetLayerType(QVKIND_GROUP);
    SetLayerID(QVLayer::NextLayerID());
  }
  // Handing out this list is what lets searches in an outer list go down into the group.
  QVLayerArray *GetLayerArray() override { return &members; }
  QVLayerArray members;
};

TEST(QVLayerArray, LookupsAndForcedOperationsDescendIntoGroups) {
  QVLayerArray list;
  Fill(list, {O});
  auto *outer = new Group, *inner = new Group;
  list.SimpleInsert(outer, -1);
  outer->members.SimpleInsert(Layer(O), -1);
  outer->members.SimpleInsert(inner, -1);
  QVLayer *deep = Layer(O);
  deep->CreateAliasID();
  inner->members.SimpleInsert(deep, -1);
  EXPECT_EQ(list.FindLayerID(deep->GetLayerID()), deep);
  EXPECT_EQ(list.FindAliasLayer(&deep->GetAliasID()), deep);
  // FindLayerArray gives the list a group owns; FindOwnerLayerArray gives the list a layer lies
  // in, with the ID of the group owning that list.
  EXPECT_EQ(list.FindLayerArray(inner->GetLayerID()), &inner->members);
  int32_t owner = 0;
  EXPECT_EQ(list.FindOwnerLayerArray(deep->GetLayerID(), &owner), &inner->members);
  EXPECT_EQ(owner, inner->GetLayerID());
  EXPECT_EQ(list.FindOwnerLayerArray(-7, &owner), nullptr);
  EXPECT_EQ(owner, -1);
  list.SetForceCurrentLayer(deep, 0);
  // The layer becomes current in the list that holds it, while the outermost list still has none.
  EXPECT_EQ(inner->members.GetCurrentLayer(), deep);
  EXPECT_EQ(list.GetCurrentIndex(), -1);
  QVLayer *added = Layer(O);
  // The new layer goes into outer's list, above the ordinary layer and inner, hence index 2.
  EXPECT_EQ(list.ForceInsert(added, -1, 1), 2);
  EXPECT_EQ(outer->members.GetLayer(2), added);
  list.ForceDelete(deep, 1);
  EXPECT_EQ(inner->members.GetCount(), 0);
  EXPECT_EQ(list.FindLayerID(added->GetLayerID()), added);
}

TEST(QVLayerArray, MasksAndOpenFrameFoldersNeedARedrawWhenTheCurrentLayerChanges) {
  class FrameFolder : public QVTestLayer {
   public:
    int IsOpen() const override { return open; }
    int open = 1;
  };
  QVTestLayer a, b, mask;
  FrameFolder frame;
  frame.SetLayerType(QVKIND_FRAME_FOLDER);
  mask.SetLayerType(QVKIND_MASK);
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(&a, &a), 0);
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(&a, &b), 0);
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(&a, &mask), 1);
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(&frame, &b), 1);
  frame.open = 0;
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(&frame, &b), 0);
  // A layer inside an open frame folder of its page.
  QVPageDocument page;
  auto *member = Layer(O);
  auto *folder = new FrameFolder;
  folder->SetLayerType(QVKIND_FRAME_FOLDER);
  member->SetPaletteIndent(1);
  // The folder around a layer is found through its page, so the member needs its page as well as
  // its place in that page's list.
  member->SetPageDocument(&page);
  page.GetLayerArray()->SimpleInsert(member, -1);
  page.GetLayerArray()->SimpleInsert(folder, -1);
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(&a, member), 1);
  EXPECT_EQ(member->IsFrameChild(), folder);
  EXPECT_TRUE(member->IsThisParentLayer(folder));
  folder->open = 0;
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(&a, member), 0);
  folder->Select(1);
  EXPECT_EQ(member->GetSelectedParentLayer(), folder);
}

TEST(QVLayerArray, ACurrentLayerChangeNamesTheMaskOrPanelAreaToRedraw) {
  class FrameFolder : public QVTestLayer {
   public:
    FrameFolder() {
      SetLayerType(QVKIND_FRAME_FOLDER);
      SetResolution(600);
    }
    int IsOpen() const override { return 1; }
    UCRect GetFrameArea() const override { return UCRect(100, 120, 400, 300); }
  };
  QVTestLayer plain, mask;
  mask.SetLayerType(QVKIND_MASK);
  mask.Create(600, 600, 8, 600, "");
  mask.GetOffscreenImage()->RectFill(UCRect(300, 310, 320, 330), 0, 0xFF000000u);
  FrameFolder frame;
  // The offset makes layer and page coordinates differ, so an area left in layer coordinates would
  // be noticed.
  frame.SetOffset(UCPoint(50, 0));
  const UCRect frameOnPage = frame.LayerToPage(frame.GetFrameArea());
  ASSERT_FALSE(frameOnPage.IsRectEmpty());

  UCRect rect;
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(&plain, &plain, rect), 0);
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(&plain, &mask, rect), 1);
  // The mask's drawn blocks, read afresh, not the frame of a panel beside it.
  EXPECT_TRUE(rect.PtInRect(UCPoint(310, 320)));
  EXPECT_EQ(rect, mask.LayerToPage(mask.GetExtentBlock()));
  // Emptied between calls so that an earlier answer cannot pass for a new one.
  rect.SetRectEmpty();
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(&frame, &mask, rect), 1);
  EXPECT_EQ(rect, mask.LayerToPage(mask.GetExtentBlock()));
  rect.SetRectEmpty();
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(&frame, &plain, rect), 1);
  EXPECT_EQ(rect, frameOnPage);

  // Between two layers inside one open panel: that panel's frame.
  QVPageDocument page;
  auto *a = Layer(O), *b = Layer(O);
  auto *folder = new FrameFolder;
  // The folder is inserted last, so a and b lie beneath it and become its members once their
  // indent is 1.
  for (QVLayer *layer : {static_cast<QVLayer *>(a), static_cast<QVLayer *>(b), static_cast<QVLayer *>(folder)}) {
    layer->SetPageDocument(&page);
    page.GetLayerArray()->SimpleInsert(layer, -1);
  }
  a->SetPaletteIndent(1);
  b->SetPaletteIndent(1);
  rect.SetRectEmpty();
  EXPECT_EQ(QVLayer::NeedRenderWithCurrentChange(a, b, rect), 1);
  EXPECT_EQ(rect, folder->LayerToPage(folder->GetFrameArea()));
}

TEST(QVStatusKeeper, RejectGivesBackSelectionVisibilityAndACurrentLayer) {
  // Expected is the index that should be current after the top layer, current until then, is
  // deleted. In {O, G, O} the guide at 1 is passed over for the ordinary layer at 0; in {S, S, G}
  // the upper selection area is taken; in {G, G} only a guide is left.
  const struct {
    std::vector<uint32_t> categories;
    int expected;
  } cases[] = {{{O, G, O}, 0}, {{S, S, G}, 1}, {{G, G}, 0}};
  for (const auto &c : cases) {
    QVLayerArray list;
    for (uint32_t cat : c.categories) list.SimpleInsert(Layer(cat), -1);
    for (int i = 0; i < list.GetCount(); ++i) {
      auto *layer = static_cast<QVTestLayer *>(list.GetLayer(i));
      layer->keepCategory = 0;
      layer->SetLayerType(c.categories[i] == S ? QVKIND_SELECT_AREA : c.categories[i] == G ? QVKIND_GUIDE : QVKIND_BITMAP);
    }
    list.SetCurrentIndex(list.GetCount() - 1, 0, 0);
    QVLayer *expected = list.GetLayer(c.expected);
    // The state is kept while the top layer still exists and given back after it is gone, so
    // another layer has to become current.
    list.KeepSelectStatus();
    list.Delete(list.GetCount() - 1, 1);
    list.RejectSelectStatus();
    EXPECT_EQ(list.GetCurrentLayer(), expected);
  }
  QVLayerArray list;
  Fill(list, {O, O});
  list.SetCurrentIndex(1, 0, 0);
  list.GetLayer(0)->SetVisibility(0);
  list.KeepSelectStatus();
  EXPECT_EQ(list.GetStatusKeeper().GetKeptCurrent(), list.GetLayer(1));
  list.SetCurrentIndex(0, 0, 0);
  list.GetLayer(0)->SetVisibility(1);
  // With this flag selection and visibility go back to the kept state, but the current layer stays
  // at 0, where it was moved in between.
  list.GetStatusKeeper().RejectSelectStatus(&list, QVSTATUS_SKIP_CURRENT);
  EXPECT_EQ(list.GetCurrentIndex(), 0);
  EXPECT_FALSE(list.GetLayer(0)->IsSelected());
  EXPECT_TRUE(list.GetLayer(1)->IsSelected());
  EXPECT_FALSE(list.GetLayer(0)->IsVisibility());
  EXPECT_EQ(list.GetStatusKeeper().GetAtDirect(5), nullptr);
  list.ClearSelectStatus();
  EXPECT_EQ(list.GetStatusKeeper().GetCount(), 0);
}

TEST(QVCallbackLocker, HoldsTheCallbacksAndReportsOnceAtItsEnd) {
  QVLayerArray list;
  Fill(list, {O, O});
  Watch(list);
  {
    // Takes the callbacks off the list for as long as it lives; the end of the block puts them
    // back and makes the report.
    QVCallbackLocker locker(&list);
    EXPECT_EQ(list.GetCallback(), nullptr);
    EXPECT_FALSE(locker.IsCurrentLayerChanged());
  }
  EXPECT_EQ(g_calls.current, 0);  // no current layer then or now
  EXPECT_EQ(g_calls.changed, 1);
  EXPECT_EQ(list.GetCallback(), OnCurrent);
  {
    QVCallbackLocker locker(&list);
    list.SetCurrentIndex(1, 0, 0);
  }
  EXPECT_EQ(g_calls.current, 1);
  EXPECT_EQ(g_calls.previous, nullptr);
  EXPECT_EQ(g_calls.now, list.GetLayer(1));
  Watch(list);
  {
    QVCallbackLocker locker(&list);
    // Layer 1 is current already, so no current change is reported, while the list change still
    // is.
    list.SetCurrentIndex(1, 0, 0);
    EXPECT_FALSE(locker.IsCurrentLayerChanged());
  }
  EXPECT_EQ(g_calls.current, 0);
  EXPECT_EQ(g_calls.changed, 1);
  Watch(list);
  {
    QVCallbackLocker locker(&list);
    list.SetCurrentIndex(0, 0, 0);
    EXPECT_TRUE(locker.IsCurrentLayerChanged());
    // Unlock reports at once. The counts after the block are still one each, so the end of the
    // locker's life adds nothing.
    locker.Unlock(&list);
    EXPECT_EQ(g_calls.current, 1);
    EXPECT_EQ(g_calls.previous, list.GetLayer(1));
  }
  EXPECT_EQ(g_calls.current, 1);
  EXPECT_EQ(g_calls.changed, 1);
}

}  // namespace
