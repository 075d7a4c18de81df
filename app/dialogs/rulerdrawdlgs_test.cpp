/*
 * The tests drive real dialog windows: they tick boxes and type text by control id, press apply,
 * burn, OK or Cancel, and then look at the rulers, the page and its history. The property dialogs
 * are opened without a view and get their target through SetTarget, on a page where a ruler layer
 * sits below an owner. The rasterize dialog runs modally with a script that fills it and posts the
 * closing command, and its settings go to a test folder. Rulers are mostly fetched again from
 * their layer after an apply, because drawing may have replaced them.
 */
#include "app/dialogs/rulerdrawdlgs.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/commands/testsupport/layerrun.h"
#include "app/dialogs/dialogitems.h"
#include "app/history/doitem.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/frames/qvrulerlayer.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvrecords.h"
#include "platform/win/windriver.h"

namespace rulerdrawdlgs_test {

namespace {

constexpr uint32_t R = QVKIND_RASTER_V3;

// Sends the command straight to the dialog and returns after it was handled. It does not toggle a
// check box, so tests set the box with Check first.
void Click(HWND d, int id) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(d, id)); }
// Sets the tick without sending a click, so the enabling of other controls does not follow until
// Click is called.
void Check(HWND d, int id, int on) { CheckDlgItem(d, id, on); }
void Type(HWND d, int id, const char *text) { SetDlgItemTextA(d, id, text); }
int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }
// Reads the style bit instead of asking IsWindowVisible, which would also require the parent to be
// visible, and the palette window is created hidden.
int Shown(HWND d, int id) { return (GetWindowLongA(GetDlgItem(d, id), GWL_STYLE) & WS_VISIBLE) ? 1 : 0; }
// atof stops at the first character that is not part of the number, so a unit after the value does
// no harm.
double Mm(HWND d, int id) {
  char text[64] = {};
  GetDlgItemTextA(d, id, text, sizeof text);
  return atof(text);
}

// The in length of 5 and the out length of 6 differ so that a mix-up of the two would show.
QVRulerObject *OpenRuler(double x, double y, int drawMode, int in = 1, int out = 1) {
  QVRulerObject *r = SquareRuler(x, y, 20, 0);
  r->SetDrawMode(drawMode);
  r->SetIn(in);
  r->SetOut(out);
  r->SetInLength(UCLength(5, 2, 600));
  r->SetOutLength(UCLength(6, 2, 600));
  return r;
}

// A raster owner with a ruler layer of its own one level below it (before it in the array).
QVRulerLayer *OwnedRulers(LayerPage &p, std::initializer_list<QVRulerObject *> rulers, uint32_t ownerKind = R) {
  // The ruler layer is at index 0 and its owner at index 1, which the burn tests rely on.
  FillLayers(p, {{QVKIND_RULER, 1}, {ownerKind}});
  auto *layer = dynamic_cast<QVRulerLayer *>(p.Layers().GetLayer(0));
  EXPECT_NE(layer, nullptr);
  // EXPECT_NE does not stop the function, so a failed cast has to return here before the layer is
  // used.
  if (!layer) return nullptr;
  // The category makes the layer count as belonging to its owner, which the dialogs need to accept
  // it; the next line checks that.
  layer->SetLayerCategory(1);
  EXPECT_TRUE(layer->IsRulerInLayer());
  for (QVRulerObject *r : rulers) layer->AddRulerObject(r);
  return layer;
}

