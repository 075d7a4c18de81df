/*
 * Drives the layer page, the filter page, the palette's template dialog and two filter dialogs
 * with window messages and checks the CReadImageInfo they edit. Reading gives the handler a new
 * info, SetTarget binds a page to it, and Choose and ClickItem play the user. The info's
 * imageUpdates counter tells a change that derived the image from one that did not. Scripts for
 * modal dialogs must be registered before the dialog opens, because the opening call returns only
 * after the script has posted a button.
 */
#include "app/dialogs/readimagedlgs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/filteradjustdlgs.h"
#include "app/palettes/propertypageviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/view/readimageinfo.h"
#include "app/windows/testsupport/storytest.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/win/dialog/windialog.h"

namespace readimagedlgs_test {

// A control that does not exist reads as 0 too, since IsWindowEnabled fails on a null handle.
int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

// Sends only the notification: the check state does not flip, so callers set it first with
// CheckDlgItem, and the message arrives even when the button is disabled.
void ClickItem(HWND d, int id) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// CB_SETCURSEL raises no CBN_SELCHANGE of its own, so the notification is sent by hand.
void Choose(HWND d, int id, int index) {
  SendDlgItemMessageA(d, id, CB_SETCURSEL, index, 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// No test deletes the info; each ends its use by giving the handler another one or null.
CReadImageInfo *Reading(PropertyPage &p) {
  auto *info = new CReadImageInfo;
  info->targetName = "picture";
  info->targetKind = 5;
  info->targetBitCount = 8;
  info->targetResolution = 600;
  p.handler->SetReadImageInfo(info);
  return info;
}

// The last four columns are what SetTarget alone must write. At 2 bits the white setting is kept
// as it was (0 stays 0, 1 stays 1); for kind 5 at other depths it is overwritten, as in the first
// row, where 1 becomes 0. A conversion without a source copy derives nothing: the row with choice
// 2 expects 0 updates, while the 2049 row needs no conversion and expects 1.
TEST_F(PropertyTest, TheLayerPageWritesTheConversionByKindAndDepth) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    std::unique_ptr<UCVOffscreen> copy(UCVOffscreen::CreateOffscreen(8));
    struct Case {
      uint32_t word;
      int bits, choice, white, hasCopy;
      int mode, transparent, whiteEnabled, derived;
    } cases[] = {
        {5, 32, 0, 1, 1, CReadImageInfo::CONVERT_NONE, 0, 0, 1},
        {5, 8, 1, 0, 1, CReadImageInfo::CONVERT_THRESHOLD, 1, 0, 1},
        {5, 8, 2, 0, 0, CReadImageInfo::CONVERT_TONE, 1, 0, 0},
        {5, 2, 100, 0, 1, CReadImageInfo::CONVERT_THRESHOLD, 0, 1, 1},
        {5, 2, 101, 1, 1, CReadImageInfo::CONVERT_TONE, 1, 1, 1},
        {5, 1, 100, 0, 1, CReadImageInfo::CONVERT_THRESHOLD, 1, 0, 1},
        {2049, 8, 0, 1, 0, CReadImageInfo::CONVERT_NONE, 1, 0, 1},
    };
    for (const Case &c : cases) {
      CReadImageInfo *info = Reading(p);
      info->targetKind = c.word;
      info->targetBitCount = c.bits;
      info->conversionChoice = c.choice;
      info->transparentWhite = c.white;
      info->threshold = 90;
      // A bare pointer: copy is declared outside the loop so that it outlives the cases using it.
      info->sourceCopy = c.hasCopy ? copy.get() : nullptr;
      CWPropertyReadLayerDlg page;
      ASSERT_TRUE(page.Create(static_cast<UCWMessageLoop *>(nullptr), *p.palette));
      page.SetTarget(p.handler, p.window);
      ASSERT_TRUE(page.GetPane() && page.GetPane()->IsValid());
      EXPECT_EQ(info->conversionMode, c.mode) << c.word << " " << c.bits << " " << c.choice;
      EXPECT_EQ(info->transparentWhite, c.transparent) << c.word << " " << c.bits << " " << c.choice;
      EXPECT_EQ(Enabled(page, CWPropertyReadLayerDlg::kWhiteCheck), c.whiteEnabled) << c.word << " " << c.bits;
      EXPECT_EQ(info->imageUpdates, c.derived) << c.word << " " << c.bits << " " << c.choice;
      // Showing the image already writes its conversion, so the page counts as changed before any
      // input.
      EXPECT_EQ(page.GetChanged(), 1);
      // Choosing the threshold conversion must keep the image's own threshold of 90.
      if (c.word == 5 && c.bits == 8 && c.choice == 1) {
        EXPECT_EQ(info->threshold, 90);
      }

      // The check box: its state only at 2 bits.
      CheckDlgItem(page, CWPropertyReadLayerDlg::kWhiteCheck, 0);
      ClickItem(page, CWPropertyReadLayerDlg::kWhiteCheck);
      // The box is cleared, yet kind 5 at 1, 8 or 32 bits ends at 1; the 32-bit row even goes from
      // 0 to 1. The 2-bit rows follow the box to 0, and kind 2049 ends at 0 as well.
      EXPECT_EQ(info->transparentWhite, c.word == 5 && c.bits != 2 ? 1 : 0) << c.word << " " << c.bits;
      page.Destroy();
    }
    p.handler->SetReadImageInfo(nullptr);
  });
}

