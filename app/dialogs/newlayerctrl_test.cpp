/*
 * Checks the new-layer pane at two levels. The first tests call its static tables and a bare pane
 * with no window, to pin which kinds are offered, how kinds and kind words convert, and how a
 * remembered word is fitted to the mode. The rest run the whole dialog modally: the fixture's Run
 * registers a script that the driver calls once the dialog is up, and the test body inside it
 * sends the messages a person's choices would cause. Results are read from the controls while the
 * dialog is open, or from Values, the pane's fields and the settings section after it has closed.
 */
#include "app/dialogs/newlayerctrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands/testsupport/layerpage.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/dialogitems.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "common/window/ucwcombobox.h"
#include "core/layers/qvlayerproperty.h"
#include "platform/win/windriver.h"

namespace newlayerctrl_test {

namespace {

// The mode selects the list in context 0, where mode 7 offers nothing at all. In contexts 5 and 6
// the current kind word matters: with 0x5 the list ends at 513, while 0x80001 and 0x201 add 769.
// Context 7 has no constant of its own and gets the raster kind alone.
TEST(NewLayerPane, OfferedKindsFollowContextAndMode) {
  struct Case {
    int16_t context;
    int32_t mode;
    uint32_t current;
    std::vector<int> kinds;
  } cases[] = {
      {0, 0, 0, {269, 272, 1537, 267, 268, 0, 513, 0, 769, 770, 0, 1025}},
      {0, 1, 0, {269, 0, 770, 272, 1537, 0, 267, 268}},
      {0, 2, 0, {1537}},
      {0, 4, 0, {769, 770}},
      {0, 6, 0, {269, 0, 770, 272, 1537, 0, 267, 268, 0, 769}},
      {0, 8, 0, {513, 0, 769}},
      {0, 7, 0, {}},
      {1, 3, 0, {269, 1283}},
      {8, 0, 0, {269, 1283}},
      {2, 0, 0, {269}},
      {3, 0, 0, {513}},
      {4, 0, 0, {769, 770}},
      {5, 0, 0x5, {269, 259, 272, 1537, 513}},
      {5, 0, 0x80001, {269, 259, 272, 1537, 513, 769}},
      {6, 0, 0x201, {269, 259, 272, 1537, 513, 769}},
      {7, 0, 0, {269}},
  };
  // The context and mode are streamed out because a failed comparison of two vectors would not
  // tell which case it came from.
  for (const Case &c : cases)
    EXPECT_EQ(CWNewLayerCtrl::OfferedKinds(c.context, c.mode, c.current), c.kinds) << c.context << "/" << c.mode;
}

// The two directions agree just for the kinds in this table. Outside it a kind gives 0 but a word
// gives 269, so an unknown word such as 0x201 comes back as raster's 5 after a round trip.
TEST(NewLayerPane, KindWordsMapBothWays) {
  const struct {
    int kind;
    uint32_t word;
  } map[] = {{259, 0x101},      {267, 0x10001},   {268, 0x20001},   {269, 5},      {272, 0x200001}, {274, 0x80001},
             {513, 0x1000001},  {769, 0x2000001}, {770, 0x400001},  {1025, 0x400}, {1283, 0x801},   {1537, 0x100001}};
  for (const auto &m : map) {
    EXPECT_EQ(CWNewLayerCtrl::GetLayerKindToType(m.kind), m.word) << m.kind;
    EXPECT_EQ(CWNewLayerCtrl::GetTypeToLayerKind(m.word), m.kind) << m.kind;
  }
  for (int other : {0, 257, 273, 1026}) EXPECT_EQ(CWNewLayerCtrl::GetLayerKindToType(other), 0u) << other;
  for (uint32_t other : {0u, 1u, 0x40000001u, 0x201u}) EXPECT_EQ(CWNewLayerCtrl::GetTypeToLayerKind(other), 269);
}

// A remembered word is used only if it suits the mode, otherwise the mode's own kind replaces it:
// 0x2000001 becomes 5 in mode 1, 0x100001 in mode 2 and 0x1000001 in mode 3. Being offered is not
// enough: mode 1 lists kind 770, yet its word 0x400001 still loads as 5, while mode 6 keeps it.
TEST(NewLayerPane, RememberedKindWordsFitTheFamily) {
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  struct Case {
    int16_t context;
    int32_t mode;
    const char *value;
    uint32_t stored, loaded;
  } cases[] = {
      {0, 1, "NewLayerTypeBitmap", 0x2000001, 5},       {0, 1, "NewLayerTypeBitmap", 0x400001, 5},
      {0, 6, "NewLayerTypeBitmap", 0x400001, 0x400001}, {0, 2, "NewLayerTypeMasking", 0x2000001, 0x100001},
      {0, 3, "NewLayerTypeSelect", 0x2000001, 0x1000001}, {0, 0, "NewLayerTypeAll", 0x2000001, 0x2000001},
      {1, 0, "NewLayerTypeImport", 0x801, 0x801},       {0, 4, "NewLayerTypeRuler", 0x400001, 0x400001},
  };
  for (const Case &c : cases) {
    {
      // The inner braces end the key's life before the pane reads the same section.
      UCRegKey reg;
      ASSERT_TRUE(reg.Open(root, "Data\\NewLayerCtrlSetting", UCRegKey::kWrite));
      reg.SetValue(c.stored, c.value);
    }
    CWNewLayerCtrl pane(nullptr);
    // The root has to be set before Init, since Init is what loads the remembered word.
    pane.m_settingsRoot = &root;
    pane.Init(UCLength(0, 2), UCLength(0, 2), -1, 600, c.context, c.mode);
    EXPECT_EQ(pane.m_kindWord, c.loaded) << c.value << " " << c.mode;
  }
  // No section keeps the list's kind; a section without the value gives the raster kind word.
  UCTestFolder empty;
  UCFilePath none(empty.Path().c_str());
  CWNewLayerCtrl pane(nullptr);
  pane.m_settingsRoot = &none;
  // Mode 5 starts from 0x400, the word of kind 1025, and with no section to read that word stands.
  pane.Init(UCLength(0, 2), UCLength(0, 2), -1, 600, 0, 5);
  EXPECT_EQ(pane.m_kindWord, 0x400u);
  {
    // Writing a value that has nothing to do with the kind is enough to make the section exist.
    // The same pane, set up again, then ends with 5 instead of 0x400.
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(none, "Data\\NewLayerCtrlSetting", UCRegKey::kWrite));
    reg.SetValue(int32_t{1}, "SHDUse");
  }
  pane.Init(UCLength(0, 2), UCLength(0, 2), -1, 600, 0, 5);
  EXPECT_EQ(pane.m_kindWord, 5u);
}

// The new-layer dialog over a page, driven as a person would through its pane's messages.
class NewLayerDialog : public ::testing::Test {
 protected:
  void SetUp() override { AddProgramTexts(); }
  void TearDown() override { winDriverClearDialogScripts(); }

