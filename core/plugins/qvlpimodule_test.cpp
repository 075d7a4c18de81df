#include "core/plugins/qvlpimodule.h"

#include <gtest/gtest.h>

#include <string>

#include "common/archive/ucarchivemem.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/menu/winmenu.h"

namespace {

std::string FilterPath(const char *name) {
  std::string path = QV_TEST_FILTER_DIR;
  path.append("/").append(name).append(".qfl");
  return path;
}

// The test filters as the host finds them: two refuse to be listed (one at open, one at its default
// settings) and show their errors once each.
class FilterFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    qvResetFilterError();
    winDriverClearMessageBoxes();
    ASSERT_EQ(manager.Initialize(UCFilePath(QV_TEST_FILTER_DIR)), 1);
    for (int i = 0; i < manager.GetLPICount(); ++i) manager.GetLPIModule(i, 0)->SetMenuID(47000 + i);
  }
  void TearDown() override { winDriverClearMessageBoxes(); }
  QVLPIManager manager;
};

TEST_F(FilterFolder, ListsTheGoodOnesSortedAndShowsTheRefusals) {
  ASSERT_EQ(manager.GetLPICount(), 3);
  const char *order[][2] = {{"Artistic", "Lines"}, {"Blur", "Hard"}, {"Blur", "Soft"}};
  for (int i = 0; i < 3; ++i) {
    const QVLPIModule *m = manager.GetLPIModule(i, 0);
    EXPECT_EQ(std::string(m->GetCategoryName().GetStr()), order[i][0]);
    EXPECT_EQ(std::string(m->GetFilterName().GetStr()), order[i][1]);
    EXPECT_EQ(m->IsOpen(), 0);  // unloaded again after describing itself
  }
  int refusals = 0;
  for (const WinDriverMessageBox &box : winDriverMessageBoxes())
    refusals += box.text == "The test filter refuses.";
  EXPECT_EQ(refusals, 2);
  EXPECT_EQ(manager.GetLPIModule(104, 2), nullptr);
  EXPECT_EQ(manager.GetLPIModule(105, 2), nullptr);
}

TEST_F(FilterFolder, FindsByIndexMenuIdAndPlugInId) {
  QVLPIModule *lines = manager.GetLPIModule(0, 0);
  struct Case {
    uint32_t value;
    int kind;
    QVLPIModule *want;
  } cases[] = {
      {0, 0, lines},       {2, 0, manager.GetLPIModule(2, 0)}, {3, 0, nullptr}, {47000, 1, lines},
      {47003, 1, nullptr}, {103, 2, lines},                    {0, 2, nullptr}, {103, 3, nullptr},
      {0, 3, nullptr},     {0, -1, nullptr},
  };
  for (const Case &c : cases) EXPECT_EQ(manager.GetLPIModule(c.value, c.kind), c.want) << c.value << " " << c.kind;
  EXPECT_EQ(manager.GetLPIModule(101, 2)->GetID(), 101u);
}

TEST_F(FilterFolder, FlagsIconAndDefaultSettings) {
  QVLPIModule *soft = manager.GetLPIModule(101, 2);
  QVLPIModule *hard = manager.GetLPIModule(102, 2);
  QVLPIModule *lines = manager.GetLPIModule(103, 2);
  EXPECT_TRUE(soft->IsUseSettingParam());
  EXPECT_FALSE(soft->IsNoAttachLayer());
  EXPECT_FALSE(hard->IsUseSettingParam());
  EXPECT_TRUE(lines->IsNoAttachLayer());
  EXPECT_EQ(lines->GetType(), 3u);
  EXPECT_NE(soft->GetIcon(), nullptr);
  EXPECT_EQ(hard->GetIcon(), nullptr);

  UCHandle copy;
  soft->CopySettingParam(copy);
  ASSERT_EQ(copy.GetMemSize(), 4u);
  EXPECT_EQ(static_cast<unsigned char *>(copy)[3], 4);
  UCHandle fresh;
  EXPECT_EQ(soft->InitSettingParam(fresh), 1);
  EXPECT_EQ(fresh.GetMemSize(), 4u);
  EXPECT_EQ(soft->IsOpen(), 0);
  hard->CopySettingParam(copy);  // none: the handle ends empty
  EXPECT_FALSE(copy.IsValid());
}