class RulerDrawDialogs : public LayerCommandTest {
 protected:
  void SetUp() override {
    LayerCommandTest::SetUp();
    // The virtual memory is shared by the whole process, so only the first test that finds it
    // missing creates it, with 64 MiB.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  }
};

// The dialog's window in the page window, on the target.
template <class Dialog>
HWND Open(Dialog &dialog, LayerPage &p, QVLayer *layer) {
  // Static in a template, so there is one hidden parent window per dialog type, reused by later
  // tests.
  static HWND palette = CreateWindowExA(0, "STATIC", "palette", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(dialog.Create(palette, 0));
  // The window must exist first, because SetTarget fills and enables its controls.
  dialog.SetTarget(p.handler, layer);
  return dialog;
}

}  // namespace

TEST_F(RulerDrawDialogs, ApplyChangesTheSelectedRulersOnlyAsOneStep) {
  Run([] {
    LayerPage p;
    QVRulerObject *rulers[5];
    for (int i = 0; i < 5; ++i) rulers[i] = OpenRuler(10 + 30 * i, 10, 1);
    QVRulerLayer *layer = OwnedRulers(p, {rulers[0], rulers[1], rulers[2], rulers[3], rulers[4]});
    rulers[3]->SetSelectID(1);
    CWPropertyRulerDlg dialog(nullptr);
    HWND d = Open(dialog, p, layer);
    // Five rulers are in the layer, but the selected one narrows the target to itself.
    EXPECT_EQ(dialog.GetTarget().RulerCount(), 1);
    const int steps = p.History().GetCount();
    Type(d, 1072, "3");
    Click(d, 2459);
    EXPECT_EQ(p.History().GetCount(), steps + 1);
    auto *group = dynamic_cast<CDoItemMulti *>(p.History().GetItem(p.History().GetCount() - 1));
    ASSERT_NE(group, nullptr);
    // The group holds one record for the layer, not one per ruler.
    EXPECT_EQ(group->GetChildCount(), 1);
    // The layer renews its ruler objects when it draws them: they are read back from it.
    for (int i = 0; i < layer->GetRulerCount(); ++i) {
      QVRulerObject *r = layer->GetRulerObject(i);
      // The selected ruler has the typed 3 mm; the others keep the 0.254 mm they had, as no test
      // code sets a width on them.
      EXPECT_NEAR(r->GetLineWidth().GetAs(2), r->IsSelected() ? 3.0 : 0.254, 1e-6) << i;
    }
  });
}

TEST_F(RulerDrawDialogs, ALayerThatLeftThePageSinceTheDialogTookItIsNotWritten) {
  Run([] {
    LayerPage p;
    QVRulerObject *ruler = OpenRuler(10, 10, 1);
    QVRulerLayer *layer = OwnedRulers(p, {ruler});
    CWPropertyRulerDlg dialog(nullptr);
    HWND d = Open(dialog, p, layer);
    ASSERT_EQ(dialog.GetTarget().RulerCount(), 1);
    // Out of the page but alive, as the history keeps a deleted layer.
    p.page->DeleteLayer(layer, 0);
    // Counted after the deletion, so that only a step added by the dialog could change the number.
    const int steps = p.History().GetCount();
    const UCLength width = ruler->GetLineWidth();
    Type(d, 1072, "3");
    Click(d, 2459);
    EXPECT_EQ(p.History().GetCount(), steps);
    EXPECT_EQ(ruler->GetLineWidth().GetAs(2), width.GetAs(2));
    // Apply found the layer gone and called Refresh, which clears the target because this dialog
    // has no view.
    EXPECT_EQ(dialog.GetTarget().layer, nullptr) << "the dialog shows no target any more";
    // The page gave the layer up without freeing it, so the test has to.
    delete layer;
  });
}

TEST_F(RulerDrawDialogs, DrawModesFollowLineAndFillAndTheClosedFlag) {
  // The fourth number is the expected draw mode, 1 for line plus 2 for fill. The case {0, 1, 0, 0}
  // shows that fill alone leaves an open ruler undrawn.
  struct Case {
    int line, fill, closed;
    uint32_t mode;
  } cases[] = {{1, 1, 1, 3}, {0, 1, 1, 2}, {1, 1, 0, 1}, {0, 1, 0, 0}, {1, 0, 1, 1}};
  for (const Case &c : cases)
    Run([&] {
      LayerPage p;
      QVRulerObject *r = SquareRuler(10, 10, 40, c.closed);
      QVRulerLayer *layer = OwnedRulers(p, {r});
      CWPropertyRulerDlg dialog(nullptr);
      HWND d = Open(dialog, p, layer);
      // No Click is needed after the two checks: applying reads the ticks, not the enabled states.
      Check(d, 1343, c.line);
      Check(d, 1342, c.fill);
      Click(d, 2459);
      EXPECT_EQ(layer->GetRulerObject(0)->GetDrawMode(), c.mode) << c.line << c.fill << c.closed;
    });
}

TEST_F(RulerDrawDialogs, TheInStateIsUndecidedUntilARulerDecidesAndAnOffRulerWins) {
  // In {1, 0, 1} the middle ruler turns the state off and the third cannot turn it on again; in
  // {0, 1, 1} the first one settles it.
  struct Case {
    int in[3];
    int checked;
  } cases[] = {{{1, 0, 1}, 0}, {{1, 1, 1}, 1}, {{0, 1, 1}, 0}};
  for (const Case &c : cases)
    Run([&] {
      LayerPage p;
      QVRulerLayer *layer = OwnedRulers(p, {OpenRuler(10, 10, 1, c.in[0]), OpenRuler(40, 10, 1, c.in[1]),
                                            OpenRuler(70, 10, 1, c.in[2])});
      CWPropertyRulerDlg dialog(nullptr);
      HWND d = Open(dialog, p, layer);
      EXPECT_EQ(DlgItemChecked(d, 2164), c.checked);
      // All three rulers draw their line, so the line box is ticked and the length edit and its
      // slider button depend on the in box alone.
      EXPECT_EQ(Enabled(d, 2157), c.checked);
      EXPECT_EQ(Enabled(d, 1278), c.checked);
      if (c.checked) {
        EXPECT_NEAR(Mm(d, 2157), 5, 1e-6);
      }
    });
}

TEST_F(RulerDrawDialogs, TheLineBoxEnablesTheLengthsAndAWidthOutOfRangeIsAppliedAtItsBound) {
  Run([] {
    LayerPage p;
    QVRulerLayer *layer = OwnedRulers(p, {OpenRuler(10, 10, 1)});
    CWPropertyRulerDlg dialog(nullptr);
    HWND d = Open(dialog, p, layer);
    Check(d, 1343, 0);
    Click(d, 1343);
    // With line off, the in and out boxes, the width edit and both lengths with their buttons are
    // all disabled.
    for (int id : {2164, 2163, 1072, 2157, 1278, 2158, 1279}) EXPECT_EQ(Enabled(d, id), 0) << id;
    // The in and out ticks are set while their boxes are disabled; they take effect when line is
    // clicked on below.
    Check(d, 2164, 0);
    Check(d, 2163, 1);
    Check(d, 1343, 1);
    Click(d, 1343);
    EXPECT_EQ(Enabled(d, 2158), 1);
    EXPECT_EQ(Enabled(d, 1279), 1);
    EXPECT_EQ(Enabled(d, 2157), 0);
    EXPECT_EQ(Enabled(d, 1278), 0);
    // The width range ends at 10 mm, so 30 is applied as 10 rather than refused.
    Type(d, 1072, "30");
    Click(d, 2459);
    QVRulerObject *r = layer->GetRulerObject(0);
    EXPECT_NEAR(r->GetLineWidth().GetAs(2), 10, 1e-6);
    EXPECT_EQ(r->IsIn(), 0);
    EXPECT_EQ(r->IsOut(), 1);
  });
}

TEST_F(RulerDrawDialogs, ABurnReplacesTheOwnerAndItsUndoBringsThePageBack) {
  Run([] {
    LayerPage p;
    QVRulerLayer *layer = OwnedRulers(p, {SquareRuler(20, 20, 100, 1)});
    QVLayer *owner = p.Layers().GetLayer(1);
    owner->SetName("ink");
    // The id tells the old owner from its replacement, since the name and kind are meant to be
    // equal.
    const int ownerId = owner->GetLayerID();
    const std::string before = LayerShape(p);
    const QVBytes bytes = p.Bytes();
    CWPropertyRulerDlg dialog(nullptr);
    HWND d = Open(dialog, p, layer);
    Check(d, 1343, 1);
    Type(d, 1072, "2");
    const int steps = p.History().GetCount();
    Click(d, 2575);
    ASSERT_EQ(p.History().GetCount(), steps + 1);
    // The old count is the index of the newly added step.
    auto *group = dynamic_cast<CDoItemMulti *>(p.History().GetItem(steps));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetChildCount(), 3);  // the ruler, the added layer, the deleted owner
    EXPECT_EQ(layer->GetRulerObject(0)->GetDrawMode(), 0u);
    QVLayer *burnt = p.Layers().GetUpperIndentLayer(layer);
    ASSERT_NE(burnt, nullptr);
    EXPECT_NE(burnt->GetLayerID(), ownerId);
    EXPECT_STREQ(burnt->GetName().GetStr(), "ink");
    EXPECT_EQ(burnt->GetLayerType(), R);
    // The replacement sits where the owner was, so the shape of the page is the same although the
    // layer is a different one.
    EXPECT_EQ(LayerShape(p), before);
    p.History().Undo(nullptr, 0);
    // The undo brings back the owner itself, with its old id, not a copy.
    EXPECT_EQ(p.Layers().GetUpperIndentLayer(layer)->GetLayerID(), ownerId);
    // The current layer is the palette's, not the history's.
    p.Layers().SetCurrentLayer(p.Layers().GetUpperIndentLayer(layer), 1, 1);
    // The page written out after the undo equals the one from before the burn, apart from the
    // numbers that are masked on both sides.
    EXPECT_TRUE(MaskedFileNumbers(p.Bytes()) == MaskedFileNumbers(bytes));
  });
}

