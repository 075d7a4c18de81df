// The property palette's placement tabs over placements of a real imported image, one after another:
// a placement ends on the page (Enter), which the template tab never hears of.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/dialogs/readimagedlgs.h"
#include "app/palettes/propertypageviews.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertyselectviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/view/readimageinfo.h"
#include "app/view/transform.h"
#include "app/windows/testsupport/storytest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

namespace placementtabs_test {

UCVOffscreen *Black(int w, int h) {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(32);
  image->Create(ucGetVirtualMemory(), w, h, 600);
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      image->MoveCursor(x, y);
      image->Set32BitColor(0xFF000000u);
    }
  return image;
}

// File, Import of a picture, as the command starts it: its work layer current, the layer tab shown.
void Import(PropertyPage &p) {
  ASSERT_EQ(p.handler->ImportImage(p.window->GetPageView(), 0, Black(60, 40), "black", nullptr), 1);
  ASSERT_NE(p.handler->GetReadImageInfo(), nullptr);
  ASSERT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_LAYER);
}

// Enter on the page.
void Enter(PropertyPage &p) {
  SendMessageA(*p.window->GetPageView(), WM_KEYDOWN, VK_RETURN, 0);
  SendMessageA(*p.window->GetPageView(), WM_KEYUP, VK_RETURN, 0);
  ASSERT_EQ(p.handler->GetReadImageInfo(), nullptr) << "Enter did not end the placement";
}

// The white check box of the template tab's form ticked, as a click does: an edit of the placement.
void TickWhite(PropertyPage &p) {
  CWPropertyTemplateDlg *dialog = p.palette->GetTemplateView()->GetDialog();
  ASSERT_NE(dialog, nullptr);
  HWND page = dialog->GetLayerPage();
  const int checked = IsDlgButtonChecked(page, CWPropertyReadLayerDlg::kWhiteCheck) == BST_CHECKED;
  CheckDlgButton(page, CWPropertyReadLayerDlg::kWhiteCheck, checked ? BST_UNCHECKED : BST_CHECKED);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(CWPropertyReadLayerDlg::kWhiteCheck, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(page, CWPropertyReadLayerDlg::kWhiteCheck)));
  ASSERT_EQ(p.palette->GetTemplateView()->HasChanges(), 1);
}

TEST_F(PropertyTest, TheTemplateTabOfTheNextPlacementAsksNothingAndShowsItsOwnWorkLayer) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    p.MakeCurrent(p.Add(QVKIND_RASTER_V3));
    // The earlier placement: its template tab edited, then ended on the page.
    Import(p);
    ASSERT_TRUE(p.Click(PROPERTY_TEMPLATE));
    TickWhite(p);
    Enter(p);
    // The next one: its template tab, answered as the person would if asked.
    Import(p);
    QVLayer *work = p.page->GetCurrentLayer();
    CPropertyTemplateView &view = *p.palette->GetTemplateView();
    EXPECT_EQ(view.HasChanges(), 0) << "the earlier placement's edit is still counted";
    for (const int answer : {IDCANCEL, IDNO}) {
      winDriverClearMessageBoxes();
      winDriverAnswerMessageBox("", answer);
      if (p.Click(PROPERTY_TEMPLATE)) break;
    }
    EXPECT_TRUE(winDriverMessageBoxes().empty()) << "asked although nothing was changed";
    ASSERT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_TEMPLATE);
    EXPECT_EQ(view.GetTarget(), work) << "the tab shows another placement's work layer";
    // The placement goes on, and ends as it began: on the page.
    ASSERT_NE(p.handler->GetReadImageInfo(), nullptr);
    Enter(p);
    EXPECT_EQ(view.GetTarget(), nullptr);
    EXPECT_EQ(view.HasChanges(), 0);
    EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_LAYER);
    // Nor does leaving an unchanged placement ask, from either placement tab: it runs on from the layer
    // tab, shows again on its own tab, and ends on the page.
    for (const int32_t kind : {PROPERTY_TEMPLATE, PROPERTY_TRANSFORM}) {
      Import(p);
      ASSERT_TRUE(p.Click(kind)) << kind;
      winDriverClearMessageBoxes();
      EXPECT_TRUE(p.Click(PROPERTY_LAYER)) << kind;
      EXPECT_TRUE(winDriverMessageBoxes().empty()) << kind << ": asked although nothing was changed";
      EXPECT_NE(p.handler->GetReadImageInfo(), nullptr) << kind << ": dropped";
      EXPECT_TRUE(p.Click(kind)) << kind;
      EXPECT_TRUE(winDriverMessageBoxes().empty()) << kind << ": coming back asked";
      Enter(p);
    }
    // A frame moved on the page asks also from the Template tab, its own tab never shown.
    Import(p);
    ASSERT_TRUE(p.Click(PROPERTY_TEMPLATE));
    p.handler->GetTransform()->MoveBy(7, 5);
    p.handler->GetTransform()->RecordHistory(1, 0);
    winDriverClearMessageBoxes();
    winDriverAnswerMessageBox("", IDCANCEL);
    EXPECT_FALSE(p.Click(PROPERTY_LAYER));
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u) << "leaving a moved placement did not ask";
    EXPECT_NE(p.handler->GetReadImageInfo(), nullptr) << "the moved placement was dropped";
    Enter(p);
    // A frame moved does ask: Cancel stays, No drops the placement.
    Import(p);
    ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
    p.handler->GetTransform()->MoveBy(7, 5);
    p.handler->GetTransform()->RecordHistory(1, 0);
    for (const int answer : {IDCANCEL, IDNO}) {
      winDriverClearMessageBoxes();
      winDriverAnswerMessageBox("", answer);
      EXPECT_EQ(p.Click(PROPERTY_LAYER), answer == IDNO) << answer;
      ASSERT_EQ(winDriverMessageBoxes().size(), 1u) << answer;
      // The question says that No throws the picture away.
      EXPECT_NE(winDriverMessageBoxes()[0].text.find("No discards the picture"), std::string::npos)
          << winDriverMessageBoxes()[0].text;
      EXPECT_EQ(p.handler->GetReadImageInfo() != nullptr, answer == IDCANCEL) << answer;
    }
  });
}

