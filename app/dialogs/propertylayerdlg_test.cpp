/*
 * Drives the layer property dialog as a user would, by window messages, and checks the layer, the
 * controls and the undo history afterwards. A test adds a layer to the page, makes it current and
 * lets Shown bring up the wanted form; Type, Click and Command then act on the controls by id. The
 * number of history items before and after an action tells whether it was recorded as one step or
 * not at all. Tests that look at control states after a change usually call Refresh first, so that
 * the dialog has read the layer again.
 */
#include "app/dialogs/propertylayerdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/windows/testsupport/storytest.h"
#include "app/history/doitem.h"
#include "app/palettes/propertylayerview.h"
#include "app/palettes/testsupport/propertypage.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvrasterv3layer.h"
#include "platform/win/windriver.h"

namespace propertylayerdlg_test {

// SendMessage returns only after the dialog has handled the command, so the result can be checked
// on the next line. The control's handle goes along in lParam, as in a real notification.
void Command(HWND d, int id, int code) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// Setting the text does not commit it; the notification after it does. Both codes used here
// commit: the default 1, which stands for a confirmed entry, and EN_KILLFOCUS for leaving the
// field.
void Type(HWND d, int id, const char *text, int code = 1) {
  SetDlgItemTextA(d, id, text);
  Command(d, id, code);
}

// CheckDlgButton changes the box without telling the dialog, hence the command. The box is set
// first, so that a handler reading it finds the new state.
void Click(HWND d, int id, int check) {
  CheckDlgButton(d, id, check ? BST_CHECKED : BST_UNCHECKED);
  Command(d, id, BN_CLICKED);
}

// A control the form does not have gives a null handle and so counts as disabled. A result of 0
// alone therefore does not prove that the control exists.
int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

// Text beyond 127 characters is cut, and a missing control gives an empty string because the
// buffer starts zeroed.
std::string Text(HWND d, int id) {
  char buffer[128] = {};
  GetDlgItemTextA(d, id, buffer, sizeof buffer);
  return buffer;
}

// The dialog of the form asked for, shown and filled from the current layer.
CWPropertyLayerDlg &Shown(PropertyPage &p, int full) {
  // The view mode counts the opposite way to full: with full = 1 a view in mode 1 is toggled to
  // mode 0, which is the full form. The dialog is fetched after the toggle, so that it is the one
  // for the new form; callers should fetch it again after each change of form.
  CPropertyLayerView &v = *p.palette->GetLayerView();
  if (v.GetViewMode() == full) v.ToggleViewMode();
  CWPropertyLayerDlg &d = *v.GetDialog();
  EXPECT_EQ(d.IsFull(), full);
  d.Refresh();
  return d;
}

// Counts the beeps while it lives. The hook keeps a pointer to this object, so the object must not
// be copied or moved, and the destructor has to take the hook out. Use one at a time, since the
// end of one removes whichever hook is set.
struct Beeps {
  Beeps() {
    winDriverOnBeep([this](UINT) { ++count; });
  }
  ~Beeps() { winDriverOnBeep(nullptr); }
  int count = 0;
};

// The undo test relies on this both ways: a step must change at least one of these fields, and
// undoing it must bring them all back. A new property that gets a control belongs in this list
// too.
bool SameProperties(const _LAYER_PROP &a, const _LAYER_PROP &b) {
  return a.name == b.name && a.opacity == b.opacity && a.colorize == b.colorize && a.mainColor == b.mainColor &&
         a.subColor == b.subColor && a.paletteColor == b.paletteColor && a.maskColor == b.maskColor &&
         a.maskOpacity == b.maskOpacity && a.lock == b.lock && a.visibleMaskArea == b.visibleMaskArea &&
         a.monoTraceType == b.monoTraceType && a.threshold == b.threshold && a.printability == b.printability;
}

TEST_F(PropertyTest, ALockedLayerLeavesOnlyTheLockAndTheName) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 8, "ink");
    p.MakeCurrent(l);
    CWPropertyLayerDlg &d = Shown(p, 1);
    // These need not all be enabled beforehand; the mask area, for one, is enabled only with trace
    // type 3.
    const int others[] = {CWPropertyLayerDlg::kOpacity,     CWPropertyLayerDlg::kOpacityButton,
                          CWPropertyLayerDlg::kColorize,    CWPropertyLayerDlg::kOwnColours,
                          CWPropertyLayerDlg::kMain,        CWPropertyLayerDlg::kPalette,
                          CWPropertyLayerDlg::kSketch,      CWPropertyLayerDlg::kOutput,
                          CWPropertyLayerDlg::kTrace,       CWPropertyLayerDlg::kMaskArea,
                          CWPropertyLayerDlg::kLayerizeRuler, CWPropertyLayerDlg::kInvisibleRuler};
    // Checked before locking, so that the zeros further down are known to come from the lock and
    // not from a missing control.
    EXPECT_EQ(Enabled(d, CWPropertyLayerDlg::kOpacity), 1);
    EXPECT_EQ(Enabled(d, CWPropertyLayerDlg::kTrace), 1);
    const int items = p.History();
    // The command alone flips the lock, with no check state to set first; the same command further
    // down unlocks the layer again.
    Command(d, CWPropertyLayerDlg::kLock, BN_CLICKED);
    ASSERT_TRUE(l->IsLocked());
    EXPECT_EQ(p.History(), items + 1);
    // The lock's own palette refresh has already filled the dialog again.
    EXPECT_EQ(Enabled(d, CWPropertyLayerDlg::kLock), 1);
    EXPECT_EQ(Enabled(d, CWPropertyLayerDlg::kName), 1);
    for (int id : others) EXPECT_EQ(Enabled(d, id), 0) << id;
    Command(d, CWPropertyLayerDlg::kLock, BN_CLICKED);
    EXPECT_FALSE(l->IsLocked());
    EXPECT_EQ(Enabled(d, CWPropertyLayerDlg::kOpacity), 1);
    EXPECT_EQ(Enabled(d, CWPropertyLayerDlg::kTrace), 1);
  });
}

