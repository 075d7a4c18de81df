#include "app/dialogs/transformdlgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/dialogs/dialogitems.h"
#include "app/palettes/propertyselectviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/view/filtersmartdraw.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "app/windows/basewindow.h"
#include "app/controls/popupwindow.h"
#include "app/controls/basecontrol.h"
#include "core/layers/qvlayerkind.h"
#include "app/windows/testsupport/storytest.h"

namespace transformdlgs_test {

namespace {

void Command(HWND d, int id, int code) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}
void Type(HWND d, int id, const char *text) {
  SetDlgItemTextA(d, id, text);
  Command(d, id, EN_CHANGE);
}
void Leave(HWND d, int id) { Command(d, id, EN_KILLFOCUS); }
double Number(HWND d, int id) {
  char text[64] = {};
  GetDlgItemTextA(d, id, text, sizeof text);
  return atof(text);
}
int Shown(HWND d, int id) { return (GetWindowLongA(GetDlgItem(d, id), GWL_STYLE) & WS_VISIBLE) ? 1 : 0; }
int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

double Width(const UCPointD *c) {
  return std::max({c[0].x, c[1].x, c[2].x, c[3].x}) - std::min({c[0].x, c[1].x, c[2].x, c[3].x});
}
double Left(const UCPointD *c) { return std::min({c[0].x, c[1].x, c[2].x, c[3].x}); }

class TransformDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    winDriverClearMessageBoxes();
    winDriverClearDialogScripts();
    qvTestProgramTexts();
  }
  // A free (or mesh) transform on a raster layer, with the property palette showing its dialog.
  void Run(int mode, const std::function<void(PropertyPage &, CPropertyTransformView &, HWND)> &body) {
    HostApp app;
    bool ran = false;
    app.body = [&](HostApp &a) {
      ran = true;
      PropertyPage p(a);
      QVLayer *l = p.Add(QVKIND_RASTER_V3);
      p.MakeCurrent(l);
      ASSERT_EQ(p.handler->StartTransform(p.window->GetPageView(), mode, 0, 0, 0, nullptr, 1, nullptr, nullptr), 1);
      ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
      CPropertyTransformView &v = *p.palette->GetTransformView();
      ASSERT_NE(v.GetTransform(), nullptr);
      CWPropertyDlg *shown = v.GetShownDialog();
      ASSERT_NE(shown, nullptr);
      ASSERT_TRUE(shown->IsValid());
      body(p, v, *shown);
      if (p.handler->GetTransform()) v.Cancel();
    };
    RunApplication(app);
    ASSERT_TRUE(ran);
  }
  ShellHome home;
};

}  // namespace

TEST_F(TransformDialogs, AKeptRatioScalesBothWaysOnceAndLeavingTheFieldMakesOneStep) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    CheckDlgItem(d, 1272, 1);
    Command(d, 1272, BN_CLICKED);
    const double width = Width(t->GetCorners());
    const int steps = t->GetHistory().GetSize();
    // Leaving a field that was not edited records nothing.
    Leave(d, 2342);
    EXPECT_EQ(t->GetHistory().GetSize(), steps);
    Type(d, 2342, "150");
    EXPECT_DOUBLE_EQ(Number(d, 2344), 150);
    EXPECT_NEAR(Width(t->GetCorners()), width * 1.5, 1e-6);
    Leave(d, 2342);
    ASSERT_EQ(t->GetHistory().GetSize(), steps + 1);
    EXPECT_EQ(t->GetHistory()[steps].kind, 2);
    EXPECT_DOUBLE_EQ(Number(d, 2342), 100);
    EXPECT_DOUBLE_EQ(Number(d, 2344), 100);
    EXPECT_DOUBLE_EQ(Number(d, 2324), 0);
    EXPECT_DOUBLE_EQ(Number(d, 2347), 0);
    EXPECT_DOUBLE_EQ(Number(d, 2343), 150);
    EXPECT_DOUBLE_EQ(Number(d, 2345), 150);
    EXPECT_DOUBLE_EQ(v.GetTotalWidth(), 150);
  });
}

TEST_F(TransformDialogs, AStepThatWouldPassFiveThousandPercentIsRefused) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    CheckDlgItem(d, 1272, 1);
    Command(d, 1272, BN_CLICKED);
    Type(d, 2343, "4000");
    Leave(d, 2343);
    ASSERT_DOUBLE_EQ(v.GetTotalWidth(), 4000);
    const double width = Width(t->GetCorners());
    Type(d, 2342, "130");
    EXPECT_NEAR(Width(t->GetCorners()), width, 1e-6);
    Type(d, 2342, "125");
    EXPECT_NEAR(Width(t->GetCorners()), width * 1.25, 1e-6);
    Leave(d, 2342);
    EXPECT_DOUBLE_EQ(v.GetTotalWidth(), 5000);
  });
}

