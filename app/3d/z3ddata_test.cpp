#include "app/3d/z3ddata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/3d/lock3d.h"
#include "app/3d/testsupport/z3dscenefixture.h"
#include "app/3d/z3dfilterdata.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/layers/qvlayoutinfo.h"
#include "platform/ulw/ulmem.h"

namespace {

std::vector<unsigned char> BytesOf(const UCHandle &h) {
  const auto *p = static_cast<const unsigned char *>(h.GetHandle());
  return p ? std::vector<unsigned char>(p, p + h.GetMemSize()) : std::vector<unsigned char>{};
}

// A block of objects with the given parent positions.
void BlockWithParents(UCHandle &h, const std::vector<int32_t> &parents) {
  TZ3DData d;
  for (int32_t p : parents) d.scene.AddObject()->parentIndex = p;
  for (size_t i = 0; i < parents.size(); ++i)
    if (parents[i] >= 0 && size_t(parents[i]) < parents.size() && size_t(parents[i]) != i)
      d.scene.objects[i]->parent = d.scene.objects[size_t(parents[i])];
  ASSERT_EQ(Write3DSceneToHandle(h, d.scene, d.settings, d.previewExtra), 1);
}

TEST(Z3DData, EmptyHandleGivesAnInvalidDefaultScene) {
  UCHandle empty(nullptr, 0, 1);
  auto *d = static_cast<TZ3DData *>(Create3DData(empty));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->valid, 0);
  EXPECT_TRUE(d->scene.objects.empty());
  EXPECT_EQ(d->settings.lightAngles.z, 0);
  EXPECT_EQ(d->settings.lightAngles.x, 30);
  EXPECT_EQ(d->previewExtra.tag129Value, 1);
  EXPECT_EQ(Write3DData(empty, d), 1);
  EXPECT_FALSE(empty.IsValid());
  Free3DData(d);
  Free3DData(nullptr);
  EXPECT_EQ(Write3DData(empty, nullptr), 1);
}

// The parent written for each object, and the position of the parent it is linked to (-1: a root).
TEST(Z3DData, ObjectTreeFollowsParentPositions) {
  const struct {
    std::vector<int32_t> parents, linked;
  } cases[] = {
      {{-1, 0, 0, 2}, {-1, 0, 0, 2}},
      {{1, -1}, {1, -1}},
  };
  for (const auto &c : cases) {
    UCHandle h(nullptr, 0, 1);
    BlockWithParents(h, c.parents);
    auto *d = static_cast<TZ3DData *>(Create3DData(h));
    EXPECT_EQ(d->valid, 1);
    ASSERT_EQ(d->scene.objects.size(), c.parents.size());
    for (size_t i = 0; i < c.linked.size(); ++i) {
      const TZ3DObject *o = d->scene.objects[i];
      EXPECT_EQ(o->parent ? d->scene.IndexOfObject(o->parent) : -1, c.linked[i]) << i;
    }
    if (c.parents.size() == 4) {
      const TZ3DObject *root = d->scene.objects[0];
      ASSERT_EQ(root->children.size(), 2u);
      EXPECT_EQ(root->children[0], d->scene.objects[1]);
      EXPECT_EQ(root->children[1], d->scene.objects[2]);
    }
    Free3DData(d);
  }
}

TEST(Z3DData, ParentsThatNameNoOtherObjectMakeRoots) {
  const struct {
    std::vector<int32_t> parents, linked;
  } cases[] = {
      {{-1, 5}, {-1, -1}},         // beyond the list
      {{0, -1}, {-1, -1}},         // itself
      {{1, 2, 0, 0}, {-1, -1, -1, 0}},  // a loop; the object outside it still links
  };
  for (const auto &c : cases) {
    TZ3DScene scene;
    for (int32_t p : c.parents) scene.AddObject()->parentIndex = p;
    BuildObjectTree(scene, 0, int32_t(c.parents.size()) - 1);
    for (size_t i = 0; i < c.linked.size(); ++i) {
      const TZ3DObject *o = scene.objects[i];
      EXPECT_EQ(o->parent ? scene.IndexOfObject(o->parent) : -1, c.linked[i]) << i;
    }
  }
}

// A chain of levels objects, each one step along x from its parent: parents before their children, or
// after them; with closed the top of the chain names the bottom, which makes the whole chain a loop.
void DeepChain(UCHandle &h, int32_t levels, bool parentsFirst, bool closed) {
  TZ3DData d;
  for (int32_t i = 0; i < levels; ++i) d.scene.AddObject()->translation = {1, 0, 0};
  for (int32_t i = 0; i < levels; ++i) {
    const int32_t p = parentsFirst ? i - 1 : i + 1;
    if (p >= 0 && p < levels) d.scene.objects[size_t(i)]->parent = d.scene.objects[size_t(p)];
  }
  if (closed) d.scene.objects[size_t(parentsFirst ? 0 : levels - 1)]->parent =
      d.scene.objects[size_t(parentsFirst ? levels - 1 : 0)];
  ASSERT_EQ(Write3DSceneToHandle(h, d.scene, d.settings, d.previewExtra), 1);
}

