/*
 * Exercises the two callback tables that a filter record hands out, calling through the tables as
 * their user would. One test walks each table as raw memory to find null entries. Another takes an
 * offscreen handle from its empty state through creation, locking, drawing and block queries, and
 * the last writes texts and a number to an archive and reads them back. Each test builds its own
 * record, so none depends on another.
 */
#include "core/layers/qvfilterrecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvarchivetest.h"

namespace {

// Treats a suite as a size word followed by pointer-sized entries, so adding a callback means
// raising the count in the test as well. With 8-byte pointers, 40 entries make 8 * 41 = 328 bytes.
template <class Suite>
void ExpectComplete(const Suite &suite, size_t entries) {
  EXPECT_EQ(suite.size, sizeof(Suite));
  EXPECT_EQ(sizeof(Suite), sizeof(void *) * (entries + 1));  // the size word is padded to an entry
  const auto *slots = reinterpret_cast<const unsigned char *>(&suite) + sizeof(void *);
  for (size_t i = 0; i < entries; ++i) {
    void *entry = nullptr;
    std::memcpy(&entry, slots + i * sizeof(void *), sizeof entry);
    EXPECT_NE(entry, nullptr) << "position " << i + 1;
  }
}

TEST(QVFilterRecord, SuitesAreCompleteWithTheirSizes) {
  QVFilterRecord record;
  ExpectComplete(record.GetOffscreenCallbacks(), 40);
  ExpectComplete(record.GetArchiveCallbacks(), 29);
}

TEST(QVFilterRecord, OffscreenHandleThroughTheSuite) {
  QVFilterRecord record;
  const QVOffscreenCallbacks &os = record.GetOffscreenCallbacks();
  void *h = QVFilterRecord::CreateObject(1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(QVFilterRecord::CreateObject(2), nullptr);

  // Without an image everything answers 0 and changes nothing.
  int x = 7, y = 7;
  os.GetCursorPos(h, &x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(os.GetWidth(h), 0);
  EXPECT_EQ(os.GetBlockWidth(h), 0);
  os.Set8BitColor(h, 3);
  os.Lock(h, 1);
  EXPECT_EQ(os.GetCurrentAddress(h), nullptr);

  EXPECT_EQ(os.Create(h, 300, 20, 5, 600.0), 0);  // no such depth
  ASSERT_EQ(os.Create(h, 300, 20, 8, 600.0), 1);
  EXPECT_EQ(os.GetWidth(h), 300);
  EXPECT_EQ(os.GetBitCount(h), 8);
  EXPECT_EQ(os.GetResolution(h), 600.0);
  // Blocks measure 256 even though the image is only 20 high. A width of 300 needs two columns and
  // the height one row, hence the count of 2.
  EXPECT_EQ(os.GetBlockWidth(h), 256);
  EXPECT_EQ(os.GetBlockHeight(h), 256);
  EXPECT_EQ(os.GetBlockCount(h), 2);

  os.Lock(h, 1);
  os.Lock(h, 0);  // the first lock and its mode stay
  os.MoveCursor(h, 260, 3);
  os.Set8BitColor(h, 200);
  EXPECT_EQ(os.Get8BitColor(h), 200);
  os.NextCursorX(h);
  EXPECT_EQ(os.GetCursorPosX(h), 261);
  EXPECT_EQ(os.GetCursroPosY(h), 3);
  RECT extent{};
  EXPECT_EQ(os.GetExtentRect(h, &extent), 1);
  // The extent is half open: one drawn pixel at (260, 3) ends at 261 and 4.
  EXPECT_EQ(UCRect(extent), UCRect(260, 3, 261, 4));
  os.Unlock(h);

  RECT block{};
  EXPECT_EQ(os.GetBlockRect(h, &block, 1), 1);
  // The second block starts at 256 and is cut at the image edge, 300, not at 512.
  EXPECT_EQ(UCRect(block), UCRect(256, 0, 300, 20));
  EXPECT_EQ(os.GetBlockRect(h, &block, 2), 0);
  EXPECT_TRUE(UCRect(block).IsRectEmpty());
  EXPECT_EQ(os.GetBlockRect(h, &block, -1), 0);

  // A handle over an image it does not own leaves the image alive.
  auto *plain = static_cast<QVOffscreenForPlugIn *>(h);
  std::unique_ptr<QVOffscreenForPlugIn> borrowed(new QVOffscreenForPlugIn(plain->GetImage()));
  os.Copy(borrowed.get(), 0, 0, 1, 1, h, 260, 3);
  os.Destroy(borrowed.get());
  EXPECT_EQ(borrowed->GetImage(), nullptr);
  EXPECT_EQ(os.GetWidth(h), 300);
  QVFilterRecord::DeleteObject(1, h);
}

TEST(QVFilterRecord, ArchiveSuiteTexts) {
  QVFilterRecord record;
  const QVArchiveCallbacks &as = record.GetArchiveCallbacks();
  auto out = qvStoringArchive(4);
  as.WriteString(out.get(), "Speed lines");
  as.WriteString(out.get(), "abcdef");
  as.WriteString(out.get(), "ab\x82\xa0");  // a double-byte character at the end
  as.WriteInt(out.get(), -5);
  auto in = qvLoadingArchive(qvStoredBytes(*out), 4);
  EXPECT_EQ(as.IsLoading(in.get()), 1);

  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  as.ReadString(in.get(), buffer, 16);
  EXPECT_STREQ(buffer, "Speed lines");
  // The text has 11 characters, so positions 11 to 15 show that the rest of the buffer is zeroed
  // and not just terminated.
  for (int i = 11; i < 16; ++i) EXPECT_EQ(buffer[i], '\0');

  char shortBuffer[4];
  as.ReadString(in.get(), shortBuffer, 4);
  // Three characters and the terminator fill the buffer. The archive still moves past the whole
  // stored text, or the next read would not start at "ab".
  EXPECT_STREQ(shortBuffer, "abc");  // ends inside the buffer
  as.ReadString(in.get(), shortBuffer, 4);
  EXPECT_STREQ(shortBuffer, "ab");  // the double-byte character does not fit whole
  int value = 0;
  as.ReadInt(in.get(), &value);
  EXPECT_EQ(value, -5);
}

}  // namespace
