/*
 * Turns stores into bytes and back through memory archives, and builds the sample data for it. The
 * same two serialize calls write or read depending on the archive's mode, and they must run in the
 * same order both ways: list head, then list. The test layer puts its width and height ahead of
 * them and keeps a search index over its store, which it rebuilds after every read.
 */
#include "core/vector/testsupport/vectorfixture.h"

#include <cstring>

#include "common/archive/ucarchivemem.h"

namespace {

// Copies the data out, so the result outlives the archive.
Bytes Stored(const UCArchiveMem &ar) { return Bytes(ar.GetData(), ar.GetData() + ar.GetDataSize()); }

void Load(UCArchiveMem &ar, const Bytes &bytes, uint32_t endian) {
  DWORD error = 0;
  // Empty input still gets a block of one byte, while the archive is told the true size of 0, so
  // its first read finds no data.
  ULHANDLE h = ulAlloc(bytes.empty() ? 1 : bytes.size(), 0, &error);
  if (!bytes.empty()) std::memcpy(h, bytes.data(), bytes.size());
  ar.Attach(h, static_cast<uint32_t>(bytes.size()));
  ar.SetEndianMode(endian);
}

// Anything other than 4 means big-endian.
uint32_t Mode(uint32_t endian) { return UCARCHIVE_STORE | (endian == 4 ? UCARCHIVE_LITTLEENDIAN : UCARCHIVE_BIGENDIAN); }

}  // namespace

Bytes WriteStore(QVVec4DataBase &store, uint32_t endian) {
  UCArchiveMem ar(Mode(endian), 0);
  store.SerializeListHead(ar);
  store.SerializeList(ar);
  return Stored(ar);
}

void ReadStore(QVVec4DataBase &store, const Bytes &bytes, uint32_t endian) {
  UCArchiveMem ar;
  Load(ar, bytes, endian);
  store.SerializeListHead(ar);
  store.SerializeList(ar);
}

// The three strokes get the same curves, samples and corners and differ in flags, tip, radius,
// color and cuts.
void BuildSampleStore(QVVec4DataBase &store) {
  PEN_HEAD_STRUCT round{1.0f, 0, 0, 0, {}};
  PEN_HEAD_STRUCT square{0.5f, 15, 1, 4, {}};
  PEN_HEAD_STRUCT poly{1.0f, 0, 2, 3, {}};
  poly.points[0] = UCPoint(0, -30);
  poly.points[1] = UCPoint(26, 15);
  poly.points[2] = UCPoint(-26, 15);
  QVVPenHead *r = store.AddPenHead(&round);
  QVVPenHead *s = store.AddPenHead(&square);
  s->pointCount = 4;  // not a polygon: never stored
  QVVPenHead *p = store.AddPenHead(&poly);

  QVVStroke *a = store.AddStroke(QVV_SCALE_RADIUS | QVV_HEAD_CUT, r, 8, 0xFF112233, nullptr);
  QVVStroke *gone = store.AddStroke(0, s, 4, 0xFF000000, nullptr);
  QVVStroke *b = store.AddStroke(QVV_TAIL_CUT | QVV_CORNER_BOUND | QVV_STRAIGHT, p, 6, 0xFFFFFFFF, nullptr);
  for (QVVStroke *x : {a, gone, b}) {
    QVVCurve *c1 = x->AddCurve(UCPoint(100, 100), UCPoint(150, 40));
    QVVCurve *c2 = x->AddCurve(UCPoint(200, 100), UCPoint(260, 160));
    c1->AddLineScale(0.5f, 0.0f);
    c1->AddLineScale(1.0f, 0.5f, 5.0f, 0.75f);
    c2->AddLineScale(0.25f, 1.0f);
    QVVCorner *k = c2->AddCorner();
    k->kind = 1;
    k->first = UCPointF(1, 0);
    k->firstLength = 3;
    k->second = UCPointF(0, 1);
    k->secondLength = 2;
    k->tip = UCPointF(0.6f, 0.8f);
    k->tipLength = 10;
    c1->AddCorner()->kind = 3;
    c1->GetCorner()->firstLength = 99;  // no geometry for kind 3: never stored
    x->SetTailPoint(UCPoint(300, 120));
  }
  a->SetHeadCutPoint(UCPoint(95, 90), UCPoint(105, 110));
  b->SetTailCutPoint(UCPoint(300, 110), UCPoint(300, 130));
  a->RecalcRect();
  b->RecalcRect();
  // Deleted last, when b already has its records: the freed ones lie between those of a and b.
  // Deleted before b was filled, they could be reused and the holes would be gone.
  store.DeleteStroke(gone);
}

QVVecTestLayer::QVVecTestLayer(int width, int height) : m_width(width), m_height(height) {
  m_store = std::make_unique<QVVec4DataBase>(nullptr);
  m_store->InitList();
  // The index keeps a pointer to the store, so the store is made first. It is sized at sixteen
  // units to a pixel: a width of 100 gives 1600.
  m_search = std::make_unique<QVVec4Search>(m_store.get());
  m_search->Init(width * 16, height * 16);
}

Bytes QVVecTestLayer::Write(uint32_t endian) {
  UCArchiveMem ar(Mode(endian), 0);
  ar << int32_t{m_width} << int32_t{m_height};
  m_store->SerializeListHead(ar);
  m_store->SerializeList(ar);
  return Stored(ar);
}

void QVVecTestLayer::Read(const Bytes &bytes, uint32_t endian) {
  UCArchiveMem ar;
  Load(ar, bytes, endian);
  int32_t w = 0, h = 0;
  ar >> w >> h;
  // Everything is read into a new store and index first; if reading throws, the layer keeps its
  // old size, store and index.
  auto store = std::make_unique<QVVec4DataBase>(nullptr);
  store->InitList();
  store->SerializeListHead(ar);
  store->SerializeList(ar);
  auto search = std::make_unique<QVVec4Search>(store.get());
  search->Init(w * 16, h * 16);
  // The index is built from the strokes, so this has to follow SerializeList.
  search->BuildData();
  m_width = w;
  m_height = h;
  // The index goes first: assigning it destroys the old one while the store it points to still
  // exists. Moving the new store does not change its address, so the new index stays valid.
  m_search = std::move(search);
  m_store = std::move(store);
}
