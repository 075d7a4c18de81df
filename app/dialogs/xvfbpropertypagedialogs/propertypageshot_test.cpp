// The property palette's grid, crop-mark and template dialogs and the read image's filter page on a
// virtual X server in a running application, driven with injected clicks and keys; each face compared
// with its golden picture drawn with the fixture font. Runs in its own process, as the display is chosen
// before the first window.
#include <gtest/gtest.h>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/propertygriddlg.h"
#include "app/dialogs/readimagedlgs.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/palettes/propertypageviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/view/readimageinfo.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/layers/qvgridlayer.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace propertypageshot_test {

using namespace pagedialogtest;

TEST(PropertyPageDialogsOnScreen, GridCropMarksTemplateAndFilterPageAreDrivenAndCaptured) {
  QvTestXServer x;
  if (!DialogShotScreen(x, 1024, 768)) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();

  runIn([](HostApp &app) {
    PropertyPage p(app);
    p.page->GetPageInfo()->SetUnit(2);

    // The grid: the centre radio clicked, 6 divisions typed, Enter commits one step.
    auto *grid = dynamic_cast<QVGridLayer *>(p.Add(QVKIND_GRID, 8, "Grid"));
    ASSERT_NE(grid, nullptr);
    p.MakeCurrent(grid);
    ASSERT_TRUE(p.Click(PROPERTY_GRID));
    auto *g = static_cast<CWPropertyGridDlg *>(p.palette->GetGridView()->GetDialog());
    ASSERT_TRUE(g && g->IsValid());
    DialogShotClick(*g, GetDlgItem(*g, CWPropertyGridDlg::kOriginCentre));
    DialogShotType(*g, GetDlgItem(*g, CWPropertyGridDlg::kDivisions), "6");
    DialogShotCompare(*g, "grid");
    QVGridLayer::_GRIDINFO info;
    grid->GetGridInfo(info);
    EXPECT_EQ(info.divisions, 6);
    EXPECT_DOUBLE_EQ(info.originX.GetAs(2), p.page->GetPageInfo()->GetWidth().GetAs(2) / 2);
    const int items = p.History();
    DialogShotKey(*g, VK_RETURN);
    EXPECT_EQ(p.History(), items + 1);

    // The crop marks of a spread: the merge switch ticked enables the ditch; Escape puts it back.
    QVPageInfo &page = *p.page->GetPageInfo();
    page.SetPageSize(UCLength(257, 2, 600), UCLength(364, 2, 600));
    page.SetTombowWidth(UCLength(182, 2, 600));
    page.SetTombowHeight(UCLength(257, 2, 600));
    page.SetStructure(0, 0);
    page.SetTombowMerge(0, UCLength(0, 2, 600));
    p.MakeCurrent(p.Add(QVKIND_TOMBOW, 8, "Crop Marks"));
    ASSERT_TRUE(p.Click(PROPERTY_TOMBOW));
    auto *t = static_cast<CWPropertyTombowDlg *>(p.palette->GetTombowView()->GetDialog());
    ASSERT_TRUE(t && t->IsValid());
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(*t, CWPropertyTombowDlg::kDitch)));
    DialogShotClick(*t, GetDlgItem(*t, CWPropertyTombowDlg::kMerge));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(*t, CWPropertyTombowDlg::kDitch)));
    EXPECT_EQ(page.GetTombowMergeSwitch(), 1);
    DialogShotCompare(*t, "crop_marks");
    SetFocus(GetDlgItem(*t, CWPropertyTombowDlg::kMerge));
    DialogShotKey(*t, VK_ESCAPE);
    EXPECT_EQ(page.GetTombowMergeSwitch(), 0);

    // An image being read as a 2-bit raster layer: its white switch clicked off.
    p.MakeCurrent(p.Add(QVKIND_TEMPLATE, 8, "template"));
    auto *reading = new CReadImageInfo;
    reading->targetName = "scan";
    reading->targetKind = 5;
    reading->targetBitCount = 2;
    reading->targetResolution = 600;
    reading->conversionChoice = 100;
    p.handler->SetReadImageInfo(reading);
    p.palette->Update(0, nullptr);
    ASSERT_TRUE(p.Click(PROPERTY_TEMPLATE));
    CPropertyTemplateView &v = *p.palette->GetTemplateView();
    v.Update();
    CWPropertyTemplateDlg *d = v.GetDialog();
    ASSERT_TRUE(d && d->IsValid());
    HWND white = GetDlgItem(d->GetLayerPage(), CWPropertyReadLayerDlg::kWhiteCheck);
    EXPECT_TRUE(IsWindowEnabled(white));
    DialogShotClick(*d, white);
    EXPECT_EQ(reading->transparentWhite, 0);
    DialogShotCompare(*d, "template");

    // The filter page in a host of its own: posterize chosen in the first row with the keyboard, its
    // settings opened and 5 levels typed and taken.
    UCTestFolder settings;
    const UCFilePath root = settings.PathOf();
    CFilterDlgData::SetDefaultRoot(&root);
    NoticeParent host(460, 200);
    SetWindowPos(host.hwnd, HWND_TOPMOST, 20, 540, 460, 200, SWP_SHOWWINDOW);
    CWPropertyReadFilterDlg filters;
    ASSERT_TRUE(filters.Create(static_cast<UCWMessageLoop *>(nullptr), host.hwnd));
    ShowWindow(filters, SW_SHOW);
    filters.SetTarget(p.handler, p.window);
    HWND list = GetDlgItem(filters, 1499);
    SetFocus(list);
    for (int i = 0; i < 4; ++i) DialogShotKey(filters, VK_DOWN);
    EXPECT_EQ(filters.GetKind(0), CWPropertyReadFilterDlg::KIND_POSTERIZE);
    winDriverOnDialog("#1145", [](HWND s) {
      DialogShotType(s, GetDlgItem(s, 2188), "5");
      DialogShotClick(s, GetDlgItem(s, IDOK));
    });
    DialogShotClick(filters, GetDlgItem(filters, 1500));
    winDriverClearDialogScripts();
    int32_t kind = 0;
    QVLayerFilterData slot;
    reading->GetFilterData(0, kind, slot);
    EXPECT_EQ(kind, CWPropertyReadFilterDlg::KIND_POSTERIZE);
    EXPECT_EQ(slot.posterize, 5);
    DialogShotCompare(filters, "read_filter");
    filters.Destroy();
    CFilterDlgData::SetDefaultRoot(nullptr);
    p.handler->SetReadImageInfo(nullptr);
  });
}

}  // namespace propertypageshot_test
