/*
 * Checks effect layers by drawing small masks onto prepared targets and reading single pixels
 * back, then checks the ruler switches, serialization and alias drawing of bitmap folders. Effect
 * builds a 16 by 16 layer with chosen pixels set, and Draw renders a layer over the whole target
 * without a view. The layer's resolution against the 600 dpi target selects the drawing path. In
 * the raw pixel values the top byte is coverage, so shifting right by 24 tests for erasure
 * whatever colour remains.
 */
#include "core/layers/qveffectlayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvaliaslayer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvrulervanish.h"
#include "core/render/testsupport/rendertestimage.h"

namespace {

using rendertest::Image;
using rendertest::MakeImage;
using rendertest::Raw;
using rendertest::SetRaw;

// The caller owns the returned layer. Create is called with its class named because QVReverseLayer
// also has an overload without a bit count, and this call must suit both layer kinds.
template <class T>
std::unique_ptr<T> Effect(QVPageDocument &page, double resolution, std::initializer_list<UCPoint> set) {
  rendertest::EnsureMemory();
  auto layer = std::make_unique<T>();
  layer->SetPageDocument(&page);
  layer->QVEffectLayer::Create(16, 16, 1, resolution, "effect");
  UCVOffscreen *image = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 1);
  for (const UCPoint &p : set) {
    image->MoveCursor(p.x, p.y);
    image->Set1BitColor(1);
  }
  return layer;
}

// With a null view a mask can never be the current layer, so it acts as a mask unless a flag or
// its own setting says otherwise.
void Draw(QVLayer &layer, UCVOffscreen *dst, uint32_t flags = 0) {
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, dst->GetWidth(), dst->GetHeight());
  info.renderFlags = flags;
  layer.Render(dst, nullptr, info);
}

// Opacity 1 would reach the kernels as a high byte of 0, so erasing at 1 shows that the mask
// forces 256. The last check in the loop shows that the layer's own value is restored.
TEST(EffectLayers, MaskErasesAtAnyOpacityUnlessDrawnAsImage) {
  QVTestMain main;
  QVPageDocument page;
  for (int opacity : {1, 256}) {
    auto mask = Effect<QVMaskLayer>(page, 600, {UCPoint(2, 2)});
    mask->SetTransparency(opacity);
    Image dst = MakeImage(32, 16, 16, 600);
    SetRaw(dst.get(), 2, 2, 0xFF102030);
    // Lies outside the mask and must survive unchanged.
    SetRaw(dst.get(), 3, 3, 0xFF102030);
    Draw(*mask, dst.get());
    EXPECT_EQ(Raw(dst.get(), 2, 2) >> 24, 0u) << opacity;
    EXPECT_EQ(Raw(dst.get(), 3, 3), 0xFF102030u) << opacity;
    EXPECT_EQ(mask->GetTransparency(), opacity);
  }
  // The current layer of a view shows its pixels, unless the view hides overlays.
  {
    auto mask = Effect<QVMaskLayer>(page, 600, {UCPoint(2, 2)});
    page.GetLayerArray()->SimpleInsert(mask.get(), -1);
    page.GetLayerArray()->SetCurrentIndex(page.GetLayerArray()->GetIndex(mask.get()), 0, 1);
    QVFakePageView view(&page);
    // With mode 0 the pixel stays opaque but changes colour, since the mask paints itself. With
    // 0x100 its coverage drops to 0 although the mask is still current.
    for (int mode : {0, 0x100}) {
      view.m_viewMode = mode;
      Image dst = MakeImage(32, 16, 16, 600);
      SetRaw(dst.get(), 2, 2, 0xFFFFFFFF);
      // Built by hand because Draw passes no view.
      _RENDERLAYERINFO info;
      info.targetRect = UCRect(0, 0, 16, 16);
      mask->Render(dst.get(), &view, info);
      EXPECT_EQ(Raw(dst.get(), 2, 2) >> 24, mode ? 0u : 0xFFu) << mode;
      EXPECT_NE(Raw(dst.get(), 2, 2), mode ? 0u : 0xFFFFFFFFu) << mode;
    }
    // The unique_ptr still owns the mask, so it has to leave the page's array before the scope
    // ends; otherwise the array would keep a dangling pointer.
    page.GetLayerArray()->SimpleDelete(mask.get(), 0);
  }
  // With the main colour unused the kernels do nothing.
  auto mask = Effect<QVMaskLayer>(page, 600, {UCPoint(2, 2)});
  // EffectColor then returns a high byte of 0 even though the mask raises its opacity to 256.
  mask->SetUseMainColor(0);
  Image dst = MakeImage(32, 16, 16, 600);
  SetRaw(dst.get(), 2, 2, 0xFF102030);
  Draw(*mask, dst.get());
  EXPECT_EQ(Raw(dst.get(), 2, 2), 0xFF102030u);
  EXPECT_EQ(mask->GetHaveEffectLayer(), 1);
}

