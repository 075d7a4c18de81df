// A running application with one page window and the property palette beside it, for the tests of the
// palette and its views: layers are added to the page and the palette is updated as the program does.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "app/controls/tabctrl.h"
#include "app/history/domanager.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/testsupport/apphost.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedlgdata.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "platform/win/dialog/windialog.h"

struct PropertyPage {
  // A page of width x height pixels at 600 dpi.
  explicit PropertyPage(HostApp &app, int width = 64, int height = 48) : app(app) {
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(600);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(width, 0, 600), UCLength(height, 0, 600));
    window = new CPageWindowObject;
    EXPECT_EQ(window->New(&info), 1);
    page = window->GetPageDocument();
    handler = window->GetPageDocHandler();
    while (page->GetLayerCount() > 0) page->DeleteLayer(page->GetLayer(0), 1);
    palette = new CPropertyPalette;
    const RECT r{500, 100, 700, 300};
    palette->Create(app.frame, &r);
    app.AddPalette(palette);
  }
  ~PropertyPage() {
    // A view that holds the tool mode would keep the program from quitting.
    palette->SelectViewByKind(0);
    if (window) window->DeleteWindow();
  }
  QVLayer *Add(uint32_t kind, int bits = 8, const char *name = "layer", int indent = 0) {
    QVLayer *l = page->CreateNewLayer(0, 0, bits, 600, name, kind, 0);
    if (!l) return nullptr;
    l->SetPaletteIndent(indent);
    page->InsertLayer(l, -1, 0);
    return l;
  }
  void MakeCurrent(QVLayer *l) {
    page->GetLayerArray()->SetCurrentLayer(l, 0, 1);
    palette->Update(0, nullptr);
  }
  int History() { return handler->GetDoManager()->GetCount(); }
  // The lower tabs' titles, in order.
  std::vector<std::string> LowerTitles() {
    std::vector<std::string> out;
    CTabCtrl *strip = palette->GetLowerStrip();
    for (int i = 0; strip && i < strip->GetTabCount(); ++i) out.emplace_back(static_cast<const char *>(strip->GetTab(i).text));
    return out;
  }
  std::vector<int> Listed() {
    std::vector<int> out;
    for (int i = 0; i < palette->GetViewKinds().GetSize(); ++i) out.push_back(palette->GetViewKinds()[i]);
    return out;
  }
  // A click on the tab of the kind, as the strip sends it: 1 when the tab was chosen.
  int Click(int32_t kind) {
    const int lower = palette->LowerIndexOfKind(kind);
    const int strip = lower >= 0 ? CPropertyPalette::kLowerStrip : CPropertyPalette::kUpperStrip;
    const int index = lower >= 0 ? lower : palette->UpperIndexOfKind(kind);
    if (index < 0) return 0;
    if (!palette->OnTabChanging(strip, index)) return 0;
    CTabCtrl *tabs = lower >= 0 ? palette->GetLowerStrip() : palette->GetUpperStrip();
    if (tabs->GetCurSel() == index) return 1;
    tabs->SetCurSel(index, 1);
    return 1;
  }

  HostApp &app;
  CPageWindow *window = nullptr;
  QVPageDocument *page = nullptr;
  CPageDocHandler *handler = nullptr;
  CPropertyPalette *palette = nullptr;
};

class PropertyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winDriverClearMessageBoxes();
    winDriverClearDialogScripts();
  }
  void Run(std::function<void(PropertyPage &)> body, int width = 64, int height = 48) {
    HostApp app;
    bool ran = false;
    app.body = [&](HostApp &a) {
      ran = true;
      PropertyPage p(a, width, height);
      body(p);
    };
    RunApplication(app);
    ASSERT_TRUE(ran);
  }
  ShellHome home;
};