TEST_F(PropertyTest, ARasterLayersRulerBoxesShowItsRulersAsALayerOrHideThem) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 8, "ink");
    p.MakeCurrent(l);
    CWPropertyLayerDlg &d = Shown(p, 1);
    EXPECT_EQ(Enabled(d, CWPropertyLayerDlg::kLayerizeRuler), 1);
    EXPECT_EQ(Enabled(d, CWPropertyLayerDlg::kInvisibleRuler), 1);
    const int layers = p.page->GetLayerCount(), items = p.History();
    Click(d, CWPropertyLayerDlg::kLayerizeRuler, 1);
    EXPECT_EQ(l->GetLayerizeRuler(), 1);
    EXPECT_EQ(l->IsOpen(), 1);
    EXPECT_EQ(p.History(), items + 1);
    // The layer had no ruler below it: it gets an empty one to hold its rulers.
    ASSERT_EQ(p.page->GetLayerCount(), layers + 1);
    // The ruler layer sits directly below its owner in the array, hence the index minus one, and
    // is indented under it.
    QVLayer *ruler = p.page->GetLayer(p.page->GetLayerArray()->GetIndex(l) - 1);
    EXPECT_EQ(ruler->GetLayerType(), static_cast<uint32_t>(QVKIND_RULER));
    EXPECT_EQ(p.page->GetLayerArray()->GetUpperIndentLayer(ruler), l);
    EXPECT_EQ(p.page->GetCurrentLayer(), l);
    d.Refresh();
    EXPECT_EQ(Enabled(d, CWPropertyLayerDlg::kInvisibleRuler), 0) << "rulers shown as a layer cannot be hidden here";

    Click(d, CWPropertyLayerDlg::kLayerizeRuler, 0);
    EXPECT_EQ(l->GetLayerizeRuler(), 0);
    d.Refresh();
    ASSERT_EQ(Enabled(d, CWPropertyLayerDlg::kInvisibleRuler), 1);
    Click(d, CWPropertyLayerDlg::kInvisibleRuler, 1);
    EXPECT_EQ(l->GetInvisibleRuler(), 1);
    EXPECT_EQ(l->IsInvisibleRuler(), 1);
    // Three steps in all: the rulers shown as a layer, that taken back, and the rulers hidden.
    EXPECT_EQ(p.History(), items + 3);
  });
}

TEST_F(PropertyTest, TheKindDecidesTheDepthAndResolutionTexts) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    // A folder has neither depth nor resolution, while a text folder still has a resolution. A
    // vector layer's depth text is not its bit count: 16 bits are shown as "2 bits".
    struct Case {
      uint32_t kind;
      int bits;
      const char *depth;
      bool resolution;  // the resolution is shown, else "----"
    } cases[] = {
        {QVKIND_RASTER_V3, 8, "8 bits", true},  {QVKIND_RASTER_V3, 1, "1 bit", true},
        {QVKIND_FOLDER, 8, "----", false},      {QVKIND_TEXT_FOLDER, 8, "----", true},
        {QVKIND_VECTOR_V4, 16, "2 bits", true},
    };
    for (const Case &c : cases) {
      QVLayer *l = p.Add(c.kind, c.bits, "l");
      ASSERT_NE(l, nullptr) << std::hex << c.kind;
      if (c.kind == QVKIND_VECTOR_V4) l->SetBitCount(16);
      p.MakeCurrent(l);
      for (int full : {0, 1}) {
        CWPropertyLayerDlg &d = Shown(p, full);
        EXPECT_EQ(Text(d, CWPropertyLayerDlg::kBitDepth), c.depth) << std::hex << c.kind;
        // Only the presence of a resolution is compared, not its number, so the test does not
        // depend on the page's resolution.
        EXPECT_EQ(Text(d, CWPropertyLayerDlg::kResolution) == "----", !c.resolution) << std::hex << c.kind;
        EXPECT_EQ(Text(d, CWPropertyLayerDlg::kName), "l");
      }
    }
  });
}