TEST_F(PropertyTest, TheLayersTheTemplateTabHidShowAgainHoweverThePlacementEnds) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *below = p.Add(QVKIND_RASTER_V3, 8, "below");
    p.MakeCurrent(below);
    p.palette->SetShowImage(0);
    struct Way {
      const char *name;
      std::function<void(PropertyPage &)> end;
    } ways[] = {
        {"Enter on the page", [](PropertyPage &q) { Enter(q); }},
        {"the tab's own cancel", [](PropertyPage &q) { q.palette->GetTemplateView()->Cancel(); }},
        // Left unchanged, the placement runs on: the page shows its layers meanwhile, and its image
        // alone again once the tab is back.
        {"the layer tab, the Template tab again and Enter",
         [below](PropertyPage &q) {
           EXPECT_TRUE(q.Click(PROPERTY_LAYER));
           EXPECT_EQ(below->IsVisibility(), 1) << "the other layers stayed hidden on the layer tab";
           EXPECT_TRUE(q.Click(PROPERTY_TEMPLATE));
           EXPECT_EQ(below->IsVisibility(), 0) << "the other layers showed back on the Template tab";
           Enter(q);
         }},
    };
    for (const Way &w : ways) {
      Import(p);
      ASSERT_TRUE(p.Click(PROPERTY_TEMPLATE)) << w.name;
      ASSERT_EQ(below->IsVisibility(), 0) << w.name << ": the other layers showed while placing";
      w.end(p);
      // The palette refreshes as after any change.
      p.palette->Update(0, nullptr);
      EXPECT_EQ(p.handler->GetReadImageInfo(), nullptr) << w.name;
      EXPECT_EQ(below->IsVisibility(), 1) << w.name << ": the layer stayed hidden";
    }
    p.palette->SetShowImage(1);
  });
}

TEST_F(PropertyTest, ThePlacementTabsLetGoOfAPageWhoseWindowClosed) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    p.MakeCurrent(p.Add(QVKIND_RASTER_V3));
    Import(p);
    ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
    ASSERT_TRUE(p.Click(PROPERTY_TEMPLATE));
    TickWhite(p);
    CPropertyTransformView &transform = *p.palette->GetTransformView();
    CPropertyTemplateView &layout = *p.palette->GetTemplateView();
    ASSERT_EQ(transform.GetHandler(), p.handler);
    // Closing the window drops the placement; the views hear nothing of it.
    p.window->DeleteWindow();
    p.window = nullptr;
    p.palette->Update(0, nullptr);
    EXPECT_EQ(transform.GetHandler(), nullptr) << "the transform tab keeps the closed page";
    EXPECT_EQ(layout.GetTarget(), nullptr) << "the template tab keeps the closed page's work layer";
    EXPECT_EQ(layout.HasChanges(), 0);
    // Ending them now touches nothing of the closed page.
    transform.Cancel();
    layout.Cancel();
    EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_LAYER);
  });
}

}  // namespace placementtabs_test
