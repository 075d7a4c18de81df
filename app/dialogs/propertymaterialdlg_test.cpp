#include "app/dialogs/propertymaterialdlg.h"

#include <gtest/gtest.h>

#include "app/dialogs/layerlistpopup.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/palettes/propertytoneviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/windows/testsupport/storytest.h"
#include "app/shell/appcolorset.h"
#include "common/image/ucvoffscreen.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windriver.h"

namespace propertymaterialdlg_test {

int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

CWPropertyMaterialDlg *Show(PropertyPage &p, const UCFilePath &folder) {
  CPropertyMaterialView &v = *p.palette->GetMaterialView();
  CBrowseItem item(folder);
  EXPECT_TRUE(item.IsMaterial());
  v.SetItem(item, 0);
  EXPECT_TRUE(p.Click(PROPERTY_MATERIAL));
  v.Update();
  auto *d = static_cast<CWPropertyMaterialDlg *>(v.GetMaterialDialog());
  EXPECT_TRUE(d && d->IsValid() && IsWindowVisible(*d));
  return d;
}

TEST_F(PropertyTest, TheMaterialsKindDecidesItsButtons) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    p.MakeCurrent(p.Add(QVKIND_RASTER_V3));
    MaterialTree tree;
    struct Case {
      const char *folder;
      uint16_t kind;
      uint32_t topLayer;
      int paste, lists, colours;
    } cases[] = {
        {"User/Material/pic", MATERIAL_KIND_IMAGE, 0, 0, 0, 0},
        {"User/Material/page", MATERIAL_KIND_PAGE_FILE, 0, 0, 0, 0},
        {"User/Material/flat", MATERIAL_KIND_LAYER_SET, QVKIND_RASTER_V3, 1, 0, 0},
        {"User/Material/folder", MATERIAL_KIND_LAYER_SET, QVKIND_FOLDER, 1, 1, 0},
        {"User/Material/frames", MATERIAL_KIND_LAYER, QVKIND_FRAME_FOLDER, 1, 1, 0},
        {"User/Material/colours", MATERIAL_KIND_COLOR_SET, 0, 0, 0, 1},
        {"User/Material/tool", MATERIAL_KIND_TOOL, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
      tree.Material(c.folder, c.kind, "M", "main.bin", c.topLayer);
      tree.File(std::string(c.folder) + "/main.bin");
      for (int mode : {0, 1}) {
        p.handler->SetEditMode(mode);
        CWPropertyMaterialDlg *d = Show(p, tree.Path(c.folder));
        ASSERT_NE(d, nullptr);
        d->Refresh();
        EXPECT_EQ(Enabled(*d, CWPropertyMaterialDlg::kPaste), c.paste && !mode) << c.folder << " " << mode;
        EXPECT_EQ(Enabled(*d, CWPropertyMaterialDlg::kLayerList), c.lists && !mode) << c.folder << " " << mode;
        EXPECT_EQ(Enabled(*d, CWPropertyMaterialDlg::kToneList), c.lists && !mode) << c.folder << " " << mode;
        EXPECT_EQ(Enabled(*d, CWPropertyMaterialDlg::kColorSet), c.colours) << c.folder;
        char name[32] = {};
        GetDlgItemTextA(*d, CWPropertyMaterialDlg::kName, name, sizeof name);
        EXPECT_STREQ(name, "M");
      }
    }
    p.handler->SetEditMode(0);
  });
}

TEST_F(PropertyTest, AMaterialsLayersPasteAsOneStepAndReloadForAnotherMaterial) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *ink = p.Add(QVKIND_RASTER_V3, 8, "Ink");
    p.MakeCurrent(ink);
    MaterialTree tree;
    tree.Folder("User/Material/reg");
    QVLayerPtrArray source;
    source.Add(ink);
    MATERIALFOLDERINFO info;
    ASSERT_EQ(info.RegisterLayers(tree.Path("User/Material/reg"), source), MATERIAL_REGISTERED);
    tree.Material("User/Material/pic", MATERIAL_KIND_IMAGE, "Pic", "pic.png");
    const UCFilePath layered = tree.Path("User/Material/reg/mt0001"), picture = tree.Path("User/Material/pic");

    CWPropertyMaterialDlg *d = Show(p, layered);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetLoaded(), 1);
    ASSERT_EQ(d->GetLayers().GetSize(), 1);
    EXPECT_EQ(d->GetLayers()[0]->GetName(), "Ink");
    const int layers = p.page->GetLayerCount(), items = p.History();
    SendMessageA(*d, WM_COMMAND, MAKEWPARAM(CWPropertyMaterialDlg::kPaste, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(*d, CWPropertyMaterialDlg::kPaste)));
    EXPECT_EQ(p.page->GetLayerCount(), layers + 1);
    EXPECT_EQ(p.History(), items + 1);
    // The dialog keeps its layers for the next paste.
    EXPECT_EQ(d->GetLayers().GetSize(), 1);
    EXPECT_EQ(d->PasteLayers(), 1);
    EXPECT_EQ(p.page->GetLayerCount(), layers + 2);
    p.handler->GetDoManager()->Undo(p.window->GetPageView(), 1);
    EXPECT_EQ(p.page->GetLayerCount(), layers + 1);

    // Another material drops them; coming back reads them anew.
    Show(p, picture);
    EXPECT_EQ(d->GetLoaded(), 0);
    EXPECT_EQ(d->GetLayers().GetSize(), 0);
    Show(p, layered);
    EXPECT_EQ(d->GetLoaded(), 1);
    EXPECT_EQ(d->GetLayers().GetSize(), 1);
  });
}

