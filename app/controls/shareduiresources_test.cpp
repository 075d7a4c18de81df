#include "app/controls/shareduiresources.h"

#include <gtest/gtest.h>

#include "common/window/ucgdi.h"
#include "core/layers/qvaliaslayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvunknownlayer.h"

namespace {

class KindLayer : public QVLayer {
 public:
  KindLayer(uint32_t kind, int bits, uint32_t printability = 0, uint32_t layerClass = 0) : m_class(layerClass) {
    SetLayerType(kind);
    SetBitCount(bits);
    SetPrintability(printability);
  }
  uint32_t GetLayerClass() const override { return m_class ? m_class : QVLayer::GetLayerClass(); }

 private:
  uint32_t m_class;
};

struct Queries : CLayerIconQueries {
  Queries() { previous = CLayerIconSet::SetQueries(this); }
  ~Queries() override { CLayerIconSet::SetQueries(previous); }
  int GetPlugInType(QVLayer *) override { return plugInType; }
  HBITMAP GetModuleIcon(QVLayer *) override { return moduleIcon; }
  uint32_t GetGroupAttribute(QVLayer *) override { return groupAttribute; }
  uint32_t GetToneKindWord(QVLayer *) override { return toneKind; }
  bool HasTextLayer(QVLayer *) override { return hasText; }
  CLayerIconQueries *previous;
  int plugInType = 0;
  HBITMAP moduleIcon = nullptr;
  uint32_t groupAttribute = 0, toneKind = 0;
  bool hasText = false;
};

TEST(LayerIcons, KindIconIdsAndIndices) {
  for (int index : {-1, 0, 47, 48, 1000}) EXPECT_EQ(CLayerIconSet::GetKindIconID(index).GetID(), 696) << index;
  EXPECT_EQ(CLayerIconSet::GetKindIconID(22).GetID(), 1107);
  EXPECT_EQ(CLayerIconSet::GetKindIconID(39).GetID(), 722);

  struct Case {
    uint32_t kind;
    int bits;
    uint32_t printability;
    int index;
  } cases[] = {
      {5, 1, 1, 29},     {5, 2, 1, 30},       {5, 8, 1, 31},         {5, 24, 1, 32},  {5, 1, 0, 33},
      {5, 32, 2, 36},    {257, 8, 0, 2},      {0x80001, 32, 0, 19},  {513, 8, 0, 18}, {16385, 1, 0, 37},
      {0x800001, 1, 0, 37}, {0x1000001, 1, 0, 8}, {0x20000001, 24, 0, 8}, {0x400001, 1, 0, 13}, {0x777, 1, 0, 40},
  };
  for (const Case &c : cases) {
    KindLayer layer(c.kind, c.bits, c.printability);
    EXPECT_EQ(CLayerIconSet::GetKindIconIndex(&layer), c.index) << std::hex << c.kind << std::dec << "/" << c.bits;
  }

  QVAliasLayer alias;  // its target is gone
  EXPECT_EQ(CLayerIconSet::GetKindIconIndex(&alias), 39);
  QVUnknownLayer unknown;
  unknown.SetLayerType(0x1000);
  unknown.SetOrgLayerType(0x2001);
  EXPECT_EQ(CLayerIconSet::GetKindIconIndex(&unknown), 6);
  unknown.SetOrgLayerType(0x5);
  EXPECT_EQ(CLayerIconSet::GetKindIconIndex(&unknown), 40);

  QVFolderLayer folder;
  folder.SetLayerType(0x10001);
  struct FolderCase {
    int open, preview, clip, index;
  } folders[] = {{1, 0, 0, 23}, {0, 0, 0, 24}, {1, 1, 0, 4}, {0, 1, 0, 5}, {1, 1, 1, 45}, {0, 0, 1, 46}};
  for (const FolderCase &f : folders) {
    folder.SetOpen(f.open);
    folder.SetUsePreview(f.preview);
    folder.SetClippingMask(f.clip);
    EXPECT_EQ(CLayerIconSet::GetKindIconIndex(&folder), f.index) << f.open << f.preview << f.clip;
  }

  Queries queries;
  queries.hasText = true;
  KindLayer text(16385, 1);
  EXPECT_EQ(CLayerIconSet::GetKindIconIndex(&text), 7);
  KindLayer plugIn(0x777, 24, 0, 1);
  for (auto [type, index] : {std::pair{1, 41}, {2, 43}, {3, 42}, {4, 40}}) {
    queries.plugInType = type;
    EXPECT_EQ(CLayerIconSet::GetKindIconIndex(&plugIn), index) << type;
  }
}

// A 40 x 40 white picture to draw icons into.
struct Canvas {
  Canvas() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    gdi.Attach(dc);
    gdi.RectFill(0, 0, 40, 40, 0xFFFFFF);
  }
  ~Canvas() {
    gdi.Detach();
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  UCGdi gdi;
};

TEST(SharedUIResources, LoadAndDrawLayerIcons) {
  CSharedUIResources shared;
  ASSERT_TRUE(shared.Load());
  for (int i = 0; i < UI_BUTTON_IMAGE_COUNT; ++i) ASSERT_NE(shared.GetButtonImage(i), nullptr) << i;
  EXPECT_EQ(shared.GetButtonImage(45)->m_width, 12);
  EXPECT_EQ(shared.GetButtonImage(46)->m_height, 20);
  for (int i = 0; i < UI_FONT_COUNT; ++i) EXPECT_TRUE(shared.GetFont(i)->IsValid()) << i;
  CLayerIconSet *icons = shared.GetIconSet();
  ASSERT_NE(icons, nullptr);
  for (int n = 0; n < LAYER_NUMBERED_BITMAPS; ++n) EXPECT_TRUE(icons->GetBitmap(n).IsValid()) << n;
  for (int i = 0; i < LAYER_KIND_ICONS; ++i) EXPECT_NE(icons->GetKindIcon(i), nullptr) << i;

  const RECT box{10, 10, 30, 30};
  KindLayer raster(5, 8, 1);
  {
    Canvas c;
    shared.DrawLayerIcon(nullptr, &c.gdi, box, &raster, 0x00FF00);
    EXPECT_EQ(c.At(9, 20), 0xC8C8C8u);  // the frame just outside
    EXPECT_EQ(c.At(10, 10), 0x00FF00u);  // the background around the 16 x 16 icon
    EXPECT_EQ(c.At(8, 20), 0xFFFFFFu);
  }
  Queries queries;
  {
    // A module icon: no frame.
    HDC screen = GetDC(nullptr);
    HBITMAP icon = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    queries.moduleIcon = icon;
    KindLayer plugIn(0x777, 24, 0, 1);
    Canvas c;
    shared.DrawLayerIcon(nullptr, &c.gdi, box, &plugIn, 0x00FF00);
    EXPECT_EQ(c.At(9, 20), 0xFFFFFFu);
    EXPECT_EQ(c.At(10, 10), 0x00FF00u);
    queries.moduleIcon = nullptr;
    DeleteObject(icon);
  }
  {
    // A tone whose kind word is 2 draws on mid grey.
    queries.toneKind = 2;
    KindLayer tone(257, 8);
    Canvas c;
    shared.DrawLayerIcon(nullptr, &c.gdi, box, &tone, 0x00FF00);
    EXPECT_EQ(c.At(10, 10), 0x7F7F7Fu);
  }
  {
    // A kind word of 1 draws nothing.
    KindLayer plain(1, 8);
    Canvas c;
    shared.DrawLayerIcon(nullptr, &c.gdi, box, &plain, 0x00FF00);
    EXPECT_EQ(c.At(10, 10), 0xFFFFFFu);
  }
  {
    // A group with an attribute shows numbered bitmap 31, not its kind icon.
    queries.groupAttribute = 1;
    KindLayer group(0x1001, 8);
    Canvas c, expected;
    shared.DrawLayerIcon(nullptr, &c.gdi, box, &group, 0x00FF00);
    expected.gdi.RectFill(box, 0x00FF00);
    DrawCentredBitmap(&expected.gdi, box, icons->GetBitmap(31));
    for (int y = 10; y < 30; ++y)
      for (int x = 10; x < 30; ++x) ASSERT_EQ(c.At(x, y), expected.At(x, y)) << x << "," << y;
  }
  shared.Free();
  EXPECT_EQ(shared.GetIconSet(), nullptr);
  EXPECT_EQ(shared.GetButtonImage(0), nullptr);
}

}  // namespace