TEST_F(PropertyTest, OpacityTypedOrDraggedIsOneStepOrNone) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 8, "ink");
    p.MakeCurrent(l);
    CWPropertyLayerDlg &d = Shown(p, 1);
    UCWPopupSlider &slider = d.GetSlider(CWPropertyLayerDlg::kOpacity);
    const auto notify = [&](WORD code) {
      // The slider's handle in lParam tells the dialog which of its sliders is speaking, because
      // the id part is 0.
      SendMessageA(d, UCW_POPUPSLIDER_NOTIFY, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(HWND(slider)));
    };
    // The first drag goes from 100 to 40 and is recorded as one step, whatever lies between. The
    // second starts at 40, passes 70 and ends at 40 again, so it records nothing.
    struct Drag {
      std::vector<int> positions;
      int steps;
      int after;
    } drags[] = {{{90, 60, 40}, 1, 40}, {{70, 40}, 0, 40}};
    for (const Drag &drag : drags) {
      const int items = p.History();
      // Opening loads the layer's present opacity into the slider, which is also the value the end
      // of the drag is measured against.
      notify(UCWPS_OPENING);
      EXPECT_EQ(slider.GetPos(), l->GetTransparency(1));
      for (int at : drag.positions) {
        slider.SetPos(at);
        notify(UCWPS_CHANGED);
        EXPECT_EQ(l->GetTransparency(1), at);  // the page follows the drag
      }
      EXPECT_EQ(p.History(), items);
      notify(UCWPS_DESTROYING);
      EXPECT_EQ(p.History(), items + drag.steps);
      EXPECT_EQ(l->GetTransparency(1), drag.after);
    }
    Beeps beeps;
    const int items = p.History();
    // Out of range, the field is corrected to the nearest limit with a beep, but the corrected
    // value is not applied: the layer stays at 40 and the history does not grow.
    Type(d, CWPropertyLayerDlg::kOpacity, "150");
    EXPECT_EQ(Text(d, CWPropertyLayerDlg::kOpacity), "100 %");
    EXPECT_EQ(l->GetTransparency(1), 40);
    EXPECT_EQ(beeps.count, 1);
    EXPECT_EQ(p.History(), items);
    Type(d, CWPropertyLayerDlg::kOpacity, "60", EN_KILLFOCUS);
    EXPECT_EQ(l->GetTransparency(1), 60);
    EXPECT_EQ(p.History(), items + 1);
    // One undo takes back the typed 60, the next the whole first drag, from 40 straight to 100
    // without stopping at 90 or 60.
    p.handler->GetDoManager()->Undo(p.window->GetPageView(), 1);
    EXPECT_EQ(l->GetTransparency(1), 40);
    p.handler->GetDoManager()->Undo(p.window->GetPageView(), 1);
    EXPECT_EQ(l->GetTransparency(1), 100);
  });
}

TEST_F(PropertyTest, AnEmptyNameIsRefusedAndTheSameNameRecordsNothing) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 8, "ink");
    p.MakeCurrent(l);
    for (int full : {0, 1}) {
      CWPropertyLayerDlg &d = Shown(p, full);
      // Made anew for each form, so the count starts at 0 and the hook of the previous pass is
      // already gone.
      Beeps beeps;
      const int items = p.History();
      // The refused entry is replaced by the layer's present name, so the field does not stay
      // empty.
      Type(d, CWPropertyLayerDlg::kName, "");
      EXPECT_EQ(Text(d, CWPropertyLayerDlg::kName), "ink");
      EXPECT_EQ(beeps.count, 1);
      Type(d, CWPropertyLayerDlg::kName, "ink", EN_KILLFOCUS);
      EXPECT_EQ(p.History(), items);
    }
  });
}

