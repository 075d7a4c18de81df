// The pen and eraser panes: which pane each block makes, and how a change reaches the block and the
// other views.
#include "app/dialogs/penpanes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/controls/strokectrl.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/paletteobjects.h"
#include "app/dialogs/testsupport/paneapp.h"
#include "app/dialogs/rasterbrushpanes.h"
#include "app/tools/erasertool.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/shapetool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/pentool.h"
#include "app/tools/toolvariantops.h"
#include "common/window/ucwenv.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/res/qvres.h"
#include "platform/win/windows.h"

#include <unistd.h>

namespace penpanes_test {

using namespace panetest;

// Sends only the notification, so the button's own check state does not change. A box whose state
// the pane reads back has to be set first.
void click(HWND pane, int id) { SendMessageA(pane, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Turns a class into a plain function, so the case table can hold one expected class per row.
template <class T>
bool is(UCWindow *w) {
  return dynamic_cast<T *>(w) != nullptr;
}

// Each row is checked twice: once in what the block reports about the pane, and once in the window
// really made from it. Pen and pencil share a general pane while the eraser has its own, and the
// shape pane serves both kinds.
TEST(LinePanes, EachLineBlockMakesItsPanesByIndex) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    CPencilToolParam pencil;
    CEraserToolParam eraser;
    struct Case {
      CToolParam *param;
      int index;
      const char *kind;
      const char *title;
      int templateId;
      bool (*isClass)(UCWindow *);
    } cases[] = {
        {&pen, 0, "STNG", "", 894, is<CWToolSettingDlg>},
        {&pen, 1, "BCMN", "", 857, is<CWBrushCommonToolDlg>},
        {&pen, 2, "PNGL", "Brush", 858, is<CWPenGeneralToolDlg>},
        {&pen, 3, "BRSH", "Brush shape", 859, is<CWPenShapeToolDlg>},
        {&pencil, 2, "PNGL", "Brush", 858, is<CWPenGeneralToolDlg>},
        {&eraser, 2, "ESGL", "Brush", 903, is<CWEraserGeneralToolDlg>},
        {&eraser, 3, "BRSH", "Brush shape", 859, is<CWPenShapeToolDlg>},
    };
    for (const Case &c : cases) {
      PANEINFO info{};
      ASSERT_EQ(c.param->GetPaneInfo(info, c.index), 1) << c.kind;
        // The cast gives ToolFourCC the array reference it wants: four letters and the terminator.
        // Each kind in the table must therefore be exactly four letters long.
        EXPECT_EQ(info.kind, ToolFourCC(*reinterpret_cast<const char(*)[5]>(c.kind))) << c.kind;
      EXPECT_EQ(info.style, 3) << c.kind;
      EXPECT_STREQ(info.title, c.title) << c.kind;
      UCWindow *pane = run.Make(*c.param, c.index);
      // Stops the test on a null pane, since the lines below use the result of the cast without a
      // check.
      ASSERT_TRUE(pane && c.isClass(pane)) << c.kind;
      EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(pane)->GetTemplateID(), c.templateId) << c.kind;
      EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(pane)->GetParam(), c.param) << c.kind;
    }
    // Indexes on both sides of the range must give no pane: 4 lies just past the last one and -1
    // just before the first.
    for (CToolParam *param : {static_cast<CToolParam *>(&pen), static_cast<CToolParam *>(&eraser)}) {
      PANEINFO info{};
      EXPECT_EQ(param->GetPaneInfo(info, 4), 0);
      EXPECT_EQ(run.Make(*param, 4), nullptr);
      EXPECT_EQ(run.Make(*param, -1), nullptr);
    }
    // The eraser's general pane is not the pen's: binding it to the pen's index leaves it alone.
    UCWindow *eraserPane = run.Make(eraser, 2);
    pen.AttachPane(eraserPane, 2);
    EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(eraserPane)->GetParam(), &eraser);
    // The same refusal the other way round. The new pane is not kept in a variable, so it is
    // fetched below as the last one made.
    eraser.AttachPane(run.Make(pen, 2), 2);
    CPenToolParam other;
    UCWindow *penPane = run.made.back();
    // Here class and index agree, so the pane leaves its first block and takes the new one.
    other.AttachPane(penPane, 2);
    EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(penPane)->GetParam(), &other);
  });
}

