/*
 * Checks that the export record survives a round trip and that the printer paper loads only when
 * complete and valid. Target variables start with recognisable values, so a failed read that still
 * changed something would be noticed.
 */
#include "app/commands/exportdata.h"

#include <gtest/gtest.h>

#include "app/commands/testsupport/recordbytes.h"
#include "app/commands/testsupport/storycommandtest.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucexception.h"
#include "common/pref/ucregkey.h"

namespace {

TEST(ExportRecord, RoundTripsAndDamagedFormsChangeNothing) {
  CCommandFileExportData written;
  written.settings.m_dstResolution = 350;
  written.settings.m_zoom = 75;
  written.settings.m_globalUnit = 1;
  // Both byte orders must give back the same values, and writing the read record again must give
  // identical bytes.
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    CCommandFileExportData read;
    ReadRecord(read, WriteRecord(written, order), order);
    EXPECT_EQ(read.settings.m_dstResolution, 350);
    EXPECT_EQ(read.settings.m_zoom, 75);
    EXPECT_EQ(WriteRecord(read, order), WriteRecord(written, order));
  }
  const RecordBytes good = WriteRecord(written);
  // The cuts run from the first few bytes to one byte short of the end. The value 33 differs from
  // the stored 75, so a partly taken record would show.
  for (size_t cut : {size_t{5}, size_t{12}, good.size() / 2, good.size() - 1}) {
    CCommandFileExportData kept;
    kept.settings.m_zoom = 33;
    EXPECT_THROW(ReadRecord(kept, RecordBytes(good.begin(), good.begin() + cut)), UCException) << cut;
    EXPECT_EQ(kept.settings.m_zoom, 33) << cut;
  }
  EXPECT_EQ(written.GetTextCount(), 3);
  UCString kept("kept");
  // Index 3 is the first one past the three texts.
  written.GetText(kept, 3);
  EXPECT_STREQ(kept.GetStr(), "kept");
}

using PaperSettings = StoryCommandTest;

TEST_F(PaperSettings, ValidOnlyWithAllFourValues) {
  Run([&](HostApp &a) {
    // No successful load can yield -1, since sizes and resolution must be above 0.
    int32_t w = -1, h = -1;
    double r = -1;
    UCString name;
    EXPECT_EQ(LoadPrintPaperSettings(w, h, r, name), 0) << "nothing stored";
    {
      UCRegKey reg;
      ASSERT_TRUE(reg.Open(a.GetUserEnvironment()->GetPreferenceFolder(), "Data\\PrintPaperSetting", UCRegKey::kWrite));
      reg.SetValue(int32_t{4800}, "PrintPaperWidth");
      reg.SetValue(int32_t{6800}, "PrintPaperHeight");
      reg.SetValue(600.0, "PrintPaperResolution");
      // Closed before the load below opens the same key.
      reg.Close();
    }
    EXPECT_EQ(LoadPrintPaperSettings(w, h, r, name), 0) << "no printer name";
    EXPECT_EQ(w, -1) << "nothing taken";
    SavePrintPaperSettings(4800, 6800, 600, UCString("Sink"));
    EXPECT_EQ(LoadPrintPaperSettings(w, h, r, name), 1);
    EXPECT_EQ(w, 4800);
    EXPECT_EQ(h, 6800);
    EXPECT_EQ(r, 600);
    EXPECT_STREQ(name.GetStr(), "Sink");

    struct Case {
      const char *what;
      int32_t width, height;
      double resolution;
    } cases[] = {{"zero width", 0, 10, 600}, {"negative height", 10, -1, 600}, {"zero resolution", 10, 10, 0}};
    for (const Case &c : cases) {
      // Saving does not check the numbers, so the bad values really are stored and it is the load
      // that refuses them.
      SavePrintPaperSettings(c.width, c.height, c.resolution, UCString("Sink"));
      EXPECT_EQ(LoadPrintPaperSettings(w, h, r, name), 0) << c.what;
    }
    HDC none = nullptr;
    DeleteOwnedDC(&none);
    EXPECT_EQ(none, nullptr);
  });
}

}  // namespace
