/*
 * Checks how QVMain starts, ends, stores its settings and answers its locale and byte order
 * queries. Most cases hold a QVTestMain in a block: building it starts the library and leaving the
 * block ends it, which is when the settings are written. Because there is one instance per
 * process, each case must end its own before the next begins. The folder cases put obstacles or
 * overlong paths in the way and expect a start with defaults.
 */
#include "core/documents/qvmain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/file/testsupport/uctestfolder.h"
#include "common/memory/uctarray.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvvectorsetting.h"
#include "core/documents/qvwritesettings.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace {

TEST(QVMain, WithoutSettingsFolderTheDefaultsHoldAndNothingIsWritten) {
  UCTestFolder dir;
  UCFilePath missing(dir.Native("missing").c_str());
  // A null folder and a path that does not exist must behave alike. The cast gives both list
  // elements one type, which the range loop needs to deduce the list.
  for (UCFilePath *folder : {static_cast<UCFilePath *>(nullptr), &missing}) {
    {
      // The inner block ends the library before the check that no instance is left.
      QVTestMain main(folder);
      ASSERT_NE(QVMain::GetMain(), nullptr);
      // The bytes 0x51 0x56 0x54 0x44 spell QVTD.
      EXPECT_EQ(main->m_productCode, 0x51565444u);
      EXPECT_TRUE(main->m_settingsFolder.IsEmpty());
      UCFilePath filter;
      EXPECT_EQ(main->GetFilterSettingsFolder(filter), 0);
      EXPECT_EQ(main->m_vectorSetting->IsAntiAlias(), 0);
      EXPECT_EQ(main->m_colorSelectArea, 0);
      EXPECT_EQ(main->m_frameMargin.GetData(), 10);
      EXPECT_EQ(main->m_frameMargin.GetUnit(), 2);
      EXPECT_EQ(main->m_frameLineColor, 0xFFC00000u);
      EXPECT_EQ(main->m_useDocBitCount, 1);
      EXPECT_EQ(main->m_reloadAfterSave, 0);
      EXPECT_EQ(main->m_globalLengthUnit, 2);
      // Export and print records start from their presets.
      EXPECT_EQ(main->m_writeSettings->m_details.m_area, 2u);
      EXPECT_EQ(main->m_printSettings->m_details.m_tombow, 1);
      // A changed setting gives the end of the run something to store, so the final check can show
      // that the absent folder was not created for it.
      main->m_colorSelectArea = 3;
    }
    EXPECT_EQ(QVMain::GetMain(), nullptr);
  }
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("missing")));
}

TEST(QVMain, SettingsWrittenAtTheEndReadBackAtTheNextStart) {
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  {
    // First run: leaving this block writes the changed values.
    QVTestMain main(&root);
    UCFilePath filter;
    ASSERT_EQ(main->GetFilterSettingsFolder(filter), 1);
    EXPECT_TRUE(UCTestFolder::Exists(dir.Native("QVCore/Filter")));
    // ToggleAntiAlias wants the documents concerned; an empty list is enough to flip the setting
    // from 0 to 1.
    UCTArray<QVPageDocument *> none;
    main->m_vectorSetting->ToggleAntiAlias(none);
    main->m_vectorSetting->ToggleCenterLine();
    main->m_vectorSetting->SetVecSelectType(7);
    main->m_colorSelectArea = 2;
    main->m_writeSettings->m_zoom = 250;
    main->m_writeSettings->m_details.m_quality = 70;
    main->m_printSettings->m_outputSize = 4;
    main->m_printSettings->m_details.m_subsets.AddSubsetEntry(UCString("Lang"), UCString("en"));
  }
  // Only the Filter folder goes, since the stored settings must survive for the second run.
  std::system(("rm -rf '" + dir.Native("QVCore/Filter") + "'").c_str());
  QVTestMain main(&root);
  EXPECT_EQ(main->m_vectorSetting->IsAntiAlias(), 1);
  EXPECT_EQ(main->m_vectorSetting->IsCenterLine(), 1);
  EXPECT_EQ(main->m_vectorSetting->GetSelectType(), 7u);
  EXPECT_EQ(main->m_colorSelectArea, 2);
  EXPECT_EQ(main->m_writeSettings->m_zoom, 250);
  EXPECT_EQ(main->m_writeSettings->m_details.m_quality, 70);
  EXPECT_EQ(main->m_printSettings->m_outputSize, 4u);
  // Added as "Lang" and looked up as "lang", so this also checks that case does not matter in
  // subset names.
  EXPECT_EQ(main->m_printSettings->m_details.m_subsets.GetSubsetEntryCount(UCString("lang")), 1);
  // The filter folder is made again at start.
  EXPECT_TRUE(UCTestFolder::Exists(dir.Native("QVCore/Filter")));
}