// Types into one of two panes bound to the same block, then looks at the block, the record of
// broadcasts and the other pane.
TEST(PenPane, EveryKeystrokeIsWrittenAndBroadcastOnce) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    auto *pane = run.Make<CWPenGeneralToolDlg>(pen, 2);
    auto *second = run.Make<CWPenGeneralToolDlg>(pen, 2);
    ASSERT_TRUE(pane && second);
    HWND opacity = GetDlgItem(*pane, CWPenGeneralToolDlg::kOpacity);
    HWND secondOpacity = GetDlgItem(*second, CWPenGeneralToolDlg::kOpacity);
    // Making the panes may already have left entries, so the record is emptied just before the
    // part that is counted.
    run.recorder.seen.clear();

    // With the whole text selected, the first key replaces it; otherwise the digits would join the
    // number already shown.
    SendMessageA(opacity, EM_SETSEL, 0, -1);
    std::vector<int> written;
    for (const char *key : {"1", "5"}) {
      typeInto(opacity, key);
      // Read after each key, which shows that the half-typed 1 reaches the block before the 15
      // does.
      written.push_back(pen.m_color.m_opacity);
    }
    EXPECT_EQ(written, (std::vector<int>{1, 15}));
    // Once per keystroke, from the pane that was typed into; the second pane follows without a word.
    using Seen = std::vector<std::pair<int, void *>>;
    // Two keys give two entries with code 2, both sent by the first pane. An entry from the second
    // pane would mean that its update had been taken for typing.
    EXPECT_EQ(run.recorder.seen, (Seen{{2, static_cast<void *>(*pane)}, {2, static_cast<void *>(*pane)}}));
    char text[32] = {};
    GetWindowTextA(secondOpacity, text, sizeof text);
    EXPECT_EQ(std::atoi(text), 15);
    EXPECT_EQ(GetWindowTextLengthA(opacity) > 0, true);

    run.recorder.seen.clear();
    // An empty field counts as one more change: the block goes to 100 and a single broadcast
    // follows.
    clearField(opacity);
    EXPECT_EQ(pen.m_color.m_opacity, 100);
    EXPECT_EQ(run.recorder.seen.size(), 1u);

    // A refresh writes every control and says nothing.
    pen.m_color.m_opacity = 40;
    // The block is changed behind the pane's back, so only the refresh below can bring the new
    // values into the fields.
    pen.m_general.m_size = UCLength(2.0, 0);
    run.recorder.seen.clear();
    pane->UpdatePane();
    GetWindowTextA(opacity, text, sizeof text);
    EXPECT_EQ(std::atoi(text), 40);
    EXPECT_EQ(pen.m_color.m_opacity, 40);
    // Had writing the fields been taken for typing, the refresh would have left broadcasts here.
    EXPECT_TRUE(run.recorder.seen.empty());
  });
}

TEST(PenPane, TogglesAndTapersWriteTheirFieldsAndOnlyTapersOnBroadcast) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    // Starting from 2 makes the two clicks run through both directions, 2 to 1 and 1 to 2.
    pen.m_color.m_compositeMode = 2;
    auto *pane = run.Make<CWPenGeneralToolDlg>(pen, 2);
    ASSERT_TRUE(pane);
    run.recorder.seen.clear();
    click(*pane, CWPenGeneralToolDlg::kComposite);
    EXPECT_EQ(pen.m_color.m_compositeMode, 1);
    click(*pane, CWPenGeneralToolDlg::kComposite);
    EXPECT_EQ(pen.m_color.m_compositeMode, 2);

    struct Case {
      int id;
      int32_t *field;
    } toggles[] = {
        {CWPenGeneralToolDlg::kSamplingBySpeed, &pen.m_sampling.m_samplingBySpeed},
        {CWPenGeneralToolDlg::kSamplingViewScale, &pen.m_sampling.m_samplingViewScale},
        {CWPenGeneralToolDlg::kTaperBySpeed, &pen.m_sampling.m_taperBySpeed},
        {CWPenGeneralToolDlg::kSharpCorner, &pen.m_sampling.m_sharpCorner},
        {CWPenGeneralToolDlg::kSamplingOn, &pen.m_sampling.m_samplingOn},
        {CWPenGeneralToolDlgBase::kSyncViewScale, &pen.m_syncViewScale},
    };
    // The expected value comes from the one before the click, so the test does not depend on the
    // defaults of a new block.
    for (const Case &c : toggles) {
      const int32_t was = *c.field;
      click(*pane, c.id);
      EXPECT_EQ(*c.field, was ? 0 : 1) << c.id;
    }
    HWND taperLength = GetDlgItem(*pane, CWPenGeneralToolDlg::kTaperInLength);
    SendMessageA(taperLength, EM_SETSEL, 0, -1);
    typeInto(taperLength, "3");
    EXPECT_NEAR(pen.m_sampling.m_taperInLength.GetData(), 3.0, 1e-9);
    HWND level = GetDlgItem(*pane, CWPenGeneralToolDlg::kSamplingLevel);
    SendMessageA(level, EM_SETSEL, 0, -1);
    typeInto(level, "7");
    EXPECT_DOUBLE_EQ(pen.m_sampling.m_samplingLevel, 7.0);
    // Covers everything so far: the composite clicks, the six toggles, the taper length and the
    // sampling level all reached the block without a broadcast.
    EXPECT_TRUE(run.recorder.seen.empty());

    const int32_t taperIn = pen.m_sampling.m_taperIn;
    click(*pane, CWPenGeneralToolDlg::kTaperIn);
    EXPECT_EQ(pen.m_sampling.m_taperIn, taperIn ? 0 : 1);
    click(*pane, CWPenGeneralToolDlg::kTaperOut);
    using Seen = std::vector<std::pair<int, void *>>;
    // The taper boxes do broadcast, one code each: 10 for the way in and 11 for the way out, in
    // the order of the clicks.
    EXPECT_EQ(run.recorder.seen, (Seen{{10, static_cast<void *>(*pane)}, {11, static_cast<void *>(*pane)}}));
  });
}