TEST_F(FilterFolder, SerializeRoundTripLeavesAClosedModuleClosed) {
  QVLPIModule *soft = manager.GetLPIModule(101, 2);
  UCHandle settings;
  settings.Alloc(3);
  static_cast<unsigned char *>(settings)[0] = 9;
  auto out = qvStoringArchive(4);
  out->BeginSection();
  ASSERT_EQ(soft->Serialize(*out, settings), 1);
  out->EndSection();
  EXPECT_EQ(soft->IsOpen(), 0);

  auto in = qvLoadingArchive(qvStoredBytes(*out), 4);
  UCHandle back;
  in->BeginSection();
  ASSERT_EQ(soft->Serialize(*in, back), 1);
  in->EndSection();
  EXPECT_EQ(soft->IsOpen(), 0);
  ASSERT_EQ(back.GetMemSize(), 3u);
  EXPECT_EQ(static_cast<unsigned char *>(back)[0], 9);

  // Damaged settings: the plug-in refuses them, its message is shown, and the handle is left alone.
  auto damaged = qvStoringArchive(4);
  damaged->BeginSection();
  *damaged << uint32_t(1000);
  damaged->EndSection();
  auto bad = qvLoadingArchive(qvStoredBytes(*damaged), 4);
  winDriverClearMessageBoxes();
  bad->BeginSection();
  EXPECT_EQ(soft->Serialize(*bad, back), 0);
  EXPECT_EQ(back.GetMemSize(), 3u);
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
  EXPECT_EQ(winDriverMessageBoxes()[0].text, "The filter's settings are damaged.");
  EXPECT_EQ(soft->IsOpen(), 0);
}

std::string ItemText(HMENU menu, int position) {
  char text[128] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST_F(FilterFolder, MenuHasOnePopupPerCategory) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 40700, "One");
  AppendMenuA(menu, MF_STRING, 40701, "Two");
  AppendMenuA(menu, MF_STRING, 40702, "Three");
  AppendMenuA(menu, MF_STRING, 1, "left from before");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "old popup");
  manager.InsertMenuA(menu, 3);
  ASSERT_EQ(GetMenuItemCount(menu), 6);
  EXPECT_EQ(ItemText(menu, 2), "Three");
  EXPECT_EQ(GetMenuItemID(menu, 3), 0u);  // the separator
  EXPECT_EQ(ItemText(menu, 4), "Artistic");
  EXPECT_EQ(ItemText(menu, 5), "Blur");
  HMENU artistic = GetSubMenu(menu, 4), blur = GetSubMenu(menu, 5);
  ASSERT_NE(artistic, nullptr);
  ASSERT_NE(blur, nullptr);
  ASSERT_EQ(GetMenuItemCount(artistic), 1);
  EXPECT_EQ(ItemText(artistic, 0), "Lines...");
  EXPECT_EQ(GetMenuItemID(artistic, 0), 47000u);
  ASSERT_EQ(GetMenuItemCount(blur), 2);
  EXPECT_EQ(ItemText(blur, 0), "Hard...");
  EXPECT_EQ(ItemText(blur, 1), "Soft...");
  EXPECT_EQ(GetMenuItemID(blur, 1), 47002u);

  // Built again, it replaces its own items; with no modules only the first three stay.
  manager.InsertMenuA(menu, 3);
  EXPECT_EQ(GetMenuItemCount(menu), 6);
  QVLPIManager none;
  none.InsertMenuA(menu, 3);
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  DestroyMenu(menu);
}

TEST(QVLPIModule, LibrariesThatCannotServe) {
  qvResetFilterError();
  QVLPIModule missing(UCFilePath(FilterPath("no such filter").c_str()));
  EXPECT_EQ(missing.Open(), 0);
  EXPECT_EQ(missing.Initialize(), 0);
  EXPECT_EQ(missing.CallPlugIn(QVLPI_RUN, QVFilterRecord()), QVLPI_RESULT_FAILED);
  // A library without the entry point: the program's own core library.
  QVLPIModule noEntry(UCFilePath(QV_TEST_FILTER_NO_ENTRY));
  EXPECT_EQ(noEntry.Open(), 0);
  EXPECT_EQ(noEntry.IsOpen(), 0);
  QVLPIManager empty;
  EXPECT_EQ(empty.Initialize(UCFilePath(FilterPath("no such folder").c_str())), 0);
  winDriverClearMessageBoxes();
}

}  // namespace
