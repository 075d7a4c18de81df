/*
 * Drives both dialogs through their modal loop and checks the page, the history and the stored
 * settings. FramePage builds a page with two selected folders of one panel each, and its Run
 * registers a script that acts on the open dialog and then posts the closing button. The scripts
 * gather values through captured references, and the tests compare them after the loop has
 * returned. Set imitates a click, which makes the dialog preview.
 */
#include "app/dialogs/framelinedlg.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <vector>

#include "app/commands/rulercommands.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/controls/basecontrolwnd.h"
#include "app/history/doitem.h"
#include "app/controls/popupwindow.h"
#include "app/controls/sliderbutton.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/pref/ucregkey.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrulerops.h"
#include "core/layers/testsupport/qvtestpanel.h"
#include "platform/win/windriver.h"

namespace {

// Listed before LayerPage among FramePage's bases and therefore constructed first, so the virtual
// memory exists before the page is built. It is created once and shared by the later fixtures.
struct Memory {
  Memory() {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  }
};

// Two frame folders of one square panel each, both selected, folder A current.
struct FramePage : Memory, LayerPage {
  QVLayer *a, *b;
  // root is built from dir's path, so dir has to stay declared before it.
  UCTestFolder dir;
  UCFilePath root{dir.Path().c_str()};
  FramePage() {
    // Narrow gaps, so that the small page's panels take many cuts.
    main->m_horzFrameGap = UCLength(0.2, 2);
    main->m_vertFrameGap = UCLength(0.2, 2);
    // A's panel runs from x 20 to 140 and B's from 160 to 280, which leaves 20 between them and at
    // the left page edge.
    a = Folder("A", 20);
    b = Folder("B", 160);
    Layers().SetCurrentLayer(a, 1, 1);
  }
  // Scripts are registered with the driver and not with the fixture, so they are cleared here
  // before the next test opens a dialog of the same template.
  ~FramePage() { winDriverClearDialogScripts(); }
  QVLayer *Folder(const char *name, double x) {
    QVLayer *f = QVLayer::CreateLayer(QVKIND_FRAME_FOLDER, 0, page, 0);
    f->Create(300, 400, 2, 600, name);
    f->SetName(name);
    std::vector<UCPointD> panel;
    for (UCPointD v : {UCPointD(x, 20), UCPointD(x + 120, 20), UCPointD(x + 120, 200), UCPointD(x, 200)})
      panel.emplace_back(v.x * 16, v.y * 16);
    // Cleared first so that the folder holds exactly one panel, the number the tests' ruler counts
    // start from.
    f->GetRulerData()->ClearAllObjects();
    static_cast<QVFrameFolderLayer *>(f)->AddRulerObject2(qvPanel(panel, 1, 16));
    f->Select(1);
    Layers().SimpleInsert(f, -1);
    return f;
  }
  // The page as stored, but for the layer file numbers a step back renews.
  QVBytes Saved() {
    // The digits straight before ".q" become zeros, so 12.q turns into 00.q. The length stays, so
    // numbers with different digit counts would still compare as different.
    QVBytes b = Bytes();
    for (size_t i = 1; i + 1 < b.size(); ++i)
      if (b[i] == '.' && b[i + 1] == 'q')
        for (size_t k = i - 1; k > 0 && std::isdigit(b[k]); --k) b[k] = '0';
    return b;
  }
  CPageEditView *View() { return window.GetPageView(); }
  int Folders() {
    int n = 0;
    for (int i = 0; i < Layers().GetCount(); ++i) n += Layers().GetLayer(i)->GetLayerType() == QVKIND_FRAME_FOLDER;
    return n;
  }
  bool Stored(const char *key) {
    UCRegKey reg;
    return reg.Open(root, key, UCRegKey::kRead) != 0;
  }
  // The script runs once the dialog shows; the button ends it.
  template <class Dialog>
  INT_PTR Run(Dialog &dialog, const char *name, int button, std::function<void(HWND)> script) {
    // Keeps the stored window position inside the test's own folder.
    dialog.SetSettingsRoot(&root);
    // The button is posted, so it is handled only after the script has returned. The script is
    // copied into the lambda, and what it captures by reference stays alive because DoModalLoop
    // runs within the test.
    winDriverOnDialog(name, [=](HWND d) {
      script(d);
      PostMessageA(d, WM_COMMAND, button, 0);
    });
    return dialog.DoModalLoop(1);
  }
};

void Set(HWND d, int id, int on) {
  // CheckDlgButton raises no notification, so the click is sent by hand. As it is sent and not
  // posted, the preview has already run when Set returns.
  CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

TEST(FrameLineSeparateDialog, PreviewsFromTheStoredCountsAndCancelTakesEverythingBack) {
  FramePage p;
  {
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(p.root, "Data\\FL_Separate", UCRegKey::kWrite));
    // Three columns with the rows off should open as three panels from one. UserCheckVert is not
    // stored, so the columns stay on by default.
    reg.SetValue(int32_t{3}, "UserVertSeparate");
    reg.SetValue(int32_t{0}, "UserCheckHorz");
  }
  const QVBytes before = p.Saved();
  CWFrameLineSeparateDlg dialog(p.View(), 0, 0);
  // The constructor has already loaded from the application's settings folder, if there is one;
  // the test's values are loaded over those.
  dialog.m_settingsRoot = &p.root;
  dialog.LoadFrom(p.root);
  int opened = 0, divided = 0, shownWhileOpen = 1, rulersWhileOpen = 1;
  std::array<int, 2> history{};
  EXPECT_EQ(p.Run(dialog, "#337", IDCANCEL, [&](HWND d) {
    opened = QVRulerOps::GetRulerCount(p.a);
    shownWhileOpen = p.View()->IsShowFrameArea();
    // What the page's ruler and frame-line layers ask before they draw over the view.
    rulersWhileOpen = p.View()->IsRulerVisible();
    // Both divisions on, then the vertical one off: a vertical count of 1, two panels.
    Set(d, 1040, 1);
    Set(d, 1039, 0);
    divided = QVRulerOps::GetRulerCount(p.a);
    history = {p.History().GetCount(), p.History().GetPosition()};
    // Changing the text raises EN_CHANGE by itself, so no notification is sent by hand. This last
    // preview is the one Cancel has to take back.
    SetDlgItemTextA(d, 1042, "4");
  }), IDCANCEL);
  EXPECT_EQ(opened, 3) << "the stored three columns show at once";
  EXPECT_EQ(divided, 2);
  EXPECT_EQ(history, (std::array<int, 2>{1, 1})) << "one step of the dialog at a time";
  EXPECT_EQ(shownWhileOpen, 0);
  EXPECT_EQ(rulersWhileOpen, 0);
  EXPECT_EQ(p.View()->IsShowFrameArea(), 1);
  EXPECT_EQ(p.View()->IsRulerVisible(), 1);
  EXPECT_EQ(p.History().GetPosition(), 0);
  EXPECT_TRUE(p.Saved() == before);
  UCRegKey reg;
  ASSERT_TRUE(reg.Open(p.root, "Data\\FL_Separate", UCRegKey::kRead));
  int32_t horz = 0;
  EXPECT_FALSE(reg.GetValue(horz, "UserHorzSeparate")) << "cancel stores no choice";
  EXPECT_TRUE(p.Stored("Data\\FrameLineSeparate_ModalLoopDlgPos"));
}

TEST(FrameLineSeparateDialog, OkDividesOnceMoreSplittingTheFolders) {
  FramePage p;
  CWFrameLineSeparateDlg dialog(p.View(), 0, 0);
  dialog.m_settingsRoot = &p.root;
  int previewFolders = 0;
  EXPECT_EQ(p.Run(dialog, "#337", IDOK, [&](HWND) { previewFolders = p.Folders(); }), IDOK);
  EXPECT_EQ(previewFolders, 2) << "previews cut the panels but leave the folders whole";
  // Two columns by two rows make four panels of each folder's one, and splitting gives each panel
  // its own folder: 2 times 4 is 8.
  EXPECT_EQ(p.Folders(), 8);
  // The final division takes the preview's step back before making its own, so one step remains.
  EXPECT_EQ(p.History().GetCount(), 1);
  EXPECT_TRUE(dialog.IsPreviewApplied());
  // Loading needs no view, so a second dialog can read the stored choices back.
  CWFrameLineSeparateDlg again(nullptr, 0, 0);
  ASSERT_EQ(again.LoadFrom(p.root), 1);
  EXPECT_EQ(again.m_values.vertCount, 2);
  EXPECT_TRUE(p.Stored("Data\\FrameLineSeparate_ModalLoopDlgPos"));
}

// The count sliders move the counts and preview at once.
TEST(FrameLineSeparateDialog, CountSlidersPreview) {
  FramePage p;
  CWFrameLineSeparateDlg dialog(p.View(), 0, 0);
  dialog.m_settingsRoot = nullptr;
  int high = 0, low = 0, panels = 0;
  EXPECT_EQ(p.Run(dialog, "#337", IDCANCEL, [&](HWND) {
    CPopupSlider *slider = dialog.m_vertEdit.GetSlider();
    // A failed ASSERT leaves only this lambda; Run still posts the button afterwards, so the loop
    // ends.
    ASSERT_NE(slider, nullptr);
    high = slider->GetHigh();
    low = slider->GetLow();
    auto *button = static_cast<CSliderButton *>(dialog.m_vertEdit.GetSliderHost()->GetHostedControl());
    ASSERT_NE(button, nullptr);
    button->OnClick();
    // The count starts at 2, so three steps up make five columns; with the rows left at 2 that is
    // ten panels.
    for (int i = 0; i < 3; ++i) slider->Step(POPUPSLIDER_LINEUP, POPUPNOTIFY_CHANGED, 0);
    slider->Close();
    panels = QVRulerOps::GetRulerCount(p.a);
  }), IDCANCEL);
  EXPECT_EQ(high, 10);
  EXPECT_EQ(low, 2);
  EXPECT_EQ(panels, 10) << "five columns by two rows";
  EXPECT_EQ(p.History().GetPosition(), 0);
}

TEST(FrameLineExpandDialog, PreviewsOnlyCheckedSidesAndRestoresTheViewAsItWas) {
  // Both starting states are needed: a dialog that simply switched the frame area on at the end
  // would pass with 1 and fail with 0.
  for (int frameArea : {1, 0}) {
    SCOPED_TRACE(frameArea);
    FramePage p;
    p.View()->SetShowFrameArea(frameArea);
    const QVBytes before = p.Saved();
    CWFrameLineExpandDlg dialog(p.View(), 0, 0, 0);
    // 0 is an expected result here, so -1 marks a count the script did not reach.
    std::array<int, 3> counts{-1, -1, -1};
    double left = -1;
    EXPECT_EQ(p.Run(dialog, "#338", IDCANCEL, [&](HWND d) {
      counts[0] = p.History().GetCount();
      Set(d, 1044, 1);
      Set(d, 1045, 1);
      // Two boxes were set and two previews ran, yet the position is 1 because the second replaced
      // the first.
      counts[1] = p.History().GetPosition();
      // The panel starts at x 20, so a left edge of 0 can come only from the extension.
      left = QVRulerOps::GetRulerObject(p.a, 0)->GetBoundingBox().left;
      Set(d, 1044, 0);
      Set(d, 1045, 0);
      counts[2] = p.History().GetPosition();
    }), IDCANCEL);
    EXPECT_EQ(counts, (std::array<int, 3>{0, 1, 0})) << "no side previews nothing; clearing them leaves no step";
    EXPECT_EQ(left, 0) << "the left side went to the page edge";
    EXPECT_EQ(p.View()->IsShowFrameArea(), frameArea);
    EXPECT_TRUE(p.Saved() == before);
    EXPECT_TRUE(p.Stored("Data\\FrameLineExpand_ModalLoopDlgPos"));
  }
}

// An edit of the user's own between two previews is neither taken back by the next preview nor by cancel.
TEST(FrameLineExpandDialog, AnEditBetweenPreviewsStays) {
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    FramePage p;
    CWFrameLineExpandDlg dialog(p.View(), 0, 0, 0);
    CDoItem *edit = nullptr;
    int positions[2] = {};
    EXPECT_EQ(p.Run(dialog, "#338", button, [&](HWND d) {
      Set(d, 1044, 1);
      // A bare step stands for the user's edit. The preview is then at index 0, the edit at index
      // 1 and the position is 2.
      edit = new CDoItem(p.handler);
      p.History().AddItem(edit);
      positions[0] = p.History().GetPosition();
      // TakeBack noted position 1 and finds 2, so it undoes nothing and the new preview becomes
      // the third step.
      Set(d, 1046, 1);
      positions[1] = p.History().GetPosition();
    }), button);
    EXPECT_EQ(positions[0], 2);
    EXPECT_EQ(positions[1], 3) << "the first preview is kept under the edit";
    // OK keeps the third step; Cancel undoes that one alone and stops at the edit.
    EXPECT_EQ(p.History().GetPosition(), button == IDOK ? 3 : 2);
    EXPECT_EQ(p.History().GetItem(1), edit) << "the edit stays";
    EXPECT_EQ(QVRulerOps::GetRulerObject(p.a, 0)->GetBoundingBox().left, 0) << "and the first preview with it";
  }
}

TEST(FrameLineDialogs, WithoutAPageOnlyTheValuesChange) {
  // Without a view Preview stops after reading the controls, so the values change but no command
  // runs.
  CWFrameLineExpandDlg dialog(nullptr, 0, 0, 0);
  UCTestFolder dir;
  const UCFilePath root(dir.Path().c_str());
  dialog.SetSettingsRoot(&root);
  winDriverOnDialog("#338", [](HWND d) {
    Set(d, 1036, 1);
    // rightAngle is read from 1038 alone, and checking 1036 with CheckDlgButton does not clear its
    // twin, so that is done by hand. The next Set makes the dialog read both again.
    CheckDlgButton(d, 1038, BST_UNCHECKED);
    Set(d, 1047, 1);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(dialog.DoModalLoop(1), IDOK);
  winDriverClearDialogScripts();
  EXPECT_EQ(dialog.m_values.rightAngle, 1);
  EXPECT_EQ(dialog.m_values.sides[3], 1);
  EXPECT_FALSE(dialog.IsPreviewApplied());
}

}  // namespace