// Maps both corners from the screen to the pane, so places in different panes can be compared
// whatever the position of their windows.
RECT placeOf(HWND pane, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(pane, id), &r);
  MapWindowPoints(nullptr, pane, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

// Runs the layout for four flag combinations and checks which controls show, where the rows end up
// and that no shown toggle covers another control.
TEST(PenPane, TheRowsCloseUpOverTheGroupsTheMasksLeaveOut) {
  runIn([](PaneApp &run) {
    using P = CWPenGeneralToolDlg;
    CPenToolParam full;
    // With all three groups shown, the first taper row stays where the template has it; that top
    // is the mark for the cases below.
    full.m_sampling.SetFlags(full.m_sampling.GetFlags() | 0x7);
    auto *reference = run.Make<P>(full, 2);
    ASSERT_TRUE(reference);
    const RECT fullTaper = placeOf(*reference, P::kTaperInLength);
    struct Case {
      uint32_t mask;
      bool tapers, sampling, sharp;
    } cases[] = {{0x7, true, true, true}, {0x2, true, false, false}, {0x1, false, true, false}, {0x0, false, false, false}};
    for (const Case &c : cases) {
      CPenToolParam pen;
      // Clears the three group bits and sets those of the case, leaving the block's other flags as
      // they were.
      pen.m_sampling.SetFlags((pen.m_sampling.GetFlags() & ~0x7u) | c.mask);
      auto *pane = run.Make<P>(pen, 2);
      ASSERT_TRUE(pane);
      const auto where = ::testing::Message() << "mask " << c.mask;
      // Looks at the control's own style bit. IsWindowVisible would also ask whether the parents
      // are shown, and so mix the pane's state into the answer.
      const auto visible = [&](int id) { return (GetWindowLongA(GetDlgItem(*pane, id), GWL_STYLE) & WS_VISIBLE) != 0; };
      EXPECT_EQ(visible(P::kTaperInLength), c.tapers) << where;
      EXPECT_EQ(visible(P::kTaperBySpeed), c.tapers) << where;
      EXPECT_EQ(visible(P::kSamplingLevel), c.sampling) << where;
      EXPECT_EQ(visible(P::kSamplingBySpeed), c.sampling) << where;
      EXPECT_EQ(visible(P::kSharpCorner), c.sharp) << where;
      EXPECT_TRUE(visible(P::kSyncViewScale)) << where;
      const RECT sync = placeOf(*pane, P::kSyncViewScale);
      if (c.tapers) {
        EXPECT_EQ(placeOf(*pane, P::kTaperInLength).top, fullTaper.top) << where;
      } else {
        // Beside the opacity row instead of beside the tapers.
        EXPECT_EQ(sync.top, placeOf(*pane, P::kOpacity).bottom + 2) << where;
      }
      // With the tapers gone the sampling row takes their place, lowered by the 13 pixels kept for
      // the size toggle.
      if (c.sampling && !c.tapers) {
        EXPECT_EQ(placeOf(*pane, P::kSamplingLevel).top, fullTaper.top + 13) << where;
      }
      // No shown toggle lies over another control. Only one of the sharp corner and the composite mode
      // takes the place beside the size toggle, and no tool has both.
      for (int composite : {0, 1}) {
        if (composite && c.sharp) continue;
        // The flag alone moves nothing; the refresh on the next line runs the layout again with
        // it.
        pen.m_color.SetFlags(composite ? pen.m_color.GetFlags() | 0x1000 : pen.m_color.GetFlags() & ~0x1000u);
        pane->UpdatePane();
        for (int id : std::initializer_list<int>{P::kSyncViewScale, P::kTaperBySpeed, P::kSamplingBySpeed, P::kSamplingViewScale, P::kSharpCorner,
                       P::kComposite}) {
          if (!visible(id)) continue;
          const RECT t = placeOf(*pane, id);
          // Walks all direct children of the pane, so labels and sliders count as neighbours just
          // as the toggles do.
          for (HWND other = GetWindow(*pane, GW_CHILD); other; other = GetWindow(other, GW_HWNDNEXT)) {
            if (other == GetDlgItem(*pane, id) || !(GetWindowLongA(other, GWL_STYLE) & WS_VISIBLE)) continue;
            RECT o{};
            GetWindowRect(other, &o);
            MapWindowPoints(nullptr, *pane, reinterpret_cast<POINT *>(&o), 2);
            RECT both;
            // IntersectRect reports a hit only for a shared area, so controls that merely touch at
            // an edge pass.
            EXPECT_FALSE(IntersectRect(&both, &t, &o))
                << where << " composite " << composite << ": " << id << " over " << GetDlgCtrlID(other);
          }
        }
      }
      // Laid out again from the same lines.
      const RECT level = placeOf(*pane, P::kSamplingLevel);
      // One more refresh must change nothing. If the layout started from the rows' present places,
      // the added 13 pixels would push them further down each time.
      pane->UpdatePane();
      EXPECT_EQ(placeOf(*pane, P::kSamplingLevel).top, level.top) << where;
      EXPECT_EQ(placeOf(*pane, P::kSyncViewScale).top, sync.top) << where;
    }
  });
}

// The application leaves the keys of a focused edit alone; a digit typed into the size would otherwise
// be taken as a shortcut.
TEST(PenPane, AnEditWithTheKeyboardIsTheApplicationsFocusedEdit) {
  // Follows the focus from one edit to another and then out of the pane; the application's record
  // has to change at each step.
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    auto *pane = run.Make<CWPenGeneralToolDlg>(pen, 2);
    ASSERT_TRUE(pane);
    pane->ShowPane(1);
    HWND size = GetDlgItem(*pane, CWPenGeneralToolDlgBase::kSizeEdit);
    HWND opacity = GetDlgItem(*pane, CWPenGeneralToolDlg::kOpacity);
    SetFocus(size);
    EXPECT_EQ(run.app.GetFocusedEdit(), size);
    SetFocus(opacity);
    EXPECT_EQ(run.app.GetFocusedEdit(), opacity);
    // Focus on the frame must clear the record, or the application would go on treating the keys
    // as meant for a field.
    SetFocus(run.app.frame);
    EXPECT_EQ(run.app.GetFocusedEdit(), nullptr);
  });
}

