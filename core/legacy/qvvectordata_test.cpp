/*
 * Exercises the vector tables, the packet geometry, the database operations and the stored form,
 * and pins exact indices, error codes and bytes. Most cases build a Db, add strokes through a
 * shared helper, then look at the packet list, the search tree or the saved bytes. Stored input
 * comes either from Saved, which runs the real writer, or from Bytes, which lays the words out by
 * hand, so that reader and writer are also checked against an independent layout. Failures are
 * read as error codes, and followed by a check of what the database still holds.
 */
#include "core/legacy/qvvectordata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/base/ucmessagebox.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/legacy/testsupport/qvvectortestdata.h"

namespace {

// The order given here must also be given to the loading archive, as the round trip below does.
QVBytes Saved(const QVVectorDataBase &db, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  db.Save(*ar);
  return qvStoredBytes(*ar);
}

// A database whose tree covers the given area.
struct Db : QVVectorDataBase {
  // Registering a packet also inserts it into the search tree, so the tree gets its area before a
  // test adds strokes.
  explicit Db(const tagRECT &area = {-100000, -100000, 100000, 100000}) {
    Init();
    InitSearch(area);
  }
};

// Takes the place of the message box for the object's lifetime, collecting texts and answering OK
// at once. The list is shared by nested objects: a second one empties what the first had
// collected, and on its end hands back to the recorder it found.
struct Alerts {
  static std::vector<std::string> &Shown() {
    static std::vector<std::string> texts;
    return texts;
  }
  static int Record(HWND, const char *text, const char *, UINT) {
    Shown().push_back(text ? text : "");
    return IDOK;
  }
  Alerts() : previous(ucSetMessageBoxProc(Record)) { Shown().clear(); }
  ~Alerts() { ucSetMessageBoxProc(previous); }
  UCMessageBoxProc previous;
};

// Little-endian words with hand-made section lengths, independent of the archive's own sections.
struct Bytes {
  // Holds the bytes written so far; `open` is a stack of the offsets of unfinished length words,
  // so sections can nest.
  QVBytes b;
  std::vector<size_t> open;
  Bytes &U(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  Bytes &F(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U(v);
  }
  Bytes &Raw(const unsigned char *p, size_t n) {
    b.insert(b.end(), p, p + n);
    return *this;
  }
  // Writes a zero length that End fills in later, so each Begin needs its own End.
  Bytes &Begin() {
    open.push_back(b.size());
    return U(0);
  }
  // Closes the innermost section. The length leaves out its own four bytes: a section of four
  // words gets 16, not 20.
  Bytes &End() {
    const size_t at = open.back();
    open.pop_back();
    const uint32_t n = static_cast<uint32_t>(b.size() - at - 4);
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(n >> (8 * i));
    return *this;
  }
};

// The array holds four points, so Set is given at most four; the wanted count is then written
// straight over bytes 14 and 15, which lets a test store a count that the vertices do not back.
_VPENHEAD SquareHead(float flatness = 1.0f, int16_t count = 4) {
  _VPENHEAD h;
  const int16_t square[8] = {-30, -30, 30, -30, 30, 30, -30, 30};
  h.Set(flatness, 0.25f, 12.0f, 2, square, std::min<int16_t>(count, 4));
  std::memcpy(h.bytes + 14, &count, 2);
  return h;
}

// One packet with one record and one pressure sample, as the store writes it.
QVBytes OnePacketFile(const _VPENHEAD &head, uint32_t version = QVVECTOR_VERSION) {
  // A 1 stands before each packet, record and pressure sample, and a 0 ends each of the three
  // lists. Magic, kind and version lie at bytes 4, 8 and 12, after the outer length; the packet's
  // own fields start at byte 24 and its pen head at 32. The damage cases below rely on these
  // offsets.
  Bytes f;
  f.Begin().U(QVVECTOR_MAGIC).U(QVVECTOR_KIND).U(version);
  f.U(1).Begin().U(0x11).U(5).Raw(head.bytes, 48).U(0xFF102030);
  f.U(10).U(20);                                      // point
  f.U(static_cast<uint32_t>(-20)).U(0).U(240).U(100);  // extent
  f.U(7).F(2.0f);                                      // ID, max scale
  f.U(1).Begin().U(110).U(20).U(210).U(70);            // record: control, end
  f.U(1).Begin().F(2.0f).F(1.0f).F(0.5f).F(100.0f).End();
  f.U(0).End();
  f.U(0).End();
  f.U(0).End();
  return f.b;
}

TEST(QVVectorTables, FreeListsHandOutTheLastFreedFirst) {
  QVVectorPres pres;
  pres.Init();
  // Numbering starts at 1 because index 0 means none.
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(pres.NewPres(), i);
  pres.DelPres(5);
  pres.DelPres(7);
  // The free list works as a stack: 7 went in last and comes out first. Once it is empty, the
  // table goes on at its highest unused index, 9.
  EXPECT_EQ(pres.NewPres(), 7);
  EXPECT_EQ(pres.NewPres(), 5);
  EXPECT_EQ(pres.NewPres(), 9);
  // A recycled item comes back zeroed.
  pres.SetPresPres(3, {4, 3, 2, 1});
  pres.DelPres(3);
  ASSERT_EQ(pres.NewPres(), 3);
  EXPECT_EQ(pres.GetPresPres(3).scale, 0.0f);
}

TEST(QVVectorTables, FullTablesRaiseAtTheirLastIndex) {
  QVVectorPacket t;
  t.Init();
  int last = 0;
  for (int i = 0; i < 16383; ++i) last = t.NewPacket();
  // 16 blocks of 1024 give 16384 places, and index 0 is never handed out.
  EXPECT_EQ(last, 16383);
  EXPECT_EQ(t.GetPacketBlkCount(), 16);
  EXPECT_EQ(qvErrorCodeOf([&] { t.NewPacket(); }), QVVECTOR_ERR_FULL);
  // The refused call has linked nothing into the list.
  EXPECT_EQ(t.GetPacketCount(), 16383);
  // A freed packet is still there to take.
  t.DelPacket(100);
  EXPECT_EQ(t.NewPacket(), 100);

  QVVectorRecord r;
  r.Init();
  // 256 blocks of 1024, less index 0, make 262143 records.
  for (int i = 0; i < 262143; ++i) last = r.NewRec();
  EXPECT_EQ(last, 262143);
  EXPECT_EQ(qvErrorCodeOf([&] { r.NewRec(); }), QVVECTOR_ERR_FULL);
}

TEST(QVVectorTables, PacketListAndChains) {
  QVVectorPacket t;
  t.Init();
  const int a = t.NewPacket(), b = t.NewPacket(), c = t.NewPacket();
  // IDs count from 0 while indices count from 1, so the third packet has ID 2.
  EXPECT_EQ(t.GetPacketID(c), 2);
  t.DelPacketLink(b);
  EXPECT_EQ(t.GetNextPacket(a), c);
  EXPECT_EQ(t.GetPacket(c).linkPrev, a);
  t.DelPacketLink(b);  // not linked: nothing happens
  t.DelPacketLink(a);
  EXPECT_EQ(t.GetPacketHead(), c);
  // The first packet's back link points to itself, just as the last packet's forward link does, so
  // taking out the head must rewrite the new head's link.
  EXPECT_EQ(t.GetPacket(c).linkPrev, c);
  t.DelPacketLink(c);
  EXPECT_EQ(t.GetPacketHead(), 0);
  EXPECT_EQ(t.GetPacketTail(), 0);

  const int r = t.NewRec();
  UCTArray<_VVPRESSURE> in;
  // The largest scale sits in the middle, so neither the first nor the last sample alone would
  // give the right maximum.
  for (float s : {1.5f, 4.0f, 2.0f}) in.Add({s, 1, 0, s});
  t.SetRecPresArray(r, in);
  EXPECT_EQ(t.GetRecPresCount(r), 3);
  EXPECT_EQ(t.GetRecPresMaxScale(r), 4.0f);
  const int empty = t.NewRec();
  // A record without samples counts as scale 1.0, not 0, which would shrink the packet's reach to
  // nothing.
  EXPECT_EQ(t.GetRecPresMaxScale(empty), 1.0f);
  t.DelRec(r);  // its samples 1, 2, 3 go back too, in chain order
  EXPECT_EQ(t.NewPres(), 3);
  EXPECT_EQ(t.NewRec(), r);
}

TEST(QVVectorPackets, ExtentReachDistancesAndNearestPlace) {
  Db db;
  QVVectorPacket &t = db.GetPacketTable();
  // No pressures: max scale 1.0 and round(12 + 18) on every side of the points' bounds.
  const int p = qvAddTestStroke(db, 100, 100, 0);
  EXPECT_EQ(t.GetPacketMaxScale(p), 1.0f);
  const tagRECT e = t.GetPacketExtent(p);
  EXPECT_EQ(e.left, 70);
  EXPECT_EQ(e.top, 70);
  EXPECT_EQ(e.right, 330);
  EXPECT_EQ(e.bottom, 180);
  // Scales 1, 2, 3: the reach triples; half a unit rounds away from zero.
  const int q = qvAddTestStroke(db, 0, 0, 3, 12.5f);
  EXPECT_EQ(t.GetPacketMaxScale(q), 3.0f);
  EXPECT_EQ(t.GetPacketExtent(q).left, -92);  // 3 * 30.5 = 91.5
  // An empty rectangle shows the bare reach: the same rounded 92 as in the extent, added on each
  // side.
  const tagRECT grown = db.InflateRectPacket(q, tagRECT{0, 0, 0, 0});
  EXPECT_EQ(grown.right, 92);
  // A packet without records keeps its extent.
  const int bare = t.NewPacket();
  t.SetPacketExtent(bare, {1, 2, 3, 4});
  t.GeneratePacketExtent(bare);
  EXPECT_EQ(t.GetPacketExtent(bare).right, 3);

  // A straight segment of length 200 whose samples claim 100 are stretched to it.
  _VREGISTINFO info{};
  info.penHead = SquareHead();
  _VCURVE c{{0, 0}, {100, 0}, {200, 0}, 200, 0, 2, 0};
  const _VVPRESSURE samples[] = {{1, 1, 0, 50}, {1, 1, 0, 100}};
  const int line = db.RegPacketFromCurve(&c, 1, samples, info);
  // The last sample's distance is brought to the segment's length and the others follow in
  // proportion: 200 / 100 = 2, so 50 becomes 100 and 100 becomes 200.
  t.AdjustPresDistance(line);
  UCTArray<_VVPRESSURE> got;
  ASSERT_EQ(t.GetRecPresArray(t.GetPacketRec(line), got), 2);
  EXPECT_FLOAT_EQ(got[0].distance, 100);
  EXPECT_FLOAT_EQ(got[1].distance, 200);

  tagPOINT near{};
  int rec = -1, pos = -1;
  // The foot of the perpendicular from (70, -30) is (70, 0), 30 units away.
  EXPECT_DOUBLE_EQ(t.GetNearPosCurve(line, {70, -30}, near, &rec, &pos), 30);
  EXPECT_EQ(near.x, 70);
  EXPECT_EQ(near.y, 0);
  EXPECT_EQ(rec, t.GetPacketRec(line));
  EXPECT_EQ(pos, 2 * 64);  // 3 chords of 66.67: the second holds x = 70
  // Beyond the start the first sample is the nearest place.
  EXPECT_DOUBLE_EQ(t.GetNearPosCurve(line, {-30, -40}, near, nullptr, nullptr), 50);
  EXPECT_EQ(near.x, 0);
}

TEST(QVVectorPackets, RegisteringIntoAFullTableKeepsThePartOutsideTheTree) {
  Db db;
  QVVectorPacket &t = db.GetPacketTable();
  // Uses up indices 1 to 16382, leaving exactly one for the stroke.
  for (int i = 0; i < 16382; ++i) t.NewPacket();
  const int kept = qvAddTestStroke(db, 10, 10, 1);
  ASSERT_EQ(kept, 16383);
  // Only the stroke is found: packets made directly with NewPacket are in the list but were never
  // put into the tree.
  EXPECT_EQ(db.SearchVector({0, 0, 500, 500}), 1);
  // Registration reports a full table by returning 0, whereas NewPacket itself raises the error.
  EXPECT_EQ(qvAddTestStroke(db, 10, 10, 1), 0);
  // Records full: the packet is made, its records are not all there, and the tree never sees it.
  Db rec;
  // Leaves one free record, while the two curves need two.
  for (int i = 0; i < 262142; ++i) rec.GetPacketTable().NewRec();
  _VREGISTINFO info{};
  info.penHead = SquareHead();
  const _VCURVE two[] = {{{0, 0}, {5, 0}, {9, 0}, 9, 0, 0, 0}, {{9, 0}, {15, 0}, {20, 0}, 11, 0, 0, 0}};
  EXPECT_EQ(rec.RegPacketFromCurve(two, 2, nullptr, info), 0);
  EXPECT_EQ(rec.GetPacketCount(), 1);
  EXPECT_EQ(rec.SearchVector({-500, -500, 500, 500}), 0);
}

TEST(QVVectorDataBase, CopyStopsAtThePacketLimitWithTheAlert) {
  QVTestMain main;
  Db from;
  for (int i = 0; i < 200; ++i) qvAddTestStroke(from, i * 10, 0, 0);
  Db to;
  // 16233 packets are taken, so 150 of the 200 strokes still fit.
  for (int i = 0; i < 16383 - 150; ++i) to.GetPacketTable().NewPacket();
  {
    Alerts alerts;
    EXPECT_EQ(from.CopyDB(to, nullptr), 0);
    ASSERT_EQ(Alerts::Shown().size(), 1u);
    EXPECT_NE(Alerts::Shown()[0].find("nearly full"), std::string::npos) << Alerts::Shown()[0];
  }
  // Stopped right after the last index was handed out.
  EXPECT_EQ(to.GetPacketCount(), 16383);
  // A copy that ends with 15 blocks in use succeeds, and warns.
  Db roomy;
  // 15260 packets plus the 200 copied make 15460, which is past 15 * 1024 = 15360 and so leaves
  // only the last block unfilled.
  for (int i = 0; i < 15 * 1024 - 100; ++i) roomy.GetPacketTable().NewPacket();
  Alerts alerts;
  EXPECT_EQ(from.CopyDB(roomy, nullptr), 1);
  EXPECT_EQ(Alerts::Shown().size(), 1u);
  Db small;
  // Also empties the shared list, so the warning from the copy above does not count here.
  Alerts none;
  const tagPOINT delta{1000, -5};
  EXPECT_EQ(from.CopyDB(small, &delta), 1);
  EXPECT_TRUE(Alerts::Shown().empty());
  ASSERT_EQ(small.GetPacketCount(), 200);
  const int first = small.GetPacketTable().GetPacketHead();
  // The first stroke started at x = 0 and was moved by 1000 on its way into the copy.
  EXPECT_EQ(small.GetPacketTable().GetPacketPoint(first).x, 1000);
  EXPECT_EQ(small.GetPacketTable().GetPacketID(first), 0);
}

TEST(QVVectorDataBase, OptimizeRenumbersAndDropsEmptyPackets) {
  Db db;
  QVVectorPacket &t = db.GetPacketTable();
  const int a = qvAddTestStroke(db, 0, 0, 2);
  t.NewPacket();  // no records
  const int c = qvAddTestStroke(db, 500, 0, 1);
  // Frees index 1, which the next stroke can take while standing last in the list. Index order and
  // list order then differ.
  db.DelPacket(a);
  qvAddTestStroke(db, 900, 0, 0);
  // Packets are renumbered in list order, so an index held from before, such as c, must not be
  // used afterwards.
  db.OptimizeDB();
  const std::vector<int> list = qvPacketList(db);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 2);
  EXPECT_EQ(t.GetPacketID(1), 0);
  EXPECT_EQ(t.GetPacketID(2), 1);
  EXPECT_EQ(t.GetPacketPoint(1).x, 500);
  // The counter restarts after the last new ID, so the next packet gets 2.
  EXPECT_EQ(db.GetIDCounter(), 2);
  // Finding both packets shows that the tree knows the new indices too.
  EXPECT_EQ(db.SearchVector({-100000, -100000, 100000, 100000}), 2);
  (void)c;
  Db bare;
  bare.GetPacketTable().NewPacket();
  bare.OptimizeDB();
  EXPECT_EQ(bare.GetPacketCount(), 0);
}

TEST(QVVectorStore, StoredFormIsByteExact) {
  Db empty;
  // The length 16, the magic, kind and version with their low bytes first, and a zero word saying
  // that no packet follows.
  const QVBytes none = {16, 0, 0, 0, 0x53, 0x59, 0x56, 0x51, 0x54, 0x43, 0x45, 0x56, 0, 0, 4, 0, 0, 0, 0, 0};
  EXPECT_EQ(Saved(empty), none);
  Db back;
  back.Load(*qvLoadingArchive(none));
  EXPECT_EQ(back.GetPacketCount(), 0);

  const QVBytes file = OnePacketFile(SquareHead());
  Db one;
  one.Load(*qvLoadingArchive(file));
  ASSERT_EQ(one.GetPacketCount(), 1);
  const QVVectorPacket &t = one.GetPacketTable();
  const int p = t.GetPacketHead();
  EXPECT_EQ(t.GetPacketID(p), 7);
  // The counter moves past the highest ID read, 7, so that a new packet cannot repeat it.
  EXPECT_EQ(one.GetIDCounter(), 8);
  EXPECT_EQ(t.GetPacketMaxScale(p), 2.0f);  // as read, not recomputed
  // A reach worked out from scale 2 and size 12 would be 60 and put the left edge at 10 - 60 =
  // -50, so -20 is the stored value.
  EXPECT_EQ(t.GetPacketExtent(p).left, -20);
  EXPECT_EQ(t.GetPacketFlg(p), 0x11u);
  EXPECT_EQ(t.GetPres(t.GetRecPres(t.GetPacketRec(p))).distance, 100.0f);
  EXPECT_EQ(one.SearchVector({0, 0, 50, 50}), 1);
  EXPECT_EQ(Saved(one), file);
}

TEST(QVVectorStore, RoundTripsInBothByteOrdersAddToWhatIsThere) {
  for (uint32_t order : {4u, 8u}) {
    SCOPED_TRACE(order);
    Db db;
    qvAddTestStroke(db, 500, 900, 3);
    qvAddTestStroke(db, -40, 7, 0);
    qvAddTestStroke(db, 1, 2, 1);
    const QVBytes first = Saved(db, order);
    Db back;
    qvAddTestStroke(back, 0, 0, 0);
    back.Load(*qvLoadingArchive(first, order));
    ASSERT_EQ(back.GetPacketCount(), 4);
    // Loaded packets are appended: list[0] is the stroke that was there already, and the three
    // from the store follow in their stored order.
    const std::vector<int> list = qvPacketList(back);
    EXPECT_EQ(back.GetPacketTable().GetPacketPoint(list[1]).x, 500);
    EXPECT_EQ(back.GetPacketTable().GetPacketPoint(list[2]).x, -40);
    EXPECT_EQ(back.GetPacketTable().GetPacketPenHead(list[1]).GetCount(), 4);
    // The stored IDs 0, 1 and 2 are kept, even though the existing stroke also has ID 0; the
    // counter ends at 2 + 1. Kept IDs are what lets the bytes match once that stroke is deleted.
    EXPECT_EQ(back.GetIDCounter(), 3);
    back.DelPacket(list[0]);
    EXPECT_EQ(Saved(back, order), first);
  }
}

TEST(QVVectorStore, PartsOfAStoreAreWrittenInTheirOwnOrder) {
  Db db;
  const int a = qvAddTestStroke(db, 0, 0, 1), b = qvAddTestStroke(db, 5000, 0, 0), c = qvAddTestStroke(db, 100, 0, 2);
  // Loads a saved part into a fresh database and gives the packets' starting x values in list
  // order.
  auto points = [](const QVBytes &bytes) {
    Db back;
    back.Load(*qvLoadingArchive(bytes));
    std::vector<int> xs;
    for (int p : qvPacketList(back)) xs.push_back(back.GetPacketTable().GetPacketPoint(p).x);
    return xs;
  };
  UCTArray<int> list;
  // Added against their order in the database, so a writer that sorted the list would fail.
  list.Add(c);
  list.Add(a);
  auto ar = qvStoringArchive(4);
  db.SaveFromArray(*ar, list);
  EXPECT_EQ(points(qvStoredBytes(*ar)), (std::vector<int>{100, 0}));
  auto near = qvStoringArchive(4);
  db.SaveFromExtent(*near, {-50, -50, 400, 100});  // by ID: a before c; b lies elsewhere
  EXPECT_EQ(points(qvStoredBytes(*near)), (std::vector<int>{0, 100}));
  (void)b;
}

TEST(QVVectorStore, PenHeadsWrittenTheOtherWayAreSwappedBack) {
  _VPENHEAD swapped = SquareHead();
  // The first 12 bytes are three floats, reversed four at a time; the rest are 16-bit values,
  // swapped in pairs.
  for (int o = 0; o < 12; o += 4) std::reverse(swapped.bytes + o, swapped.bytes + o + 4);
  for (int o = 12; o < 48; o += 2) std::swap(swapped.bytes[o], swapped.bytes[o + 1]);
  Db db;
  db.Load(*qvLoadingArchive(OnePacketFile(swapped)));
  const _VPENHEAD &h = db.GetPacketTable().GetPacketPenHead(db.GetPacketTable().GetPacketHead());
  EXPECT_EQ(h.GetFlatness(), 1.0f);
  EXPECT_EQ(h.GetSize(), 12.0f);
  EXPECT_EQ(h.GetCount(), 4);
  int16_t x = 0, y = 0;
  h.GetVertex(1, x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, -30);
  // Too flat to be meant: taken as swapped even in a little-endian file.
  Db flat;
  flat.Load(*qvLoadingArchive(OnePacketFile(SquareHead(0.0005f))));
  const _VPENHEAD &taken = flat.GetPacketTable().GetPacketPenHead(flat.GetPacketTable().GetPacketHead());
  EXPECT_NE(taken.GetSize(), 12.0f);
  // Saved and read again, the head comes back as it was taken.
  Db again;
  again.Load(*qvLoadingArchive(Saved(flat)));
  EXPECT_EQ(std::memcmp(again.GetPacketTable().GetPacketPenHead(again.GetPacketTable().GetPacketHead()).bytes,
                        taken.bytes, 48),
            0);
}

TEST(QVVectorStore, AVertexCountBeyondEightIsHeldToTheEightVertices) {
  // Count 9 read little-endian passes as big-endian (count 2304), so the swap leaves 9 stored.
  _VPENHEAD h = SquareHead(1.0f, 0);
  const int16_t count = 0x0900;
  std::memcpy(h.bytes + 14, &count, 2);
  Db db;
  db.Load(*qvLoadingArchive(OnePacketFile(h)));
  const int p = db.GetPacketTable().GetPacketHead();
  const _VPENHEAD &read = db.GetPacketTable().GetPacketPenHead(p);
  EXPECT_EQ(read.GetStoredCount(), 9);
  EXPECT_EQ(read.GetCount(), 8);
  // Vertices start at byte 16 and take four bytes each, so an unchecked index 9 would read at byte
  // 52 of 48.
  int16_t x = 1, y = 1;
  read.GetVertex(9, x, y);  // within the head's own bytes
  // Written back as it was read, so that every reading gives the same head.
  const QVBytes again = Saved(db);
  // Saving turns the swapped head back, so the file again holds 0x0900 and the next load makes the
  // same choice.
  EXPECT_EQ(again, OnePacketFile(h));
  Db copy;
  copy.Load(*qvLoadingArchive(again));
  const _VPENHEAD &reread = copy.GetPacketTable().GetPacketPenHead(copy.GetPacketTable().GetPacketHead());
  EXPECT_EQ(std::memcmp(reread.bytes, read.bytes, 48), 0);
}

TEST(QVVectorStore, DamagedStoresAreRefusedAndAddNothing) {
  const QVBytes good = OnePacketFile(SquareHead());
  struct Case {
    const char *what;
    size_t at;  // byte to change, or the length to cut to
    int cut;
    int error;
  };
  // Flipping a bit at byte 14 changes version 0x40000 to 0x440000. The last cut drops 20 bytes,
  // the three closing zeros and half of the 16-byte sample.
  const Case cases[] = {
      {"magic", 4, 0, 0x2001000B},
      {"kind", 8, 0, 0x2001000B},
      {"version", 14, 0, 0x2001000C},
      {"cut inside the packet", 40, 1, 0x2001000B},
      {"cut inside a pressure", good.size() - 20, 1, 0x2001000B},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QVBytes bytes = good;
    if (c.cut) {
      bytes.resize(c.at);
      // The outer length is made to fit the shortened bytes, so the refusal has to come from the
      // contents and not from a mismatch at the outermost level.
      const uint32_t body = static_cast<uint32_t>(bytes.size() - 4);
      std::memcpy(bytes.data(), &body, 4);
    } else {
      bytes[c.at] ^= 0x40;
    }
    Db into;
    qvAddTestStroke(into, 9, 9, 0);
    EXPECT_EQ(qvErrorCodeOf([&] { into.Load(*qvLoadingArchive(bytes)); }), c.error);
    // The stroke added beforehand and its ID counter are as they were, so nothing from the partly
    // read file was kept.
    EXPECT_EQ(into.GetPacketCount(), 1);
    EXPECT_EQ(into.GetIDCounter(), 1);
  }
  Db older;
  EXPECT_EQ(qvErrorCodeOf([&] { older.Load(*qvLoadingArchive(OnePacketFile(SquareHead(), 0x30000))); }), 0x2001000C);

  // A packet section that ends before its own fields do, inside a whole database section.
  Bytes early;
  early.Begin().U(QVVECTOR_MAGIC).U(QVVECTOR_KIND).U(QVVECTOR_VERSION);
  // The packet's section holds only its two flag words. A reader that ignored the section's end
  // would take the words behind it for the missing fields.
  early.U(1).Begin().U(0).U(0).End();
  early.U(0).End();
  Db into;
  EXPECT_EQ(qvErrorCodeOf([&] { into.Load(*qvLoadingArchive(early.b)); }), 0x2001000B);
  EXPECT_EQ(into.GetPacketCount(), 0);
}

TEST(QVVectorStore, EveryCutOfAStoreIsRefusedWhole) {
  Db db;
  qvAddTestStroke(db, 0, 0, 2);
  qvAddTestStroke(db, 5, 5, 1);
  const QVBytes good = Saved(db);
  // Starts at 4, where only an empty outer section is left, and stops one byte short of the whole
  // store. The error code is left open, since a cut can fall in any field.
  for (size_t n = 4; n < good.size(); ++n) {
    QVBytes bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    const uint32_t body = static_cast<uint32_t>(n - 4);
    std::memcpy(bytes.data(), &body, 4);
    Db into;
    EXPECT_NE(qvErrorCodeOf([&] { into.Load(*qvLoadingArchive(bytes)); }), 0) << n;
    EXPECT_EQ(into.GetPacketCount(), 0) << n;
  }
}

TEST(QVVectorStore, NonFiniteRealsAndFullTablesAreRefused) {
  const float nan = std::nanf("");
  Bytes f;
  f.Begin().U(QVVECTOR_MAGIC).U(QVVECTOR_KIND).U(QVVECTOR_VERSION);
  // The maximum scale is the one bad value; the words before it are the color, the point, the
  // extent 0, 0, 9, 9 and the ID.
  f.U(1).Begin().U(0).U(0).Raw(SquareHead().bytes, 48).U(0).U(0).U(0).U(0).U(0).U(9).U(9).U(0).F(nan);
  f.U(0).End().U(0).End();
  Db into;
  EXPECT_EQ(qvErrorCodeOf([&] { into.Load(*qvLoadingArchive(f.b)); }), 0x2001000B);
  EXPECT_EQ(into.GetPacketCount(), 0);

  // One packet more than a table holds.
  Bytes many;
  many.Begin().U(QVVECTOR_MAGIC).U(QVVECTOR_KIND).U(QVVECTOR_VERSION);
  // A table holds 16383 packets. The load reports this as a damaged store, not with the table's
  // own full error.
  for (int i = 0; i < 16384; ++i)
    many.U(1).Begin().U(0).U(0).Raw(SquareHead().bytes, 48).U(0).U(0).U(0).U(0).U(0).U(9).U(9).U(0).F(1).U(0).End();
  many.U(0).End();
  Db full;
  EXPECT_EQ(qvErrorCodeOf([&] { full.Load(*qvLoadingArchive(many.b)); }), 0x2001000B);
  EXPECT_EQ(full.GetPacketCount(), 0);
  // Room for the file, but not beside what is there: nothing is added either.
  Db some;
  for (int i = 0; i < 10; ++i) qvAddTestStroke(some, i, 0, 0);
  Bytes most;
  most.Begin().U(QVVECTOR_MAGIC).U(QVVECTOR_KIND).U(QVVECTOR_VERSION);
  // 16380 packets would fit alone, but with the 10 already there they make 16390.
  for (int i = 0; i < 16380; ++i)
    most.U(1).Begin().U(0).U(0).Raw(SquareHead().bytes, 48).U(0).U(0).U(0).U(0).U(0).U(9).U(9).U(0).F(1).U(0).End();
  most.U(0).End();
  EXPECT_EQ(qvErrorCodeOf([&] { some.Load(*qvLoadingArchive(most.b)); }), 0x2001000B);
  EXPECT_EQ(some.GetPacketCount(), 10);
  // The tree still finds the ten strokes, so the refused load has disturbed neither the list nor
  // the search.
  EXPECT_EQ(some.SearchVector({-1000, -1000, 1000, 1000}), 10);
}

}  // namespace