// Deep enough that a call per level would run out of stack, and a walk up the chain per object would
// take minutes.
TEST(Z3DData, ADeepTreeIsLinkedWalkedAndWrittenBackWhole) {
  constexpr int32_t kLevels = 100000;
  for (const bool parentsFirst : {true, false}) {
    SCOPED_TRACE(parentsFirst ? "parents first" : "parents last");
    UCHandle h(nullptr, 0, 1);
    DeepChain(h, kLevels, parentsFirst, false);
    const std::vector<unsigned char> written = BytesOf(h);
    auto *d = static_cast<TZ3DData *>(Create3DData(h));
    ASSERT_EQ(d->scene.objects.size(), size_t(kLevels));
    const auto &objects = d->scene.objects;
    TZ3DObject *root = parentsFirst ? objects.front() : objects.back();
    TZ3DObject *leaf = parentsFirst ? objects.back() : objects.front();
    int32_t wrong = 0;
    for (int32_t i = 0; i < kLevels; ++i) {
      const int32_t p = parentsFirst ? i - 1 : i + 1;
      wrong += objects[size_t(i)]->parent != (p >= 0 && p < kLevels ? objects[size_t(p)] : nullptr);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(leaf->GetWorldMatrix().m[3][0], double(kLevels));
    root->SetTranslation({2, 0, 0});
    EXPECT_EQ(leaf->GetWorldMatrix().m[3][0], double(kLevels + 1)) << "the move reaches the leaf";
    root->ResetPose();
    EXPECT_EQ(leaf->GetWorldMatrix().m[3][0], double(kLevels));
    root->SetDoubleSided(1, 1);
    EXPECT_EQ(leaf->doubleSided, 1);
    root->SetDoubleSided(0, 1);
    UCHandle back(nullptr, 0, 1);
    ASSERT_EQ(Write3DData(back, d), 1);
    EXPECT_TRUE(BytesOf(back) == written);
    Free3DData(d);
  }
  // The same chain closed into one loop: every object in it stays a root.
  UCHandle loop(nullptr, 0, 1);
  DeepChain(loop, kLevels, true, true);
  auto *d = static_cast<TZ3DData *>(Create3DData(loop));
  int32_t linked = 0;
  for (const TZ3DObject *o : d->scene.objects) linked += o->parent != nullptr;
  EXPECT_EQ(linked, 0);
  Free3DData(d);
}

QVBytes Saved(QV3DLTLayerInfo &info) {
  auto ar = qvStoringArchive();
  info.WriteSelf(*ar);
  return qvStoredBytes(*ar);
}

// Through the layer model, with the callbacks the start-up registers.
TEST(Z3DData, LayoutLayerKeepsAndWritesBackItsBlock) {
  QV3DLTLayerInfo::SetCallBack(Get3DLTExpandCallBack(), Get3DLTFreeCallBack(), Get3DLTThirdCallBack());
  struct ResetCallbacks {
    ~ResetCallbacks() { QV3DLTLayerInfo::SetCallBack(nullptr, nullptr, nullptr); }
  } reset;

  Z3DSceneFixture f;
  TZ3DPreviewSettings settings;
  TZ3DPreviewExtra extra;
  extra.tag128Value = 3;
  UCHandle block(nullptr, 0, 1);
  ASSERT_EQ(Write3DSceneToHandle(block, f.scene, settings, extra), 1);
  const std::vector<unsigned char> original = BytesOf(block);
  // A block this system did not write keeps its bytes as long as nothing changes it.
  std::vector<unsigned char> foreign = original;
  foreign.insert(foreign.end() - 8, {5, 0, 0, 0, 2, 0, 0, 0, 9, 9});
  UCHandle foreignBlock(nullptr, 0, 1);
  foreignBlock.Alloc(DWORD(foreign.size()));
  std::memcpy(foreignBlock.GetHandle(), foreign.data(), foreign.size());

  QV3DLTLayerInfo info;
  info.SetHandle(foreignBlock);
  ASSERT_NE(info.GetExpandData(), nullptr);
  QV3DLTLayerInfo back;
  back.ReadSelf(*qvLoadingArchive(Saved(info)));
  UCHandle readBlock;
  back.GetHandle(readBlock);
  EXPECT_EQ(BytesOf(readBlock), foreign);

  auto *d = static_cast<TZ3DData *>(back.GetExpandData());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->scene.objects.size(), 3u);
  EXPECT_EQ(d->previewExtra.tag128Value, 3);
  d->previewExtra.tag128Value = 4;
  back.SetModify(1);
  QV3DLTLayerInfo again;
  again.ReadSelf(*qvLoadingArchive(Saved(back)));
  auto *d2 = static_cast<TZ3DData *>(again.GetExpandData());
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(d2->previewExtra.tag128Value, 4);
  EXPECT_EQ(d2->scene.objects.size(), 3u);

  // A write that fails makes the save fail and keeps the change.
  d2->previewExtra.tag128Value = 5;
  again.SetModify(1);
  auto ar = qvStoringArchive();
  ulSetAllocFailureCountdownForTest(0);
  const int error = qvErrorOf([&] { again.WriteSelf(*ar); });
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_NE(error, 0);
  EXPECT_EQ(again.IsModify(), 1);
}

}  // namespace