TEST(PenPane, ASizeChangeWithoutADocumentIsWrittenAndBroadcast) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    auto *pane = run.Make<CWPenGeneralToolDlg>(pen, 2);
    // The absence of an active page is part of the test: the redraw that follows a size change
    // then has no page to take its view from.
    ASSERT_TRUE(pane && !GetActivePageWindow());
    HWND size = GetDlgItem(*pane, CWPenGeneralToolDlgBase::kSizeEdit);
    run.recorder.seen.clear();
    SendMessageA(size, EM_SETSEL, 0, -1);
    typeInto(size, "2");
    EXPECT_NEAR(pen.m_general.m_size.GetData(), 2.0, 1e-9);
    // One key gives exactly one broadcast, here with code 1 for the size.
    ASSERT_EQ(run.recorder.seen.size(), 1u);
    EXPECT_EQ(run.recorder.seen[0].first, 1);
  });
}

// Stands for the program's shortcuts: Page Up and Escape mean something else wherever they are pressed.
struct Shortcuts : UCWMessageFilter {
  // Returning TRUE takes the message away from the loop, which then neither translates nor
  // dispatches it. Key releases and other keys pass.
  BOOL PreTranslateMessage(MSG *msg) override {
    if (msg->message != WM_KEYDOWN || (msg->wParam != VK_PRIOR && msg->wParam != VK_ESCAPE)) return FALSE;
    ++taken;
    return TRUE;
  }
  int taken = 0;
};

// Drives the slider with injected mouse and keyboard input through a message loop, so the order in
// which filters and windows get the keys is tested too.
TEST(PenPane, TheSizeSetWithTheSliderIsThePensSize) {
  runIn([](PaneApp &run) {
    Shortcuts shortcuts;
    run.app.AddMessageFilter(&shortcuts);
    CPenToolParam pen;
    // Written in the unit with code 2 and read back below with GetAs(2), so start and result can
    // be compared directly.
    pen.m_general.m_size = UCLength(1.0, 2);
    auto *pane = run.Make<CWPenGeneralToolDlg>(pen, 2);
    ASSERT_TRUE(pane);
    pane->ShowPane(1);
    pane->UpdatePane();
    HWND size = GetDlgItem(*pane, CWPenGeneralToolDlgBase::kSizeEdit);
    HWND button = GetDlgItem(*pane, CWPenGeneralToolDlgBase::kSizeSlider);
    ASSERT_TRUE(size && button);
    RECT b;
    GetWindowRect(button, &b);
    // The middle of the button: edges at 100 and 120 give 110.
    const POINT at{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    winInjectMouseMove(at);
    winInjectMouseButton(VK_LBUTTON, true, at);
    winInjectMouseButton(VK_LBUTTON, false, at);
    // As the program's loop does: its filters first.
    const auto pump = [&run] {
      MSG m;
      // Takes messages until the queue is empty and does not wait for more, so each call handles
      // just what was injected before it.
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (run.app.PreTranslateMessage(&m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    };
    pump();
    // The slider is not a child the test knows by id, so it is found as the window that got the
    // focus; the class name confirms it.
    HWND slider = GetFocus();
    char name[32] = {};
    GetClassNameA(slider, name, sizeof name);
    ASSERT_STREQ(name, "CPopupSlider") << "the click opens the slider with the keys";
    RECT r;
    GetWindowRect(slider, &r);
    EXPECT_TRUE(r.left >= b.right || r.right <= b.left) << "beside its button, not over it";
    run.recorder.seen.clear();
    // Two full presses, each with its release, so two separate steps are expected.
    for (int i = 0; i < 2; ++i) {
      winInjectKey(VK_PRIOR, true);
      winInjectKey(VK_PRIOR, false);
    }
    pump();
    char text[32] = {};
    GetWindowTextA(size, text, sizeof text);
    // The size started at 1.0, so two steps must add more than 0.5 in the same unit.
    EXPECT_GT(pen.m_general.m_size.GetAs(2), 1.5) << "the edit shows " << text;
    EXPECT_EQ(run.recorder.seen.size(), 2u) << "each step is broadcast";
    winInjectKey(VK_ESCAPE, true);
    winInjectKey(VK_ESCAPE, false);
    pump();
    // Escape must close the slider for good, so the handle may no longer name a window.
    EXPECT_FALSE(IsWindow(slider));
    // The filter takes both keys wherever it sees them, so a count of 0 means they reached the
    // slider first.
    EXPECT_EQ(shortcuts.taken, 0) << "the slider's keys are its own";
    // The filter is a local object and has to leave the application's list before it goes out of
    // scope.
    run.app.RemoveMessageFilter(&shortcuts);
  });
}

TEST(PenPane, ALengthTypedShowsInThePanesFormWhenTheFieldIsLeft) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    auto *pane = run.Make<CWPenGeneralToolDlg>(pen, 2);
    ASSERT_TRUE(pane);
    pane->ShowPane(1);
    // One field is handled by the base pane and the other by the pen pane, so both places that
    // react to a lost focus are run.
    for (int id : {int(CWPenGeneralToolDlgBase::kSizeEdit), int(CWPenGeneralToolDlg::kTaperInLength)}) {
      HWND field = GetDlgItem(*pane, id);
      char shown[32] = {};
      GetWindowTextA(field, shown, sizeof shown);
      // Keeps whatever follows the number, from the first blank on, or nothing if there is no
      // blank. The comparison below then holds for any unit.
      const std::string unit = std::strchr(shown, ' ') ? std::strchr(shown, ' ') : "";
      SetFocus(field);
      SendMessageA(field, EM_SETSEL, 0, -1);
      typeInto(field, "1.5");
      GetWindowTextA(field, shown, sizeof shown);
      // While the field has the focus the text stays as typed; reformatting at each key would
      // disturb the typing.
      EXPECT_STREQ(shown, "1.5") << id;
      SetFocus(run.app.frame);
      GetWindowTextA(field, shown, sizeof shown);
      // Leaving turns 1.5 into 1.50 followed by the unit seen at the start.
      EXPECT_EQ(std::string(shown), "1.50" + unit) << id;
      // The loss of focus must still reach the base pane after the field is rewritten, which needs
      // OnCommand to return 0 for it.
      EXPECT_EQ(run.app.GetFocusedEdit(), nullptr) << "the application still takes the field for focused";
    }
    // The rewrite concerns the text alone: the lengths in the blocks are still the 1.5 that was
    // typed.
    EXPECT_NEAR(pen.m_general.m_size.GetAs(2), 1.5, 1e-9);
    EXPECT_NEAR(pen.m_sampling.m_taperInLength.GetAs(2), 1.5, 1e-9);
  });
}