// The line and tone choice makes the placement a layout and back, with the conversion it showed before;
// a template read or placed again cannot become one.
TEST_F(PropertyTest, TheLineAndToneChoiceMakesTheImageALayoutAndBack) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    for (int edited : {0, 1}) {
      CReadImageInfo *info = Reading(p);
      info->targetBitCount = 2;
      info->conversionChoice = 100;
      READIMAGETEMPLATE read{"template"};
      if (edited) info->templateInfo = &read;
      CWPropertyReadLayerDlg page;
      ASSERT_TRUE(page.Create(static_cast<UCWMessageLoop *>(nullptr), *p.palette));
      page.SetTarget(p.handler, p.window);
      EXPECT_EQ(Enabled(page, CWPropertyReadLayerDlg::kLayoutCheck), edited ? 0 : 1);
      EXPECT_EQ(DlgItemChecked(page, CWPropertyReadLayerDlg::kLayoutCheck), 0);
      if (edited) {
        page.Destroy();
        continue;
      }
      EXPECT_EQ(info->conversionMode, CReadImageInfo::CONVERT_THRESHOLD);
      // SetTarget has derived the image already, so the click is measured against this count.
      const int updates = info->imageUpdates;
      CheckDlgItem(page, CWPropertyReadLayerDlg::kLayoutCheck, 1);
      ClickItem(page, CWPropertyReadLayerDlg::kLayoutCheck);
      EXPECT_TRUE(info->IsLayoutKind());
      EXPECT_EQ(info->conversionMode, CReadImageInfo::CONVERT_NONE) << "a layout previews no depth of its own";
      EXPECT_EQ(info->imageUpdates, updates + 1);
      // At 2 bits the box would be enabled; the layout overrides that.
      EXPECT_EQ(Enabled(page, CWPropertyReadLayerDlg::kWhiteCheck), 0);
      // Shown again, the page keeps the layout and does not derive the depth's conversion over it.
      page.SetTarget(p.handler, p.window);
      EXPECT_EQ(DlgItemChecked(page, CWPropertyReadLayerDlg::kLayoutCheck), 1);
      EXPECT_EQ(info->conversionMode, CReadImageInfo::CONVERT_NONE);
      CheckDlgItem(page, CWPropertyReadLayerDlg::kLayoutCheck, 0);
      ClickItem(page, CWPropertyReadLayerDlg::kLayoutCheck);
      EXPECT_EQ(info->kind, CReadImageInfo::KIND_IMAGE_FILE);
      // Choice 100 survived in the info while the layout was on, so at 2 bits it yields the
      // threshold conversion again.
      EXPECT_EQ(info->conversionMode, CReadImageInfo::CONVERT_THRESHOLD);
      EXPECT_EQ(Enabled(page, CWPropertyReadLayerDlg::kWhiteCheck), 1);
      page.Destroy();
    }
    p.handler->SetReadImageInfo(nullptr);
  });
}