TEST(QVMain, FilterFolderIsMadeAgainWhenMissing) {
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  QVTestMain main(&root);
  // Removes both levels while the library runs, so the next call has to make QVCore before Filter.
  std::system(("rm -rf '" + dir.Native("QVCore") + "'").c_str());
  UCFilePath filter;
  ASSERT_EQ(main->GetFilterSettingsFolder(filter), 1);
  EXPECT_TRUE(UCTestFolder::Exists(dir.Native("QVCore/Filter")));
}

TEST(QVMain, AFileInPlaceOfTheFilterFolderDoesNotStopTheStart) {
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  std::system(("mkdir -p '" + dir.Native("QVCore") + "'").c_str());
  // A plain file sits where the folder belongs. Creating the folder raises an error, Initialize
  // catches it and empties the filter path, and the query then gives 0.
  UCTestFolder::WriteBytes(dir.Native("QVCore/Filter"), {1});
  QVTestMain main(&root);
  ASSERT_NE(QVMain::GetMain(), nullptr);
  UCFilePath filter;
  EXPECT_EQ(main->GetFilterSettingsFolder(filter), 0);
}

TEST(QVMain, ASettingsFolderTooDeepForTheFilterFolderDoesNotStopTheStart) {
  UCTestFolder dir;
  // Deep enough that the folder itself is a valid path but the filter folder under it is not.
  std::string deep = dir.Path();
  while (deep.size() < 250) deep += "/d";
  // The loop stops at 250 or 251 characters; "/QVCore/Filter" adds 14 more, giving 264 or 265.
  std::system(("mkdir -p '" + deep + "'").c_str());
  UCFilePath root(deep.c_str());
  ASSERT_TRUE(root.IsExistence());
  QVTestMain main(&root);
  ASSERT_NE(QVMain::GetMain(), nullptr);
  UCFilePath filter;
  EXPECT_EQ(main->GetFilterSettingsFolder(filter), 0);
}

TEST(QVMain, ASettingsFolderTooDeepForItsStoreStartsWithTheDefaults) {
  // With "/QVCore" added, 252 characters become 259 and 253 become 260, so the lengths lie on both
  // sides of that step.
  for (size_t length : {252u, 253u, 256u, 259u}) {
    UCTestFolder dir;
    std::string deep = dir.Path();
    while (deep.size() + 2 <= length) deep += "/d";
    // Steps of "/d" add two characters and can stop one short. For 253 from an even start they
    // reach 252, and the "e" supplies the last one.
    if (deep.size() < length) deep += "e";
    ASSERT_EQ(deep.size(), length);
    std::system(("mkdir -p '" + deep + "'").c_str());
    UCFilePath root(deep.c_str());
    ASSERT_TRUE(root.IsExistence());
    // Held by pointer so that construction can sit inside EXPECT_NO_THROW and the object still
    // outlives that statement.
    std::unique_ptr<QVTestMain> main;
    EXPECT_NO_THROW(main = std::make_unique<QVTestMain>(&root)) << length;
    ASSERT_NE(QVMain::GetMain(), nullptr) << length;
    EXPECT_EQ((*main)->m_colorSelectArea, 0);
    UCFilePath filter;
    EXPECT_EQ((*main)->GetFilterSettingsFolder(filter), 0);
  }
}

