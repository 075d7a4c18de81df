/*
 * Checks how the material dialog enables its buttons, pastes layers, opens its list popups and
 * answers clicks on the preview. Show points the palette at a material folder and hands back the
 * dialog, while Register first turns layers into such a folder. The tests then send commands or
 * call the dialog's methods, and compare the page's layers, its history, the colour slots or the
 * count of CItemLink(2, 1) with values taken beforehand. Materials are found by path, so a folder
 * must be written before Show is called on it.
 */
#include "app/dialogs/propertymaterialdlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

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
#include "core/tones/qvtonelayer.h"
#include "platform/win/windriver.h"

namespace propertymaterialdlg_test {

// Listens for as long as it is in scope and keeps the event types in order of arrival. It holds
// the app by reference, so it must go before the app does.
struct EventSpy : CEventHandler {
  explicit EventSpy(HostApp &app) : app(app) { app.AddEventHandler(this); }
  ~EventSpy() override { app.RemoveEventHandler(this); }
  void OnEvent(int type, intptr_t, void *) override { types.push_back(type); }
  HostApp &app;
  std::vector<int> types;
};

// A 1-bit halftone layer whose tone shows over area (the whole layer when null).
QVToneLayer *Halftone(PropertyPage &p, const char *name, const UCRect *area) {
  // The cast gives null both when no layer was added and when the layer is of another class, so
  // callers assert on the result.
  auto *tone = dynamic_cast<QVToneLayer *>(p.Add(QVKIND_TONE, 1, name));
  if (!tone) return nullptr;
  // This is a copy of the layer's tone; the settings below reach the layer only when
  // SetToneAndMask hands the copy back.
  QVTone dots = tone->GetTone();
  dots.SetToneType(QVTone::TONE_HALFTONE);
  dots.SetLine(42.5);
  dots.SetDensity(30);
  tone->SetToneAndMask(dots, 1, area);
  return tone;
}

// Turns the nonzero BOOL into exactly 1 so that it compares equal to the flags in the tests. A
// control that does not exist reads as 0.
int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

// Sets the item in the material view, opens the palette's material page and updates the view, in
// that order. The checks inside are EXPECTs and do not stop the test, so the caller still has to
// test the returned dialog for null.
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
    // The last three fields are the button states expected in edit mode 0; lists covers both the
    // layer list and the tone list. A layer material can be pasted, but it gets the lists only
    // with a folder kind on top: "flat" expects 1, 0, 0 and "folder" 1, 1, 0.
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
      // Edit mode 1 takes away paste and both lists but leaves the colour set button as it was.
      // For "folder", paste is expected as 1 && !0 = 1 in the first pass and 1 && !1 = 0 in the
      // second.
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
    // The last pass leaves the handler in mode 1.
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
    // Registration makes a folder of its own under the one it is given, here mt0001, and that
    // inner folder is the material to show.
    const UCFilePath layered = tree.Path("User/Material/reg/mt0001"), picture = tree.Path("User/Material/pic");

    CWPropertyMaterialDlg *d = Show(p, layered);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetLoaded(), 1);
    ASSERT_EQ(d->GetLayers().GetSize(), 1);
    EXPECT_EQ(d->GetLayers()[0]->GetName(), "Ink");
    const int layers = p.page->GetLayerCount(), items = p.History();
    // The first paste goes through the button's command and the second calls PasteLayers directly,
    // so the message route and the return value are both covered.
    SendMessageA(*d, WM_COMMAND, MAKEWPARAM(CWPropertyMaterialDlg::kPaste, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(*d, CWPropertyMaterialDlg::kPaste)));
    EXPECT_EQ(p.page->GetLayerCount(), layers + 1);
    EXPECT_EQ(p.History(), items + 1);
    // The dialog keeps its layers for the next paste.
    EXPECT_EQ(d->GetLayers().GetSize(), 1);
    EXPECT_EQ(d->PasteLayers(), 1);
    EXPECT_EQ(p.page->GetLayerCount(), layers + 2);
    // One undo step takes back the second paste alone: layers + 2 becomes layers + 1.
    p.handler->GetDoManager()->Undo(p.window->GetPageView(), 1);
    EXPECT_EQ(p.page->GetLayerCount(), layers + 1);

    // Another material drops them; coming back reads them anew.
    Show(p, picture);
    // d still comes from the first Show, so the palette has to keep one dialog and change the
    // material inside it.
    EXPECT_EQ(d->GetLoaded(), 0);
    EXPECT_EQ(d->GetLayers().GetSize(), 0);
    Show(p, layered);
    EXPECT_EQ(d->GetLoaded(), 1);
    EXPECT_EQ(d->GetLayers().GetSize(), 1);
  });
}