TEST_F(PropertyTest, ATemplateReadIsReadOnlyAndAnEmptyNameCannotLeave) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    CWPropertyReadLayerDlg page;
    ASSERT_TRUE(page.Create(static_cast<UCWMessageLoop *>(nullptr), *p.palette));
    page.SetTarget(p.handler, p.window);
    EXPECT_EQ(page.CanLeave(), 1);  // nothing being read

    CReadImageInfo *info = Reading(p);
    READIMAGETEMPLATE frame{UCString("Frame A")};
    info->templateInfo = &frame;
    page.SetTarget(p.handler, p.window);
    CWNewLayerCtrl *pane = page.GetPane();
    ASSERT_TRUE(pane && pane->IsValid());
    // The pane shows the template's name and not targetName, which is "picture", and below it
    // reports kind 2049 although targetKind is 5.
    EXPECT_EQ(DlgItemText(*pane, 1011), UCString("Frame A"));
    EXPECT_EQ(Enabled(*pane, 1011), 0);
    EXPECT_EQ(Enabled(*pane, 1048), 0);
    EXPECT_EQ(Enabled(page, CWPropertyReadLayerDlg::kWhiteCheck), 0);
    EXPECT_EQ(pane->m_kindWord, 2049u);
    EXPECT_EQ(page.CanLeave(), 1);

    info->templateInfo = nullptr;
    // The same pane is used after this second SetTarget, so the page has to refill its pane and
    // not replace it.
    page.SetTarget(p.handler, p.window);
    EXPECT_EQ(Enabled(*pane, 1011), 1);
    SetDlgItemTextA(*pane, 1011, "");
    // No notification was sent: CanLeave has to read the field itself.
    EXPECT_EQ(page.CanLeave(), 0);
    SetDlgItemTextA(*pane, 1011, "inks");
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(1608, NEWLAYER_NOTIFY_NAME), reinterpret_cast<LPARAM>(HWND(*pane)));
    EXPECT_EQ(info->targetName, UCString("inks"));
    EXPECT_EQ(page.CanLeave(), 1);
    info->targetName = "picture";
    // Copies the name from the info to the field, the reverse of the notification above, and
    // clears the changed mark.
    page.ResetName();
    EXPECT_EQ(DlgItemText(*pane, 1011), UCString("picture"));
    EXPECT_EQ(page.GetChanged(), 0);
    page.Destroy();
    p.handler->SetReadImageInfo(nullptr);
  });
}

// A filter page on an image with two filters: slot 0 has a row on the page, while slot 5 lies
// beyond the four rows and shows whether the page leaves it alone.
struct FilterPage {
  explicit FilterPage(PropertyPage &p) : p(p) {
    info = Reading(p);
    QVLayerFilterData bright;
    bright.Init();
    bright.brightness = 20;
    info->SetFilterData(0, CWPropertyReadFilterDlg::KIND_CONTRAST, bright);
    QVLayerFilterData far;
    far.Init();
    far.posterize = 9;
    info->SetFilterData(5, CWPropertyReadFilterDlg::KIND_POSTERIZE, far);
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(page.Create(static_cast<UCWMessageLoop *>(nullptr), *p.palette));
    page.SetTarget(p.handler, p.window);
  }
  // The page goes first, while the info it edits is still set in the handler.
  ~FilterPage() {
    page.Destroy();
    p.handler->SetReadImageInfo(nullptr);
  }
  // Reads the info and not the page's own records, so a test can compare the two.
  QVLayerFilterData Slot(int slot, int32_t &kind) const {
    QVLayerFilterData r;
    info->GetFilterData(slot, kind, r);
    return r;
  }
  PropertyPage &p;
  CReadImageInfo *info;
  CWPropertyReadFilterDlg page;
};

