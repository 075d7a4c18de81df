/*
 * Saves the new-story and insert-page records from one object and loads them into a second, so
 * that a matching value must have passed through the settings folder. The records that check their
 * input are driven by tables instead, where each row holds an input and whether it is accepted. A
 * refusal shows as a 0 return together with exactly one recorded alert. The recorder is created
 * inside the loops, so its count starts afresh with every row.
 */
#include "app/windows/storyrecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/windows/testsupport/storytest.h"
#include "common/base/ucmessagebox.h"

namespace storyrecords_test {

namespace {

using Alerts = QvAlertRecorder;

std::vector<std::string> &Shown() { return QvAlertRecorder::Shown(); }

TEST(StoryRecords, NewStoryRecordRoundTripsAndMissingValuesKeepTheirs) {
  QVTestMain main;
  UCTestFolder root;
  CStoryDlgData a;
  a.create.title = "Tale";
  a.create.author = "Someone";
  a.create.pageEnding = 0;
  a.create.pageStart = 1;
  a.create.pageStructure = 0;
  a.create.pageCount = 24;
  a.create.numberPos = 5;
  a.create.nombreFontSize = 9.5;
  a.create.nombreLeft = "L";
  a.create.startNumber = 3;
  a.create.reset = 2;
  a.create.templateFolder = root.PathOf("tpl");
  a.create.pageInfo.SetBaseResolution(350);
  a.dlgRect = RECT{1, 2, 300, 400};
  a.saveName = "tale";
  a.viewInfo.Separator = 120;
  a.viewInfo.CurrentFolderPath = root.PathOf("templates");
  // The page dialog's own values stay beside the story dialog's share of its key.
  CPageDlgData page;
  // The page dialog's record is written first and the story's after it. If the story's save
  // replaced the key they share, the page name and rectangle read back below would be lost.
  page.saveName = "page name";
  page.dlgRect = RECT{9, 9, 99, 99};
  page.SaveTo(root.PathOf());
  a.Save(root.PathOf());

  CStoryDlgData b;
  b.Load(root.PathOf());
  EXPECT_STREQ(b.create.title.GetStr(), "Tale");
  EXPECT_STREQ(b.create.author.GetStr(), "Someone");
  EXPECT_EQ(b.create.pageEnding, 0);
  EXPECT_EQ(b.create.pageStart, 1);
  EXPECT_EQ(b.create.pageStructure, 0);
  EXPECT_EQ(b.create.pageCount, 24);
  EXPECT_EQ(b.create.numberPos, 5u);
  EXPECT_DOUBLE_EQ(b.create.nombreFontSize, 9.5);
  EXPECT_STREQ(b.create.nombreLeft.GetStr(), "L");
  EXPECT_EQ(b.create.startNumber, 3);
  EXPECT_EQ(b.create.reset, 2u);
  EXPECT_TRUE(b.create.templateFolder == root.PathOf("tpl"));
  EXPECT_DOUBLE_EQ(b.create.pageInfo.GetBaseResolution(), 350);
  EXPECT_EQ(b.dlgRect.right, 300);
  EXPECT_STREQ(b.saveName.GetStr(), "tale");
  EXPECT_EQ(b.viewInfo.Separator, 120);
  EXPECT_TRUE(b.viewInfo.CurrentFolderPath == root.PathOf("templates"));
  // Read from the same root after both saves, to show that neither record overwrote the other's
  // name or rectangle.
  CPageDlgData pageBack;
  ASSERT_EQ(pageBack.LoadFrom(root.PathOf()), 1);
  EXPECT_STREQ(pageBack.saveName.GetStr(), "page name");
  EXPECT_EQ(pageBack.dlgRect.right, 99);
  EXPECT_EQ(pageBack.info.structure, 0);

  // An empty settings folder leaves every value as it was.
  UCTestFolder empty;
  CStoryDlgData c;
  // Set before the load, so the title can only survive if Load leaves a field alone when its value
  // is missing.
  c.create.title = "kept";
  c.Load(empty.PathOf());
  EXPECT_STREQ(c.create.title.GetStr(), "kept");
}

TEST(StoryRecords, InsertPageRecordRoundTrips) {
  QVTestMain main;
  UCTestFolder root;
  CInsertPageDlgData a;
  a.pageCount = 4;
  a.insertFront = 0;
  a.templatePath = root.PathOf("t.qpg");
  a.pageInfo.SetBaseResolution(300);
  a.dlgRect = RECT{5, 6, 7, 8};
  a.viewInfo.AddV3Path = 1;
  a.Save(root.PathOf());
  CInsertPageDlgData b;
  b.Load(root.PathOf());
  EXPECT_EQ(b.pageCount, 4);
  EXPECT_EQ(b.insertFront, 0);
  EXPECT_TRUE(b.templatePath == root.PathOf("t.qpg"));
  EXPECT_DOUBLE_EQ(b.pageInfo.GetBaseResolution(), 300);
  EXPECT_EQ(b.dlgRect.bottom, 8);
  EXPECT_EQ(b.viewInfo.AddV3Path, 1);
}

TEST(StoryRecords, InsertPagesKeepToTheLimitAndToSpreadParity) {
  // Ninety-five single pages plus 4 make exactly 99 and pass, while 5 more would make 100. In the
  // story {1, 0, 1} the spread begins at page position 1; three pages put before it move it to
  // position 4, from odd to even, which is the wrong side. Two pages move it to 3, which keeps the
  // side.
  struct Case {
    std::vector<int> entries;  // 1 single, 0 spread
    int selected, count, front, accepted;
  } cases[] = {
      {std::vector<int>(95, 1), 0, 4, 1, 1},
      {std::vector<int>(95, 1), 0, 5, 1, 0},
      {{1, 0, 1}, 0, 3, 1, 0},   // in front of the first: the spread behind it moves
      {{1, 0, 1}, 0, 3, 0, 0},   // after the first: still in front of the spread
      {{1, 0, 1}, 1, 3, 0, 1},   // after the spread: nothing shifts
      {{1, 0, 1}, 0, 2, 1, 1},   // an even count keeps the sides
  };
  for (const Case &c : cases) {
    QvTestStory story(c.entries, 0);
    // The insert position is relative to the selected entry, so the same count can pass or fail
    // depending on this selection and the front flag.
    story.doc->GetLayer(c.selected)->Select(1);
    Alerts alerts;
    CInsertPageDlgData d(story.doc);
    QVPageInfo info;
    info.SetBaseResolution(250);
    EXPECT_EQ(d.SetInsertPages(nullptr, c.count, c.front, info, UCFilePath()), c.accepted)
        << c.entries.size() << " entries, count " << c.count;
    EXPECT_EQ(alerts.Count(), c.accepted ? 0u : 1u);
    // A refused call must leave the record as constructed: one page, and a resolution of 600
    // rather than the 250 offered.
    EXPECT_EQ(d.pageCount, c.accepted ? c.count : 1);
    EXPECT_DOUBLE_EQ(d.pageInfo.GetBaseResolution(), c.accepted ? 250 : 600);
  }
}

TEST(StoryRecords, EndingAndStartRefuseASpreadOnTheWrongSide) {
  // A single page, then a spread at page position 1.
  QvTestStory story({1, 0, 1}, 0);
  story.doc->SetPageEnding(1);
  story.doc->SetPageStart(0);
  CStoryEndingStartDlgData d(story.doc);
  EXPECT_EQ(d.pageEnding, 1);
  EXPECT_EQ(d.pageStart, 0);
  // With the spread at position 1, the pair 1, 0 fits. Changing just one of the two values swaps
  // the sides and is refused, while changing both swaps them twice, so 0, 0 fits again.
  struct Case {
    int ending, start, accepted;
  } cases[] = {{1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}};
  for (const Case &c : cases) {
    Alerts alerts;
    EXPECT_EQ(d.SetEndingStart(nullptr, c.ending, c.start), c.accepted) << c.ending << c.start;
    EXPECT_EQ(alerts.Count(), c.accepted ? 0u : 1u);
    if (c.accepted) {
      EXPECT_EQ(d.pageStart, c.start);
    }
  }

  // The imposition view ties the start to the ending.
  story.doc->SetPageView(1);
  EXPECT_EQ(CStoryEndingStartDlgData(story.doc).pageStart, 0);
  EXPECT_EQ(CStoryEndingStartDlgData(nullptr).pageEnding, QVStoryDocument::GetDefaultPageEnding());
}

TEST(StoryRecords, SheetPageCountIsEvenAndAtLeastTheMinimum) {
  QVTestMain main;
  CStoryPageCountDlgData d(8);
  EXPECT_EQ(d.count, 8);
  // The minimum is 8: 6 is even but too small, 9 is large enough but odd, and 8 itself is allowed.
  struct Case {
    int count, accepted;
  } cases[] = {{6, 0}, {9, 0}, {8, 1}, {12, 1}};
  for (const Case &c : cases) {
    Alerts alerts;
    EXPECT_EQ(d.SetPageCount(nullptr, c.count), c.accepted) << c.count;
    EXPECT_EQ(alerts.Count(), c.accepted ? 0u : 1u);
    if (!c.accepted) {
      // Neither refused count contains the digit 8, so finding it in the alert text shows that the
      // message names the minimum.
      EXPECT_NE(Shown()[0].find("8"), std::string::npos);
    }
  }
  // The last accepted count stays in the record.
  EXPECT_EQ(d.count, 12);
  CStoryPageBackupDlgData backup(0x50800018u);
  EXPECT_EQ(backup.backup, 1);
  EXPECT_EQ(backup.alert.GetAlertID(), 0x50800018u);
}

}  // namespace

}  // namespace storyrecords_test
