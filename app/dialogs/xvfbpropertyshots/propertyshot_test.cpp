// The property palette's transform, mesh, ruler, frame-line, focus-line and speed-line dialogs, the transform
// dialog's image placement popup and the ruler rasterize dialog on a virtual X server, in a running
// application: each driven with injected clicks and keys, what it changed checked in the transform,
// the rulers or the filter's record, and its face compared with its golden picture drawn with the
// fixture font. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/commands/filtercommands.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/rulerdrawdlgs.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/dialogs/testsupport/linefilterrun.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/dialogs/transformdlgs.h"
#include "app/palettes/propertyfilterview.h"
#include "app/palettes/propertyselectviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/view/readimageinfo.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/frames/qvrulerlayer.h"
#include "core/frames/qvrulerobject.h"
#include "core/plugins/qvfilterlines.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/testsupport/qvtestpanel.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace propertyshot_test {

using pagedialogtest::runIn;

void typeInto(HWND dlg, int id, const char *text) {
  HWND edit = GetDlgItem(dlg, id);
  ASSERT_TRUE(edit) << id;
  DialogShotType(dlg, edit, text);
}

void clickOn(HWND dlg, int id) {
  HWND item = GetDlgItem(dlg, id);
  ASSERT_TRUE(item) << id;
  DialogShotClick(dlg, item);
}

double mmOf(const UCLength &l) { return l.GetAs(2); }