TEST_F(TransformDialogs, ASliderReleaseRecordsOneStepAndPutsTheStepSliderBack) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    auto *dialog = dynamic_cast<CWPropertyTransformDlg *>(v.GetShownDialog());
    ASSERT_NE(dialog, nullptr);
    const int steps = t->GetHistory().GetSize();
    Type(d, 2347, "20");
    CONTROLNOTIFY ended{nullptr, 108, POPUPNOTIFY_ENDED, 0};
    SendMessageA(d, QV_CONTROL_SENDNOTIFY, 0, reinterpret_cast<LPARAM>(&ended));
    ASSERT_EQ(t->GetHistory().GetSize(), steps + 1);
    EXPECT_EQ(t->GetHistory()[steps].kind, 3);
    ASSERT_NE(dialog->stepAngleEdit.GetSlider(), nullptr);
    EXPECT_DOUBLE_EQ(dialog->stepAngleEdit.GetSlider()->GetValue(), 0);
    EXPECT_DOUBLE_EQ(Number(d, 2347), 0);
    EXPECT_NEAR(v.GetTotalRotation(), 20, 1e-9);
  });
}

TEST_F(TransformDialogs, APositionTypedAfterARotationPutsTheLeftmostCornerThere) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &p, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    Type(d, 2347, "30");
    Leave(d, 2347);
    const double resolution = p.page->GetBaseResolution();
    SetDlgItemTextA(d, 2325, "");
    auto *dialog = dynamic_cast<CWPropertyTransformDlg *>(v.GetShownDialog());
    dialog->positionXEdit.SetLength(UCLength(1, 2, resolution));
    Command(d, 2325, EN_CHANGE);
    EXPECT_NEAR(Left(t->GetCorners()), UCLength(1, 2, resolution).GetAsPixelD(resolution), 1e-6);
  });
}

TEST_F(TransformDialogs, TheCentreCellAndTheToneDistortionControls) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    Command(d, 1396, BN_CLICKED);
    EXPECT_EQ(t->GetCentreMode(), 3);
    Command(d, 1400, BN_CLICKED);
    EXPECT_EQ(t->GetCentreMode(), 2);
    EXPECT_EQ(Shown(d, 2079), 1);
    EXPECT_EQ(Shown(d, 1363), 0);
    t->SetFilter(new CFilterSmartDraw);
    v.GetShownDialog()->Refresh();
    EXPECT_EQ(Shown(d, 2079), 0);
    EXPECT_EQ(Shown(d, 2080), 0);
    EXPECT_EQ(Shown(d, 1363), 1);
    EXPECT_EQ(Shown(d, 1361), 1);
    EXPECT_EQ(Enabled(d, 2325), 0);
    EXPECT_EQ(Enabled(d, 2346), 0);
    t->SetFilter(nullptr);
  });
}

TEST_F(TransformDialogs, EnterAppliesOnlyWithValidEditsAndEscapeDiscards) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &p, CPropertyTransformView &, HWND d) {
    SetDlgItemTextA(d, 2342, "999");
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    ASSERT_NE(p.handler->GetTransform(), nullptr) << "a bad value keeps the transform running";
    EXPECT_DOUBLE_EQ(Number(d, 2342), 200);  // corrected in place
    SetDlgItemTextA(d, 2342, "100");
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(p.handler->GetTransform(), nullptr);
  });
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &p, CPropertyTransformView &, HWND d) {
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(p.handler->GetTransform(), nullptr);
  });
}

TEST_F(TransformDialogs, MeshCountsLayTheGridOutEvenlyOneStateEach) {
  Run(TRANSFORM_MODE_MESH, [](PropertyPage &, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    CTransformMesh *mesh = t->GetMesh();
    ASSERT_NE(mesh, nullptr);
    t->SetFrameFromRect(UCRect(0, 0, 103, 40));
    const int states = mesh->GetUndoCount();
    SetDlgItemTextA(d, 2434, "2");
    Type(d, 2433, "2");
    ASSERT_EQ(mesh->GetColumns(), 2);
    ASSERT_EQ(mesh->GetRows(), 2);
    ASSERT_EQ(mesh->GetPoints().GetSize(), 4);
    EXPECT_EQ(mesh->GetUndoCount(), states + 1);
    Type(d, 2433, "5");
    ASSERT_EQ(mesh->GetPoints().GetSize(), 10);
    const int expected[5] = {0, 25, 51, 77, 103};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mesh->GetPoints()[i].x, expected[i]) << i;
    EXPECT_EQ(mesh->GetUndoCount(), states + 2);
    mesh->Undo();
    EXPECT_GT(mesh->GetRedoCount(), 0);
    Command(d, 2272, BN_CLICKED);
    EXPECT_EQ(mesh->GetRedoCount(), 0);
    // A dragged point locks the counts until the grid is laid out again or the drag undone.
    mesh->MovePoint(0, 3, 3);
    mesh->PushHistory();
    v.GetShownDialog()->Refresh();
    ASSERT_EQ(mesh->IsModified(), 1);
    EXPECT_EQ(Enabled(d, 2433), 0);
    Command(d, 2339, BN_CLICKED);
    EXPECT_EQ(mesh->IsModified(), 0);
    EXPECT_EQ(Enabled(d, 2433), 1);
  });
}

}  // namespace transformdlgs_test
