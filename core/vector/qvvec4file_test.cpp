#include <gtest/gtest.h>

#include "common/base/ucexception.h"
#include "core/vector/testsupport/vectorfixture.h"

namespace {

uint32_t Word(const Bytes &b, size_t at) {  // big-endian
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void PutWord(Bytes &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes b(words.size() * 4);
  size_t at = 0;
  for (uint32_t w : words) PutWord(b, (at++) * 4, w);
  return b;
}

template <class Pool>
void ExpectSamePool(Pool &a, Pool &b) {
  EXPECT_EQ(a.GetNextFree(), b.GetNextFree());
  EXPECT_EQ(a.GetLastUsed(), b.GetLastUsed());
  for (int i = 0; i < a.GetCapacity(); ++i) EXPECT_EQ(a.IsUsed(i), b.IsUsed(i)) << i;
}

TEST(QVVec4File, EmptyStore) {
  QVVec4DataBase store(nullptr);
  store.InitList();
  const Bytes b = WriteStore(store, 8);
  const uint32_t m = 0xFFFFFFFFu;
  EXPECT_EQ(b, Words({20, m, m, m, m, m, 36, 0, 0, 0, 0, 0, 4, 0, 4, 0}));
  EXPECT_EQ(b.size(), 24u + 40u);

  QVVec4DataBase back(nullptr);
  back.InitList();
  ReadStore(back, b, 8);
  EXPECT_EQ(back.GetStroke().GetCount(), 0);
  EXPECT_EQ(back.GetMemCurve().GetLastUsed(), -1);
}

TEST(QVVec4File, RoundTripWithHolesInBothByteOrders) {
  for (uint32_t endian : {4u, 8u}) {
    QVVec4DataBase store(nullptr);
    store.InitList();
    BuildSampleStore(store);
    const Bytes first = WriteStore(store, endian);

    QVVec4DataBase back(nullptr);
    back.InitList();
    ReadStore(back, first, endian);
    EXPECT_EQ(WriteStore(back, endian), first) << endian;
    ExpectSamePool(store.GetMemPenHead(), back.GetMemPenHead());
    ExpectSamePool(store.GetMemLineScale(), back.GetMemLineScale());
    ExpectSamePool(store.GetMemCorner(), back.GetMemCorner());
    ExpectSamePool(store.GetMemCurve(), back.GetMemCurve());
    ExpectSamePool(store.GetMemStroke(), back.GetMemStroke());

    // The hole left by the deleted stroke is handed out first, as in the original.
    EXPECT_EQ(back.GetMemStroke().GetNextFree(), 1);
    EXPECT_EQ(back.GetMemCurve().GetNextFree(), 2);

    ASSERT_EQ(back.GetStroke().GetCount(), 2);
    const QVVStroke *a = back.GetStroke().GetHead();
    const QVVStroke *b = a->next;
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(a->GetBound(), store.GetStroke().GetHead()->GetBound());
    EXPECT_EQ(a->penRadius, 8.0f);
    EXPECT_EQ(a->curves.GetHead()->lineScales.GetCount(), 2);
    EXPECT_EQ(a->curves.GetHead()->lineScales.GetTail()->angle, 5.0f);
    EXPECT_EQ(a->curves.GetTail()->GetStroke(), a);
    EXPECT_EQ(a->curves.GetTail()->prev, a->curves.GetHead());
    EXPECT_EQ(b->GetPenHead()->kind, 2);
    EXPECT_EQ(b->GetPenHead()->pointCount, 3);
    EXPECT_EQ(b->GetPenHead()->points[1], UCPoint(26, 15));
    EXPECT_EQ(back.GetPenHead().GetCount(), 3);

    // A rectangle tip's point count is not stored; a kind-3 corner keeps only its kind.
    const QVVPenHead *square = back.GetPenHead().GetHead()->next;
    EXPECT_EQ(square->kind, 1);
    EXPECT_EQ(square->pointCount, 0);
    const QVVCorner *marker = a->curves.GetHead()->GetCorner();
    EXPECT_EQ(marker->kind, 3);
    EXPECT_EQ(marker->firstLength, 0.0f);
    EXPECT_EQ(a->curves.GetTail()->GetCorner()->tipLength, 10.0f);

    // Cut points come back only where the type stores them.
    UCPoint p, q;
    EXPECT_EQ(a->GetHeadCutPoint(p, q), 1);
    EXPECT_EQ(q, UCPoint(105, 110));
    EXPECT_EQ(a->tailCutPoints[0], UCPoint(0, 0));
    EXPECT_EQ(b->headCutPoints[1], UCPoint(0, 0));
    EXPECT_EQ(b->tailCutPoints[1], UCPoint(300, 130));
  }
}

TEST(QVVec4File, LayerRebuildsItsIndex) {
  QVVecTestLayer layer(1000, 600);
  BuildSampleStore(*layer.GetDataBase());
  const Bytes bytes = layer.Write(8);
  QVVecTestLayer back(1, 1);
  back.Read(bytes, 8);
  EXPECT_EQ(back.GetSearch()->GetImageSize(), UCSize(16384, 12288));
  QVVStrokeIterator it;
  int found = 0;
  for (int more = it.BeginSearch(back.GetSearch(), UCRect(0, 0, 16000, 9600)); more; more = it.NextStroke()) ++found;
  EXPECT_EQ(found, 2);
}

// The byte offsets of the sample store's first records (big-endian): each test damages one field.
struct Damage {
  const char *what;
  // Changes the stored bytes of the sample store.
  void (*apply)(Bytes &);
};

// Offsets into the written sample store.
constexpr size_t kHead = 4;          // the five lastUsed values follow the head's length word
constexpr size_t kPenSection = 28;   // length of the pen-head section
constexpr size_t kFirstPen = 32;     // index of the first pen head

TEST(QVVec4File, DamagedFilesAreRefused) {
  QVVec4DataBase sample(nullptr);
  sample.InitList();
  BuildSampleStore(sample);
  const Bytes good = WriteStore(sample, 8);
  ASSERT_EQ(Word(good, kHead), 2u);          // pen heads 0..2
  ASSERT_EQ(Word(good, kFirstPen), 0u);      // the first pen head's index
  ASSERT_EQ(Word(good, kFirstPen + 4), 12u);  // its record: kind, ratio, angle

  const Damage cases[] = {
      {"index beyond the blocks", [](Bytes &b) { PutWord(b, kFirstPen, 40); }},
      {"index beyond lastUsed", [](Bytes &b) { PutWord(b, kFirstPen, 5); }},
      {"negative index", [](Bytes &b) { PutWord(b, kFirstPen, 0xFFFFFFFEu); }},
      {"slot filled twice", [](Bytes &b) { PutWord(b, kFirstPen + 20, 0); }},
      {"short record", [](Bytes &b) { PutWord(b, kFirstPen + 4, 8); }},
      {"huge lastUsed", [](Bytes &b) { PutWord(b, kHead + 12, 0x7FFFFFF0u); }},
      {"huge pen-head lastUsed", [](Bytes &b) { PutWord(b, kHead, 0x7FFFFFF0u); }},
      {"lastUsed below -1", [](Bytes &b) { PutWord(b, kHead + 4, 0xFFFFFFF0u); }},
      {"short list head", [](Bytes &b) { PutWord(b, 0, 16); }},
      {"truncated", [](Bytes &b) { b.resize(b.size() / 2); }},
      {"section beyond the data", [](Bytes &b) { PutWord(b, kPenSection, 0x10000000u); }},
  };
  for (const Damage &d : cases) {
    Bytes bad = good;
    d.apply(bad);
    QVVec4DataBase store(nullptr);
    store.InitList();
    EXPECT_THROW(ReadStore(store, bad, 8), UCException) << d.what;
    // Nothing half-read is left behind, and no pool grew.
    EXPECT_EQ(store.GetStroke().GetCount(), 0) << d.what;
    for (int blocks : {store.GetMemPenHead().GetBlockCount(), store.GetMemLineScale().GetBlockCount(),
                       store.GetMemCorner().GetBlockCount(), store.GetMemCurve().GetBlockCount(),
                       store.GetMemStroke().GetBlockCount()})
      EXPECT_LE(blocks, 1) << d.what;
  }
}

// Hand-built lists: a list head and the seven sections, each given as its words.
Bytes HandBuilt(std::initializer_list<uint32_t> head, std::initializer_list<std::initializer_list<uint32_t>> sections) {
  Bytes out = Words({static_cast<uint32_t>(head.size() * 4)});
  const Bytes h = Words(head);
  out.insert(out.end(), h.begin(), h.end());
  Bytes list;
  for (auto s : sections) {
    const Bytes w = Words(s);
    const Bytes len = Words({static_cast<uint32_t>(w.size())});
    list.insert(list.end(), len.begin(), len.end());
    list.insert(list.end(), w.begin(), w.end());
  }
  const Bytes len = Words({static_cast<uint32_t>(list.size())});
  out.insert(out.end(), len.begin(), len.end());
  out.insert(out.end(), list.begin(), list.end());
  return out;
}

TEST(QVVec4File, InconsistentReferencesAreRefused) {
  const uint32_t none = 0xFFFFFFFFu;
  const uint32_t one = 0x3F800000u;  // 1.0f
  // A pen head of kind 2 with 33 points.
  const Bytes points = HandBuilt({0, none, none, none, none}, {{0, 16, 2, one, 0, 33}, {}, {}, {}, {}, {0}, {0}});
  // A curve whose sample list names a slot no record filled.
  const Bytes sample = HandBuilt({none, 0, none, 0, 0},
                                 {{}, {}, {}, {0, 32, 0, 0, 5, 5, none, 0, 1, 0}, {0, 48, 0, none, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}, {1, 0}, {0}});
  // A stroke that lists a curve another stroke owns.
  const Bytes owner = HandBuilt({none, none, none, 0, 1},
                                {{}, {}, {}, {0, 28, 0, 0, 5, 5, none, 0, 0},
                                 {0, 48, 0, none, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 52, 0, none, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0},
                                 {2, 0, 1}, {0}});
  // A curve owned by a stroke the file does not hold.
  const Bytes orphan = HandBuilt({none, none, none, 0, 3}, {{}, {}, {}, {0, 28, 0, 0, 5, 5, none, 3, 0}, {}, {0}, {0}});
  // A stroke with a width but no pen head.
  const Bytes tipless = HandBuilt({none, none, none, none, 0}, {{}, {}, {}, {}, {0, 48, 0, none, one, 0, 0, 0, 1, 1, 0, 0, 0, 0}, {1, 0}, {0}});
  // A stroke listed twice in the order.
  const Bytes twice = HandBuilt({none, none, none, none, 0}, {{}, {}, {}, {}, {0, 48, 0, none, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}, {2, 0, 0}, {0}});
  // An order count larger than its section.
  const Bytes count = HandBuilt({none, none, none, none, none}, {{}, {}, {}, {}, {}, {1000}, {0}});
  const std::pair<const char *, const Bytes *> cases[] = {{"33 points", &points}, {"unfilled sample", &sample}, {"shared curve", &owner},
                                                          {"missing owner", &orphan}, {"no pen head", &tipless}, {"listed twice", &twice},
                                                          {"count beyond section", &count}};
  for (const auto &[what, bytes] : cases) {
    QVVec4DataBase store(nullptr);
    store.InitList();
    EXPECT_THROW(ReadStore(store, *bytes, 8), UCException) << what;
    EXPECT_EQ(store.GetStroke().GetCount(), 0) << what;
  }

  // The same hand-built form reads when it is consistent: one stroke of one curve with one sample.
  const Bytes fine = HandBuilt({none, 0, none, 0, 0}, {{}, {0, 16, one, 0, 0, one}, {}, {0, 32, 0, 0, 5, 5, none, 0, 1, 0},
                                                       {0, 52, 0, none, 0, 0, 0, 0, 1, 1, 0, 7, 8, 1, 0}, {1, 0}, {0}});
  QVVec4DataBase store(nullptr);
  store.InitList();
  ReadStore(store, fine, 8);
  ASSERT_EQ(store.GetStroke().GetCount(), 1);
  EXPECT_EQ(store.GetStroke().GetHead()->curves.GetHead()->lineScales.GetCount(), 1);
  EXPECT_EQ(store.GetStroke().GetHead()->tailPoint, UCPoint(7, 8));
}

}  // namespace