// Tries 3 layer kinds, 5 depths and 2 dither settings, 30 cases in all. Opacity is expected in 14
// of them: 6 for the bitmap kind, 8 for the raster kind and none for the vector kind.
TEST(PenPane, OpacityAndCompositeFollowTheLayer) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    CPencilToolParam pencil;
    auto *penPane = run.Make<CWPenGeneralToolDlg>(pen, 2);
    auto *pencilPane = run.Make<CWPenGeneralToolDlg>(pencil, 2);
    ASSERT_TRUE(penPane && pencilPane);
    HWND penComposite = GetDlgItem(*penPane, CWPenGeneralToolDlg::kComposite);
    HWND pencilComposite = GetDlgItem(*pencilPane, CWPenGeneralToolDlg::kComposite);
    const uint32_t kinds[] = {QVKIND_BITMAP, QVKIND_RASTER_V3, QVKIND_VECTOR_V4};
    for (uint32_t kind : kinds)
      for (int bits : {1, 2, 8, 24, 32})
        for (int dither : {0, 1}) {
          // Set before the panes are asked, since the enabling consults the dither setting at the
          // moment of the call.
          run.app.Preferences()->m_toolUseDither = dither;
          std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(kind, 0, nullptr, 1));
          ASSERT_TRUE(layer);
          layer->SetBitCount(bits);
          // Enabled by hand first, so the last check of the loop shows that the pen's pane did not
          // disable it at any depth.
          EnableWindow(penComposite, TRUE);
          penPane->UpdateLayerEnabling(layer.get());
          pencilPane->UpdateLayerEnabling(layer.get());
          // States the rule apart from the pane's code. At 2 bits with dithering on, the raster
          // kind has opacity and the bitmap kind does not.
          const bool opacity = kind != QVKIND_VECTOR_V4 && (bits >= 8 || (kind == QVKIND_RASTER_V3 && dither));
          const auto where = ::testing::Message() << "kind " << kind << " bits " << bits << " dither " << dither;
          for (CWPenGeneralToolDlg *pane : {penPane, pencilPane}) {
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(*pane, CWPenGeneralToolDlg::kOpacity)) != 0, opacity) << where;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(*pane, CWPenGeneralToolDlg::kOpacityControlId)) != 0, opacity) << where;
          }
          // The pencil's composite toggle depends on the depth alone, so a vector layer of 8 bits
          // or more enables it as well.
          EXPECT_EQ(IsWindowEnabled(pencilComposite) != 0, bits >= 8) << where;
          EXPECT_TRUE(IsWindowEnabled(penComposite)) << where;
        }
  });
}

