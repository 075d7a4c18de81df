// Reads arbitrary bytes as a selection rectangle and up to 16 strokes of up to four quadratic records
// with pressure samples (16-bit coordinates, so every border walk stays short), then cuts, trims and
// tests them against the rectangle and splits their curves into monotone pieces. The store must come
// out unchanged, every piece must hold a record, and every monotone piece's samples must lie in its row.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/archive/ucarchivemem.h"
#include "core/legacy/qvvectordata.h"
#include "core/legacy/qvvectorintersect.h"
#include "core/legacy/qvvectorsimplecurve.h"

namespace {

struct Reader {
  const uint8_t *data;
  size_t size, at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int32_t Coord() {
    const uint16_t v = static_cast<uint16_t>(Byte() | Byte() << 8);
    return static_cast<int16_t>(v);
  }
};

std::vector<uint8_t> Saved(const QVVectorDataBase &db) {
  UCArchiveMem ar(UCARCHIVE_STORE, 0);
  db.Save(ar);
  return std::vector<uint8_t>(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

void PiecesHoldRecords(QVVectorPacket *t) {
  for (int p = t->GetPacketHead(); p; p = t->GetNextPacket(p))
    if (!t->GetPacketRec(p)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Reader r{data, size};
  tagRECT rect{r.Coord(), r.Coord(), r.Coord(), r.Coord()};
  QVVectorMath::NormalRect(rect);
  QVVectorDataBase db;
  db.Init();
  db.InitSearch({-40000, -40000, 40000, 40000});
  std::vector<_VCURVE> all;
  std::vector<_VVPRESSURE> allPres;
  _VREGISTINFO info{};
  info.penHead.Set(1.0f, 0, 4.0f, 0, nullptr, 0);
  for (int s = 0; s < 16 && r.More(); ++s) {
    const int records = 1 + r.Byte() % 4, samples = r.Byte() % 5;
    std::vector<_VCURVE> curves;
    std::vector<_VVPRESSURE> pres;
    tagPOINT start{r.Coord(), r.Coord()};
    for (int k = 0; k < records; ++k) {
      _VCURVE c{};
      c.start = start;
      c.control = {r.Coord(), r.Coord()};
      c.end = {r.Coord(), r.Coord()};
      start = c.end;
      c.firstPres = static_cast<int32_t>(pres.size());
      c.presCount = samples;
      for (int i = 0; i < samples; ++i) pres.push_back({r.Byte() / 16.0f, 1, 0, 50.0f * i});
      curves.push_back(c);
    }
    db.RegPacketFromCurve(curves.data(), records, pres.data(), info);
    for (_VCURVE c : curves) {
      c.firstPres += static_cast<int32_t>(allPres.size());
      all.push_back(c);
    }
    allPres.insert(allPres.end(), pres.begin(), pres.end());
  }
  const std::vector<uint8_t> before = Saved(db);
  QVVectorIntersect x;
  for (auto type : {QVVectorIntersect::SELECT_CUT, QVVectorIntersect::SELECT_TRIM, QVVectorIntersect::SELECT_TOUCH,
                    QVVectorIntersect::SELECT_ENCLOSE}) {
    tagRECT out;
    x.IntersectDB(&db, rect, out, type);
    PiecesHoldRecords(x.GetInsidePacketObject());
    PiecesHoldRecords(x.GetOutsidePacketObject());
    if (Saved(db) != before) std::abort();
  }
  QVVectorSimpleCurve simple;
  simple.Init();
  const int n = simple.ConvertSimpleCurve(all.data(), static_cast<int>(all.size()), allPres.data());
  for (int i = 0; i < n; ++i) {
    const _VCURVE &c = simple.GetCurve(1, i);
    if (c.presCount < 0 || c.firstPres + c.presCount > simple.GetPresCount(1)) std::abort();
  }
  return 0;
}