TEST_F(RulerDrawDialogs, ABurnIntoAVectorOwnerAddsTheRulersAsStrokes) {
  Run([] {
    LayerPage p;
    // One closed and one open ruler, so both forms have to arrive as strokes.
    QVRulerLayer *layer = OwnedRulers(p, {SquareRuler(20, 20, 100, 1), OpenRuler(200, 20, 1)}, QVKIND_VECTOR_V4);
    QVLayer *owner = p.Layers().GetUpperIndentLayer(layer);
    ASSERT_NE(owner, nullptr);
    owner->SetName("strokes");
    const int ownerId = owner->GetLayerID();
    CWPropertyRulerDlg dialog(nullptr);
    HWND d = Open(dialog, p, layer);
    Check(d, 1343, 1);
    const int steps = p.History().GetCount();
    Click(d, 2575);
    ASSERT_EQ(p.History().GetCount(), steps + 1);
    auto *burnt = dynamic_cast<QVVectorV4Layer *>(p.Layers().GetUpperIndentLayer(layer));
    ASSERT_NE(burnt, nullptr);
    EXPECT_NE(burnt->GetLayerID(), ownerId);
    EXPECT_STREQ(burnt->GetName().GetStr(), "strokes");
    int strokes = 0;
    // The strokes form a linked list, counted here by following it to its end.
    for (QVVStroke *s = burnt->GetDataBase()->GetStroke().GetHead(); s; s = s->next) ++strokes;
    EXPECT_GE(strokes, 2) << "one stroke at least per drawn ruler";
    for (int i = 0; i < layer->GetRulerCount(); ++i) EXPECT_EQ(layer->GetRulerObject(i)->GetDrawMode(), 0u) << i;
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(p.Layers().GetUpperIndentLayer(layer)->GetLayerID(), ownerId);
  });
}