// The controls of the vector group stay hidden, yet they still work, so the test reaches them by
// id with messages.
TEST(EraserPane, VectorModesWriteWithoutBroadcast) {
  runIn([](PaneApp &run) {
    CEraserToolParam eraser;
    auto *pane = run.Make<CWEraserGeneralToolDlg>(eraser, 2);
    ASSERT_TRUE(pane);
    run.recorder.seen.clear();
    struct Case {
      int id;
      int32_t mode;
    } modes[] = {{CWEraserGeneralToolDlg::kModeCrossings, 2},
                 {CWEraserGeneralToolDlg::kModeLines, 1},
                 {CWEraserGeneralToolDlg::kModeParts, 0}};
    // The values differ from the button order, so each button is checked for its own number, not
    // its position.
    for (const Case &c : modes) {
      click(*pane, c.id);
      EXPECT_EQ(eraser.m_vectorEraseLine, c.mode) << c.id;
    }
    // The pane copies the state of this box, and click does not change it; without this line the
    // click would write 0.
    SendDlgItemMessageA(*pane, CWEraserGeneralToolDlg::kMagnetOn, BM_SETCHECK, BST_CHECKED, 0);
    click(*pane, CWEraserGeneralToolDlg::kMagnetOn);
    EXPECT_EQ(eraser.m_magnetOn, 1);
    for (int at : {0, 2}) {
      // CB_SETCURSEL does not notify the parent, so the notification a user's choice would cause
      // is sent by hand on the next line.
      SendDlgItemMessageA(*pane, CWEraserGeneralToolDlg::kMagnetPower, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
      SendMessageA(*pane, WM_COMMAND, MAKEWPARAM(CWEraserGeneralToolDlg::kMagnetPower, CBN_SELCHANGE), 0);
      // Positions 0 and 2 are the ends of the list and give the powers 1 and 3.
      EXPECT_EQ(eraser.m_magnetPower, at + 1);
    }
    EXPECT_TRUE(run.recorder.seen.empty());
    // The group stays hidden whatever the settings.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(*pane, CWEraserGeneralToolDlg::kModeParts)));
  });
}

// The tip puts the variant's name in square brackets, and an empty name must leave the brackets in
// place.
TEST(ToolSettingPane, AVariantWithoutANameShowsAnEmptyName) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    pen.m_name = "";
    auto *pane = run.Make<CWToolSettingDlg>(pen, 0);
    ASSERT_TRUE(pane);
    pane->UpdatePane();
    UCString tip;
    // The text is loaded from the resource and not spelled out here, so the test checks only how
    // the name is added to it.
    tip.LoadStringA(15104);
    EXPECT_STREQ(pane->GetVariantTip(), static_cast<const char *>(tip + " []"));
    pen.m_name = "G";
    pane->UpdatePane();
    EXPECT_STREQ(pane->GetVariantTip(), static_cast<const char *>(tip + " [G]"));
  });
}

// The pane's small tool button shows the tool's second picture; the polygon's second is its first.
TEST(ToolSettingPane, TheToolButtonShowsTheSecondPictureWhereItIsAnIcon) {
  runIn([](PaneApp &run) {
    CToolManager *tools = run.app.GetToolManager();
    ASSERT_NE(tools, nullptr);
    auto *rect = new CShapeRectTool;
    auto *polygon = new CShapePolygonTool;
    tools->AddTool(rect);
    tools->AddTool(polygon);
    tools->LoadAll();
    for (const auto &[tool, id] : {std::pair<CTool *, int>{rect, 1011}, {polygon, 20127}}) {
      // The groups are looked up after LoadAll, and each needs at least one block because the pane
      // is bound to the first.
      CToolParamGroup *group = tools->FindToolParamGroup(tool->GetKindId());
      ASSERT_TRUE(group && group->GetCount() > 0) << id;
      auto *pane = run.Make<CWToolSettingDlg>(*group->GetAt(0), 0);
      ASSERT_TRUE(pane) << id;
      pane->UpdatePane();
      EXPECT_EQ(pane->GetToolIconId(), id);
    }
  });
}