TEST_F(PropertyTest, TheTraceTypeEnablesItsGroup) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 8, "ink");
    p.MakeCurrent(l);
    CWPropertyLayerDlg &d = Shown(p, 1);
    // Type 1 uses the threshold, type 3 the mask colour and its opacity, and types 0 and 2
    // neither.
    struct Case {
      int type;
      int mask, threshold;
    } cases[] = {{1, 0, 1}, {3, 1, 0}, {2, 0, 0}, {0, 0, 0}};
    for (const Case &c : cases) {
      // CB_SETCURSEL sends no CBN_SELCHANGE by itself, so the command has to follow. The position
      // in the list is the trace type itself.
      SendDlgItemMessageA(d, CWPropertyLayerDlg::kTrace, CB_SETCURSEL, c.type, 0);
      Command(d, CWPropertyLayerDlg::kTrace, CBN_SELCHANGE);
      ASSERT_EQ(static_cast<int>(dynamic_cast<QVRasterV3Layer *>(l)->GetMonoTraceType()), c.type);
      d.Refresh();
      for (int id : {CWPropertyLayerDlg::kMask, CWPropertyLayerDlg::kMaskOpacity, CWPropertyLayerDlg::kMaskOpacityButton})
        EXPECT_EQ(Enabled(d, id), c.mask) << c.type << " " << id;
      for (int id : {CWPropertyLayerDlg::kThreshold, CWPropertyLayerDlg::kThresholdButton})
        EXPECT_EQ(Enabled(d, id), c.threshold) << c.type << " " << id;
      EXPECT_EQ(Enabled(d, CWPropertyLayerDlg::kMaskArea), c.type == 3);
    }
  });
}

TEST_F(PropertyTest, EachControlIsOneNamedStepThatUndoes) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 8, "ink");
    p.MakeCurrent(l);
    CWPropertyLayerDlg &d = Shown(p, 1);
    HWND h = d;
    // The cases run in this order on one layer and build on each other. The threshold needs the
    // trace type 1 set just before it, and the lock comes last because it disables the other
    // controls.
    struct Case {
      const char *undo;
      std::function<void()> act;
    } cases[] = {
        {"Layer Name", [&] { Type(h, CWPropertyLayerDlg::kName, "renamed"); }},
        {"Layer Opacity", [&] { Type(h, CWPropertyLayerDlg::kOpacity, "30"); }},
        {"Colorize Layer", [&] { Click(h, CWPropertyLayerDlg::kColorize, !l->IsColorize()); }},
        {"Layer Output", [&] { Click(h, CWPropertyLayerDlg::kSketch, l->GetPrintability() != 2); }},
        {"Swap Layer Colours", [&] { Command(h, CWPropertyLayerDlg::kSwap, BN_CLICKED); }},
        {"Monochrome Trace", [&] {
           SendDlgItemMessageA(h, CWPropertyLayerDlg::kTrace, CB_SETCURSEL, 1, 0);
           Command(h, CWPropertyLayerDlg::kTrace, CBN_SELCHANGE);
         }},
        {"Monochrome Trace", [&] { Type(h, CWPropertyLayerDlg::kThreshold, "200"); }},
        {"Lock Layer", [&] { Command(h, CWPropertyLayerDlg::kLock, BN_CLICKED); }},
    };
    CDoManager &history = *p.handler->GetDoManager();
    for (const Case &c : cases) {
      _LAYER_PROP before;
      l->GetProperty(before);
      const int items = p.History();
      c.act();
      ASSERT_EQ(p.History(), items + 1) << c.undo;
      // Items count from 0, so the new step sits at the index that was the count before it.
      EXPECT_STREQ(history.GetItem(items)->GetName(), c.undo);
      _LAYER_PROP changed;
      l->GetProperty(changed);
      EXPECT_FALSE(SameProperties(before, changed)) << c.undo;
      history.Undo(p.window->GetPageView(), 1);
      _LAYER_PROP undone;
      l->GetProperty(undone);
      EXPECT_TRUE(SameProperties(before, undone)) << c.undo;
      // Redone so that the next case finds the changed layer, and the controls are filled again to
      // match it.
      history.Redo(p.window->GetPageView(), 1);
      d.Refresh();
    }
  });
}

TEST_F(PropertyTest, ARefreshRecordsNothingAndLeavesThePageUnmodified) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 8, "ink");
    p.MakeCurrent(l);
    const int modified = l->IsModified();
    _LAYER_PROP before;
    l->GetProperty(before);
    const int items = p.History();
    // Filling a control can send the same notifications as typing into it. Going to the compact
    // form and back covers both changes of form, and each pass refreshes twice.
    for (int full : {1, 0, 1}) Shown(p, full).Refresh();
    EXPECT_EQ(p.History(), items);
    EXPECT_EQ(l->IsModified(), modified);
    _LAYER_PROP after;
    l->GetProperty(after);
    EXPECT_TRUE(SameProperties(before, after));
  });
}

}  // namespace propertylayerdlg_test