TEST_F(PropertyTest, TheFilterPageKeepsParametersUnderKindNoneAndLeavesTheOtherSlots) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    FilterPage f(p);
    HWND d = f.page;
    // A kind's value is its index in the list. With five entries the last index is 4, so KIND_AUTO
    // and KIND_LEVEL can be chosen in the first row only. Row r has its list at 1499 + 2r and its
    // button at 1500 + 2r, which makes 1505 the list of row 3.
    EXPECT_EQ(SendDlgItemMessageA(d, 1499, CB_GETCOUNT, 0, 0), 7);
    for (int id : {1501, 1503, 1505}) EXPECT_EQ(SendDlgItemMessageA(d, id, CB_GETCOUNT, 0, 0), 5) << id;
    EXPECT_EQ(SendDlgItemMessageA(d, 1499, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Enabled(d, 1500), 1);
    EXPECT_EQ(Enabled(d, 1502), 0);

    // The kind shown already: nothing happens.
    Choose(d, 1499, CWPropertyReadFilterDlg::KIND_CONTRAST);
    EXPECT_EQ(f.info->imageUpdates, 0);

    // None keeps the record; the same filter chosen again starts afresh.
    Choose(d, 1499, CWPropertyReadFilterDlg::KIND_NONE);
    int32_t kind = -1;
    EXPECT_EQ(f.Slot(0, kind).brightness, 20);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(Enabled(d, 1500), 0);
    Choose(d, 1499, CWPropertyReadFilterDlg::KIND_CONTRAST);
    EXPECT_EQ(f.Slot(0, kind).brightness, 0);
    EXPECT_EQ(kind, CWPropertyReadFilterDlg::KIND_CONTRAST);
    // Invert and the automatic kind have no settings.
    for (int32_t k : {CWPropertyReadFilterDlg::KIND_INVERT, CWPropertyReadFilterDlg::KIND_AUTO}) {
      Choose(d, 1499, k);
      EXPECT_EQ(Enabled(d, 1500), 0) << k;
      // The message reaches the page despite the disabled button, so the page itself must refuse
      // kinds without settings.
      ClickItem(d, 1500);
      EXPECT_EQ(f.page.GetEditedSlot(), -1) << k;
    }
    // None, contrast, invert and automatic derive once each; choosing the kind already shown added
    // nothing.
    EXPECT_EQ(f.info->imageUpdates, 4);
    EXPECT_EQ(f.page.GetChanged(), 1);

    // Rows 1-3 are slots 1-3; slot 5 keeps its own.
    Choose(d, 1505, CWPropertyReadFilterDlg::KIND_POSTERIZE);
    // A fresh posterize record starts at 2 levels.
    EXPECT_EQ(f.Slot(3, kind).posterize, 2);
    EXPECT_EQ(kind, CWPropertyReadFilterDlg::KIND_POSTERIZE);
    EXPECT_EQ(f.Slot(5, kind).posterize, 9);
    EXPECT_EQ(kind, CWPropertyReadFilterDlg::KIND_POSTERIZE);
  });
}