// A layer material registered from the page's layers, as its folder. (Tone layers come back from such a
// material as raster layers, so the tone picks and the tone list are not tried here.)
UCFilePath Register(MaterialTree &tree, std::initializer_list<QVLayer *> layers) {
  tree.Folder("User/Material/reg");
  QVLayerPtrArray source;
  for (QVLayer *l : layers) source.Add(l);
  MATERIALFOLDERINFO info;
  EXPECT_EQ(info.RegisterLayers(tree.Path("User/Material/reg"), source), MATERIAL_REGISTERED);
  UCFilePath folder;
  info.GetFolderPath(folder);
  return folder;
}

TEST_F(PropertyTest, AClickBesideTheTonesPicksColoursWhileHeld) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *ink = p.Add(QVKIND_RASTER_V3, 8, "ink");
    p.MakeCurrent(ink);
    MaterialTree tree;
    CWPropertyMaterialDlg *d = Show(p, Register(tree, {ink}));
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->GetPreviewImage(), nullptr);
    CAppColorSet &slots = *p.app.GetColorSlots();
    slots.SetCurrentSlot(0);
    slots.SetCurrentColor(0x123456);
    const int before = CItemLink(2, 1).GetCount();
    HWND preview = GetDlgItem(*d, CWPropertyMaterialDlg::kPreview);
    POINT at{4, 4};
    ClientToScreen(preview, &at);
    SetCursorPos(at.x, at.y);
    winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, true, at); });
    winDriverQueuePolledInput([&] { SetCursorPos(at.x + 2, at.y + 2); });
    winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, false, POINT{at.x + 2, at.y + 2}); });
    d->PickAt(POINT{4, 4});
    winDriverClearPolledInput();
    // The empty preview is white paper.
    EXPECT_EQ(slots.GetCurrentColor() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(CItemLink(2, 1).GetCount(), before);
  });
}

TEST_F(PropertyTest, TheLayerListPopupInsertsTheChosenLayer) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *ink = p.Add(QVKIND_RASTER_V3, 8, "ink");
    QVLayer *tone = p.Add(QVKIND_TONE, 8, "dots");
    p.MakeCurrent(ink);
    MaterialTree tree;
    const UCFilePath folder = Register(tree, {ink, tone});
    MATERIALFOLDERINFO info;
    ASSERT_EQ(info.ReadFromFolder(folder), 1);
    // The lists are for materials whose top layer is a folder.
    info.layerKind = QVKIND_FOLDER;
    info.Write();
    CWPropertyMaterialDlg *d = Show(p, folder);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(Enabled(*d, CWPropertyMaterialDlg::kLayerList), 1);
    const int layers = p.page->GetLayerCount(), items = p.History();
    d->ShowListPopup(CWPropertyMaterialDlg::kLayerList);
    CWLayerListPopup *all = d->GetListPopup(CWPropertyMaterialDlg::kLayerList);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetList().GetCount(), 2);
    all->Choose(0);
    EXPECT_EQ(p.page->GetLayerCount(), layers + 1);
    EXPECT_EQ(p.History(), items + 1);
    // The list is made anew on each press.
    d->ShowListPopup(CWPropertyMaterialDlg::kLayerList);
    ASSERT_NE(d->GetListPopup(CWPropertyMaterialDlg::kLayerList), nullptr);
    EXPECT_EQ(d->GetListPopup(CWPropertyMaterialDlg::kLayerList)->GetList().GetCount(), 2);
  });
}

}  // namespace propertymaterialdlg_test
