/*
 * Checks the slot rules against a faked application. A TestHooks object supplies the answers the
 * colour set asks of shellHooks() and collects the events; Page adds a current layer and tool to
 * it. Most of the work is done by UpdateForCurrentLayer, so the tests prepare stored colours or
 * the current slot, call it and compare what came out. Layer kinds and depths are varied in
 * tables, with a new colour set for each case.
 */
#include "app/shell/appcolorset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/testsupport/shelltesthooks.h"
#include "app/shell/toolmanager.h"
#include "core/layers/qvlayer.h"
#include "core/documents/qvvectorsetting.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

class SlotLayer : public QVLayer {
 public:
  SlotLayer(uint32_t kind, int bits) {
    SetLayerType(kind);
    SetBitCount(bits);
  }
};

class PercentTool : public CTool {
 public:
  explicit PercentTool(int32_t percent) : CTool(0x50454E20u, 0), m_percent(percent) {}
  bool GetColorPercent(int32_t &percent) const override {
    // A negative percent stands for a tool without a percentage: the argument stays untouched and
    // the colour set keeps -1.
    if (m_percent < 0) return false;
    percent = m_percent;
    return true;
  }

 private:
  int32_t m_percent;
};

// An active page whose current layer is of the kind and bit count, and a current tool.
struct Page {
  explicit Page(TestHooks &hooks, uint32_t kind, int bits, int32_t percent = -1) : layer(kind, bits) {
    layers.SimpleInsert(&layer, 0);
    layers.SetSimpleCurrentIndex(0, nullptr);
    auto *tool = new PercentTool(percent);
    tools.AddTool(tool);
    tools.SelectTool(tool);
    // Plain pointers to members, so the hooks may be used with this page only while it lives.
    hooks.layers = &layers;
    hooks.tools = &tools;
  }
  // The layer is a member, not a heap object, so it leaves the array before the members are
  // destroyed, the array before the layer.
  ~Page() { layers.SimpleDelete(0, 0); }
  SlotLayer layer;
  QVLayerArray layers;
  CToolManager tools;
};

TEST(ColorSlots, WithoutAPageEverySlotButAnEmptyToneIsEnabled) {
  TestHooks hooks;
  CAppColorSet slots;
  slots.UpdateForCurrentLayer();
  EXPECT_EQ(slots.IsSlotEnabled(0) + slots.IsSlotEnabled(1) + slots.IsSlotEnabled(2), 3);
  EXPECT_EQ(slots.IsSlotEnabled(3), 0);
  slots.SetTone(new CBrowseItem, nullptr, "dots");
  slots.UpdateForCurrentLayer();
  EXPECT_EQ(slots.IsSlotEnabled(3), 1);
  // Two updates, two events: SetTone fires none of its own.
  EXPECT_EQ(hooks.events, (std::vector<int32_t>{APP_EVENT_COLOR, APP_EVENT_COLOR}));
}

TEST(ColorSlots, EventOnlyOnceTheApplicationIsInitialised) {
  TestHooks hooks;
  hooks.initialized = false;
  CAppColorSet slots;
  slots.SetCurrentSlot(1);
  slots.UpdateForCurrentLayer();
  // Both calls took effect, but their events are dropped, not kept for later: once the application
  // is initialised just the new one arrives.
  EXPECT_TRUE(hooks.events.empty());
  hooks.initialized = true;
  slots.SetCurrentSlot(0);
  EXPECT_EQ(hooks.events.size(), 1u);
}

TEST(ColorSlots, CurrentSlotMovesOffADisabledOne) {
  struct Case {
    uint32_t kind;
    int bits, from, to;
  } cases[] = {
      {5, 24, 2, 0},       // 24-bit: no transparent colour
      {5, 24, 3, 0},       // the tone slot is never enabled on a layer
      {0x201, 8, 2, 0},    // vector: drawing and sub colour
      {0x100001, 1, 1, 0},  // mask: drawing and transparent colour
      {5, 32, 1, 1},       // still allowed: stays
  };
  for (const Case &c : cases) {
    TestHooks hooks;
    Page page(hooks, c.kind, c.bits);
    CAppColorSet slots;
    // SetCurrentSlot accepts slots the layer does not allow; the update is what moves them. From 3
    // it takes the lowest enabled slot, from the others the preferred neighbour.
    slots.SetCurrentSlot(c.from);
    slots.UpdateForCurrentLayer();
    EXPECT_EQ(slots.GetCurrentSlot(), c.to) << c.kind << "/" << c.bits << " from " << c.from;
    EXPECT_EQ(slots.IsSlotEnabled(3), 0);
  }
}

