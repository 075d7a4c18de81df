/*
 * Checks folder layers on a small page: the open state and nested editing, the rebuilding and
 * merging of the preview, the stored class section, and the links between copied layers. A test
 * that needs a page builds it through Folder, which adds the members first and the folder over
 * them last, since a folder gathers the deeper-indented layers below it. A rebuilt preview is
 * recognised by a changed image pointer, and a drawn one by reading single pixels. The storage
 * test works on bare folders without a page and compares whole byte strings as well as single
 * fields.
 */
#include "core/layers/qvfolderlayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/testsupport/rendertestimage.h"

namespace {

using rendertest::Raw;

// A global, because the callback is a plain function without a context. Tests set it to 0 once the
// fixture is built, so that they count what happens from then on.
int g_changes = 0;
void OnChange(QVLayerArray *) { ++g_changes; }

// A page of 200 x 150 pixels at 600 dpi holding, bottom to top, the members given and a folder over them.
struct Folder {
  Folder() {
    rendertest::EnsureMemory();
    page.GetPageInfo()->SetPageSize(UCLength(200, 0, 600), UCLength(150, 0, 600));
    page.GetLayerArray()->SetChangeLayerArrayCallback(OnChange);
  }
  // Call before Close: each insert at -1 goes on top, so a member added later would lie above the
  // folder.
  QVBitmapLayer *Member(int bits, const UCRect &ink) {
    auto *layer = new QVBitmapLayer;
    layer->SetPageDocument(&page);
    layer->Create(100, 80, bits, 600, "member");
    layer->GetOffscreenImage()->RectFill(ink, 0, 0xFF000000u);
    // One deeper than the folder that Close puts on top, which is what makes this layer its
    // member.
    layer->SetPaletteIndent(1);
    layer->SetLayerID(QVLayer::NextLayerID());
    page.GetLayerArray()->SimpleInsert(layer, -1);
    return layer;
  }
  // Sets the preview switch before closing, so the folder is already in its final mode when its
  // state changes.
  QVFolderLayer *Close(int usePreview) {
    folder = static_cast<QVFolderLayer *>(QVLayer::CreateLayer(QVKIND_FOLDER, 0, &page, 0));
    folder->SetPageDocument(&page);
    folder->SetUsePreview(usePreview);
    page.GetLayerArray()->SimpleInsert(folder, -1);
    folder->FolderClose(0);
    return folder;
  }
  // Fields are constructed in this order and destroyed in reverse, so the page lives wholly within
  // the lifetime of main.
  QVTestMain main;
  QVPageDocument page;
  QVFolderLayer *folder = nullptr;
};

TEST(QVFolderLayer, OpenCloseAndEditNesting) {
  Folder f;
  f.Member(8, UCRect(0, 0, 10, 10));
  QVFolderLayer *folder = f.Close(0);
  g_changes = 0;
  folder->FolderClose(0);  // already closed
  EXPECT_EQ(g_changes, 0);
  EXPECT_FALSE(folder->IsOpen());
  folder->FolderOpen(0);
  EXPECT_EQ(g_changes, 1);
  folder->FolderOpen(0);
  EXPECT_EQ(g_changes, 1);
  EXPECT_TRUE(folder->IsOpen());

  // An end without a begin must leave the count at 0. A count of -1 would make the next begin
  // reach just 0, and IsEdit would report no editing.
  folder->SetEdit(0);
  EXPECT_EQ(folder->GetEditCount(), 0);
  folder->SetUsePreview(1);
  folder->FolderClose(0);
  UCVOffscreen *before = folder->GetOffscreenImage();
  // Two begins and one end leave a count of 1: the folder is still being edited, and the inner end
  // must not replace the image.
  folder->SetEdit(1);
  folder->SetEdit(1);
  folder->SetEdit(0);
  EXPECT_TRUE(folder->IsEdit());
  EXPECT_EQ(folder->GetOffscreenImage(), before);  // no preview while edited
  EXPECT_EQ(folder->CanUsePreview(0u), 0);
}

TEST(QVFolderLayer, PreviewIsRebuiltOnlyWhenTheContentsChange) {
  Folder f;
  QVBitmapLayer *member = f.Member(8, UCRect(0, 0, 10, 10));
  QVFolderLayer *folder = f.Close(1);
  folder->RefreshPreview(1);
  UCVOffscreen *preview = folder->GetOffscreenImage();
  ASSERT_NE(preview, nullptr);
  // Nothing changed and nothing is forced, so the same image must stay in place.
  folder->RefreshPreview(0);
  EXPECT_EQ(folder->GetOffscreenImage(), preview);
  folder->RefreshPreview(1);
  EXPECT_NE(folder->GetOffscreenImage(), preview);
  preview = folder->GetOffscreenImage();
  // No pixel is touched here: raising the modify count is enough to make an unforced refresh build
  // a new preview.
  member->PushModify();
  folder->RefreshPreview(0);
  EXPECT_NE(folder->GetOffscreenImage(), preview);
  EXPECT_EQ(folder->GetLowerSettings().GetSize(), 1);
}

// The preview's depth and resolution follow the members: a 1-bit and an 8-bit member give 16 bits
// at the lower resolution, and a colorized member gives 32 bits at the lowest resolution.
TEST(QVFolderLayer, OptimizedPreviewFollowsTheContents) {
  Folder f;
  f.Member(1, UCRect(0, 0, 10, 10));
  f.Member(8, UCRect(0, 0, 10, 10));
  QVFolderLayer *folder = f.Close(1);
  folder->RefreshPreview(1);
  EXPECT_EQ(folder->GetBitCount(), 16);
  EXPECT_EQ(folder->GetResolution(), f.page.GetPageInfo()->GetLowerResolution());
  // Index 0 is the bottom of the page, here the 1-bit member that was inserted first.
  f.page.GetLayerArray()->GetLayer(0)->Colorize(1);
  folder->RefreshPreview(1);
  EXPECT_EQ(folder->GetBitCount(), 32);
  EXPECT_EQ(folder->GetResolution(), f.page.GetPageInfo()->GetLowestResolution());
  folder->SetBROptimize(0);
  folder->RefreshPreview(1);
  EXPECT_EQ(folder->GetBitCount(), 32);
}

TEST(QVFolderLayer, ThePreviewStandsForTheContentsWhenMerged) {
  Folder f;
  f.Member(32, UCRect(0, 0, 40, 40));
  QVFolderLayer *folder = f.Close(1);
  folder->RefreshPreview(1);
  ASSERT_NE(folder->GetOffscreenImage(), nullptr);
  // Ink drawn since the preview was made does not show while the preview stands for the contents.
  f.page.GetLayerArray()->GetLayer(0)->GetOffscreenImage()->RectFill(UCRect(0, 0, 100, 80), 0, 0xFF000000u);
  // The list runs from the folder down to its member, the reverse of the page's array, where index
  // 0 is the bottom.
  QVLayerPtrArray all;
  all.Add(folder);
  all.Add(f.page.GetLayerArray()->GetLayer(0));
  // No view is given, so the flags decide: 0x40, which the merge below passes too, lets the
  // preview stand for the contents, and 0 does not.
  EXPECT_EQ(folder->CanUsePreview(nullptr, 0x40), 1);
  EXPECT_EQ(folder->CanUsePreview(nullptr, 0), 0);
  QVLayerArray array(0, all);
  // Makes a new target for each merge, so the second result holds nothing left over from the
  // first.
  auto merge = [&] {
    rendertest::Image image = rendertest::MakeImage(32, 50, 40, 150);
    QVBitmapLayer::LayerMergeCore(image.get(), &array, UCPoint(0, 0), UCRect(0, 0, 50, 40), 0x40, 0, 1);
    return image;
  };
  rendertest::Image merged = merge();
  // The target has 150 dpi against the page's 600, so one target pixel covers four page pixels.
  // Point (5, 5) is page pixel (20, 20), inside the 40 x 40 ink of the preview. Point (20, 15) is
  // (80, 60), which just the later ink covers, so it must stay transparent.
  EXPECT_EQ(Raw(merged.get(), 5, 5) & 0xFFFFFF, 0u);
  EXPECT_EQ(Raw(merged.get(), 20, 15) >> 24, 0u);
  // An open folder's preview no longer stands in, so the member itself is drawn and its later ink
  // shows at the same point.
  folder->FolderOpen(0);
  merged = merge();
  EXPECT_EQ(Raw(merged.get(), 20, 15), 0xFF000000u);
}

// Two equal results mean that ReadSelf brought back everything WriteSelf stores, including fields
// without a getter check of their own.
QVBytes Section(QVFolderLayer &folder) {
  auto ar = qvStoringArchive(4);
  folder.WriteSelf(*ar);
  return qvStoredBytes(*ar);
}

TEST(QVFolderLayer, ClassSectionRoundTripsAndOlderSectionsReadWithDefaults) {
  QVTestMain main;
  rendertest::EnsureMemory();
  QVFolderLayer folder;
  // Each switch gets the opposite of its default, so a field that is skipped on reading shows up
  // as a wrong value.
  folder.SetOpen(0);
  folder.SetCanInOut(0);
  folder.SetUsePreview(1);
  folder.SetBROptimize(0);
  folder.SetClippingMask(1);
  folder.SetExtraDataType(QVFolderLayer::EXTRA_2DLT | QVFolderLayer::EXTRA_3DLT);
  _IMPORT2DLTINFO info;
  info.Threshold = 42;
  info.textureImage = UCVOffscreen::CreateOffscreen(8);
  info.textureImage->Create(ucGetVirtualMemory(), 20, 20, 300);
  folder.Set2DLTLayerInfo(info);
  // The folder took a deep copy, so the image made here is still the test's to delete.
  UCVOffscreen::DeleteOffscreen(info.textureImage);
  folder.Get3DLTLayerInfo().SetFrame(UCRect(1, 2, 3, 4));
  QVLayerFilterData data;
  data.threshold = 128;
  folder.SetFilterData(3, 1, data);
  folder.GetFolderBlock().Alloc(5);
  const QVBytes bytes = Section(folder);

  QVFolderLayer back;
  back.ReadSelf(*qvLoadingArchive(bytes));
  EXPECT_EQ(back.IsOpen(), 0);
  EXPECT_EQ(back.CanInOut(), 0);
  EXPECT_EQ(back.IsUsePreview(), 1);
  EXPECT_EQ(back.IsBROptimize(), 0);
  EXPECT_EQ(back.IsClippingMask(), 1);
  EXPECT_EQ(back.Get2DLTLayerInfo().Info().Threshold, 42);
  ASSERT_NE(back.GetTextureImage(), nullptr);
  EXPECT_EQ(back.GetTextureImage()->GetWidth(), 20);
  EXPECT_EQ(back.Get3DLTLayerInfo().GetFrame(), UCRect(1, 2, 3, 4));
  int enabled = 0;
  QVLayerFilterData slot;
  back.GetFilterData(3, enabled, slot);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(slot.threshold, 128);
  EXPECT_EQ(back.GetFolderBlock().GetMemSize(), 5u);
  // Also covers what is not compared one by one above, such as the extra data type.
  EXPECT_EQ(Section(back), bytes);

  // The raster section, then a folder section holding only the open flag.
  for (uint32_t kind : {uint32_t(QVKIND_FOLDER), uint32_t(QVKIND_TEXT_FOLDER)}) {
    auto ar = qvStoringArchive(4);
    QVBitmapLayer().WriteSelf(*ar);
    ar->BeginSection();
    *ar << int32_t(0);
    ar->EndSection();
    QVFolderLayer older;
    older.SetLayerType(kind);
    // Set away from the defaults first: the checks below then prove that ReadSelf resets fields
    // missing from a short section instead of leaving the old values.
    older.SetClippingMask(1);
    older.SetBROptimize(0);
    older.ReadSelf(*qvLoadingArchive(qvStoredBytes(*ar)));
    EXPECT_EQ(older.CanInOut(), 1);
    EXPECT_EQ(older.IsBROptimize(), 1);
    EXPECT_EQ(older.IsClippingMask(), 0);
    EXPECT_EQ(older.GetExtraDataType(), 0u);
    // The default depends on the kind: a text folder reads as using its preview, a plain folder as
    // not using it.
    EXPECT_EQ(older.IsUsePreview(), kind == QVKIND_TEXT_FOLDER ? 1 : 0);
  }

  // A cut section is damage and changes nothing.
  QVBytes cut = bytes;
  cut.resize(cut.size() - 6);
  QVFolderLayer damaged;
  EXPECT_EQ(qvErrorOf([&] { damaged.ReadSelf(*qvLoadingArchive(cut)); }), UC_ERR_FILE_FORMAT);
  // The stored open flag is 0 and comes first in the folder section, so a value of 1 shows that
  // nothing is taken over before the whole section has been read.
  EXPECT_EQ(damaged.IsOpen(), 1);
}

}  // namespace