TEST_F(PropertyTest, AFilterDialogCancelledAfterPreviewsLeavesTheStoredRecord) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    UCTestFolder folder;
    const UCFilePath root = folder.PathOf();
    // The root points to a local path, so it is set back to null before the test ends.
    CFilterDlgData::SetDefaultRoot(&root);
    FilterPage f(p);
    HWND d = f.page;
    Choose(d, 1501, CWPropertyReadFilterDlg::KIND_POSTERIZE);
    const int before = f.info->imageUpdates;
    // Cancel has to come first: it must leave 2 levels, and OK then stores 7, which a later Cancel
    // would keep.
    for (int button : {IDCANCEL, IDOK}) {
      int previews = 0;
      winDriverOnDialog("#1145", [&](HWND dialog) {
        CheckDlgItem(dialog, 1359, 1);
        ClickItem(dialog, 1359);
        for (const char *levels : {"5", "7"}) {
          SetDlgItemTextA(dialog, 2188, levels);
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(2188, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 2188)));
          int32_t kind = 0;
          // A preview is written into the slot itself, so each typed level found there counts one,
          // giving 2 per round.
          previews += f.Slot(1, kind).posterize == std::atoi(levels);
        }
        // Posted and not sent, so the dialog closes only after the script has finished.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      });
      ClickItem(d, 1502);
      winDriverClearDialogScripts();
      EXPECT_EQ(f.page.GetEditedSlot(), 1);
      EXPECT_EQ(previews, 2) << button;
      int32_t kind = 0;
      const QVLayerFilterData slot = f.Slot(1, kind);
      EXPECT_EQ(slot, f.page.GetStored(1)) << button;
      EXPECT_EQ(slot.posterize, button == IDOK ? 7 : 2) << button;
      EXPECT_EQ(kind, CWPropertyReadFilterDlg::KIND_POSTERIZE);
    }
    // Two rounds of two typed previews make 4; the check box or the closing must add at least one
    // more.
    EXPECT_GT(f.info->imageUpdates, before + 4);
    CFilterDlgData::SetDefaultRoot(nullptr);
  });
}

// Runs the palette test once for each kind of current layer.
class ReadImageWorkLayerTest : public PropertyTest, public ::testing::WithParamInterface<uint32_t> {};

// The current layer is a template being placed again, or the raster work layer of a new image.
TEST_P(ReadImageWorkLayerTest, ThePaletteShowsTheLayerPageOfAnImageBeingRead) {
  qvTestProgramTexts();
  const uint32_t current = GetParam();
  Run([current](PropertyPage &p) {
    p.MakeCurrent(p.Add(current, current == QVKIND_TEMPLATE ? 8 : 32, "placed"));
    CReadImageInfo *info = Reading(p);
    p.palette->Update(0, nullptr);
    ASSERT_TRUE(p.Click(PROPERTY_TEMPLATE));
    CPropertyTemplateView &v = *p.palette->GetTemplateView();
    v.Update();
    CWPropertyTemplateDlg *d = v.GetDialog();
    ASSERT_TRUE(d && d->IsValid());
    CWPropertyReadLayerDlg &page = d->GetLayerPage();
    ASSERT_TRUE(page.IsValid() && page.GetPane() && page.GetPane()->IsValid());
    EXPECT_TRUE(IsWindowVisible(page));
    // The template dialog shows the layer page without creating the filter page.
    EXPECT_FALSE(d->GetFilterPage().IsValid());
    RECT r{};
    GetWindowRect(page, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(*d, &corner);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 23);
    // Showing the page must not look like a user's edit to the palette.
    EXPECT_EQ(v.HasChanges(), 0);

    // A name typed is a change the palette asks about; an empty one keeps the palette from leaving.
    HWND pane = *page.GetPane();
    SetDlgItemTextA(pane, 1011, "");
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(1608, NEWLAYER_NOTIFY_NAME), reinterpret_cast<LPARAM>(pane));
    EXPECT_EQ(v.HasChanges(), 1);
    EXPECT_EQ(v.CanLeave(), 0);
    SetDlgItemTextA(pane, 1011, "traced");
    EXPECT_EQ(v.CanLeave(), 1);
    // "traced" came without a notification, so the info keeps the empty name sent before, while
    // CanLeave already accepts the field's text.
    EXPECT_EQ(info->targetName, UCString(""));
    p.handler->SetReadImageInfo(nullptr);
  });
}
INSTANTIATE_TEST_SUITE_P(Kinds, ReadImageWorkLayerTest, ::testing::Values(QVKIND_TEMPLATE, QVKIND_RASTER_V3));

