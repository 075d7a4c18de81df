/*
 * Tests the folder tree on small lists built from the bottom up, with indents giving the nesting.
 * Make creates the layers, Named finds them again by name, and Order turns a whole list into one
 * string so that order and indents can be compared together. Two global counters record the list's
 * callbacks and have to be reset before the step being measured.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/layers/qvaliaslayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace qvlayertree_test {

namespace {

constexpr uint32_t O = QVCATEGORY_ORDINARY;

// A layer of the given kind word (a test layer unless the kind has its own stand-in class).
QVLayer *Make(uint32_t kind, int indent, const char *name, uint32_t category = O) {
  QVLayer *layer;
  if (kind == QVKIND_FOLDER || kind == QVKIND_RULER) {
    layer = QVLayer::CreateLayer(kind, 0, nullptr, 0);
  } else {
    auto *t = new QVTestLayer;
    t->keepCategory = 1;
    t->SetLayerCategory(category);
    t->SetLayerType(kind);
    // The id comes from the layers' own counter, so that layers made here can be told apart by it.
    t->SetLayerID(QVLayer::NextLayerID());
    layer = t;
  }
  layer->SetPaletteIndent(indent);
  layer->SetName(name);
  layer->SetResolution(600);
  return layer;
}

// Names bottom to top, with their indents.
std::string Order(const QVLayerArray &list) {
  // Each layer gives its name followed by its indent, so "a0 b2" means a at the bottom and b two
  // levels deep above it.
  std::string s;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (i) s += ' ';
    s += list.GetLayer(i)->GetName().GetStr();
    s += std::to_string(list.GetLayer(i)->GetPaletteIndent());
  }
  return s;
}

// Returns the lowest match, so names within one list have to be unique.
QVLayer *Named(const QVLayerArray &list, const char *name) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetLayer(i)->GetName() == name) return list.GetLayer(i);
  return nullptr;
}

int g_changed = 0, g_current = 0;
void OnChanged(QVLayerArray *) { ++g_changed; }
void OnCurrent(QVLayer *, QVLayer *) { ++g_current; }

TEST(QVLayerTree, MemberRunsAndParents) {
  QVLayerArray list;
  // bottom to top: an ordinary layer, a guide that is deeper, a member, a folder, a lone top layer
  list.SimpleInsert(Make(1, 0, "a"), -1);
  list.SimpleInsert(Make(1, 3, "g", QVCATEGORY_GUIDE), -1);
  list.SimpleInsert(Make(1, 1, "m"), -1);
  list.SimpleInsert(Make(QVKIND_FOLDER, 0, "f"), -1);
  list.SimpleInsert(Make(QVKIND_FOLDER, 0, "e"), -1);
  list.SimpleInsert(Make(1, 1, "top"), -1);
  // An indent of 1 does not make a parent by itself: there is no layer above this one.
  EXPECT_EQ(list.GetUpperIndentLayer(Named(list, "top")), nullptr);
  EXPECT_EQ(list.GetUpperIndentLayer(Named(list, "m")), Named(list, "f"));
  // the next layer below has the folder's indent: no members
  EXPECT_EQ(list.GetLowerIndentLayer(Named(list, "e"), 1), 1);
  // the guide ends the run although it is deeper
  EXPECT_EQ(list.GetLowerIndentLayer(Named(list, "f"), 0), 1);
  int index = 0;
  EXPECT_EQ(list.GetFirstLowerIndentLayer(Named(list, "f"), index), Named(list, "m"));
  // The index stands at 2, where m is. The next one down is the guide, outside the folder's run.
  EXPECT_EQ(list.GetNextLowerIndentLayer(Named(list, "f"), index), nullptr);
  QVLayerPtrArray up;
  EXPECT_EQ(list.GetUpperIndentLayer(Named(list, "a"), up), 0);
}

// Checks what a folder hands down to its members: first the clip, then nothing when it has no
// limit, and finally visibility and lock.
TEST(QVLayerTree, MembersTakeTheFrameAndClipIntersection) {
  QVLayerArray list;
  list.SimpleInsert(Make(1, 2, "deep"), -1);
  list.SimpleInsert(Make(QVKIND_FOLDER, 1, "inner"), -1);
  list.SimpleInsert(Make(1, 1, "m"), -1);
  list.SimpleInsert(Make(QVKIND_FOLDER, 0, "f"), -1);
  auto *f = static_cast<QVFolderLayer *>(Named(list, "f"));
  f->SetFrameArea(UCRect(0, 0, 100, 100));
  f->SetRenderClipArea(UCRect(50, 50, 200, 200));
  // All three layers below count, including deep, which reaches f only through inner.
  EXPECT_EQ(list.RefreshLowerStatus(f), 3);
  for (const char *name : {"m", "inner", "deep"})
    EXPECT_EQ(Named(list, name)->GetRenderClipArea(), UCRect(50, 50, 100, 100)) << name;

  // with neither a frame nor a clip the members keep theirs
  f->ClearFrameArea();
  f->ClearRenderClipArea();
  Named(list, "m")->SetRenderClipArea(UCRect(1, 2, 3, 4));
  // Refreshing a single folder clears no clip areas, so the one set by hand survives.
  list.RefreshLowerStatus(f);
  EXPECT_EQ(Named(list, "m")->GetRenderClipArea(), UCRect(1, 2, 3, 4));

  // a hidden, locked folder passes both on
  f->SetVisibility(0);
  f->Lock(1);
  // The version for the whole list clears every clip area first, which is why m has lost its
  // rectangle below.
  list.RefreshLowerStatus();
  // Inner is not hidden itself, so this proves that inherited state passes through a folder in
  // between.
  EXPECT_EQ(Named(list, "deep")->IsEssentialVisibility(), 0);
  EXPECT_EQ(Named(list, "deep")->IsEssentialLocked(), 1);
  EXPECT_TRUE(Named(list, "m")->GetRenderClipArea().IsRectEmpty());
}

TEST(QVLayerTree, DisplayOpensClosedFolders) {
  QVLayerArray list;
  list.SimpleInsert(Make(1, 2, "m"), -1);
  list.SimpleInsert(Make(QVKIND_FOLDER, 1, "inner"), -1);
  list.SimpleInsert(Make(QVKIND_FOLDER, 0, "outer"), -1);
  Named(list, "inner")->SetOpen(0);
  EXPECT_EQ(list.IsDisplayLayer(Named(list, "m")), 0);
  // Inner is closed, but only the folders around it matter, and outer is open.
  EXPECT_EQ(list.IsDisplayLayer(Named(list, "inner")), 1);
  EXPECT_EQ(list.DisplayLayer(Named(list, "m")), 1);
  EXPECT_EQ(list.IsDisplayLayer(Named(list, "m")), 1);
  // Everything is open by now, so the second call has nothing to report.
  EXPECT_EQ(list.DisplayLayer(Named(list, "m")), 0);
}

// Runs one fixed stack, a b c m i g t from the bottom, through moves in both directions. Folder g
// holds i, which holds m. The three downward cases drop t at the same place and differ only in
// which folders are closed, so they show how RevisionIndent picks 2, 1 or 0.
TEST(QVLayerTree, ChangeOrderMovesTheSelectedLayers) {
  const struct {
    const char *why;
    int outerOpen, innerOpen;
    const char *selected;
    int target, source;
    const char *expected;
  } cases[] = {
      // dragging the two bottom layers onto the top one puts them above it, in their order
      {"up", 1, 1, "a b", 5, 0, "c0 m2 i1 g0 t0 a0 b0"},
      // dropping the top layer below a member of open folders: the member's indent
      {"down, open", 1, 1, "t", 3, 5, "a0 b0 c0 t2 m2 i1 g0"},
      // inside closed folders: the outermost closed folder's indent
      {"down, inner closed", 1, 0, "t", 3, 5, "a0 b0 c0 t1 m2 i1 g0"},
      {"down, both closed", 0, 0, "t", 3, 5, "a0 b0 c0 t0 m2 i1 g0"},
  };
  for (const auto &c : cases) {
    QVLayerArray list;
    for (auto [name, indent] : std::vector<std::pair<const char *, int>>{{"a", 0}, {"b", 0}, {"c", 0}, {"m", 2}})
      list.SimpleInsert(Make(1, indent, name), -1);
    list.SimpleInsert(Make(QVKIND_FOLDER, 1, "i"), -1);
    list.SimpleInsert(Make(QVKIND_FOLDER, 0, "g"), -1);
    list.SimpleInsert(Make(1, 0, "t"), -1);
    Named(list, "g")->SetOpen(c.outerOpen);
    Named(list, "i")->SetOpen(c.innerOpen);
    // The names are single letters, so finding one in the string means that the layer is to be
    // selected.
    for (const char *n : {"a", "b", "t"}) Named(list, n)->Select(std::string(c.selected).find(n) != std::string::npos);
    // positions count every ordinary layer: m is position 3, t position 6
    const int target = c.target == 5 ? 6 : c.target;
    // The current layer is one of those being moved, so the later check proves that the current
    // index follows it.
    list.SetCurrentIndex(list.GetIndex(Named(list, c.selected[0] == 'a' ? "a" : "t")), 1, 1);
    QVLayer *current = list.GetCurrentLayer();
    // Reset and hooked up only after the list is built, so inserting and selecting are not
    // counted.
    g_changed = g_current = 0;
    list.SetChangeLayerArrayCallback(OnChanged);
    list.SetCallback(OnCurrent);
    list.ChangeOrder(O, target, c.source == 5 ? 6 : c.source);
    EXPECT_EQ(Order(list), c.expected) << c.why;
    EXPECT_EQ(list.GetCurrentLayer(), current) << c.why;
    // ChangeOrder closes with Unlock and then ChangeLayerArray, and the expected count covers the
    // whole move.
    EXPECT_EQ(g_changed, 2) << c.why;
    // The current layer changes its index but not its identity, so this callback must stay silent.
    EXPECT_EQ(g_current, 0) << c.why;
  }
}

TEST(QVLayerTree, ChangeOrderAtTheSamePositionDoesNothing) {
  QVLayerArray list;
  list.SimpleInsert(Make(1, 0, "a"), -1);
  list.SimpleInsert(Make(1, 0, "b"), -1);
  // With a layer selected there would be something to move, so the equal positions alone must stop
  // the call.
  Named(list, "a")->Select(1);
  g_changed = g_current = 0;
  list.SetChangeLayerArrayCallback(OnChanged);
  list.SetCallback(OnCurrent);
  list.ChangeOrder(O, 1, 1);
  EXPECT_EQ(Order(list), "a0 b0");
  EXPECT_EQ(g_changed + g_current, 0);
}

// From the bottom the list is low, hidden, high at indent 1 and their folder f at 0, with indices
// 0 to 3.
TEST(QVLayerTree, RevisionIndentAndSameIndentSearch) {
  QVLayerArray list;
  list.SimpleInsert(Make(1, 1, "low"), -1);
  list.SimpleInsert(Make(1, 1, "hidden"), -1);
  list.SimpleInsert(Make(1, 1, "high"), -1);
  list.SimpleInsert(Make(QVKIND_FOLDER, 0, "f"), -1);
  Named(list, "hidden")->SetVisibility(0);
  EXPECT_EQ(list.RevisionIndent(nullptr, nullptr), 0);
  EXPECT_EQ(list.RevisionIndent(nullptr, Named(list, "low")), 1);
  // The folder's indent is 0, but the result is never less than that of the layer below, which is
  // 1.
  EXPECT_EQ(list.RevisionIndent(Named(list, "f"), Named(list, "low")), 1);
  EXPECT_EQ(list.FindPrevSameIndentLayer(0, 2), 1);
  // The hidden layer at 1 is skipped when only visible ones count, so the search goes on to 0.
  EXPECT_EQ(list.FindPrevSameIndentLayer(1, 2), 0);
  // The layer above is the folder at indent 0, which ends the search.
  EXPECT_EQ(list.FindNextSameIndentLayer(0, 2), -1);
  static_cast<QVFolderLayer *>(Named(list, "f"))->SetClippingMask(1);
  // High has the visible low beneath it and is clipped. Low has nothing beneath it and is not.
  EXPECT_EQ(list.IsClippingMaskRender(2), 1);
  EXPECT_EQ(list.IsClippingMaskRender(0), 0);
}

}  // namespace

}  // namespace qvlayertree_test