TEST(ColorSlots, MonochromeAndGrayLayersShowInkAmounts) {
  // Without dither the percentage bit is dropped, so both alphas are 255 and the tool's 50 is
  // ignored. With it, 0xFF808080 has density 255 - 128 = 127, hence 0x7F. On gray, white as
  // drawing colour has density 0 and vanishes, while as sub colour it keeps alpha 0x40.
  struct Case {
    int bits, dither, percent;
    uint32_t main, sub;
    uint32_t shownMain, shownSub;
    float colorPercent;
  } cases[] = {
      // 1 bit without dither: opaque black and white, no percentage.
      {1, 0, 50, 0x80FF0000u, 0xFF808080u, 0xFF000000u, 0xFFFFFFFFu, -1.0f},
      // with dither and a tool percentage the alpha follows the density.
      {1, 1, 50, 0xFF000000u, 0xFF808080u, 0xFF000000u, 0x7FFFFFFFu, 50.0f},
      // a white sub colour on a gray layer keeps its own alpha.
      {8, 0, 100, 0xFFFFFFFFu, 0x40FFFFFFu, 0x00000000u, 0x40FFFFFFu, 100.0f},
  };
  for (const Case &c : cases) {
    TestHooks hooks;
    hooks.dither = c.dither;
    Page page(hooks, 5, c.bits, c.percent);
    CAppColorSet slots;
    slots.SetColor(0, c.main);
    slots.SetColor(1, c.sub);
    slots.UpdateForCurrentLayer();
    EXPECT_EQ(slots.GetDisplayColor(0), c.shownMain) << c.bits << "/" << c.dither;
    EXPECT_EQ(slots.GetDisplayColor(1), c.shownSub) << c.bits << "/" << c.dither;
    EXPECT_EQ(slots.GetItemColor(1), c.shownSub);
    EXPECT_EQ(slots.GetColorPercent(), c.colorPercent);
    EXPECT_EQ(slots.GetStoredColor(0), c.main);  // the user's colours stay
  }
}

// A vector layer smoothed for its display (16 bits while the anti-alias switch is on) draws in ink, as
// at 2 bits, not in a colour chosen on a colour layer.
TEST(ColorSlots, ASmoothedVectorLayerDrawsInInkAsAtTwoBits) {
  QVTestMain core;
  UCTArray<QVPageDocument *> none;
  // The call flips the switch, so the assert below ends the test if it was on before. No page
  // document takes part, hence the empty list.
  core->m_vectorSetting->ToggleAntiAlias(none);
  ASSERT_TRUE(core->m_vectorSetting->IsAntiAlias());
  // Both depths must give the same ink. Taken at face value, 16 bits would count as a colour layer
  // and show 0xFF0000FF.
  for (int bits : {2, 16}) {
    TestHooks hooks;
    Page page(hooks, QVKIND_VECTOR_V4, bits);
    CAppColorSet slots;
    slots.SetColor(0, 0xFF0000FFu);
    slots.UpdateForCurrentLayer();
    EXPECT_EQ(slots.GetDisplayColor(0), 0xFF000000u) << bits << " bits";
    EXPECT_EQ(slots.GetItemColor(0), 0xFF000000u) << bits << " bits";
    EXPECT_EQ(slots.GetDisplayColor(1), 0xFFFFFFFFu) << bits << " bits";
    EXPECT_EQ(slots.GetStoredColor(0), 0xFF0000FFu);
  }
}

TEST(ColorSlots, ColourLayersDrawWithTheStoredColoursAndTheToolOpacity) {
  TestHooks hooks;
  Page page(hooks, 5, 24, 40);
  CAppColorSet slots;
  slots.SetColor(0, 0xFF123456u);
  slots.SetColor(2, 0xFF00FF00u);
  slots.UpdateForCurrentLayer();
  EXPECT_EQ(slots.GetItemColor(0), 0xFF123456u);
  EXPECT_EQ(slots.GetItemColorWithOpacity(0), 0x66123456u);  // 40 % of 255 is 102
  EXPECT_EQ(slots.GetItemColorWithOpacity(2), 0x00000000u);  // slot 2 never changes
  EXPECT_EQ(slots.GetStoredColor(2), 0u);
}

TEST(ColorSlots, SlotKeysSelectOtherEnabledSlots) {
  TestHooks hooks;
  CAppColorSet slots;
  slots.SetKindKey(COLORSLOT_MAIN, '4');
  slots.SetKindKey(COLORSLOT_SUB, '5');
  EXPECT_EQ(slots.SetKindKey(0x41424344u, '6'), -1);
  // Without a page this enables slots 0 to 2; before it every flag is 0 and no key would select
  // anything.
  slots.UpdateForCurrentLayer();
  EXPECT_EQ(slots.HandleSlotKey('4'), 0);  // the current slot: not consumed
  // Slot 2 is enabled and has key 0, so a match on 0 would select it.
  EXPECT_EQ(slots.HandleSlotKey(0), 0);
  EXPECT_EQ(slots.HandleSlotKey('5'), 1);
  EXPECT_EQ(slots.GetCurrentSlot(), 1);
  EXPECT_EQ(slots.HandleSlotKey('4'), 1);
  EXPECT_EQ(slots.GetCurrentSlot(), 0);
}