// Switches the preview setting on, off and on again and checks that the preview control comes and
// goes with it. In between it counts redraws to see which change codes cause one.
TEST(StrokePreviewPane, FollowsThePreviewSettingAndRedrawsOnlyForItsCodes) {
  runIn([](PaneApp &run) {
    auto *palette = new CToolOptionPaletteObject;
    run.app.AddPalette(palette);
    const RECT place{100, 0, 300, 200};
    palette->Create(run.app.frame, &place);
    CPenToolParam pen;
    auto *pane = run.Make<CWBrushCommonToolDlg>(pen, 1);
    ASSERT_TRUE(pane);
    // The menu command flips the setting, so it is sent only when the preview is off; the test
    // then starts with it on whatever the default.
    if (!palette->GetParameterPreview()) palette->DoMenuCommand(&pen, TOOLOPTION_STROKE_VIEW);
    pane->UpdatePane();
    ASSERT_NE(pane->GetPreview(), nullptr);
    EXPECT_EQ(pane->GetPreview()->GetToolParam(), &pen);

    // Later counts are taken relative to this one, because setting up the pane may already have
    // caused redraws.
    const int before = pane->GetRedrawCount();
    run.app.FireEvent(6, TOOL_CHANGE_BRUSH_STYLE, nullptr, nullptr);
    EXPECT_EQ(pane->GetRedrawCount(), before);
    // A change of curves does redraw, once per event, while the brush style code above left the
    // count alone.
    run.app.FireEvent(6, TOOL_CHANGE_CURVES, nullptr, nullptr);
    EXPECT_EQ(pane->GetRedrawCount(), before + 1);
    // Its own window as sender: a change it made itself.
    run.app.FireEvent(6, TOOL_CHANGE_BRUSH_SIZE, static_cast<void *>(*pane), nullptr);
    EXPECT_EQ(pane->GetRedrawCount(), before + 1);

    palette->DoMenuCommand(&pen, TOOLOPTION_STROKE_VIEW);
    ASSERT_EQ(palette->GetParameterPreview(), 0);
    pane->UpdatePane();
    EXPECT_EQ(pane->GetPreview(), nullptr);
    // The window itself has to be gone as well, not only the pane's pointer to it.
    EXPECT_EQ(GetDlgItem(*pane, CWBrushCommonToolDlg::kPreviewId), nullptr);
    FitPaneHeight(*pane);
    RECT r{};
    GetWindowRect(*pane, &r);
    // With nothing left to show, the pane shrinks to a height of 1 pixel and not to 0.
    EXPECT_EQ(r.bottom - r.top, 1);

    palette->DoMenuCommand(&pen, TOOLOPTION_STROKE_VIEW);
    pane->UpdatePane();
    EXPECT_NE(pane->GetPreview(), nullptr);
    FitPaneHeight(*pane);
    GetWindowRect(*pane, &r);
    // Only a lower bound: once the preview is back, the pane must be tall enough to hold it.
    EXPECT_GE(r.bottom - r.top, CWBrushCommonToolDlg::kPreviewHeight);
  });
}


// Presets written after pane edits; a folder of the process's own, gone with the test.
struct PresetFolder {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files. The member is set before the constructor's body, which needs it to create the folder.
  std::string path = std::filesystem::temp_directory_path().string() + "/qv_panepresets_" + std::to_string(getpid());
  PresetFolder() { std::filesystem::create_directories(path); }
  ~PresetFolder() { std::filesystem::remove_all(path); }
  UCFilePath File(const char *name) const { return UCFilePath((path + "/" + name).c_str()); }
};

// Selecting everything first makes the keys replace the old value, as a user would retype a field.
void typeField(HWND pane, int id, const char *keys) {
  HWND edit = GetDlgItem(pane, id);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  typeInto(edit, keys);
}

