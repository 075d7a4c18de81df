// The colour palette in a running application: its colour sets and stored pane order, the chips of the
// colour slots, and the colour controls writing the current slot's colour and following each other.
#include "app/palettes/colorpalette.h"

#include <gtest/gtest.h>

#include "app/controls/colorchip.h"
#include "app/palettes/colorctrlview.h"
#include "app/shell/appcolorset.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/shellhooks.h"
#include "app/shell/toolmanager.h"
#include "common/pref/ucregkey.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/render/qvcolorset.h"

namespace colorpalette_test {

using ColorApp = HostApp;
constexpr RECT kPlace{560, 0, 780, 260};

// Runs the body in a running application with a shown colour palette.
void WithPalette(const std::function<void(ColorApp &, CColorPalette &, CAppColorSet &)> &body) {
  ShellHome home;
  ColorApp app;
  app.body = [&](HostApp &) {
    CColorPalette palette;
    palette.Create(app.frame, &kPlace);
    ASSERT_TRUE(palette.IsValid());
    ASSERT_TRUE(app.GetColorSlots());
    body(app, palette, *app.GetColorSlots());
    palette.Close();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

void Command(HWND view, int id, int code) { ::SendMessageA(view, WM_COMMAND, MAKEWPARAM(id, code), 0); }

TEST(ColorPalette, AFolderWithoutColourSetsGivesOneDefaultSet) {
  WithPalette([](ColorApp &, CColorPalette &p, CAppColorSet &) {
    ASSERT_TRUE(p.GetColorSets());
    EXPECT_EQ(p.GetColorSets()->GetCount(), 1);
    EXPECT_EQ(p.GetColorSets()->GetCurrentIndex(), 0);
    ASSERT_EQ(p.GetContainer().GetPaneCount(), 2);
    EXPECT_EQ(p.GetContainer().GetPane(0).desc.kind, PANE_COLOR_DRAWING);
    EXPECT_EQ(p.GetContainer().GetPane(1).desc.kind, PANE_COLOR_CONTROL);
  });
}

// The stored order is taken only when it holds all three kinds the palette knows.
TEST(ColorPalette, AStoredPaneOrderIsTakenWhole) {
  struct Case {
    int count;
    bool taken;
  } cases[] = {{3, true}, {2, false}};
  for (const Case &c : cases) {
    ShellHome home;
    ColorApp app;
    app.body = [&](HostApp &) {
      {
        CColorPalette writer;
        UCRegKey key;
        ASSERT_TRUE(writer.OpenSettingsKey(key, UCRegKey::kWrite));
        key.SetValue(int32_t(c.count), "ViewCount");
        const uint32_t kinds[3] = {PANE_COLOR_CONTROL, PANE_COLOR_DRAWING, PANE_COLOR_SETS};
        for (int n = 1; n <= 3; ++n) {
          char kind[8], shade[8];
          std::snprintf(kind, sizeof kind, "Kind%d", n);
          std::snprintf(shade, sizeof shade, "Shade%d", n);
          key.SetValue(kinds[n - 1], kind);
          key.SetValue(int32_t(0), shade);
        }
        key.SetValue(int32_t(5), "ColorCtrlCurrentViewId");
      }
      CColorPalette reader;
      reader.Create(app.frame, &kPlace);
      UCTArray<PANEVIEWSTATE> &states = *reader.GetPaneViewStates();
      ASSERT_EQ(states.GetSize(), 3);
      EXPECT_EQ(states[0].kind, c.taken ? PANE_COLOR_CONTROL : PANE_COLOR_DRAWING) << c.count;
      EXPECT_EQ(states[1].kind, c.taken ? PANE_COLOR_DRAWING : PANE_COLOR_SETS) << c.count;
      // The views read their values only with the order.
      EXPECT_EQ(reader.GetControlView()->GetCurrentViewId(), c.taken ? 5 : 0) << c.count;
      reader.Close();
    };
    ASSERT_EQ(RunApplication(app), 0);
  }
}

TEST(ColorPalette, SwitchingTabsToListAndBackKeepsTheViewsAndTheTab) {
  WithPalette([](ColorApp &, CColorPalette &p, CAppColorSet &) {
    CWColorDrawingColorView *drawing = p.GetDrawingView();
    CWColorCtrlView *control = p.GetControlView();
    p.SetViewMode(2);
    // Untitled panes have no tabs of their own; the index the strip holds is what must survive.
    const int tab = p.GetActiveTabIndex();
    p.SetViewMode(1);
    EXPECT_EQ(p.GetViewMode(), 1);
    p.SetViewMode(2);
    EXPECT_EQ(p.GetActiveTabIndex(), tab);
    EXPECT_EQ(p.GetDrawingView(), drawing);
    EXPECT_EQ(p.GetControlView(), control);
    EXPECT_TRUE(drawing->IsValid() && control->IsValid());
    EXPECT_EQ(p.GetContainer().GetPaneCount(), 2);
    EXPECT_EQ(p.GetCommandState(41500), APPCMD_CHECKED);
    EXPECT_EQ(p.GetCommandState(41501), APPCMD_ENABLED);
  });
}

TEST(ColorPalette, ChipsChooseTheSlotAndATransparentChipOpensNothing) {
  WithPalette([](ColorApp &, CColorPalette &p, CAppColorSet &slots) {
    CWColorDrawingColorView *view = p.GetDrawingView();
    ASSERT_TRUE(view->GetChip(1));
    ::SendMessageA(*view, QV_CONTROL_POSTNOTIFY, 0, reinterpret_cast<LPARAM>(view->GetChip(1)));
    EXPECT_EQ(slots.GetCurrentSlot(), 1);
    auto *sub = dynamic_cast<CColorIcon *>(view->GetChip(1));
    auto *drawingChip = dynamic_cast<CColorIcon *>(view->GetChip(0));
    ASSERT_TRUE(sub && drawingChip);
    EXPECT_EQ(sub->GetCheck(), 1);
    EXPECT_EQ(drawingChip->GetCheck(), 0) << "the chips follow event 3";
    // A double click on the transparent chip returns at once: no dialog runs.
    ::SendMessageA(*view, QV_CONTROL_POSTNOTIFY, 1, reinterpret_cast<LPARAM>(view->GetChip(2)));
    EXPECT_EQ(slots.GetCurrentSlot(), 1);
  });
}

// A mask layer has a drawing and a transparent colour but no sub colour: after the colour event its
// chip is disabled, and it comes back on a layer that has one.
TEST(ColorPalette, TheSubChipIsDisabledOnALayerWithoutASubColour) {
  WithPalette([](ColorApp &, CColorPalette &p, CAppColorSet &slots) {
    struct Layer : QVLayer {
      Layer(uint32_t kind, int bits) {
        SetLayerType(kind);
        SetBitCount(bits);
      }
    } mask(0x100001, 1), raster(5, 32);
    QVLayerArray layers;
    layers.SimpleInsert(&mask, 0);
    layers.SimpleInsert(&raster, 1);
    layers.SetSimpleCurrentIndex(0, nullptr);
    CToolManager tools;
    auto *tool = new CTool(0x50454E20u, 0);
    tools.AddTool(tool);
    tools.SelectTool(tool);
    // The slots read the active page and tool through the shell.
    struct Hooks : CShellHooks {
      QVLayerArray *layers;
      CToolManager *tools;
      QVLayerArray *GetActiveLayerArray() override { return layers; }
      CToolManager *GetToolManager() override { return tools; }
    } hooks;
    hooks.layers = &layers;
    hooks.tools = &tools;
    CShellHooks *previous = SetShellHooks(&hooks);
    CWColorDrawingColorView *view = p.GetDrawingView();
    ASSERT_TRUE(view->GetChip(1));
    slots.UpdateForCurrentLayer();
    p.OnEvent(3, 0, nullptr);
    EXPECT_EQ(view->GetChip(0)->IsEnabled(), 1);
    EXPECT_EQ(view->GetChip(1)->IsEnabled(), 0);
    EXPECT_EQ(view->GetChip(2)->IsEnabled(), 1);
    layers.SetSimpleCurrentIndex(1, nullptr);
    slots.UpdateForCurrentLayer();
    p.OnEvent(3, 0, nullptr);
    EXPECT_EQ(view->GetChip(1)->IsEnabled(), 1);
    SetShellHooks(previous);
    layers.SimpleDelete(1, 0);
    layers.SimpleDelete(0, 0);
  });
}

TEST(ColorPalette, ColourSetsAreSavedWhenThePaletteGoesAndReadAgain) {
  ShellHome home;
  ColorApp app;
  app.body = [&](HostApp &) {
    {
      CColorPalette first;
      first.Create(app.frame, &kPlace);
      QVColorSets *sets = first.GetColorSets();
      auto *second = new QVColorSet;
      second->SetDefault();
      sets->PushBack(second);
      sets->SetCurrentIndex(1);
      first.Close();
    }
    CColorPalette again;
    again.Create(app.frame, &kPlace);
    EXPECT_EQ(again.GetColorSets()->GetCount(), 2);
    EXPECT_EQ(again.GetColorSets()->GetCurrentIndex(), 1);
    again.Close();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(ColorControls, GrayInPercentStoresTheValueAsAlpha) {
  WithPalette([](ColorApp &, CColorPalette &p, CAppColorSet &slots) {
    CWColorSliderGrayView &gray = p.GetControlView()->GetGrayView();
    ASSERT_EQ(gray.GetDisplayMode(), 1);
    gray.GetEdit().SetText("50");
    Command(gray, CWColorSliderGrayView::kEdit, EN_KILLFOCUS);
    EXPECT_EQ(slots.GetCurrentColor() >> 24, 127u);
    EXPECT_EQ(gray.GetSlider().GetChannelValue(), 500);
    // The density each colour shows for a slot.
    struct Row {
      uint32_t color;
      int slot, density;
    } rows[] = {{0xC8FFFFFF, 1, 200}, {0xC8000000, 0, 200}, {0xFF0000FF, 0, 219}};
    for (const Row &r : rows) EXPECT_EQ(ColorSlotDensity(r.color, r.slot), r.density) << std::hex << r.color;
  });
}

TEST(ColorControls, HueEditsReachTheirEnds) {
  WithPalette([](ColorApp &, CColorPalette &p, CAppColorSet &) {
    CWColorSliderHsvView &hsv = p.GetControlView()->GetHsvView();
    hsv.GetEdit(0).SetText("359");
    EXPECT_EQ(hsv.ReadHsv().hue, 65535);
    CWColorAreaView &area = p.GetControlView()->GetAreaView();
    area.SetMode(203);
    area.GetEdit(0).SetText("360");
    int v = 0;
    EXPECT_TRUE(area.GetEdit(0).GetInt(v, 0));
    EXPECT_EQ(v, 360);
  });
}

TEST(ColorControls, AFixedHueAreaShowsHsvLabelsAndRanges) {
  WithPalette([](ColorApp &, CColorPalette &p, CAppColorSet &) {
    CWColorAreaView &area = p.GetControlView()->GetAreaView();
    area.SetMode(203);
    char text[8];
    const char *labels[3] = {"H", "S", "V"};
    const double ranges[3] = {360, 100, 100};
    for (int i = 0; i < 3; ++i) {
      ::GetDlgItemTextA(area, CWColorAreaView::kLabel1 + i, text, sizeof text);
      EXPECT_STREQ(text, labels[i]);
      EXPECT_EQ(area.GetEdit(i).GetMaximum(), ranges[i]);
    }
    EXPECT_EQ(area.GetField().GetRange(), 360);
    area.SetMode(200);
    ::GetDlgItemTextA(area, CWColorAreaView::kLabel1, text, sizeof text);
    EXPECT_STREQ(text, "R");
    EXPECT_EQ(area.GetEdit(0).GetMaximum(), 255);
  });
}

// The gray slider lays black of growing opacity over its checker: light at the left, dark at the right.
TEST(ColorControls, ASliderDrawsItsGradient) {
  WithPalette([](ColorApp &, CColorPalette &p, CAppColorSet &) {
    CWColorSliderCtrl &slider = p.GetControlView()->GetGrayView().GetSlider();
    UCBitmap &image = const_cast<UCBitmap &>(slider.GetImage());
    ASSERT_TRUE(image.IsValid());
    image.Lock();
    const BYTE *base = image.GetBaseAddress();
    ASSERT_TRUE(base);
    const int row = image.IsTopDown() ? 2 : image.GetHeight() - 1 - 2;
    const BYTE *line = base + row * image.GetRowBytes();
    const int light = line[4 * 8], dark = line[4 * 100];
    image.Unlock();
    EXPECT_GT(light, 200);
    EXPECT_LT(dark, 40);
  });
}

// While the transparent slot is current the gray slider of mode 0 shows the plain checker of white and
// silver cells in blocks of five columns; mode 7 keeps its shading.
TEST(ColorControls, TheGraySliderShowsThePlainCheckerForTheTransparentSlot) {
  WithPalette([](ColorApp &, CColorPalette &p, CAppColorSet &slots) {
    CWColorSliderCtrl &slider = p.GetControlView()->GetGrayView().GetSlider();
    auto at = [&](int x, int y) {
      UCBitmap &image = const_cast<UCBitmap &>(slider.GetImage());
      image.Lock();
      const BYTE *line = image.GetBaseAddress() + (image.IsTopDown() ? y : image.GetHeight() - 1 - y) * image.GetRowBytes();
      const uint32_t v = uint32_t(line[4 * x + 2]) << 16 | uint32_t(line[4 * x + 1]) << 8 | line[4 * x];
      image.Unlock();
      return v;
    };
    const int third = slider.m_thickness / 3;
    slots.SetCurrentSlot(2);
    ASSERT_EQ(slider.m_mode, 0);
    slider.SetChannelValue(255);  // the knob out of the way at the right end
    // Columns 0-4 (block 0) have light outer and dark middle cells; block 1 the other way round.
    EXPECT_EQ(at(5 + 1, 1), 0xFFFFFFu);
    EXPECT_EQ(at(5 + 1, third + 1), 0xC0C0C0u);
    EXPECT_EQ(at(5 + 6, 1), 0xC0C0C0u);
    EXPECT_EQ(at(5 + 50, 1), 0xFFFFFFu) << "no shading over the plain checker";
    slider.m_mode = 7;
    EXPECT_LT(at(5 + 50, 1) & 0xFF, 0xA0u) << "mode 7 is shaded whatever the slot";
    slider.m_mode = 0;
    slots.SetCurrentSlot(0);
    EXPECT_LT(at(5 + 50, 1) & 0xFF, 0xA0u);
  });
}

// The slider's knob and the strip's marker are the resource library's pictures, their magenta left out:
// the track's colour shows through the knob's middle.
TEST(ColorControls, TheKnobAndTheMarkerAreTheLibrarysPicturesOverTheTrack) {
  WithPalette([](ColorApp &, CColorPalette &p, CAppColorSet &) {
    CWColorSliderCtrl &slider = p.GetControlView()->GetGrayView().GetSlider();
    auto at = [&](int x, int y) {
      UCBitmap &image = const_cast<UCBitmap &>(slider.GetImage());
      image.Lock();
      const BYTE *line = image.GetBaseAddress() + (image.IsTopDown() ? y : image.GetHeight() - 1 - y) * image.GetRowBytes();
      const uint32_t p = uint32_t(line[4 * x + 2]) << 16 | uint32_t(line[4 * x + 1]) << 8 | line[4 * x];
      image.Unlock();
      return p;
    };
    slider.SetColor(0, 0, 0);
    const int knob = 5 + slider.m_length / 2;
    const uint32_t track = at(knob, 8);
    slider.SetColor(0x8000, 0x8000, 0x8000);
    ASSERT_EQ(slider.GetKnob() + 5, knob);
    EXPECT_EQ(at(knob + 1, 8), 0xFFFFFFu);
    EXPECT_EQ(at(knob + 2, 8), 0u);
    EXPECT_EQ(at(knob, 8), track);  // the track shows through the knob's middle
  });
}

// An RGB view that counts how often it was told to show the current colour.
class CountingRgbView : public CWColorSliderRgbView {
 public:
  int refreshes = 0;
  void RefreshFromCurrentColor() override {
    ++refreshes;
    CWColorSliderRgbView::RefreshFromCurrentColor();
  }
};

TEST(ColorControls, ADraggedSliderCommitsEachMoveAndOnlyTheOtherViewsRefresh) {
  WithPalette([](ColorApp &app, CColorPalette &p, CAppColorSet &slots) {
    CountingRgbView rgb;
    ASSERT_TRUE(rgb.Create(p));
    app.AddEventHandler(&rgb);
    CWColorSliderHsvView &hsv = p.GetControlView()->GetHsvView();
    slots.SetCurrentColor(0xFF000000u);
    slots.UpdateForCurrentLayer();
    const int before = rgb.refreshes;
    int commits = 0;
    for (int red : {64, 128, 255}) {
      rgb.GetSlider(0).SetChannelValue(red);
      Command(rgb, 290, COLORCTRL_DRAGGING);
      ++commits;
      EXPECT_EQ(slots.GetCurrentColor() & 0xFF, uint32_t(red)) << "each move commits";
    }
    Command(rgb, 290, COLORCTRL_RELEASED);
    EXPECT_EQ(slots.GetCurrentColor(), 0xFF0000FFu);
    EXPECT_EQ(rgb.refreshes, before) << "its own commits do not refresh it";
    EXPECT_EQ(rgb.IsOwnChange(), 0) << "the broadcast cleared the flag";
    int hue = -1, value = -1;
    hsv.GetEdit(0).GetInt(hue, 0);
    hsv.GetEdit(2).GetInt(value, 0);
    EXPECT_EQ(hue, 0);
    EXPECT_EQ(value, 100) << "the HSV view shows pure red";
    // A change from elsewhere refreshes it.
    slots.SetCurrentColor(0xFF00FF00u);
    slots.UpdateForCurrentLayer();
    EXPECT_EQ(rgb.refreshes, before + 1);
    int green = -1;
    rgb.GetEdit(1).GetInt(green, 0);
    EXPECT_EQ(green, 255);
    app.RemoveEventHandler(&rgb);
    rgb.Destroy();
  });
}

}  // namespace colorpalette_test