TEST(QVMain, EditionWordSelectsTheByteOrder) {
  const struct {
    uint32_t edition;
    uint32_t order;
  } cases[] = {{0x20000000u, 8}, {0x40000000u, 8}, {0x80000000u, 4}, {0, 4}};
  for (const auto &c : cases) {
    // A fresh start for each word, as the orders are derived only in Initialize.
    QVTestMain main(nullptr, c.edition);
    EXPECT_EQ(main->GetEndianMode(1), c.order) << std::hex << c.edition;
    EXPECT_EQ(main->GetEndianMode(0), c.order) << std::hex << c.edition;
    EXPECT_EQ(main->m_editionWord, c.edition);
  }
}

TEST(QVMain, SettingTheReadOrderLeavesTheWriteOrder) {
  QVTestMain main;
  EXPECT_EQ(main->SetEndianMode(8, 1), 4u);
  EXPECT_EQ(main->GetEndianMode(1), 8u);
  EXPECT_EQ(main->GetEndianMode(0), 4u);
  // The returned 8 shows that the first change really took hold.
  EXPECT_EQ(main->SetEndianMode(4, 1), 8u);
}

TEST(QVMain, LocaleDefaults) {
  const struct {
    int32_t locale;
    int fontSize;
    int unit;
    bool vertical;
  } cases[] = {{0, 9, 1, true}, {1, 12, 3, false}, {2, 0, 1, false}, {3, 10, 1, false}, {4, 12, 1, true},
               {5, 0, 1, false}};
  for (const auto &c : cases) {
    // Not used by name, but it must live through the checks: without an instance the static
    // queries would answer for locale 0. Codes 2 and 5 cover the fallbacks.
    QVTestMain main(nullptr, QVMAIN_EDITION_DEFAULT, c.locale);
    EXPECT_EQ(QVMain::GetDefaultFontSize(), c.fontSize) << c.locale;
    EXPECT_EQ(QVMain::GetDefaultNombreFontSize(), c.fontSize) << c.locale;
    EXPECT_EQ(QVMain::GetDefaultLengthUnit(), c.unit) << c.locale;
    EXPECT_EQ(QVMain::IsDefaultTextVertical(), c.vertical) << c.locale;
  }
}

TEST(QVMain, DirectConstructionMakesTheInstance) {
  {
    // No Initialize here, so the order comes from the member's initial value.
    QVMain main;
    EXPECT_EQ(QVMain::GetMain(), &main);
    EXPECT_EQ(main.GetEndianMode(1), 4u);
  }
  EXPECT_EQ(QVMain::GetMain(), nullptr);
}

TEST(QVMain, TextTableComesFromTheResourceOrAFile) {
  UCString text;
  {
    QVTestMain main;
    EXPECT_EQ(main->GetStringResource()->LoadStringA(text, 509), 1);
    EXPECT_FALSE(text.IsEmpty());
  }
  UCTestFolder dir;
  // One table line: the number 7, a space and the quoted text x.
  UCTestFolder::WriteBytes(dir.Native("core.txt"), {'7', ' ', '"', 'x', '"', '\n'});
  UCFilePath file(dir.Native("core.txt").c_str());
  // Zeroed, so textResource is null and the file is taken; the null settings folder keeps the end
  // from storing anything.
  QVMAININITIALIZE init{};
  init.textFile = &file;
  QVMain::Initialize(init);
  EXPECT_EQ(QVMain::GetMain()->GetStringResource()->LoadStringA(text, 7), 1);
  EXPECT_STREQ(text.GetStr(), "x");
  // No QVTestMain guards this start, so it is ended by hand.
  QVMain::Terminate();
}

}  // namespace