TEST_F(RulerDrawDialogs, AFailureAfterTheOwnerWasDeletedStillLeavesAnUndoableStep) {
  Run([] {
    LayerPage p;
    QVRulerLayer *layer = OwnedRulers(p, {SquareRuler(20, 20, 100, 1)});
    const int ownerId = p.Layers().GetLayer(1)->GetLayerID();
    CWPropertyRulerDlg dialog(nullptr);
    Check(Open(dialog, p, layer), 1343, 1);
    // Step 2 is reported only after a successful burn, so the exception comes when the owner is
    // already out of the page.
    dialog.m_stepHook = [](int step) {
      if (step == 2) throw std::runtime_error("after the burn");
    };
    const int steps = p.History().GetCount();
    // Called directly instead of through the burn button, so the exception does not have to cross
    // a window message on its way to the test.
    EXPECT_THROW(dialog.ApplySettings(1), std::runtime_error);
    // The step was recorded in spite of the exception; the undo below depends on it to bring the
    // owner back.
    ASSERT_EQ(p.History().GetCount(), steps + 1);
    p.History().Undo(nullptr, 0);
    ASSERT_NE(p.Layers().GetUpperIndentLayer(layer), nullptr);
    EXPECT_EQ(p.Layers().GetUpperIndentLayer(layer)->GetLayerID(), ownerId);
  });
}