  // The layer controls belong to the embedded pane, so they are looked up there. The keep box 1015
  // and the OK button are addressed through the dialog's own window.
  static HWND item(CWNewLayerDlg &d, int id) { return d.m_pane.FindDlgItem(id); }
  // CB_SETCURSEL does not make a combo box send CBN_SELCHANGE, so the notification is sent by
  // hand. Without it the list would show the new line but the pane would not react.
  static void choose(CWNewLayerDlg &d, int id, int index) {
    HWND box = item(d, id);
    SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(d.m_pane, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  }
  // Each entry's item data is a pointer to its value: a double in the resolution box 1007, a
  // uint32_t in the bit count box. Reading with the wrong type would give nonsense, so a new id
  // needs its type settled here. Returns 0 when the value is not offered, which callers check.
  static int chooseValue(CWNewLayerDlg &d, int id, double value) {
    UCWComboBox box(item(d, id));
    for (int i = 0; i < box.GetCount(); ++i) {
      const LPARAM data = box.GetItemData(i);
      const double v = id == 1007 ? *reinterpret_cast<double *>(data) : *reinterpret_cast<uint32_t *>(data);
      if (v == value) {
        choose(d, id, i);
        return 1;
      }
    }
    return 0;
  }
  static int enabled(CWNewLayerDlg &d, int id) { return IsWindowEnabled(item(d, id)) ? 1 : 0; }
  // IsWindowVisible also requires every parent to be visible, so this is meaningful only while the
  // dialog is on screen.
  static int shown(CWNewLayerDlg &d, int id) { return IsWindowVisible(item(d, id)) ? 1 : 0; }

  // Runs the dialog; the body answers it (it is cancelled if still open after).
  int Run(CWNewLayerDlg &dialog, std::function<void(HWND)> body) {
    // The dialog and its pane hold separate root pointers. Both must point into the test folder
    // before DoModal, because settings are saved on the way out.
    dialog.m_settingsRoot = &root;
    dialog.m_pane.m_settingsRoot = &root;
    // The cancel keeps a body that leaves the dialog open from hanging the test in the modal loop.
    // It is posted, not sent, so it is handled after the script has returned.
    winDriverOnDialog("#314", [=](HWND d) {
      body(d);
      if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    const int result = static_cast<int>(dialog.DoModal(nullptr));
    // The script holds a copy of the body, whose captures refer to the caller's locals, so it must
    // not outlive this call.
    winDriverClearDialogScripts();
    return result;
  }

  // The order of these two members matters: root is built from dir's path, and members are
  // initialised in the order they are declared.
  UCTestFolder dir;
  UCFilePath root{dir.Path().c_str()};
};

// The separator line is passed over the way the selection goes; set without a choice, it refuses OK.
TEST_F(NewLayerDialog, ASeparatorIsPassedOverAndRefusesOkWhenSetWithoutAChoice) {
  LayerPage p;
  CWNewLayerDlg dialog({p.window.GetPageView(), UCLength(0, 2), UCLength(0, 2), -1, 600, 0, 0, 0});
  int lines = 0, stillOpen = 0, nameEnabled = 0;
  std::vector<int> landed;
  Run(dialog, [&](HWND d) {
    lines = static_cast<int>(SendMessageA(item(dialog, 1048), CB_GETCOUNT, 0, 0));
    // Index 5 is the 0 entry between kind 268 at 4 and kind 513 at 6. The first choice comes from
    // index 0 and moves on to 6; the second comes from 6 and moves back to 4.
    for (int at : {5, 5}) {
      choose(dialog, 1048, at);
      landed.push_back(static_cast<int>(SendMessageA(item(dialog, 1048), CB_GETCURSEL, 0, 0)));
    }
    nameEnabled = enabled(dialog, 1011);
    // Here the selection is set with no notification, so the pane has no chance to move off the
    // separator and OK meets it as it is.
    SendMessageA(item(dialog, 1048), CB_SETCURSEL, 5, 0);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    stillOpen = IsWindow(d);
    choose(dialog, 1048, 6);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(lines, 12);
  EXPECT_EQ(landed, (std::vector<int>{6, 4}));  // down from the first kind, then up from the one below
  EXPECT_EQ(nameEnabled, 1);
  EXPECT_EQ(stillOpen, 1);
  EXPECT_EQ(dialog.Values().layerKind, 513u);
  EXPECT_EQ(dialog.Values().kindWord, 0x1000001u);
}

TEST_F(NewLayerDialog, TheNameFollowsTheKindUntilThePersonTypes) {
  LayerPage p;
  CWNewLayerDlg dialog({p.window.GetPageView(), UCLength(0, 2), UCLength(0, 2), -1, 600, 0, 0, 0});
  std::string first, second, typed;
  Run(dialog, [&](HWND d) {
    first = DlgItemText(dialog.m_pane, 1011).GetStr();
    choose(dialog, 1048, 2);  // mask
    second = DlgItemText(dialog.m_pane, 1011).GetStr();
    // Setting an edit control's text sends EN_CHANGE to its parent, as typing does, so this counts
    // as the person's own name.
    SetDlgItemTextA(dialog.m_pane, 1011, "Inks");
    choose(dialog, 1048, 1);  // reverse
    typed = DlgItemText(dialog.m_pane, 1011).GetStr();
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  _LAYER_PROP raster, mask;
  QVMain::GetMain()->GetLayerProperty(raster, 269);
  QVMain::GetMain()->GetLayerProperty(mask, 1537);
  EXPECT_NE(first, "");
  // rfind with position 0 tests for a prefix, which leaves room for whatever is added to make the
  // name unique. The check above that the name is not empty is separate.
  EXPECT_EQ(first.rfind(raster.name.GetStr(), 0), 0u) << first;
  EXPECT_EQ(second.rfind(mask.name.GetStr(), 0), 0u) << second;
  EXPECT_EQ(typed, "Inks");
  EXPECT_STREQ(dialog.Values().name.GetStr(), "Inks");
  EXPECT_EQ(dialog.Values().kindWord, 0x200001u);
}

// A second raster layer is offered a name of its own beside the first, whose name came from the same kind.
TEST_F(NewLayerDialog, TwoRasterLayersAreNamedApart) {
  LayerPage p;
  std::string names[2];
  // Only the page's layer name changes between the two passes, so a different second name must
  // come from looking at the names already on the page.
  for (std::string &name : names) {
    CWNewLayerDlg dialog({p.window.GetPageView(), UCLength(0, 2), UCLength(0, 2), -1, 600, 0, 0, 0});
    ASSERT_EQ(Run(dialog, [&](HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); }), IDOK);
    name = dialog.Values().name.GetStr();
    // The layer the command makes takes that name: here the page's own layer does.
    if (&name == &names[0]) p.Layers().GetCurrentLayer()->SetName(name.c_str());
  }
  _LAYER_PROP raster;
  QVMain::GetMain()->GetLayerProperty(raster, 269);
  EXPECT_EQ(names[0].rfind(raster.name.GetStr(), 0), 0u) << names[0];
  EXPECT_EQ(names[1].rfind(raster.name.GetStr(), 0), 0u) << names[1];
  EXPECT_NE(names[0], names[1]);
}

TEST_F(NewLayerDialog, AReadImageShowsTheConversionByBitCount) {
  struct Case {
    int bits;
    int trace, trace2, threshold;
  } cases[] = {{8, 1, 0, 1}, {2, 0, 1, 1}, {32, 0, 0, 0}};
  for (const Case &c : cases) {
    CWNewLayerDlg dialog({nullptr, UCLength(0, 2), UCLength(0, 2), -1, 600, 1, 0, 0});
    int chosen = 0, trace = -1, trace2 = -1, threshold = -1;
    Run(dialog, [&](HWND) {
      chosen = chooseValue(dialog, 1006, c.bits);
      // Both controls of a conversion pair must be visible to count. The threshold line below uses
      // an or instead, so for 32 bits it proves that both of its controls are hidden.
      trace = shown(dialog, 1433) & shown(dialog, 1432);
      trace2 = shown(dialog, 1435) & shown(dialog, 1434);
      threshold = shown(dialog, 1197) | shown(dialog, 1328);
    });
    EXPECT_EQ(chosen, 1) << c.bits;
    EXPECT_EQ(trace, c.trace) << c.bits;
    EXPECT_EQ(trace2, c.trace2) << c.bits;
    EXPECT_EQ(threshold, c.threshold) << c.bits;
  }
}

// With a source of 300, a resolution of 600 just reaches the limit and 300 falls short. One bit is
// accepted as well as two, while 8 bits disables the box even at 600.
TEST_F(NewLayerDialog, TheSharpenBoxNeedsTwiceTheSourceResolutionAndTwoBits) {
  struct Case {
    double resolution;
    int bits, enabled;
  } cases[] = {{600, 2, 1}, {600, 1, 1}, {300, 2, 0}, {600, 8, 0}};
  for (const Case &c : cases) {
    CWNewLayerDlg dialog({nullptr, UCLength(0, 2), UCLength(0, 2), -1, 600, 5, 0, 300});
    int on = -1;
    Run(dialog, [&](HWND) {
      // A failed ASSERT inside the lambda leaves only the lambda. The variable then keeps its -1,
      // so the check after Run fails too.
      ASSERT_EQ(chooseValue(dialog, 1006, c.bits), 1);
      ASSERT_EQ(chooseValue(dialog, 1007, c.resolution), 1);
      on = enabled(dialog, 2459);
    });
    EXPECT_EQ(on, c.enabled) << c.resolution << " " << c.bits;
  }
}

TEST_F(NewLayerDialog, TheSharpenSettingsButtonRunsTheThresholdDialogAndOkAloneBringsItsValuesBack) {
  for (int button : {IDOK, IDCANCEL}) {
    CWNewLayerDlg dialog({nullptr, UCLength(0, 2), UCLength(0, 2), -1, 600, 5, 0, 300});
    int settingsEnabled = -1;
    Run(dialog, [&](HWND) {
      ASSERT_EQ(chooseValue(dialog, 1006, 2), 1);
      ASSERT_EQ(chooseValue(dialog, 1007, 600.0), 1);
      HWND box = item(dialog, 2459);
      // The tick is set first and the click sent after it, so that the pane finds the box ticked
      // when it handles the command. GetParent gives the window that holds the control, which is
      // the one to be notified.
      CheckDlgItem(GetParent(box), 2459, 1);
      SendMessageA(GetParent(box), WM_COMMAND, MAKEWPARAM(2459, BN_CLICKED), reinterpret_cast<LPARAM>(box));
      settingsEnabled = enabled(dialog, 1532);
      // The second script must be registered before the button is clicked. The click is sent, so
      // it runs the threshold dialog modally and returns only after that dialog has closed, which
      // keeps the captured locals alive.
      winDriverOnDialog("#1166", [&](HWND t) {
        SendDlgItemMessageA(t, 1367, CB_SETCURSEL, 2, 0);
        SendMessageA(t, WM_COMMAND, MAKEWPARAM(1367, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(t, 1367)));
        PostMessageA(t, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      });
      HWND settings = item(dialog, 1532);
      SendMessageA(GetParent(settings), WM_COMMAND, MAKEWPARAM(1532, BN_CLICKED), reinterpret_cast<LPARAM>(settings));
    });
    EXPECT_EQ(settingsEnabled, 1);
    // OK carries the chosen index 2 back, while Cancel leaves the pane's default of 0.
    EXPECT_EQ(dialog.m_pane.m_shdThreshold, button == IDOK ? 2 : 0) << button;
    EXPECT_EQ(dialog.m_pane.m_shdResolution, 600.0);
  }
}

TEST_F(NewLayerDialog, KeepingTheSourceIsForcedInContextSixAndNotRemembered) {
  {
    // The seeded 0 is the opposite of the forced tick, so a write from context 6 would show up as
    // 1.
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(root, "Data\\NewLayerDlgSetting", UCRegKey::kWrite));
    reg.SetValue(int32_t{0}, "NewLayerLeaveLayer");
  }
  // The order of the cases matters: context 6 must find the seeded 0 still in place, and context 5
  // then overwrites it with 1.
  struct Case {
    int16_t context;
    int checkIt, keep, stored;
  } cases[] = {{6, 0, 1, 0}, {5, 1, 1, 1}};
  for (const Case &c : cases) {
    CWNewLayerDlg dialog({nullptr, UCLength(0, 2), UCLength(0, 2), -1, 600, c.context, 0, 600});
    int boxEnabled = -1, boxChecked = -1;
    ASSERT_EQ(Run(dialog,
                  [&](HWND d) {
                    boxEnabled = IsWindowEnabled(GetDlgItem(d, 1015)) ? 1 : 0;
                    boxChecked = DlgItemChecked(d, 1015);
                    if (c.checkIt) CheckDlgItem(d, 1015, 1);
                    SendMessageA(d, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(boxEnabled, c.context == 6 ? 0 : 1);
    EXPECT_EQ(boxChecked, c.context == 6 ? 1 : 1);  // the default keeps, as nothing was loaded
    EXPECT_EQ(dialog.GetLeaveLayer(), c.keep);
    UCRegKey reg;
    int32_t stored = -1;
    ASSERT_TRUE(reg.Open(root, "Data\\NewLayerDlgSetting", UCRegKey::kRead));
    reg.GetValue(stored, "NewLayerLeaveLayer");
    EXPECT_EQ(stored, c.stored) << c.context;
  }
}

TEST_F(NewLayerDialog, MergesStartUntickedAndRememberTheirOwnKeepChoice) {
  // Nothing remembered: a merge makes one layer of its sources, a kind change keeps its source.
  struct Case {
    int16_t context;
    int checked;
    const char *stored, *untouched;
  } cases[] = {{2, 0, "NewLayerMergeLeaveLayer", "NewLayerLeaveLayer"},
               {3, 0, "NewLayerMergeLeaveLayer", "NewLayerLeaveLayer"},
               {4, 0, "NewLayerMergeLeaveLayer", "NewLayerLeaveLayer"},
               {5, 1, "NewLayerLeaveLayer", "NewLayerMergeLeaveLayer"}};
  // Both values go back to -1 for each case, so one case's write cannot pass for the next one's. A
  // -1 read afterwards proves that the other name was not written.
  for (const Case &c : cases) {
    {
      UCRegKey reg;
      ASSERT_TRUE(reg.Open(root, "Data\\NewLayerDlgSetting", UCRegKey::kWrite));
      reg.SetValue(int32_t{-1}, "NewLayerLeaveLayer");
      reg.SetValue(int32_t{-1}, "NewLayerMergeLeaveLayer");
    }
    CWNewLayerDlg dialog({nullptr, UCLength(0, 2), UCLength(0, 2), -1, 600, c.context, 0, 600});
    int boxChecked = -1;
    ASSERT_EQ(Run(dialog,
                  [&](HWND d) {
                    boxChecked = DlgItemChecked(d, 1015);
                    CheckDlgItem(d, 1015, 1);
                    SendMessageA(d, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(boxChecked, c.checked) << c.context;
    EXPECT_EQ(dialog.GetLeaveLayer(), 1);
    UCRegKey reg;
    // Starting from -2 tells a value that was never read apart from the -1 written above.
    int32_t stored = -2, untouched = -2;
    ASSERT_TRUE(reg.Open(root, "Data\\NewLayerDlgSetting", UCRegKey::kRead));
    reg.GetValue(stored, c.stored);
    reg.GetValue(untouched, c.untouched);
    EXPECT_EQ(stored, 1) << c.context;
    EXPECT_EQ(untouched, -1) << c.context;
  }
}

// Records what the pane tells its host.
class RecordingDlg : public CWNewLayerDlg {
 public:
  using CWNewLayerDlg::CWNewLayerDlg;
  // The pane's window in lParam picks out its own notifications from the commands of the dialog's
  // buttons. The pair is the pane's control id and the code, noted before the base class acts on
  // it.
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override {
    if (msg == WM_COMMAND && reinterpret_cast<HWND>(lParam) == HWND(m_pane))
      seen.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return CWNewLayerDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  }
  std::vector<std::pair<int, int>> seen;
};

TEST_F(NewLayerDialog, ThePaneNotifiesOnlyAfterItsSetUp) {
  RecordingDlg dialog({nullptr, UCLength(0, 2), UCLength(0, 2), -1, 600, 0, 0, 0});
  // The odd starting value makes the test fail if the script never runs.
  size_t atStart = 99;
  Run(dialog, [&](HWND) {
    atStart = dialog.seen.size();
    choose(dialog, 1048, 2);
    choose(dialog, 1048, 0);
    chooseValue(dialog, 1006, 8);
    chooseValue(dialog, 1007, 300);
    choose(dialog, 1433, 1);
    SendMessageA(dialog.m_pane, WM_COMMAND, MAKEWPARAM(1452, BN_CLICKED), reinterpret_cast<LPARAM>(item(dialog, 1452)));
  });
  EXPECT_EQ(atStart, 0u);
  // 1608 is the pane's id in the dialog. Each of the six actions gives exactly one notification,
  // in order, and no name code 9 comes with the kind choices.
  const std::vector<std::pair<int, int>> want{{1608, 2}, {1608, 2}, {1608, 3}, {1608, 4}, {1608, 5}, {1608, 7}};
  EXPECT_EQ(dialog.seen, want);
}

}  // namespace

}  // namespace newlayerctrl_test