// A layer material registered from the page's layers, as its folder.
UCFilePath Register(MaterialTree &tree, std::initializer_list<QVLayer *> layers) {
  tree.Folder("User/Material/reg");
  QVLayerPtrArray source;
  for (QVLayer *l : layers) source.Add(l);
  MATERIALFOLDERINFO info;
  EXPECT_EQ(info.RegisterLayers(tree.Path("User/Material/reg"), source), MATERIAL_REGISTERED);
  UCFilePath folder;
  // The folder's name is settled during registration, so it is read back from info and not put
  // together here.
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
    // A tone pick raises this count, as the tone history test below shows; a colour pick must
    // leave it alone.
    const int before = CItemLink(2, 1).GetCount();
    HWND preview = GetDlgItem(*d, CWPropertyMaterialDlg::kPreview);
    POINT at{4, 4};
    // PickAt takes client coordinates, but the cursor and the injected button work in screen
    // coordinates. So at is converted, and PickAt gets the plain 4, 4.
    ClientToScreen(preview, &at);
    SetCursorPos(at.x, at.y);
    // PickAt follows the pointer while the button is held, so the press, the move and the release
    // are queued before it is called.
    winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, true, at); });
    winDriverQueuePolledInput([&] { SetCursorPos(at.x + 2, at.y + 2); });
    winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, false, POINT{at.x + 2, at.y + 2}); });
    d->PickAt(POINT{4, 4});
    // The queued lambdas refer to the local at, so none may stay behind once this scope ends.
    winDriverClearPolledInput();
    // The empty preview is white paper.
    EXPECT_EQ(slots.GetCurrentColor() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(CItemLink(2, 1).GetCount(), before);
  });
}