TEST_F(RulerDrawDialogs, TheFrameLineDialogShowsTheLargestWidthAndOnAPanelFolderNoBurn) {
  Run([] {
    LayerPage p;
    FillLayers(p, {{R}, {QVKIND_FRAME_LINE, 1}});
    QVLayer *frames = p.Layers().GetLayer(1);
    frames->SetLayerCategory(1);
    QVRulerObject *a = SquareRuler(10, 10, 50), *b = SquareRuler(80, 80, 50);
    a->SetLineWidth(UCLength(0.5, 2, 600));
    b->SetLineWidth(UCLength(1.5, 2, 600));
    dynamic_cast<QVRulerLayer *>(frames)->AddRulerObject(a);
    dynamic_cast<QVRulerLayer *>(frames)->AddRulerObject(b);
    CWPropertyFrameLineDlg dialog(nullptr);
    HWND d = Open(dialog, p, frames);
    // The rulers are 0.5 and 1.5 mm wide, and the dialog shows the larger.
    EXPECT_NEAR(Mm(d, 1072), 1.5, 1e-6);
    EXPECT_EQ(Enabled(d, 2575), 1);
    EXPECT_EQ(Shown(d, 2564), 1);
    // Neither ruler is selected, so the width is applied to both.
    Type(d, 1072, "0.8");
    Click(d, 2459);
    // The layer renews its frames when it draws them: they are read back from it.
    for (int i = 0; i < frames->GetRulerCount(); ++i)
      EXPECT_NEAR(frames->GetRulerObject(i)->GetLineWidth().GetAs(2), 0.8, 1e-6) << i;

    QVLayer *folder = p.page->CreateNewLayer(0, 0, 8, 600, "frame", QVKIND_FRAME_FOLDER, 0);
    ASSERT_NE(folder, nullptr);
    p.Layers().SimpleInsert(folder, -1);
    dialog.SetTarget(p.handler, folder);
    // A panel folder is edited as a target of its own: burning is disabled, and the fill-white box
    // is hidden because folders are all the target holds.
    EXPECT_EQ(Enabled(d, 2575), 0);
    EXPECT_EQ(Shown(d, 2564), 0);
    dialog.SetTarget(nullptr, nullptr);
    // Without a layer only the notice remains visible, and the apply button disappears with the
    // other controls.
    EXPECT_EQ(Shown(d, 2460), 1);
    EXPECT_EQ(Shown(d, 2459), 0);
  });
}

// ---- the rasterize dialog

class ChangeRulerDialog : public ::testing::Test {
 protected:
  // Scripts are registered globally with the driver, so they are cleared to keep them from running
  // in a later test.
  void TearDown() override { winDriverClearDialogScripts(); }
  INT_PTR Run(QVLayer *layer, const std::function<void(HWND)> &script, CWChangeRulerDlg **out = nullptr) {
    // Registered before DoModal, which does not return until the dialog is closed; the script has
    // to close it. The number is the dialog's template id.
    winDriverOnDialog("#2555", script);
    dialog = std::make_unique<CWChangeRulerDlg>(layer);
    // Must be set before DoModal, because the dialog loads its settings while it fills its
    // controls.
    dialog->m_settingsRoot = &root;
    if (out) *out = dialog.get();
    return dialog->DoModal(nullptr);
  }
  UCTestFolder dir;
  // Declared after dir, whose path it is built from; members are initialized in the order of their
  // declaration.
  UCFilePath root{dir.Path().c_str()};
  std::unique_ptr<CWChangeRulerDlg> dialog;
};

