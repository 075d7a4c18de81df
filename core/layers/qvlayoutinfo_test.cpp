/*
 * Sends layout records and layer filter data through in-memory archives and compares what comes
 * back. Written runs a store call and returns its bytes, which a loading archive then feeds to a
 * second object. Body writes 2D sections by hand instead, so that swapped tables and missing items
 * can be read too. The 3D tests that need scenes install callbacks built on std::string; these
 * callbacks are static and shared, so each test that sets them clears them again at its end.
 */
#include "core/layers/qvlayoutinfo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/documents/qvformerror.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/frames/qvrulerobject.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvlayerfilterdata.h"

namespace {

// The write callback gets a storing archive made for the given order; whoever loads the bytes must
// use the same order, as the round-trip test does with 4 and 8.
QVBytes Written(const std::function<void(UCArchive &)> &write, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  write(*ar);
  return qvStoredBytes(*ar);
}

_IMPORT2DLTINFO Sample() {
  _IMPORT2DLTINFO i;
  i.ImageLeft = 10;
  i.ImageTop = 20;
  i.ImageWidth = 30;
  i.ImageHeight = 40;
  i.Threshold = 7;
  // This entry lies beyond DensityCount, which stays 3, and Tone[255] is the last of its table.
  // They come back only if the tables are stored at their full 256 entries and not just up to the
  // count.
  i.Density[3] = 99;
  i.Tone[255] = 5;
  i.Fake[0] = -4;
  i.FakeCount = 1;
  // The top bit is set so that the flags are checked over their full 32 bits.
  i.Flags = 0x80000001u;
  i.Resolution = 300;
  i.Transform[2] = {1.5, 2.5};
  i.ResolutionIndex = 3;
  i.PosterizedLine = 1;
  i.PosterizedLineCnt = 6;
  i.BackwardCompati = 1;
  i.Call3DLT = 1;
  return i;
}

// Compares a selection of fields, not the whole record. The tables are compared over their full
// length, so entries past the count matter as well.
void ExpectSameParameters(const _IMPORT2DLTINFO &a, const _IMPORT2DLTINFO &b, bool groupForm) {
  EXPECT_EQ(a.ImageLeft, b.ImageLeft);
  EXPECT_EQ(a.ImageHeight, b.ImageHeight);
  EXPECT_EQ(a.Threshold, b.Threshold);
  EXPECT_EQ(0, std::memcmp(a.Density, b.Density, sizeof a.Density));
  EXPECT_EQ(0, std::memcmp(a.Tone, b.Tone, sizeof a.Tone));
  EXPECT_EQ(0, std::memcmp(a.Fake, b.Fake, sizeof a.Fake));
  EXPECT_EQ(a.Flags, b.Flags);
  EXPECT_EQ(a.Resolution, b.Resolution);
  EXPECT_EQ(a.Transform[2].x, b.Transform[2].x);
  EXPECT_EQ(a.ResolutionIndex, b.ResolutionIndex);
  // The group form ends after LinkGradation, so these fields are compared for the folder form
  // alone.
  if (!groupForm) {
    EXPECT_EQ(a.PosterizedLineCnt, b.PosterizedLineCnt);
    EXPECT_EQ(a.BackwardCompati, b.BackwardCompati);
    EXPECT_EQ(a.Call3DLT, b.Call3DLT);
  }
}

TEST(LayoutInfo, TwoDimensionalRecordRoundTripsInBothForms) {
  for (uint32_t order : {4u, 8u}) {
    QV2DLTLayerInfo layer;
    layer.SetInfo(Sample());
    QV2DLTLayerInfo back;
    back.ReadSelf(*qvLoadingArchive(Written([&](UCArchive &ar) { layer.WriteSelf(ar); }, order), order));
    ExpectSameParameters(back.Info(), layer.Info(), false);

    QV2DLTInfo group;
    // The sample has PosterizedLineCnt 6, but the group copy must leave it behind, so the group
    // record keeps its own 0.
    QV2DLTInfo::CopyMembers(group.info, Sample());
    QV2DLTInfo gback;
    gback.ReadSelf(*qvLoadingArchive(Written([&](UCArchive &ar) { group.WriteSelf(ar); }, order), order));
    ExpectSameParameters(gback.info, group.info, true);
    // The group form carries none of the four trailing fields.
    EXPECT_EQ(group.info.PosterizedLineCnt, 0);
  }
}

// A section written by hand: items 1 to 15, then optionally the rest of the folder form.
QVBytes Body(bool swapped, bool withTail, int32_t call3D) {
  // Builds the section item by item in the stored order, with empty image flags and the placement
  // (1, 2, 3, 4). Any change to that order has to be repeated here, since nothing in this function
  // uses the real writer.
  auto ar = qvStoringArchive(4);
  // Writes one table entry, with its four bytes reversed when swapped is set: 30 is 0x0000001E and
  // goes out as 0x1E000000. Only entries pass through here; the counts are written in normal
  // order.
  auto put = [&](int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    *ar << (swapped ? static_cast<int32_t>((u >> 24) | ((u >> 8) & 0xFF00) | ((u << 8) & 0xFF0000) | (u << 24)) : v);
  };
  ar->BeginSection();
  *ar << int32_t(0) << int32_t(0) << 1.0 << 2.0 << 3.0 << 4.0;
  *ar << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(0) << 60.0;
  // The first entries of Density, Tone and Fake, in the order in which the tables are stored.
  static const int32_t firsts[3][3] = {{30, 50, 70}, {64, 128, 192}, {0, 0, 0}};
  for (const auto &first : firsts) {
    *ar << int32_t(3);
    for (int k = 0; k < 256; ++k) put(k < 3 ? first[k] : 0);
  }
  *ar << uint32_t(0);
  // Seven ones fill LineThreshold, LineWidth, the four line values and UseAlgorithm1.
  for (int k = 0; k < 7; ++k) *ar << int32_t(1);
  *ar << 8.0 << 6.0 << 2.0 << int32_t(1) << int32_t(1) << int32_t(41) << uint32_t(4) << int32_t(2) << 150.0;
  // Without the tail the section ends right after Resolution, so the reader has to find values for
  // the transform and what follows it.
  if (withTail) {
    // The four corners as x, y pairs: (0, 1), (2, 3), (4, 5) and (6, 7).
    for (int k = 0; k < 8; ++k) *ar << double(k);
    *ar << int32_t(1) << int32_t(0) << int32_t(1) << int32_t(0) << int32_t(2) << int32_t(0) << call3D;
  }
  ar->EndSection();
  return qvStoredBytes(*ar);
}

TEST(LayoutInfo, ReadingRepairsTablesAndFillsMissingItems) {
  // The entries arrive byte-reversed and must read as 30, 70 and 128 again, while the count,
  // stored unreversed, must stay 3.
  QV2DLTLayerInfo swapped;
  swapped.ReadSelf(*qvLoadingArchive(Body(true, true, 1)));
  EXPECT_EQ(swapped.Info().Density[0], 30);
  EXPECT_EQ(swapped.Info().Density[2], 70);
  EXPECT_EQ(swapped.Info().Tone[1], 128);
  EXPECT_EQ(swapped.Info().DensityCount, 3);
  EXPECT_EQ(swapped.Info().Call3DLT, 1);

  // No transform is stored here, so the corners come from the placement: right is 1 + 3 = 4 and
  // bottom is 2 + 4 = 6.
  QV2DLTLayerInfo older;
  older.ReadSelf(*qvLoadingArchive(Body(false, false, 0)));
  const auto &t = older.Info().Transform;
  // Placement (1, 2) size 3 x 4: top-left, bottom-left, bottom-right, top-right.
  EXPECT_EQ(t[0].x, 1);
  EXPECT_EQ(t[0].y, 2);
  EXPECT_EQ(t[1].y, 6);
  EXPECT_EQ(t[2].x, 4);
  EXPECT_EQ(t[2].y, 6);
  EXPECT_EQ(t[3].x, 4);
  EXPECT_EQ(t[3].y, 2);
  // The values for missing items are not simply the defaults of the struct: FixRatio becomes 0
  // instead of 1 and ResolutionIndex -1 instead of 0, while PosterizedLineCnt has its usual 2.
  EXPECT_EQ(older.Info().FixRatio, 0);
  EXPECT_EQ(older.Info().ResolutionIndex, -1);
  EXPECT_EQ(older.Info().PosterizedLineCnt, 2);

  // A stored Call3DLT of 5 must read as 0, whereas the 1 in the first case is kept.
  QV2DLTLayerInfo odd;
  odd.ReadSelf(*qvLoadingArchive(Body(false, true, 5)));
  EXPECT_EQ(odd.Info().Call3DLT, 0);
}

int g_created = 0;
// The scene is a heap string holding the block's bytes, or an empty string when the handle is not
// valid. DestroyScene must free it, as it casts back to the same type.
void *CreateScene(UCHandle &h) {
  ++g_created;
  auto *scene = new std::string(h.IsValid() ? std::string(static_cast<char *>(h.GetHandle()), h.GetMemSize()) : "");
  return scene;
}
void DestroyScene(void *p) { delete static_cast<std::string *>(p); }
// Resizes the block to the scene's length before copying, so the block may grow or shrink. The 1
// reports success; RefuseScene below returns 0 to report failure.
int SetScene(UCHandle &h, void *p) {
  const auto *s = static_cast<std::string *>(p);
  h.Alloc(static_cast<DWORD>(s->size()));
  std::memcpy(h.GetHandle(), s->data(), s->size());
  return 1;
}

TEST(LayoutInfo, ThreeDimensionalInfoHandsOutTheChangedScene) {
  QV3DLTLayerInfo::SetCallBack(CreateScene, DestroyScene, SetScene);
  struct ResetCallbacks {
    ~ResetCallbacks() { QV3DLTLayerInfo::SetCallBack(nullptr, nullptr, nullptr); }
  } reset;  // after the infos below, whose scenes it still destroys
  QV3DLTLayerInfo info;
  UCHandle block;
  block.Alloc(3);
  std::memcpy(block.GetHandle(), "abc", 3);
  info.SetHandle(block);
  auto *scene = static_cast<std::string *>(info.GetExpandData());
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(*scene, "abc");
  EXPECT_EQ(info.GetExpandDataID(), 1u);
  *scene = "changed";
  // The string was changed through a bare pointer, which the info cannot notice. The mark tells
  // GetHandle to write the scene into the block first, and a successful write clears it.
  info.SetModify(1);
  UCHandle out;
  info.GetHandle(out);
  EXPECT_EQ(std::string(static_cast<char *>(out.GetHandle()), out.GetMemSize()), "changed");
  EXPECT_EQ(info.IsModify(), 0);

  // Round trip; identities are kept by reading, the rulers come back.
  info.GetRulerInfo().GetNewLineRuler();
  QVAliasID id;
  id.CreateID();
  info.SetPreviewLayerID(id);
  info.SetFrame(UCRect(1, 2, 3, 4));
  QV3DLTLayerInfo back;
  back.ReadSelf(*qvLoadingArchive(Written([&](UCArchive &ar) { info.WriteSelf(ar); })));
  UCHandle readBlock;
  back.GetHandle(readBlock);
  // Seven bytes is the length of "changed"; the original block had three.
  EXPECT_EQ(readBlock.GetMemSize(), 7u);
  EXPECT_TRUE(back.GetPreviewLayerID() == id);
  EXPECT_EQ(back.GetFrame(), UCRect(1, 2, 3, 4));
  EXPECT_EQ(back.GetRulerInfo().GetLineRulerCount(), 1);
}

TEST(LayoutInfo, TheVanishingRulerIsAPerspectiveRulerThatKeepsItsPoints) {
  QV3DLTLayerInfo info;
  auto *vanish = dynamic_cast<QVRulerVanishV3 *>(info.GetRulerInfo().GetVanisihRuler());
  ASSERT_NE(vanish, nullptr);
  QVRulerVanishV3::_POINT point;
  // The point is fetched before it is altered, so its other members go back with the values the
  // ruler gave them.
  vanish->GetVanishPointInfo(point, 1);
  point.position = UCPointD(480, -960);
  point.inUse = 1;
  vanish->SetVanishPointInfo(point, 1);
  QVRulerObject *line = info.GetRulerInfo().GetNewLineRuler();
  line->AddVertex(UCPointD(16, 32));
  line->AddVertex(UCPointD(64, 32));

  QV3DLTLayerInfo copied;
  copied.CopyMembers(info);
  QV3DLTLayerInfo back;
  back.ReadSelf(*qvLoadingArchive(Written([&](UCArchive &ar) { info.WriteSelf(ar); })));
  for (QV3DLTLayerInfo *other : {&copied, &back}) {
    // The direct getter does not create a ruler. With GetVanisihRuler, a ruler lost in the copy or
    // the reading would be replaced by a new one and the null check would prove nothing.
    auto *v = dynamic_cast<QVRulerVanishV3 *>(other->GetRulerInfo().GetVanisihRulerDirect());
    ASSERT_NE(v, nullptr);
    QVRulerVanishV3::_POINT got;
    v->GetVanishPointInfo(got, 1);
    EXPECT_EQ(got.inUse, 1);
    EXPECT_EQ(got.position.x, 480);
    EXPECT_EQ(got.position.y, -960);
    ASSERT_EQ(other->GetRulerInfo().GetLineRulerCount(), 1);
    ASSERT_EQ(other->GetRulerInfo().GetLineRuler(0)->GetVertexCount(), 2);
    EXPECT_EQ(other->GetRulerInfo().GetLineRuler(0)->GetVertex(1).point.x, 64);
  }
}

int RefuseScene(UCHandle &, void *) { return 0; }

TEST(LayoutInfo, AFailedWriteBackFailsTheSaveAndKeepsTheMark) {
  QV3DLTLayerInfo::SetCallBack(CreateScene, DestroyScene, RefuseScene);
  // Declared before info and therefore destroyed after it, so the destroy callback is still set
  // when info gives up its scene.
  struct ResetCallbacks {
    ~ResetCallbacks() { QV3DLTLayerInfo::SetCallBack(nullptr, nullptr, nullptr); }
  } reset;
  QV3DLTLayerInfo info;
  // No block was set, so this also shows that a scene can be made without one.
  ASSERT_NE(info.GetExpandData(), nullptr);
  info.SetModify(1);
  EXPECT_EQ(info.SetExpandData(), 0);
  EXPECT_EQ(info.IsModify(), 1);
  auto ar = qvStoringArchive();
  EXPECT_EQ(qvErrorOf([&] { info.WriteSelf(*ar); }), static_cast<int>(ERROR_WRITE_FAULT));
  // The mark has to survive the failed save, or a later save would take the old block for current
  // and lose the change.
  EXPECT_EQ(info.IsModify(), 1);
}

TEST(LayoutInfo, SizesBeyondTheSectionAreDamage) {
  auto oversized = [] {
    auto ar = qvStoringArchive(4);
    // The section holds 8 bytes, yet its first value is 0x7FFFFFF0, far more than any size or
    // count inside it could cover.
    ar->BeginSection();
    *ar << uint32_t(0x7FFFFFF0) << int32_t(1);
    ar->EndSection();
    return qvStoredBytes(*ar);
  };
  QV3DLTLayerInfo info;
  EXPECT_EQ(qvErrorOf([&] { info.ReadSelf(*qvLoadingArchive(oversized())); }), UC_ERR_FILE_FORMAT);
  QV3DLTInfo group;
  EXPECT_EQ(qvErrorOf([&] { group.ReadSelf(*qvLoadingArchive(oversized())); }), UC_ERR_FILE_FORMAT);
  // The failed read leaves no block behind for the destructor to free.
  EXPECT_EQ(group.data, nullptr);
}

TEST(LayerFilterData, ComparesWithoutToneTableAndKeepsWorkingValues) {
  QVLayerFilterData a, b;
  // A differing tone table does not make two records unequal, but a differing curve point below
  // does.
  b.toneTable.Get32BitTable()[10] = 99;
  EXPECT_TRUE(a == b);
  b.points[31][1] = 1;
  EXPECT_TRUE(a != b);

  QVLayerFilterData stored;
  stored.brightness = -20;
  stored.posterize = 7;
  stored.levelPosition[1] = 0.5;
  stored.levelValue[2] = 200;
  stored.toneTable.Get32BitTable()[0] = 77;
  stored.workInt = 5;
  QVLayerFilterData reader;
  // These two are set on the reader beforehand to show that Read leaves them alone. In the same
  // way the writer's workInt of 5 does not arrive, and the reader's stays 0.
  reader.workDouble = 3.25;
  reader.pointCount = 4;
  int enabled = 0;
  // The enabled value is not part of the record: the 1 given to Write comes back through this
  // argument.
  reader.Read(*qvLoadingArchive(Written([&](UCArchive &ar) { stored.Write(ar, 1); })), enabled);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(reader.brightness, -20);
  EXPECT_EQ(reader.posterize, 7);
  EXPECT_EQ(reader.levelPosition[1], 0.5);
  EXPECT_EQ(reader.levelValue[2], 200);
  EXPECT_EQ(reader.toneTable.Get32BitTable()[0], 77);
  EXPECT_EQ(reader.workInt, 0);
  EXPECT_EQ(reader.workDouble, 3.25);
  EXPECT_EQ(reader.pointCount, 4);

  // A table never made is not taken over; Init gives back a new record.
  QVLayerFilterData empty;
  empty.toneTable.Destroy();
  QVLayerFilterData keeps = stored;
  // The source has no table, so the assignment leaves the destination's table, with its 77, in
  // place.
  keeps = empty;
  EXPECT_EQ(keeps.toneTable.Get32BitTable()[0], 77);
  keeps.Init();
  EXPECT_TRUE(keeps == QVLayerFilterData());
}

}  // namespace