TEST_F(PropertyTest, TheListPopupsInsertTheChosenLayerOrItsTone) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *ink = p.Add(QVKIND_RASTER_V3, 8, "ink");
    QVToneLayer *dots = Halftone(p, "dots", nullptr);
    ASSERT_NE(dots, nullptr);
    p.MakeCurrent(ink);
    MaterialTree tree;
    // With ink on top and dots below it, the full list should have two entries and the tone list
    // one.
    const UCFilePath folder = Register(tree, {ink, dots});
    MATERIALFOLDERINFO info;
    // The material is read back first so that Write stores its other fields again along with the
    // changed kind. This has to happen before Show, since the list buttons depend on the stored
    // kind.
    ASSERT_EQ(info.ReadFromFolder(folder), 1);
    // The lists are for materials whose top layer is a folder.
    info.layerKind = QVKIND_FOLDER;
    info.Write();
    CWPropertyMaterialDlg *d = Show(p, folder);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(Enabled(*d, CWPropertyMaterialDlg::kLayerList), 1);
    ASSERT_EQ(Enabled(*d, CWPropertyMaterialDlg::kToneList), 1);
    int layers = p.page->GetLayerCount(), items = p.History();
    d->ShowListPopup(CWPropertyMaterialDlg::kLayerList);
    CWLayerListPopup *all = d->GetListPopup(CWPropertyMaterialDlg::kLayerList);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetList().GetCount(), 2);
    // A click gives the list the focus before it chooses.
    SetFocus(all->GetList());
    all->Choose(0);
    EXPECT_EQ(p.page->GetLayerCount(), layers + 1);
    EXPECT_EQ(p.History(), items + 1);
    // The list is made anew on each press.
    d->ShowListPopup(CWPropertyMaterialDlg::kLayerList);
    // The dialog owns the popup and has just replaced it, so it is fetched again and the pointer
    // in all is not used any more.
    ASSERT_NE(d->GetListPopup(CWPropertyMaterialDlg::kLayerList), nullptr);
    EXPECT_EQ(d->GetListPopup(CWPropertyMaterialDlg::kLayerList)->GetList().GetCount(), 2);

    // The tone list holds the tone layers below the top one; a choice adds a tone layer of that tone.
    layers = p.page->GetLayerCount();
    // Both counts are taken again because the first choice has already added a layer and a history
    // item.
    items = p.History();
    d->ShowListPopup(CWPropertyMaterialDlg::kToneList);
    CWLayerListPopup *tones = d->GetListPopup(CWPropertyMaterialDlg::kToneList);
    ASSERT_NE(tones, nullptr);
    ASSERT_EQ(tones->GetList().GetCount(), 1);
    SetFocus(tones->GetList());
    tones->Choose(0);
    ASSERT_EQ(p.page->GetLayerCount(), layers + 1);
    EXPECT_EQ(p.History(), items + 1);
    QVToneLayer *added = nullptr;
    for (int i = 0; i < p.page->GetLayerCount(); ++i) {
      QVLayer *l = p.page->GetLayer(i);
      // dots is on the page as well and is skipped by its pointer, so that the tone layer found is
      // the one the choice added.
      if (l != dots && l->GetLayerType() == QVKIND_TONE) added = dynamic_cast<QVToneLayer *>(l);
    }
    ASSERT_NE(added, nullptr);
    // These are the values Halftone set; they must come through registering, loading and choosing
    // unchanged.
    EXPECT_EQ(added->GetToneType(), QVTone::TONE_HALFTONE);
    EXPECT_DOUBLE_EQ(added->GetTone().GetLine(), 42.5);
    EXPECT_EQ(added->GetTone().GetDensity(), 30);
  });
}

// A click where the preview shows the material's tone takes that tone into the tone history; on the
// paper around it, colours. The preview fits the inked part of the layer.
TEST_F(PropertyTest, AClickOnTheShownTonePutsItIntoTheToneHistory) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *ink = p.Add(QVKIND_RASTER_V3, 8, "ink");
    p.MakeCurrent(ink);
    const int width = p.page->GetPageInfo()->GetWidthAsPixel();
    const UCRect rightHalf(width / 2, 0, width, p.page->GetPageInfo()->GetHeightAsPixel());
    // Points as fractions of the preview; the page is wider than high, so white bands lie above and below.
    struct Case {
      const UCRect *area;
      double x, y;
      int toned;
    } cases[] = {{nullptr, 0.5, 0.5, 1}, {nullptr, 0.5, 0.02, 0}, {&rightHalf, 0.25, 0.5, 1}};
    // With the tone over the whole layer, the centre hits it, while a point 2% down falls in the
    // upper white band. With the tone on the right half only, the preview shows just that half, so
    // x = 0.25 still hits the tone although it would miss on a view of the whole page.
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << (c.area != nullptr));
      MaterialTree tree;
      QVToneLayer *dots = Halftone(p, "dots", c.area);
      ASSERT_NE(dots, nullptr);
      CWPropertyMaterialDlg *d = Show(p, Register(tree, {dots}));
      ASSERT_NE(d, nullptr);
      ASSERT_EQ(d->GetLayers().GetSize(), 1);
      ASSERT_EQ(d->GetLayers()[0]->GetLayerType(), QVKIND_TONE);
      CAppColorSet &slots = *p.app.GetColorSlots();
      slots.SetCurrentSlot(0);
      slots.SetCurrentColor(0x123456);
      const int before = CItemLink(2, 1).GetCount();
      RECT client{};
      GetClientRect(GetDlgItem(*d, CWPropertyMaterialDlg::kPreview), &client);
      // Made after Show, so that events from showing the material are not recorded.
      EventSpy events(p.app);
      // No button input is queued here, so on the white band the click alone has to be enough to
      // set the colour.
      d->PickAt(POINT{static_cast<LONG>(client.right * c.x), static_cast<LONG>(client.bottom * c.y)});
      EXPECT_EQ(CItemLink(2, 1).GetCount(), before + c.toned);
      const std::vector<int> toneEvents{18, 16};
      // The search wants 18 directly followed by 16, but allows other events before and after the
      // pair.
      EXPECT_EQ(std::search(events.types.begin(), events.types.end(), toneEvents.begin(), toneEvents.end()) !=
                    events.types.end(),
                c.toned != 0);
      // A tone pick switches the current slot to 3, whereas a colour pick stays in slot 0. That is
      // why the colour is compared only in the case without a tone.
      EXPECT_EQ(slots.GetCurrentSlot(), c.toned ? 3 : 0);
      if (!c.toned) {
        EXPECT_EQ(slots.GetCurrentColor() & 0xFFFFFF, 0xFFFFFFu);
      }
      // The cases share one page, so each removes its tone layer before the next adds its own.
      p.page->DeleteLayer(dots, 1);
    }
  });
}