// Sees the slot the image is derived with.
struct SpyInfo : CReadImageInfo {
  // Derives first and reads slot 2 afterwards, so the recorded level is the one still in the slot
  // when the derivation ends.
  void UpdateImage(int keepSource) override {
    CReadImageInfo::UpdateImage(keepSource);
    int32_t kind = 0;
    QVLayerFilterData r;
    GetFilterData(2, kind, r);
    derivedWith.push_back(r.posterize);
  }
  std::vector<int32_t> derivedWith;
};

TEST_F(PropertyTest, TheReadImageTargetDerivesOnceWithThePreviewAndKeepsTheSlot) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    UCTestFolder folder;
    const UCFilePath root = folder.PathOf();
    CFilterDlgData::SetDefaultRoot(&root);
    auto *info = new SpyInfo;
    p.handler->SetReadImageInfo(info);
    QVLayerFilterData own;
    own.Init();
    own.posterize = 3;
    info->SetFilterData(2, CWPropertyReadFilterDlg::KIND_POSTERIZE, own);
    // No filter page or receiver takes part: the dialog gets only the window, the mode and the
    // slot number, and has to reach the info through them.
    CWFilterPosterizeDlg dialog;
    dialog.pageWindow = p.window;
    dialog.targetMode = 1;
    dialog.slotIndex = 2;
    winDriverOnDialog("#1145", [&](HWND d) {
      CheckDlgItem(d, 1359, 1);
      ClickItem(d, 1359);
      SetDlgItemTextA(d, 2188, "6");
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(2188, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 2188)));
      CheckDlgItem(d, 1359, 0);
      ClickItem(d, 1359);
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    dialog.DoModalLoop(0);
    winDriverClearDialogScripts();
    // Checked with the stored 2 levels, then 6 typed, then a fresh record when unchecked.
    EXPECT_EQ(info->derivedWith, (std::vector<int32_t>{2, 6, 2}));
    int32_t kind = 0;
    QVLayerFilterData slot;
    info->GetFilterData(2, kind, slot);
    EXPECT_EQ(slot, own);
    EXPECT_EQ(kind, CWPropertyReadFilterDlg::KIND_POSTERIZE);
    p.handler->SetReadImageInfo(nullptr);
    CFilterDlgData::SetDefaultRoot(nullptr);
  });
}

TEST_F(PropertyTest, TheLevelDialogCountsTheReadImagesSource) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    UCTestFolder folder;
    const UCFilePath root = folder.PathOf();
    CFilterDlgData::SetDefaultRoot(&root);
    FilterPage f(p);
    CReadImageInfo *info = f.info;
    std::unique_ptr<UCVOffscreen> source(UCVOffscreen::CreateOffscreen(8));
    source->Create(ucGetVirtualMemory(), 40, 10, 600);
    source->Lock(0, 0, 1);
    // Thirty pixels of value 40 on one row must make histogram bin 40 read 30.
    for (int x = 0; x < 30; ++x) {
      source->MoveCursor(x, 3);
      source->Set8BitColor(40);
    }
    source->Unlock();
    info->sourceImage = source.get();
    CWFilterLevelDlg dialog;
    dialog.pageWindow = p.window;
    dialog.receiver = &f.page;
    uint32_t bin = 0;
    winDriverOnDialog("#642", [&](HWND d) {
      // Read while the dialog is open and kept outside, as the script runs inside DoModalLoop.
      bin = dialog.histogram[40];
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    dialog.DoModalLoop(0);
    winDriverClearDialogScripts();
    EXPECT_EQ(bin, 30u);
    // source is destroyed before f, which still holds the info, so the bare pointer is cleared
    // here.
    info->sourceImage = nullptr;
    CFilterDlgData::SetDefaultRoot(nullptr);
  });
}

}  // namespace readimagedlgs_test