// Doubled (300 dpi layer) and halved (1200 dpi layer) over a 600 dpi target go through the kernels.
TEST(EffectLayers, ZoomedKernelPaths) {
  QVTestMain main;
  QVPageDocument page;
  // At 300 dpi source pixel 1 covers target pixels 2 and 3, so (3, 3) is erased and (4, 4) is the
  // first one beyond. At 1200 dpi source pixels 4 and 5 shrink into target pixel 2, and pixel 3
  // comes from the unset pixels 6 and 7.
  const struct {
    double resolution;
    std::initializer_list<UCPoint> set;
    UCPoint erased, kept;
  } cases[] = {
      {300, {UCPoint(1, 1)}, UCPoint(3, 3), UCPoint(4, 4)},
      {1200, {UCPoint(4, 4), UCPoint(5, 4), UCPoint(4, 5), UCPoint(5, 5)}, UCPoint(2, 2), UCPoint(3, 3)},
  };
  for (const auto &c : cases) {
    auto mask = Effect<QVMaskLayer>(page, c.resolution, c.set);
    Image dst = MakeImage(32, 16, 16, 600);
    rendertest::FillRaw(dst.get(), UCRect(0, 0, 8, 8), 0xFF102030);
    Draw(*mask, dst.get());
    EXPECT_EQ(Raw(dst.get(), c.erased.x, c.erased.y) >> 24, 0u) << c.resolution;
    EXPECT_EQ(Raw(dst.get(), c.kept.x, c.kept.y), 0xFF102030u) << c.resolution;
  }
}

// Layer at 900 dpi over a 600 dpi target: s = 1.5, a window of 2 x 2 source pixels per target pixel.
TEST(EffectLayers, GeneralPathWeighsTheWindow) {
  QVTestMain main;
  QVPageDocument page;
  // Only one of the four pixels in the window of target (0, 0) is set, which gives a quarter of
  // the full strength.
  auto reverse = Effect<QVReverseLayer>(page, 900, {UCPoint(0, 0)});
  Image dst = MakeImage(32, 8, 8, 600);
  SetRaw(dst.get(), 0, 0, 0xFFFFFFFF);
  // The step -8064 / 255 truncates to -31, so each colour ends at 128 - 31 = 97, or 0x61. Coverage
  // was already full and stays so.
  Draw(*reverse, dst.get());
  // n = 256 x 1 / 4 - 1 = 63: white moves toward black by (127 - 255) x 63 / 255.
  EXPECT_EQ(Raw(dst.get(), 0, 0), 0xFF616161u);

  // Target (2, 2) starts its window at source 2 x 1.5 = 3, so all four set pixels fall inside and
  // n reaches 255.
  auto full = Effect<QVReverseLayer>(page, 900, {UCPoint(3, 3), UCPoint(4, 3), UCPoint(3, 4), UCPoint(4, 4)});
  Image never = MakeImage(32, 8, 8, 600);
  SetRaw(never.get(), 7, 7, 0xFFFFFFFF);  // gives the block memory; (2, 2) stays never drawn
  SetRaw(never.get(), 2, 2, 0x00FFFFFF);
  // The pixel has no coverage, so it is taken as white before the inversion and comes out as
  // opaque black.
  Draw(*full, never.get());
  EXPECT_EQ(Raw(never.get(), 2, 2), 0xFF000000u);
}

// Printing without the finish leaves reverse layers out; masks still act.
TEST(EffectLayers, PrintWithoutFinishLeavesReverseLayersOut) {
  QVTestMain main;
  QVPageDocument page;
  for (int finish : {1, 0}) {
    // The print flag passed below makes Render consult these settings; without it the write
    // settings would decide.
    main->m_printSettings->m_details.m_finish = finish;
    auto reverse = Effect<QVReverseLayer>(page, 600, {UCPoint(1, 1)});
    auto mask = Effect<QVMaskLayer>(page, 600, {UCPoint(3, 3)});
    Image dst = MakeImage(32, 8, 8, 600);
    SetRaw(dst.get(), 1, 1, 0xFFFFFFFF);
    SetRaw(dst.get(), 3, 3, 0xFFFFFFFF);
    Draw(*reverse, dst.get(), QVRENDER_OUTPUT | QVRENDER_PRINT);
    Draw(*mask, dst.get(), QVRENDER_OUTPUT | QVRENDER_PRINT);
    // Both layers match the target's resolution, so with the finish on white inverts fully to
    // black. With it off Render returns before touching the pixel, while the mask never asks for
    // the setting.
    EXPECT_EQ(Raw(dst.get(), 1, 1), finish ? 0xFF000000u : 0xFFFFFFFFu) << finish;
    EXPECT_EQ(Raw(dst.get(), 3, 3) >> 24, 0u) << finish;
  }
}