// Edits three blocks through their panes, saves them, loads the files into new blocks and compares
// field by field.
TEST(PanePresets, WhatThePanesWriteSurvivesThePresetFile) {
  runIn([](PaneApp &run) {
    PresetFolder folder;
    CPencilToolParam pen;
    auto *penPane = run.Make<CWPenGeneralToolDlg>(pen, 2);
    CEraserToolParam eraser;
    auto *eraserPane = run.Make<CWEraserGeneralToolDlg>(eraser, 2);
    CCustombrushToolParam brush;
    // Three panes work on one brush block, so edits from one must not undo those of another before
    // the file is written.
    auto *general = run.Make<CWRasterbrushGeneralToolDlg>(brush, 2);
    auto *airbrush = run.Make<CWRasterbrushAirbrushToolDlg>(brush, 4);
    auto *shape = run.Make<CWRasterbrushShapeToolDlg>(brush, 3);
    ASSERT_TRUE(penPane && eraserPane && general && airbrush && shape);

    // Typed key by key, so the block holds 3 before it holds 37; only the last value is saved.
    typeField(*penPane, CWPenGeneralToolDlg::kOpacity, "37");
    typeField(*penPane, CWPenGeneralToolDlgBase::kSizeEdit, "3");
    typeField(*penPane, CWPenGeneralToolDlg::kTaperInLength, "7");
    typeField(*penPane, CWPenGeneralToolDlg::kSamplingLevel, "6");
    for (int id : std::initializer_list<int>{CWPenGeneralToolDlg::kComposite, CWPenGeneralToolDlg::kTaperIn, CWPenGeneralToolDlg::kSamplingOn, CWPenGeneralToolDlg::kSamplingBySpeed,
                   CWPenGeneralToolDlgBase::kSyncViewScale})
      click(*penPane, id);
    click(*eraserPane, CWEraserGeneralToolDlg::kModeCrossings);
    SendDlgItemMessageA(*eraserPane, CWEraserGeneralToolDlg::kMagnetOn, BM_SETCHECK, BST_CHECKED, 0);
    click(*eraserPane, CWEraserGeneralToolDlg::kMagnetOn);
    // Position 2 in the list gives power 3, and the notification below makes the pane read it.
    SendDlgItemMessageA(*eraserPane, CWEraserGeneralToolDlg::kMagnetPower, CB_SETCURSEL, 2, 0);
    SendMessageA(*eraserPane, WM_COMMAND, MAKEWPARAM(CWEraserGeneralToolDlg::kMagnetPower, CBN_SELCHANGE), 0);
    typeField(*general, CWRasterbrushGeneralToolDlg::kHardness, "7");
    typeField(*general, CWRasterbrushGeneralToolDlg::kInterval, "300");
    typeField(*general, CWRasterbrushGeneralToolDlg::kOpacity, "55");
    typeField(*airbrush, CWRasterbrushAirbrushToolDlg::kDensity, "9");
    typeField(*airbrush, CWRasterbrushAirbrushToolDlg::kSpraySize, "20");
    typeField(*shape, CWShapePaneBase::kRate, "55");
    typeField(*shape, CWShapePaneBase::kOrientation, "33.5");

    const UCFilePath penFile = folder.File("pen.tpf"), eraserFile = folder.File("eraser.tpf"),
                     brushFile = folder.File("brush.tpf");
    ASSERT_EQ(pen.SaveFile(&penFile), 1);
    ASSERT_EQ(eraser.SaveFile(&eraserFile), 1);
    ASSERT_EQ(brush.SaveFile(&brushFile), 1);
    // New blocks begin with their defaults, so an edited field that the file does not carry would
    // show up as a difference.
    CPencilToolParam pen2;
    CEraserToolParam eraser2;
    CCustombrushToolParam brush2;
    ASSERT_EQ(pen2.LoadFile(penFile), 1);
    ASSERT_EQ(eraser2.LoadFile(eraserFile), 1);
    ASSERT_EQ(brush2.LoadFile(brushFile), 1);

    // Every value is held as a double, so whole numbers, flags and lengths go through a single
    // comparison, and the name tells which field failed.
    struct Field {
      const char *name;
      double written, read;
    } fields[] = {
        {"ColorOpacity", static_cast<double>(pen.m_color.m_opacity), static_cast<double>(pen2.m_color.m_opacity)},
        {"BrushSize", pen.m_general.m_size.GetAs(2), pen2.m_general.m_size.GetAs(2)},
        {"InDrawLine", pen.m_sampling.m_taperInLength.GetAs(2), pen2.m_sampling.m_taperInLength.GetAs(2)},
        {"SamplingLevel2", pen.m_sampling.m_samplingLevel, pen2.m_sampling.m_samplingLevel},
        {"ColorCompositMode", static_cast<double>(pen.m_color.m_compositeMode), static_cast<double>(pen2.m_color.m_compositeMode)},
        {"InDrawLineOn", static_cast<double>(pen.m_sampling.m_taperIn), static_cast<double>(pen2.m_sampling.m_taperIn)},
        {"SamplingOn", static_cast<double>(pen.m_sampling.m_samplingOn), static_cast<double>(pen2.m_sampling.m_samplingOn)},
        {"SamplingBySpeed", static_cast<double>(pen.m_sampling.m_samplingBySpeed),
         static_cast<double>(pen2.m_sampling.m_samplingBySpeed)},
        {"SyncViewScale", static_cast<double>(pen.m_syncViewScale), static_cast<double>(pen2.m_syncViewScale)},
        {"VectorEraseLine", static_cast<double>(eraser.m_vectorEraseLine), static_cast<double>(eraser2.m_vectorEraseLine)},
        {"MagnetOn", static_cast<double>(eraser.m_magnetOn), static_cast<double>(eraser2.m_magnetOn)},
        {"MagnetPower", static_cast<double>(eraser.m_magnetPower), static_cast<double>(eraser2.m_magnetPower)},
        {"Hardness", static_cast<double>(brush.m_general.m_hardness), static_cast<double>(brush2.m_general.m_hardness)},
        {"TrueCircleRate", static_cast<double>(brush.m_shape.m_circleRate), static_cast<double>(brush2.m_shape.m_circleRate)},
        {"HeadOrientation", brush.m_shape.m_orientation, brush2.m_shape.m_orientation},
        {"StrokeIntervalPercent", static_cast<double>(brush.m_interval.m_intervalPercent),
         static_cast<double>(brush2.m_interval.m_intervalPercent)},
        {"brush ColorOpacity", static_cast<double>(brush.m_color.m_opacity), static_cast<double>(brush2.m_color.m_opacity)},
        {"Density", static_cast<double>(brush.m_airbrush.m_density), static_cast<double>(brush2.m_airbrush.m_density)},
        {"SpraySize", brush.m_airbrush.m_spraySize.GetAs(2), brush2.m_airbrush.m_spraySize.GetAs(2)},
    };
    // The tolerance leaves room for lengths converted to the unit with code 2; whole numbers and
    // flags have to match outright, since they cannot differ by less than 1.
    for (const Field &f : fields) EXPECT_NEAR(f.read, f.written, 1e-6) << f.name;
    // The edits did change what was saved, not just keep the defaults.
    EXPECT_EQ(pen2.m_color.m_opacity, 37);
    // The crossings button is the second of the three but stores 2, and that stored value is what
    // the file must bring back.
    EXPECT_EQ(eraser2.m_vectorEraseLine, 2);
    EXPECT_EQ(brush2.m_interval.m_intervalPercent, 300);
    EXPECT_EQ(brush2.m_shape.m_circleRate, 55);
    EXPECT_DOUBLE_EQ(brush2.m_shape.m_orientation, 33.5);
  });
}

}  // namespace penpanes_test