TEST_F(ChangeRulerDialog, FirstUseValuesAndOkRemembersAllEightWhileCancelStoresNone) {
  QVRulerLayer rulers;
  QVRulerObject *a = new QVRulerObject(0), *b = new QVRulerObject(0);
  rulers.AddRulerObject(a);
  rulers.AddRulerObject(b);
  EXPECT_EQ(Run(&rulers, [](HWND d) {
              EXPECT_EQ(DlgItemChecked(d, 1343), 1);
              EXPECT_EQ(DlgItemChecked(d, 1342), 0);
              EXPECT_EQ(DlgItemChecked(d, 2164), 1);
              EXPECT_EQ(DlgItemChecked(d, 2163), 1);
              EXPECT_EQ(DlgItemChecked(d, 1015), 1);
              EXPECT_NEAR(Mm(d, 1072), 1, 1e-6);
              EXPECT_NEAR(Mm(d, 2157), 20, 1e-6);
              EXPECT_NEAR(Mm(d, 2158), 20, 1e-6);
              Check(d, 1342, 1);
              // Posted rather than sent, so the script returns before the dialog handles the
              // command and closes.
              PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
            }),
            IDCANCEL);
  UCRegKey probe;
  // The key does not even exist after Cancel, so the changed fill box was not stored.
  EXPECT_FALSE(probe.Open(root, "Data\\ChangeRulerDlg", UCRegKey::kRead));
  EXPECT_EQ(Run(&rulers, [](HWND d) {
              Check(d, 1342, 1);
              Check(d, 1343, 1);
              Check(d, 2164, 0);
              Check(d, 2163, 1);
              Check(d, 1015, 0);
              Type(d, 1072, "2.5");
              Type(d, 2157, "7");
              Type(d, 2158, "99");
              PostMessageA(d, WM_COMMAND, IDOK, 0);
            }),
            IDOK);
  for (QVRulerObject *r : {a, b}) {
    EXPECT_NEAR(r->GetLineWidth().GetAs(2), 2.5, 1e-6);
    EXPECT_NEAR(r->GetInLength().GetAs(2), 7, 1e-6);
    EXPECT_NEAR(r->GetOutLength().GetAs(2), 20, 1e-6);  // out of range: the nearer bound
    EXPECT_EQ(r->IsIn(), 0);
    EXPECT_EQ(r->IsOut(), 1);
    // The dialog hands widths, lengths and flags to the rulers but leaves their draw mode to
    // others.
    EXPECT_EQ(r->GetDrawMode(), 0u);
  }
  EXPECT_EQ(dialog->drawFill, 1);
  EXPECT_EQ(dialog->leaveLayer, 0);
  // A new dialog object starts from the stored values. The out length typed as 99 was stored as
  // 20, and the in length is disabled because its box was stored as off.
  EXPECT_EQ(Run(&rulers, [](HWND d) {
              EXPECT_EQ(DlgItemChecked(d, 1342), 1);
              EXPECT_EQ(DlgItemChecked(d, 2164), 0);
              EXPECT_EQ(DlgItemChecked(d, 1015), 0);
              EXPECT_NEAR(Mm(d, 1072), 2.5, 1e-6);
              EXPECT_NEAR(Mm(d, 2157), 7, 1e-6);
              EXPECT_NEAR(Mm(d, 2158), 20, 1e-6);
              EXPECT_EQ(Enabled(d, 2157), 0);
              EXPECT_EQ(Enabled(d, 2158), 1);
              PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
            }),
            IDCANCEL);
}

TEST_F(ChangeRulerDialog, AWidthStoredInAnotherUnitShowsInAllThreeEditsAndNoLayerStoresOnly) {
  {
    // The inner scope closes the key before the dialog opens it.
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(root, "Data\\ChangeRulerDlg", UCRegKey::kWrite));
    reg.SetValue(UCLength(0.1, 1, 600), "ChangeRulerDrawLineWidth");
  }
  EXPECT_EQ(Run(nullptr, [](HWND d) {
              char w[64], in[64], out[64];
              GetDlgItemTextA(d, 1072, w, sizeof w);
              GetDlgItemTextA(d, 2157, in, sizeof in);
              GetDlgItemTextA(d, 2158, out, sizeof out);
              // The unit is whatever follows the first space in the width's text; both lengths are
              // then expected to show the same one.
              const std::string unit = std::string(w).substr(std::string(w).find(' ') + 1);
              EXPECT_NE(unit, "mm");
              EXPECT_NE(std::string(in).find(unit), std::string::npos) << in;
              EXPECT_NE(std::string(out).find(unit), std::string::npos) << out;
              PostMessageA(d, WM_COMMAND, IDOK, 0);
            }),
            IDOK);
  UCRegKey reg;
  ASSERT_TRUE(reg.Open(root, "Data\\ChangeRulerDlg", UCRegKey::kRead));
  int32_t line = 0;
  // Only the width was stored beforehand, so finding this value shows that OK wrote the others
  // too, here with the default of 1.
  EXPECT_TRUE(reg.GetValue(line, "ChangeRulerDrawLine"));
  EXPECT_EQ(line, 1);
}

}  // namespace rulerdrawdlgs_test