// Layers and target are all 600 dpi, so this goes through RenderEqual2Bit. The reverse layer
// covers x = 1 to 3 and the mask x = 4.
TEST(EffectLayers, TwoBitTargets) {
  QVTestMain main;
  QVPageDocument page;
  auto reverse = Effect<QVReverseLayer>(page, 600, {UCPoint(1, 1), UCPoint(2, 1), UCPoint(3, 1)});
  reverse->SetUseMainColor(0);  // the per-pixel paths do not ask for it
  auto mask = Effect<QVMaskLayer>(page, 600, {UCPoint(4, 1)});
  Image dst = MakeImage(2, 8, 8, 600);
  {
    // The lock's scope ends before Draw, which takes its own locks on the target.
    UCVOffscreenAutoLock lock(dst.get(), 1);
    const unsigned char before[] = {UCVOffscreen::cbTransmit2Bit, UCVOffscreen::cbBlack2Bit,
                                    UCVOffscreen::cbWhite2Bit, UCVOffscreen::cbBlack2Bit};
    for (int x = 0; x < 4; ++x) {
      dst->MoveCursor(x + 1, 1);
      dst->Set2BitColor(before[x]);
    }
  }
  Draw(*reverse, dst.get());
  Draw(*mask, dst.get());
  UCVOffscreenAutoLock lock(dst.get(), 0);
  // Transparent and white both turn black and black turns white under the reverse layer; the last
  // black pixel is erased by the mask.
  const unsigned char after[] = {UCVOffscreen::cbBlack2Bit, UCVOffscreen::cbWhite2Bit, UCVOffscreen::cbBlack2Bit,
                                 UCVOffscreen::cbTransmit2Bit};
  for (int x = 0; x < 4; ++x) {
    dst->MoveCursor(x + 1, 1);
    EXPECT_EQ(dst->Get2BitColor(), after[x]) << x;
  }
}

// A ruler layer inside a folder takes the folder's category.
struct InnerRuler : QVRulerLayer {
  InnerRuler() { SetLayerType(QVKIND_RULER); }
  uint32_t GetLayerCategory() const override { return QVCATEGORY_ORDINARY; }
};

// The rulers have indent 1 and stand before the folder in the array, which makes them its members.
TEST(BitmapFolder, RulerSwitchesAndLayers) {
  QVTestMain main;
  QVPageDocument page;
  QVLayerArray *array = page.GetLayerArray();
  auto *hidden = new InnerRuler;
  auto *ruler = new InnerRuler;
  auto *folder = new QVBitmapFolderLayer;
  for (QVLayer *l : {static_cast<QVLayer *>(hidden), static_cast<QVLayer *>(ruler)}) {
    l->SetPaletteIndent(1);
    array->SimpleInsert(l, -1);
  }
  hidden->SetPageDocument(&page);
  ruler->SetPageDocument(&page);
  folder->SetPageDocument(&page);
  array->SimpleInsert(folder, -1);
  hidden->SetVisibility(0);

  folder->FolderClose(0);
  // Layerizing the rulers opens the closed folder, and asking again is not a toggle: it stays
  // open.
  folder->SetLayerizeRuler(1);
  EXPECT_TRUE(folder->IsOpen());
  folder->SetLayerizeRuler(1);
  EXPECT_TRUE(folder->IsOpen());
  // While the rulers are layerized the invisible switch is remembered but reads as 0. It takes
  // effect once layerizing is turned off, as the later check shows.
  folder->SetInvisibleRuler(1);
  EXPECT_EQ(folder->IsInvisibleRuler(), 0);
  // The hidden ruler comes first in the array but is passed over.
  EXPECT_EQ(folder->GetRulerLayer(array, 0), ruler);
  folder->SetLayerizeRuler(0);
  EXPECT_FALSE(folder->IsOpen());
  EXPECT_EQ(folder->IsInvisibleRuler(), 1);
  EXPECT_EQ(folder->GetRulerLayer(array, 0), nullptr);

  auto *vanish = new QVRulerVanishV3;
  ruler->AddRulerObject(vanish);
  QVRulerVanishV3 *found = nullptr;
  QVRulerLayer *in = nullptr;
  // The rulers are invisible at this point, so a first argument of 0 finds nothing and leaves the
  // output null. Passing 1 finds the vanishing ruler all the same and also reports the layer
  // holding it.
  EXPECT_EQ(folder->GetHaveVanishRuler(0, &found, &in), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(folder->GetHaveVanishRuler(1, &found, &in), 1);
  EXPECT_EQ(found, vanish);
  EXPECT_EQ(in, ruler);
}

TEST(BitmapFolder, OlderVersionsWriteOnlyTheRasterSection) {
  QVTestMain main;
  QVBitmapFolderLayer folder;
  folder.SetLayerizeRuler(1);
  // Returns the bytes a layer writes for itself, so that layers can be compared by content.
  auto written = [](QVBitmapLayer &layer) {
    auto ar = qvStoringArchive(4);
    layer.WriteSelf(*ar);
    return qvStoredBytes(*ar);
  };
  const QVBytes full = written(folder);
  QVBitmapFolderLayer back;
  back.ReadSelf(*qvLoadingArchive(full));
  EXPECT_EQ(back.GetLayerizeRuler(), 1);

  // At this version the folder's bytes equal those of a plain bitmap layer, so the ruler switch
  // set above is not stored. Reading them back leaves the folder with its defaults: switch off and
  // open.
  folder.SetSerializeVersion(0x200);
  QVBitmapLayer plain;
  EXPECT_EQ(written(folder), written(plain));
  QVBitmapFolderLayer older;
  older.SetSerializeVersion(0x200);
  older.ReadSelf(*qvLoadingArchive(written(plain)));
  EXPECT_EQ(older.GetLayerizeRuler(), 0);
  EXPECT_TRUE(older.IsOpen());
}

}  // namespace

