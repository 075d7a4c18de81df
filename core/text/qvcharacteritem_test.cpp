/*
 * Checks the character list through its public calls, first in memory and then through archives
 * held in memory. Cast builds the list the tests start from, Entries flattens a list into strings
 * for comparison, and Written and ReadInto carry it through Serialize. The file tests damage a
 * good byte image at known offsets and expect an error with the target list intact.
 */
#include "core/text/qvcharacteritem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "core/documents/testsupport/qvarchivetest.h"

namespace qvcharacteritem_test {

namespace {

// Every entry as "group/item", in list order, read back through the group queries.
std::vector<std::string> Entries(const QVCharacterItemList &list, const std::vector<const char *> &groups) {
  std::vector<std::string> out;
  for (const char *g : groups) {
    UCString item;
    // GetCharacter returns 0 past the group's last entry, which ends the loop.
    for (int n = 0; list.GetCharacter(n, g, item); ++n) out.push_back(std::string(g) + "/" + item.GetStr());
  }
  return out;
}

QVBytes Written(QVCharacterItemList &list, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  list.Serialize(*ar);
  return qvStoredBytes(*ar);
}

void ReadInto(QVCharacterItemList &list, const QVBytes &b, uint32_t order = 4) {
  auto ar = qvLoadingArchive(b, order);
  list.Serialize(*ar);
}

// The groups are added alternately, so the stored order, both Aki entries and then both Ren
// entries, depends on the grouped insertion.
QVCharacterItemList Cast() {
  QVCharacterItemList list;
  list.AddCharacter("Aki", "Aki");
  list.AddCharacter("Ren", "Ren");
  list.AddCharacter("Aki", "Aki (child)");
  list.AddCharacter("Ren", "\x83\x8C\x83\x93");  // katakana "Ren" in CP932
  return list;
}

}  // namespace

TEST(QVCharacterItemList, EntriesAreGroupedAndComparedWithoutCase) {
  QVCharacterItemList list = Cast();
  EXPECT_EQ(list.AddCharacter("aKI", "aki"), 0) << "the same entry in other letters";
  EXPECT_EQ(list.AddCharacter("Aki", "Aki (adult)"), 1);
  // The new item follows its group's last entry, ahead of the other group's.
  EXPECT_EQ(list.DelCharacter(2, "aki (ADULT)"), 1);
  EXPECT_EQ(list.AddCharacter("Mio", "Mio"), 1);
  EXPECT_EQ(list.GetCharacterCount("aki"), 2);
  EXPECT_EQ(list.GetCharacterCount("Nobody"), 0);
  EXPECT_EQ(Entries(list, {"Aki", "Ren", "Mio"}),
            (std::vector<std::string>{"Aki/Aki", "Aki/Aki (child)", "Ren/Ren", "Ren/\x83\x8C\x83\x93", "Mio/Mio"}));

  // By index, the item must match; the group is not asked.
  EXPECT_EQ(list.DelCharacter(0, "Aki (child)"), 0);
  EXPECT_EQ(list.DelCharacter(-1, "Aki"), 0);
  // Five entries are left at this point, so 5 is the first index past the end.
  EXPECT_EQ(list.DelCharacter(5, "Mio"), 0);
  EXPECT_EQ(list.DelCharacter("ren", "REN"), 1);
  EXPECT_EQ(list.DelCharacter("Ren", "Ren"), 0);
  // Both strings occur in the list, but not in the same entry.
  EXPECT_EQ(list.DelCharacter("Mio", "Aki"), 0);
  UCString item;
  EXPECT_EQ(list.GetCharacter(1, "Ren", item), 0);
  EXPECT_EQ(Entries(list, {"Aki", "Ren", "Mio"}),
            (std::vector<std::string>{"Aki/Aki", "Aki/Aki (child)", "Ren/\x83\x8C\x83\x93", "Mio/Mio"}));
}

TEST(QVCharacterItemList, ACopyOwnsItsEntries) {
  // Held by pointer so that it can be destroyed before the copies are read; shared entries would
  // then be gone.
  auto original = std::make_unique<QVCharacterItemList>(Cast());
  QVCharacterItemList copy(*original);
  QVCharacterItemList assigned;
  // The assignment must drop this entry, which is why Old is among the groups asked for below.
  assigned.AddCharacter("Old", "Old");
  assigned = *original;
  original->DelCharacter("Aki", "Aki");
  original.reset();
  const std::vector<std::string> all{"Aki/Aki", "Aki/Aki (child)", "Ren/Ren", "Ren/\x83\x8C\x83\x93"};
  EXPECT_EQ(Entries(copy, {"Aki", "Ren"}), all);
  EXPECT_EQ(Entries(assigned, {"Aki", "Ren", "Old"}), all);
  // Deleting from one copy must not reach the other.
  copy.DelCharacter("Ren", "Ren");
  EXPECT_EQ(Entries(assigned, {"Aki", "Ren"}), all);
}

TEST(QVCharacterItemListFile, RoundTripsInBothByteOrders) {
  QVCharacterItemList list = Cast();
  // Order 4 stores the low byte first and 8 the high byte first, as the version check below spells
  // out.
  for (uint32_t order : {4u, 8u}) {
    const QVBytes bytes = Written(list, order);
    // 'QVCL', version 256, then the body section.
    ASSERT_GE(bytes.size(), 6u);
    const unsigned char *v = bytes.data() + 4;
    EXPECT_EQ(order == 8 ? v[0] << 8 | v[1] : v[1] << 8 | v[0], 0x0100);
    QVCharacterItemList back;
    // Loading replaces the contents rather than adding to them, so this entry must disappear.
    back.AddCharacter("Gone", "Gone");
    ReadInto(back, bytes, order);
    EXPECT_EQ(Entries(back, {"Aki", "Ren", "Gone"}), Entries(list, {"Aki", "Ren"}));
    // Writing the loaded list again must give the same bytes, which also covers the order across
    // groups.
    EXPECT_EQ(Written(back, order), bytes);
  }
  QVCharacterItemList none, back;
  ReadInto(back, Written(none));
  EXPECT_EQ(back.GetCharacterCount(""), 0);
}

TEST(QVCharacterItemListFile, DamagedFilesAreRefusedAndTheListKept) {
  QVCharacterItemList list = Cast();
  const QVBytes whole = Written(list);
  // Loads the bytes into a list that already has an entry, checks that this entry alone survived,
  // and returns the error.
  auto refused = [](const QVBytes &bytes) {
    QVCharacterItemList kept;
    kept.AddCharacter("Kept", "Kept");
    const int error = qvErrorOf([&] { ReadInto(kept, bytes); });
    UCString item;
    EXPECT_EQ(kept.GetCharacterCount("Kept"), 1);
    EXPECT_EQ(kept.GetCharacter(0, "Aki", item), 0);
    return error;
  };
  // Tries every shorter prefix, from no bytes to one byte missing; whichever field is cut, loading
  // has to fail.
  for (size_t n = 0; n < whole.size(); ++n)
    EXPECT_NE(refused(QVBytes(whole.begin(), whole.begin() + long(n))), 0) << n;

  // The count word follows the type, the version and the body's length word.
  auto withCount = [&](int32_t count) {
    QVBytes b = whole;
    // Offset 10 is 4 bytes of type, 2 of version and 4 of length; the low byte goes first because
    // the image was written in order 4.
    for (int i = 0; i < 4; ++i) b[10 + i] = static_cast<unsigned char>(uint32_t(count) >> (8 * i));
    return b;
  };
  EXPECT_EQ(refused(withCount(-1)), UC_ERR_FILE_FORMAT);
  // One more than the four stored entries. It passes the bound on the count, since the body is
  // longer than 5 * 8 bytes, and fails when no bytes are left for the fifth entry.
  EXPECT_EQ(refused(withCount(5)), UC_ERR_FILE_FORMAT);
  EXPECT_EQ(refused(withCount(0x7fffffff)), UC_ERR_FILE_FORMAT);
  // An entry that claims more than its body holds.
  QVBytes longEntry = whole;
  // Low byte of the first entry's length word, directly after the count; 255 is more than the
  // whole body.
  longEntry[14] = 0xff;
  EXPECT_EQ(refused(longEntry), UC_ERR_FILE_FORMAT);
  QVBytes otherType = whole;
  // One flipped bit is enough to make the type a different one.
  otherType[0] ^= 1;
  EXPECT_EQ(refused(otherType), UC_ERR_FILE_FORMAT);
}

}  // namespace qvcharacteritem_test