// An older layer in a layer material stays a placeholder until the first paste, which converts it for
// that paste and the ones after.
TEST_F(PropertyTest, PlaceholdersAreConvertedOnceForThePastes) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *ink = p.Add(QVKIND_RASTER_V3, 8, "ink");
    p.MakeCurrent(ink);
    // The test owns this layer and uses it only as a source for Register.
    std::unique_ptr<QVLayer> older(QVLayer::CreateLayer(QVKIND_VECTOR, 0xFFFFFFFFu, p.page, 0));
    ASSERT_TRUE(older);
    older->Create(40, 30, 8, 600, "Lines");
    MaterialTree tree;
    CWPropertyMaterialDlg *d = Show(p, Register(tree, {older.get(), ink}));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetLayers().GetSize(), 2);
    ASSERT_EQ(d->GetLayers()[0]->GetLayerType(), QVKIND_UNKNOWN);
    const auto kinds = [&] {
      std::vector<uint32_t> out;
      for (int i = 0; i < p.page->GetLayerCount(); ++i) out.push_back(p.page->GetLayer(i)->GetLayerType());
      return out;
    };
    const size_t start = kinds().size();
    ASSERT_EQ(d->PasteLayers(), 1);
    const QVLayerPtrArray &kept = d->GetLayers();
    // Only a lower bound is checked, as a converted placeholder may become more than one layer;
    // the sums below therefore use kept.GetSize() and not 2.
    ASSERT_GE(kept.GetSize(), 2);
    std::vector<QVLayer *> first;
    for (int i = 0; i < kept.GetSize(); ++i) {
      EXPECT_NE(kept[i]->GetLayerType(), QVKIND_UNKNOWN);
      first.push_back(kept[i]);
    }
    std::vector<uint32_t> after = kinds();
    EXPECT_EQ(after.size(), start + kept.GetSize());
    EXPECT_EQ(std::count(after.begin(), after.end(), QVKIND_UNKNOWN), 0);

    ASSERT_EQ(d->PasteLayers(), 1);
    std::vector<QVLayer *> second;
    for (int i = 0; i < d->GetLayers().GetSize(); ++i) second.push_back(d->GetLayers()[i]);
    // Comparing pointers and not contents shows that the second paste used the layers already
    // converted.
    EXPECT_EQ(second, first);
    // If two layers are kept, the page goes from start to start + 2 and then to start + 4.
    EXPECT_EQ(kinds().size(), start + 2 * kept.GetSize());
  });
}

}  // namespace propertymaterialdlg_test