namespace {

// An alias of a bitmap folder draws the folder and its deeper members of the same category, but no
// alias among them; a hidden folder is drawn by its alias all the same.
TEST(BitmapFolder, AnAliasDrawsTheFolderAndItsMembers) {
  QVTestMain main;
  rendertest::EnsureMemory();
  QVPageDocument page;
  QVLayerArray *array = page.GetLayerArray();
  // Makes an indented 1-bit member with a single black pixel at (x, 0), so the target shows which
  // layers were drawn.
  auto raster = [&](int x) {
    auto *l = new QVBitmapLayer;
    l->SetPageDocument(&page);
    l->Create(16, 16, 1, 600, "member");
    l->GetOffscreenImage()->RectFill(UCRect(x, 0, x + 1, 1), 0, 0xFF000000u);
    l->SetPaletteIndent(1);
    return l;
  };
  // The members go in before the folder that holds them; the outer alias comes last and keeps its
  // default indent.
  array->SimpleInsert(raster(1), -1);
  auto *inner = new QVAliasLayer;
  inner->SetPageDocument(&page);
  inner->SetPaletteIndent(1);
  array->SimpleInsert(inner, -1);
  auto *folder = new QVBitmapFolderLayer;
  folder->SetPageDocument(&page);
  folder->Create(16, 16, 1, 600, "folder");
  folder->GetOffscreenImage()->RectFill(UCRect(0, 0, 1, 1), 0, 0xFF000000u);
  folder->CreateAliasID();
  folder->SetVisibility(0);
  array->SimpleInsert(folder, -1);
  inner->SetOrgLayerID(folder->GetAliasID());  // would draw itself again without the rule
  auto *alias = new QVAliasLayer;
  alias->SetPageDocument(&page);
  alias->SetOrgLayerID(folder->GetAliasID());
  array->SimpleInsert(alias, -1);

  QVLayerPtrArray drawn;
  alias->ExpandAliasLayer(drawn);
  // Stops the test if the count is wrong, since the next line indexes the list. The two entries
  // are the folder, listed first, and the raster member; the inner alias is left out.
  ASSERT_EQ(drawn.GetSize(), 2);
  EXPECT_EQ(drawn[0], folder);
  Image dst = MakeImage(32, 16, 16, 600);
  Draw(*alias, dst.get());
  // Pixel (0, 0) can only come from the hidden folder and (1, 0) only from its member.
  EXPECT_EQ(Raw(dst.get(), 0, 0), 0xFF000000u);
  EXPECT_EQ(Raw(dst.get(), 1, 0), 0xFF000000u);
  // Drawing through the alias must not leave the folder switched on.
  EXPECT_FALSE(folder->IsVisibility());
}

}  // namespace