namespace {

TEST(QVFolderLayer, ThreeDimensionalLayoutGeometryAndCopiedLinks) {
  Folder f;
  auto *rendering = static_cast<QVFolderLayer *>(QVLayer::CreateLayer(QVKIND_FOLDER, 0, &f.page, 0));
  rendering->SetPaletteIndent(1);
  // The layout refers to its members by identity, not by pointer, so the rendering folder needs
  // one before it can be linked.
  rendering->CreateAliasID();
  f.page.GetLayerArray()->SimpleInsert(rendering, -1);
  QVFolderLayer *layout = f.Close(0);
  layout->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
  layout->Get3DLTLayerInfo().SetRenderingLayerID(rendering->GetAliasID());
  EXPECT_EQ(layout->Find3DLTRenderingLayer(), rendering);
  EXPECT_EQ(QVFolderLayer::LayerTo3DLTRenderingLayer(rendering), rendering);
  EXPECT_EQ(layout->Find3DPreviewLayer(), nullptr);

  layout->SetResolution(600);
  // With the folder at 600 dpi the scale is 600 / 1200, so (1200, 600) becomes (600, 300).
  layout->Get3DLTLayerInfo().OffsetOffset(UCPoint(1200, 600));  // offsets at 1200
  UCPoint at;
  layout->Get3DLTOffset(at);
  EXPECT_EQ(at, UCPoint(600, 300));
  layout->Set3DLTFrameRect(UCRect(0, 0, 10, 10));
  EXPECT_EQ(layout->GetFrameArea(), UCRect(0, 0, 10, 10));
  UCLength w, h;
  layout->Get3DLTBaseSize(w, h);
  EXPECT_EQ(w.GetAsPixel(600), 200);
  EXPECT_EQ(h.GetAsPixel(600), 150);

  // New members made by the layout go just below it, one indent deeper, and are found again.
  QVLayer *preview = layout->Create3DPreviewLayer(1);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetPaletteIndent(), 1);
  EXPECT_EQ(f.page.GetLayerArray()->GetIndex(preview) + 1, f.page.GetLayerArray()->GetIndex(layout));
  EXPECT_EQ(layout->Find3DPreviewLayer(), preview);
  EXPECT_EQ(QVFolderLayer::LayerTo3DPreviewLayer(preview), preview);
  // The new folder takes over the layout's link from the first rendering folder, which is why the
  // link is set back before the copying below.
  QVFolderLayer *made = layout->Create3DLTRenderingLayer(1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(layout->Find3DLTRenderingLayer(), made);
  EXPECT_FALSE(made->IsOpen());
  EXPECT_EQ(made->IsUsePreview(), 1);
  EXPECT_EQ(rendering->Create3DPreviewLayer(1), nullptr);  // not a layout folder
  layout->Get3DLTLayerInfo().SetRenderingLayerID(rendering->GetAliasID());

  // The copies are not inserted into the page, so the test owns them.
  std::unique_ptr<QVLayer> copyLayout(layout->CopyLayer(0, &f.page, 0, 0));
  std::unique_ptr<QVLayer> copyRendering(rendering->CopyLayer(0, &f.page, 0, 0));
  // Gives the copy the source's identity on purpose: the last check can then pass only if
  // CopyLayerFinish makes a new one.
  copyRendering->GetAliasID() = rendering->GetAliasID();
  // The two lists run in parallel: the copy at an index belongs to the source at the same index.
  QVLayerPtrArray copies, sources;
  copies.Add(copyLayout.get());
  copies.Add(copyRendering.get());
  sources.Add(layout);
  sources.Add(rendering);
  QVFolderLayer::CopyLayerFinish(copies, sources);
  const QVAliasID &linked = static_cast<QVFolderLayer *>(copyLayout.get())->Get3DLTLayerInfo().GetRenderingLayerID();
  EXPECT_TRUE(linked == copyRendering->GetAliasID());
  EXPECT_FALSE(linked == rendering->GetAliasID());
}

TEST(QVFolderLayer, CopiedFrameFolderIsLinkedToTheCopyOfItsFrameLayer) {
  Folder f;
  QVBitmapLayer *lines = f.Member(32, UCRect(0, 0, 4, 4));
  // Stands between the folder and its frame layer and has no identity, so a match by position or
  // by an empty identity would pick the wrong layer.
  QVBitmapLayer *other = f.Member(8, UCRect(0, 0, 4, 4));
  lines->CreateAliasID();
  auto *frame = static_cast<QVFrameFolderLayer *>(QVLayer::CreateLayer(QVKIND_FRAME_FOLDER, 0, &f.page, 0));
  f.page.GetLayerArray()->SimpleInsert(frame, -1);
  frame->GetFrameLayerID() = lines->GetAliasID();

  struct Case {
    bool linked;
  } cases[] = {{true}, {false}};
  for (const Case &c : cases) {
    // Two cleared identities must not count as a match: the folder's empty link would otherwise
    // find the other member, which has no identity either. This change stays on the folder, so the
    // linked case has to run first.
    if (!c.linked) frame->GetFrameLayerID().ClearID();
    std::unique_ptr<QVLayer> copyFrame(frame->CopyLayer(1, &f.page, 0, 0));
    std::unique_ptr<QVLayer> copyOther(other->CopyLayer(1, &f.page, 0, 0));
    std::unique_ptr<QVLayer> copyLines(lines->CopyLayer(1, &f.page, 0, 0));
    QVLayerPtrArray copies, sources;
    for (QVLayer *l : {copyFrame.get(), copyOther.get(), copyLines.get()}) copies.Add(l);
    for (QVLayer *l : {static_cast<QVLayer *>(frame), static_cast<QVLayer *>(other), static_cast<QVLayer *>(lines)})
      sources.Add(l);
    QVFolderLayer::CopyLayerFinish(copies, sources);
    const QVAliasID &id = static_cast<QVFrameFolderLayer *>(copyFrame.get())->GetFrameLayerID();
    if (c.linked) {
      EXPECT_TRUE(id.IsCreatedID());
      EXPECT_TRUE(id == copyLines->GetAliasID()) << "the copy points at the copied frame layer";
      EXPECT_FALSE(id == lines->GetAliasID());
    } else {
      EXPECT_FALSE(id.IsCreatedID());
      EXPECT_FALSE(copyOther->GetAliasID().IsCreatedID()) << "a folder linked to nothing links no copy";
    }
  }
}

}  // namespace
