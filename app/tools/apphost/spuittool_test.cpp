// The colour pick tool in a running application, whose colour slots it changes: the slot each layer kind
// takes, transparent picks, the sampled square, the reference types and the picking phase of select by
// colour. Its own program: the application changes the process's folders while it runs.
#include "app/tools/spuittool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/shell/appcolorset.h"
#include "app/shell/testsupport/apphost.h"
#include "app/tools/testsupport/pengesture.h"
#include "app/tools/selectcolor.h"
#include "common/image/ucvoffscreen.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"

namespace {

// Runs the body inside a running application and hands it that application's colour slots. An
// ASSERT in the lambda leaves only the lambda, and a body that was not reached would check
// nothing, hence the flag tested at the end.
void RunInApp(const std::function<void(CAppColorSet &)> &body) {
  ShellHome home;
  HostApp app;
  bool ran = false;
  app.body = [&](HostApp &a) {
    ran = true;
    ASSERT_NE(a.GetColorSlots(), nullptr);
    body(*a.GetColorSlots());
  };
  RunApplication(app);
  EXPECT_TRUE(ran);
}

// A pick tool with its parameters on a gesture page. The tool keeps working from param after
// SetParam, so a test changes a field of param and the next click follows it. As param is
// destroyed before tool, the destructor detaches it first.
struct Spuit {
  PenGesture g;
  CSpuitTool tool;
  CSpuitToolParam param;
  Spuit() {
    tool.SetParam(&param);
    tool.Initialize();
  }
  ~Spuit() { tool.SetParam(nullptr); }
  // Adds a layer with a short bar of ink from x - 6 to x + 6, centred on the point a test clicks.
  // Colour 0 draws nothing and leaves the layer empty, which the transparent picks need.
  QVLayer *Layer(uint32_t kind, int bits, uint32_t colour, int x = 50, int y = 50) {
    QVLayer *l = g.AddLayer(kind, bits);
    if (colour) l->GetOffscreenImage()->DrawSegment2(x - 6, y, x + 6, y, 7, colour, 0, 0);
    return l;
  }
  void Click(int x, int y) {
    tool.OnLButtonDown(g.At(x, y));
    tool.OnLButtonUp(g.At(x, y));
  }
};

TEST(SpuitTool, EachLayerKindTakesItsSlot) {
  RunInApp([](CAppColorSet &set) {
    const uint32_t white = UCVOffscreen::ccrWhite32Bit, black = UCVOffscreen::ccrBlack32Bit;
    // Except for the two plain bitmap cases, which must keep their slot, startSlot differs from
    // wantSlot, so a pick that left the slot alone would fail.
    struct Case {
      uint32_t kind;
      int bits;
      uint32_t ink;
      int x, startSlot, wantSlot;
      bool colourChanges;
    } cases[] = {
        {QVKIND_RASTER_V3, 2, white, 50, 0, 1, true},   // white on a 2-bit raster layer: the sub colour
        {QVKIND_RASTER_V3, 2, black, 50, 1, 0, true},
        {QVKIND_TONE, 2, white, 50, 1, 0, true},        // on a tone layer always the drawing colour
        {QVKIND_BITMAP, 2, white, 50, 0, 0, true},       // a plain bitmap keeps its slot
        {QVKIND_TONE, 8, 0, 50, 0, 2, false},            // nothing under the point: the transparent slot
        {QVKIND_MASK, 8, 0, 50, 0, 2, false},
        {QVKIND_RASTER_V3, 8, 0, 50, 1, 2, false},
        {QVKIND_BITMAP, 8, 0, 50, 1, 1, false},          // and on a plain bitmap nothing
    };
    for (const Case &c : cases) {
      Spuit s;
      s.Layer(c.kind, c.bits, c.ink);
      set.SetCurrentSlot(c.startSlot);
      // Neither colour is black or white, so a pick of either must change the stored value, and an
      // untouched slot 0 can be recognised by its exact number.
      set.SetColor(0, 0xFF123456u);
      set.SetColor(1, 0xFF654321u);
      const uint32_t before = set.GetStoredColor(c.wantSlot);
      s.Click(c.x, 50);
      EXPECT_EQ(set.GetCurrentSlot(), c.wantSlot) << std::hex << c.kind << " " << c.bits << " " << c.ink;
      if (c.colourChanges)
        EXPECT_NE(set.GetStoredColor(c.wantSlot), before) << std::hex << c.kind << " " << c.ink;
      else
        EXPECT_EQ(set.GetStoredColor(0), 0xFF123456u) << std::hex << c.kind;
    }
  });
}

TEST(SpuitTool, AMidGrayPixelGivesHalfOpacityAndTheRoundSquareReachesItsHalfSide) {
  RunInApp([](CAppColorSet &) {
    Spuit s;
    s.Layer(QVKIND_RASTER_V3, 8, 0x80000000u);
    // The picked colour carries the pixel's density in its top byte: ink of alpha 0x80 should come
    // back as about 128, with 3 levels allowed for rounding.
    s.param.getColor = 1;
    s.Click(50, 50);
    EXPECT_NEAR(static_cast<int>(s.tool.GetPickedColor() >> 24), 128, 3);

    // 0.2 mm at 600 dpi is 4.7 pixels, 5 whole ones: the square reaches ink 5 pixels away, not 6.
    s.param.getColor = 0;
    EXPECT_EQ(s.param.round.GetAsPixel(600), 5);
    // The two gaps lie on either side of the reach: a click at x 100 must find the thin line at x
    // 105 and miss the one at x 106.
    for (int gap : {5, 6}) {
      Spuit r;
      QVLayer *l = r.g.AddLayer(QVKIND_RASTER_V3, 8);
      l->GetOffscreenImage()->DrawSegment2(100 + gap, 40, 100 + gap, 60, 1, 0xFF000000u, 0, 0);
      r.param.useRound = 1;
      r.Click(100, 50);
      EXPECT_EQ((r.tool.GetPickedColor() >> 24) > 0, gap == 5) << gap;
      // The same click without the round sees just the pixel at x 100, which is empty for both
      // gaps. This shows that the first pick reached the line through the square.
      r.param.useRound = 0;
      r.Click(100, 50);
      EXPECT_EQ(r.tool.GetPickedColor() >> 24, 0u) << "one pixel sampled without the round";
    }
  });
}

TEST(SpuitTool, TheTopmostInkedLayerAndTheRenderedPage) {
  RunInApp([](CAppColorSet &set) {
    Spuit s;
    s.Layer(QVKIND_RASTER_V3, 32, 0xFF0000FFu);
    s.Layer(QVKIND_RASTER_V3, 32, 0xFFFF0000u, 150, 150);  // the top layer, inked elsewhere
    set.SetCurrentSlot(0);
    // Type 1 has to pass over the top layer, which has no ink at 50, 50, and take the one below.
    // The next two picks repeat the click at the same point, so only the reference type can
    // explain the different answers.
    s.param.referType = 1;
    s.Click(50, 50);
    EXPECT_EQ(set.GetStoredColor(0) & 0xFFFFFFu, 0x0000FFu) << "the inked layer below was not taken";
    s.param.referType = 0;
    s.Click(50, 50);
    EXPECT_EQ(s.tool.GetPickedColor() >> 24, 0u) << "the current layer has no ink there";
    s.param.referType = 2;
    s.Click(50, 50);
    EXPECT_EQ(s.tool.GetPickedColor() & 0xFFFFFFu, 0x0000FFu) << "the rendered page";
  });
}

std::vector<int> g_events;
std::vector<std::string> g_items;
// A free function, so what it sees goes into the globals above, which each check clears first.
// Only events 18 and 16 have their pointer read as a browse item; a null or an item that is no
// tone is noted as text, so the later comparison fails instead of the program.
void Watch(int type, intptr_t, void *pointer) {
  g_events.push_back(type);
  if (type == 18 || type == 16) {
    auto *item = static_cast<CBrowseItem *>(pointer);
    g_items.push_back(item && item->IsTone() ? std::string(static_cast<const char *>(item->GetPath())) : "not a tone item");
  }
}

TEST(SpuitTool, APickedToneIsAnnouncedAndMakesTheToneSlotCurrent) {
  RunInApp([](CAppColorSet &set) {
    Spuit s;
    s.Layer(QVKIND_TONE, 8, 0xFF000000u);
    s.param.getTone = 1;
    set.SetCurrentSlot(0);
    // The records may already hold entries, so the test counts from here and expects exactly one
    // more.
    const int recorded = CItemLink(ITEMLINK_TONE_RECORD, 1).GetCount();
    g_events.clear();
    g_items.clear();
    // The watcher is in place only around the click, so events from the setup and the checks do
    // not reach the list.
    SetToolEventWatcherForTests(Watch);
    s.Click(50, 50);
    SetToolEventWatcherForTests(nullptr);
    EXPECT_NE(s.tool.GetPickedToneLayer(), nullptr);
    EXPECT_EQ(set.GetCurrentSlot(), 3);
    const std::vector<int> want{18, 16};
    EXPECT_EQ(g_events, want) << "a tone pick is told as a new tone item, then as the tone chosen";
    // Both events carry the tone's new entry in the user's tone records, kept as a file of its own.
    CItemLink records(ITEMLINK_TONE_RECORD, 1);
    ASSERT_EQ(records.GetCount(), recorded + 1);
    // The new record is the last entry; its path is what both events must have carried.
    const std::string kept = static_cast<const char *>(records.GetAt(records.GetCount() - 1)->GetPath());
    EXPECT_TRUE(records.GetAt(records.GetCount() - 1)->GetPath().IsExistence());
    EXPECT_EQ(g_items, std::vector<std::string>(2, kept));

    // A tone of type 6 is not recorded.
    static_cast<QVToneLayer *>(s.tool.GetPickedToneLayer())->SetToneType(6);
    g_events.clear();
    SetToolEventWatcherForTests(Watch);
    s.Click(50, 50);
    SetToolEventWatcherForTests(nullptr);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(CItemLink(ITEMLINK_TONE_RECORD, 1).GetCount(), recorded + 1);

    g_events.clear();
    SetToolEventWatcherForTests(Watch);
    s.param.getTone = 0;
    // The tone pick left slot 3 current; the colour pick starts again from the drawing colour.
    set.SetCurrentSlot(0);
    s.Click(50, 50);
    SetToolEventWatcherForTests(nullptr);
    EXPECT_EQ(g_events, std::vector<int>{17}) << "a colour pick is told with the current colour";
  });
}

TEST(SpuitTool, TheColourLevelSettingsComeBack) {
  RunInApp([](CAppColorSet &) {
    {
      CSelectColor engine;
      engine.dialogPos = POINT{31, 47};
      engine.colourMargin = 12.5;
      engine.createType = 2;
      engine.allLayer = 1;
      engine.SaveSettings(1);
    }
    CSelectColor read;
    read.LoadSettings();
    EXPECT_EQ(read.dialogPos.x, 31);
    EXPECT_EQ(read.dialogPos.y, 47);
    EXPECT_DOUBLE_EQ(read.colourMargin, 12.5);
    EXPECT_EQ(read.createType, 2);
    EXPECT_EQ(read.allLayer, 1);
    // Without all, only the place is written.
    CSelectColor place;
    place.dialogPos = POINT{5, 6};
    // This margin must not reach the store: the last engine has to read the new place together
    // with the 12.5 of the full save.
    place.colourMargin = 80;
    place.SaveSettings(0);
    CSelectColor again;
    again.LoadSettings();
    EXPECT_EQ(again.dialogPos.x, 5);
    EXPECT_DOUBLE_EQ(again.colourMargin, 12.5);
  });
}

TEST(SpuitTool, APickingPhaseTakesThePicksAndASecondPickOfAColourDoesNotRecompute) {
  RunInApp([](CAppColorSet &set) {
    Spuit s;
    // The application's own pick tool is the one the engine links with.
    QVLayer *l = s.Layer(QVKIND_RASTER_V3, 32, 0xFF0000FFu);
    // A second colour on the same layer, away from the first, gives the click at 110, 100
    // something new to add.
    l->GetOffscreenImage()->DrawSegment2(100, 100, 120, 100, 5, 0xFFFF0000u, 0, 0);
    CSelectColor engine;
    engine.createType = 1;
    ASSERT_EQ(engine.Begin(&s.g.page.view), 1);
    // From here the picks go to the engine's colour list instead of the colour slots, until the
    // target is taken away again.
    s.tool.SetPickTarget(&engine);
    EXPECT_EQ(s.tool.CanStart(&s.g.page.view), 1) << "with all layers off the pick reads the current layer";
    const uint32_t slotBefore = set.GetStoredColor(0);
    s.Click(50, 50);
    EXPECT_EQ(engine.colours.GetSize(), 1);
    EXPECT_EQ(set.GetStoredColor(0), slotBefore) << "a pick for the engine changed a colour slot";
    // Index 0 is the colour the first click listed; adding it again must not lengthen the list.
    EXPECT_EQ(engine.AddColor(engine.colours[0]), 0) << "a listed colour answers its index";
    s.Click(110, 100);
    EXPECT_EQ(engine.colours.GetSize(), 2) << "create type 1 keeps the earlier colours";
    CSelectArea *area = s.g.page.handler->GetSelectArea();
    // With both colours listed, the selection has to cover the ink of each, not just that of the
    // last pick.
    EXPECT_TRUE(area->IsSelectedAt(&s.g.page.view, 50, 50));
    EXPECT_TRUE(area->IsSelectedAt(&s.g.page.view, 110, 100));
    engine.createType = 0;
    engine.AddColor(0xFF00FF00u);
    EXPECT_EQ(engine.colours.GetSize(), 1) << "create type 0 replaces the colours";
    // The engine is destroyed before s and its tool, so the tool must drop its pointer to it here.
    s.tool.SetPickTarget(nullptr);
    engine.End(0);
  });
}

}  // namespace