// The divisions are in whole numbers: 0x80000000 gives 255 * 128 / 255 = 128. White tells the
// slots apart, with 0 in slot 0 but its alpha in slot 1.
TEST(ColorSlots, DensityTableAndKinds) {
  struct Case {
    uint32_t color;
    int slot, density;
  } cases[] = {
      {0xFF000000u, 0, 255}, {0xFFFFFFFFu, 0, 0},   {0xFFFFFFFFu, 1, 255}, {0x80FFFFFFu, 1, 128},
      {0xFF808080u, 0, 127}, {0x80000000u, 0, 128}, {0xFF0000FFu, 1, 219}, {0x00000000u, 0, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(ColorSlotDensity(c.color, c.slot), c.density) << std::hex << c.color;
  EXPECT_EQ(ColorSlotKindFromName("COLORSUB"), COLORSLOT_SUB);
  EXPECT_EQ(ColorSlotKindFromName("color"), 0u);
  EXPECT_STREQ(ColorSlotKindName(COLORSLOT_TONE), "colorTone");
  EXPECT_EQ(ColorSlotKindName(0), nullptr);
  EXPECT_EQ(ColorSlotKindOfSlot(4), 0u);
}

TEST(ColorSlots, HintTexts) {
  LoadProgramTexts();
  TestHooks hooks;
  {
    Page page(hooks, 5, 8, -1);
    CAppColorSet slots;
    slots.UpdateForCurrentLayer();
    UCString text;
    slots.GetSlotText(text, 0);
    EXPECT_STREQ(text, "Drawing colour Opacity 100%");
    slots.GetSlotText(text, 2);
    EXPECT_STREQ(text, "Transparent colour");
  }
  {
    // The second page puts its own pointers into the hooks. With 40 percent the first line shows
    // alpha 255 and the second 255 * 40 / 100 = 102.
    Page page(hooks, 5, 32, 40);
    CAppColorSet slots;
    slots.SetColor(0, 0xFF030201u);
    slots.UpdateForCurrentLayer();
    UCString text;
    slots.GetSlotText(text, 0);
    EXPECT_STREQ(text, "Tool opacity 40% x Colour A 255  R 1  G 2  B 3\nA 102  R 1  G 2  B 3");
  }
}

// Keeps what the slots hand to the application for the undo step and the material palette.
class RecordingHooks : public TestHooks {
 public:
  void RecordLayerColor(QVLayer *layer, uint32_t main, uint32_t sub, uint32_t mask) override {
    recorded.push_back({layer, main, sub, mask});
  }
  void ShowToneInMaterials(CBrowseItem *tone) override {
    // Counted apart from the pointer, since a null tone is a valid call and would look like no
    // call at all.
    ++toneShown;
    shownTone = tone;
  }
  struct Record {
    QVLayer *layer;
    uint32_t main, sub, mask;
  };
  std::vector<Record> recorded;
  int toneShown = 0;
  CBrowseItem *shownTone = nullptr;
};

TEST(ColorSlots, EditingASlotColour) {
  RecordingHooks hooks;
  CAppColorSet slots;
  const uint32_t chosen = 0x00336699u;
  // A null answer stands for a cancelled dialog; this one has alpha 0, and the slot receives it as
  // opaque 0xFF336699.
  hooks.dialogAnswer = &chosen;
  EXPECT_EQ(slots.EditSlotColor(nullptr, 2), 0);
  slots.SetCurrentSlot(1);
  EXPECT_EQ(slots.EditSlotColor(nullptr, 1), 1);
  EXPECT_EQ(slots.GetStoredColor(1), 0xFF336699u);
  hooks.dialogAnswer = nullptr;  // cancelled
  EXPECT_EQ(slots.EditSlotColor(nullptr, 1), 1);
  EXPECT_EQ(slots.GetStoredColor(1), 0xFF336699u);

  EXPECT_TRUE(hooks.recorded.empty()) << "the slots' own colours make no step";

  // From here a colourised layer is current, so the edit goes to the layer's colours and leaves
  // the stored ones alone.
  Page page(hooks, 5, 1);
  page.layer.Colorize(1);
  const uint32_t main = page.layer.GetMainColor(), sub = page.layer.GetSubColor(), mask = page.layer.GetMaskColor();
  hooks.dialogAnswer = &chosen;
  slots.EditSlotColor(nullptr, 0);
  EXPECT_EQ(page.layer.GetMainColor(), 0xFF336699u);
  EXPECT_EQ(slots.GetStoredColor(0), 0xFF000000u);
  EXPECT_TRUE(page.layer.IsModified());
  ASSERT_EQ(hooks.recorded.size(), 1u);
  EXPECT_EQ(hooks.recorded[0].layer, &page.layer);
  EXPECT_EQ(hooks.recorded[0].main, main) << "the step keeps the colours before";
  EXPECT_EQ(hooks.recorded[0].sub, sub);
  EXPECT_EQ(hooks.recorded[0].mask, mask);
  // The first edit ended in UpdateForCurrentLayer, so the item already holds 0xFF336699 and the
  // comparison finds no change.
  slots.EditSlotColor(nullptr, 0);
  EXPECT_EQ(hooks.recorded.size(), 1u) << "the same colour again changes nothing";

  EXPECT_EQ(slots.EditSlotColor(nullptr, 3), 1);
  EXPECT_EQ(hooks.toneShown, 1);
  EXPECT_EQ(hooks.shownTone, nullptr) << "no tone set: the factory tones";
}

}  // namespace