QVRulerObject *square(double x, double y, double side) {
  return qvPanel({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, 1, 96);
}

// The palette's child dialog that holds the control.
HWND dialogHolding(HWND palette, int id) {
  for (HWND child = GetWindow(palette, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child) && GetDlgItem(child, id)) return child;
  return nullptr;
}

// A raster owner with a layer of the kind below it holding two panels; the kind's layer is current.
QVRulerLayer *ownedRulers(PropertyPage &p, uint32_t kind) {
  QVLayer *rulers = p.Add(kind, 8, "rulers", 1);
  p.Add(QVKIND_RASTER_V3, 8, "owner");
  auto *layer = dynamic_cast<QVRulerLayer *>(rulers);
  EXPECT_NE(layer, nullptr);
  if (!layer) return nullptr;
  layer->SetLayerCategory(1);
  p.page->GetLayerArray()->RefreshLowerStatus();
  layer->AddRulerObject(square(4, 4, 20));
  layer->AddRulerObject(square(30, 10, 24));
  p.MakeCurrent(layer);
  return layer;
}

void emptyPage(PropertyPage &p) {
  p.palette->SelectViewByKind(0);
  while (p.page->GetLayerCount() > 0) p.page->DeleteLayer(p.page->GetLayer(0), 1);
  p.palette->Update(0, nullptr);
}

TEST(PropertyDialogsOnScreen, EachDialogIsDrivenAndCaptured) {
  QvTestXServer x;
  if (!DialogShotScreen(x, 1000, 800)) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();

  runIn([](HostApp &app) {
    // One page and palette for all: the handler tells the first property palette of its transforms.
    PropertyPage p(app);
    // The mesh: both counts typed; each lays the grid out again.
    {
      emptyPage(p);
      p.MakeCurrent(p.Add(QVKIND_RASTER_V3));
      ASSERT_EQ(p.handler->StartTransform(p.window->GetPageView(), TRANSFORM_MODE_MESH, 0, 0, 0, nullptr, 1, nullptr,
                                          nullptr),
                1);
      ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
      CPropertyTransformView &v = *p.palette->GetTransformView();
      CTransformMesh *mesh = v.GetTransform()->GetMesh();
      ASSERT_NE(mesh, nullptr);
      HWND d = *v.GetShownDialog();
      const int states = mesh->GetUndoCount();
      typeInto(d, 2433, "3");
      typeInto(d, 2434, "5");
      EXPECT_EQ(mesh->GetColumns(), 3);
      EXPECT_EQ(mesh->GetRows(), 5);
      EXPECT_EQ(mesh->GetPoints().GetSize(), 15);
      EXPECT_EQ(mesh->GetUndoCount(), states + 2);
      // Away from the edit, so that no caret blinks in the picture.
      DialogShotKey(d, VK_TAB);
      DialogShotCompare(d, "mesh");
      v.Cancel();
    }

    // The transform: 150 typed into the step width with the ratio kept, Tab confirms it as one step.
    {
      emptyPage(p);
      p.MakeCurrent(p.Add(QVKIND_RASTER_V3));
      ASSERT_EQ(p.handler->StartTransform(p.window->GetPageView(), TRANSFORM_MODE_FREE, 0, 0, 0, nullptr, 1, nullptr,
                                          nullptr),
                1);
      ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
      CPropertyTransformView &v = *p.palette->GetTransformView();
      CTransform *t = v.GetTransform();
      HWND d = *v.GetShownDialog();
      if (IsDlgButtonChecked(d, 1272) != BST_CHECKED) clickOn(d, 1272);
      const int steps = t->GetHistory().GetSize();
      typeInto(d, 2342, "150");
      char partner[32] = {};
      GetDlgItemTextA(d, 2344, partner, sizeof partner);
      EXPECT_EQ(std::atoi(partner), 150) << "the step height follows with the ratio kept";
      DialogShotKey(d, VK_TAB);
      ASSERT_EQ(t->GetHistory().GetSize(), steps + 1);
      EXPECT_EQ(t->GetHistory()[steps].kind, 2);
      EXPECT_DOUBLE_EQ(v.GetTotalWidth(), 150);
      // The focus on a button, so that no caret blinks in the picture.
      SetFocus(GetDlgItem(d, IDOK));
      DialogShotCompare(d, "transform");
      v.Cancel();
    }

    // The placement popup of an image being placed: opened from its button, the top-right cell
    // clicked puts the image against the page's top and right edges.
    {
      emptyPage(p);
      p.MakeCurrent(p.Add(QVKIND_RASTER_V3));
      auto *info = new CReadImageInfo;
      info->imageWidth = 200;
      info->imageHeight = 100;
      p.handler->SetReadImageInfo(info);
      ASSERT_EQ(p.handler->StartTransform(p.window->GetPageView(), TRANSFORM_MODE_FREE, 0, 0, 0, nullptr, 1, nullptr,
                                          nullptr),
                1);
      ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
      CPropertyTransformView &v = *p.palette->GetTransformView();
      auto *dialog = dynamic_cast<CWPropertyTransformDlg *>(v.GetShownDialog());
      ASSERT_NE(dialog, nullptr);
      HWND d = *dialog;
      // The first placement of the image refreshes the dialog, as the import's first render does.
      info->PlaceAtZoom(1);
      ASSERT_TRUE(IsWindowVisible(GetDlgItem(d, 2323)));
      clickOn(d, 2323);
      ASSERT_TRUE(dialog->adjustPopup.IsValid());
      HWND popup = dialog->adjustPopup;
      clickOn(popup, 1402);
      EXPECT_EQ(IsDlgButtonChecked(popup, 1399), BST_CHECKED);
      EXPECT_EQ(info->placements, 2);
      const UCPointD *c = v.GetTransform()->GetCorners();
      const double right = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
      const double top = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
      EXPECT_NEAR(right, p.page->GetPageInfo()->GetWidthAsPixel(), 1);
      EXPECT_NEAR(top, 0, 1);
      DialogShotCompare(popup, "placement");
      DialogShotKey(popup, VK_ESCAPE);
      DialogShotPump(d);
      EXPECT_FALSE(dialog->adjustPopup.IsValid());
      v.Cancel();
    }

    // Rulers: lines and fill turned on and a width typed; applied, they reach both rulers as one step.
    {
      emptyPage(p);
      QVRulerLayer *layer = ownedRulers(p, QVKIND_RULER);
      ASSERT_TRUE(layer);
      ASSERT_TRUE(p.Click(PROPERTY_RULER));
      HWND d = dialogHolding(*p.palette, 2459);
      ASSERT_TRUE(d);
      const int steps = p.History();
      clickOn(d, 1343);
      clickOn(d, 1342);
      typeInto(d, 1072, "2");
      clickOn(d, 2459);
      EXPECT_EQ(p.History(), steps + 1);
      for (int i = 0; i < layer->GetRulerCount(); ++i) {
        EXPECT_NEAR(mmOf(layer->GetRulerObject(i)->GetLineWidth()), 2, 1e-6) << i;
        EXPECT_EQ(layer->GetRulerObject(i)->GetDrawMode(), 3u) << i;
      }
      DialogShotCompare(d, "ruler");
    }

    // Frame lines: a double line turned on with its gap typed.
    {
      emptyPage(p);
      QVRulerLayer *layer = ownedRulers(p, QVKIND_FRAME_LINE);
      ASSERT_TRUE(layer);
      ASSERT_TRUE(p.Click(PROPERTY_FRAMELINE));
      HWND d = dialogHolding(*p.palette, 2459);
      ASSERT_TRUE(d);
      typeInto(d, 1072, "0.8");
      clickOn(d, 2458);
      typeInto(d, 1073, "3");
      clickOn(d, 2459);
      for (int i = 0; i < layer->GetRulerCount(); ++i) {
        QVRulerObject *r = layer->GetRulerObject(i);
        EXPECT_NEAR(mmOf(r->GetLineWidth()), 0.8, 1e-6) << i;
        EXPECT_TRUE(r->IsDoubleLine()) << i;
        EXPECT_NEAR(mmOf(r->GetLineDitch()), 3, 1e-6) << i;
      }
      DialogShotCompare(d, "frame_line");
    }

    // The rasterize dialog: fill on, a width typed, OK writes the width into the rulers.
    {
      UCTestFolder dir;
      UCFilePath root{dir.Path().c_str()};
      QVRulerLayer rulers;
      rulers.AddRulerObject(square(4, 4, 20));
      CWChangeRulerDlg dialog(&rulers);
      dialog.m_settingsRoot = &root;
      EXPECT_EQ(DialogShotRun(dialog, "#2555",
                              [](HWND d) {
                                clickOn(d, 1342);
                                typeInto(d, 1072, "0.5");
                                DialogShotKey(d, VK_TAB);
                                DialogShotCompare(d, "change_ruler");
                                clickOn(d, IDOK);
                              }),
                IDOK);
      EXPECT_EQ(dialog.drawFill, 1);
      EXPECT_NEAR(mmOf(dialog.lineWidth), 0.5, 1e-6);
      EXPECT_NEAR(mmOf(rulers.GetRulerObject(0)->GetLineWidth()), 0.5, 1e-6);
    }

    // Focus lines: a disturbance typed turns its variation on; another tool chosen.
    emptyPage(p);
    EXPECT_TRUE(DriveLineFilter(p, QVFILTER_FOCUS_LINE, 8, [](CPropertyFilterView &, QVFilterLineBase &f, HWND d) {
      auto &data = dynamic_cast<QVFilterConcentrateLine &>(f).m_clData;
      data.UseDLength = 0;
      typeInto(d, 1360, "1.5");
      EXPECT_EQ(data.UseDLength, 1);
      EXPECT_DOUBLE_EQ(data.DisturbLength, 1.5);
      EXPECT_EQ(IsDlgButtonChecked(d, 1254), BST_CHECKED);
      SetFocus(GetDlgItem(d, IDOK));
      DialogShotCompare(d, "focus_line");
    }));

    // Speed lines: a count typed, the second arrangement clicked.
    emptyPage(p);
    EXPECT_TRUE(DriveLineFilter(p, QVFILTER_SPEED_LINE, 8, [](CPropertyFilterView &, QVFilterLineBase &f, HWND d) {
      auto &data = dynamic_cast<QVFilterStreamLine &>(f).m_slData;
      typeInto(d, 1256, "12");
      clickOn(d, 2308);
      EXPECT_EQ(data.LineCount, 12);
      EXPECT_EQ(data.ArrangeType, 2);
      DialogShotCompare(d, "speed_line");
    }));
  });
}

}  // namespace propertyshot_test
