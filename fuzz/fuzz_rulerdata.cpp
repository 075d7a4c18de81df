// Reads arbitrary bytes as the ruler section of a layer (settings and the ruler database with objects
// of every kind, unknown kinds skipped), or with bit 1 of the first byte as a balloon's arrangement
// settings, in the byte order bit 0 picks. What was read must write, read back and write the same bytes
// again, and its extents and line widths must be computable; arrangement settings must shape an outline.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerarranger.h"
#include "core/frames/qvrulerfunction.h"

namespace {

void Load(UCArchiveMem &ar, const uint8_t *data, size_t size, uint32_t endian) {
  DWORD error = 0;
  ULHANDLE h = ulAlloc(size ? size : 1, 0, &error);
  if (!h) std::abort();
  if (size) std::memcpy(h, data, size);
  ar.Attach(h, static_cast<uint32_t>(size));
  ar.SetEndianMode(endian);
}

uint32_t StoreMode(uint32_t endian) { return UCARCHIVE_STORE | (endian == 4 ? UCARCHIVE_LITTLEENDIAN : UCARCHIVE_BIGENDIAN); }

bool Same(const UCArchiveMem &a, const UCArchiveMem &b) {
  return a.GetDataSize() == b.GetDataSize() && std::memcmp(a.GetData(), b.GetData(), a.GetDataSize()) == 0;
}

int Arrangement(const uint8_t *data, size_t size, uint32_t endian) {
  QVRulerArrangeData settings;
  try {
    UCArchiveMem in(UCARCHIVE_LOAD, 0);
    Load(in, data, size, endian);
    settings.ReadSelf(in);
  } catch (const UCException &) {
    return 0;
  }
  UCArchiveMem first(StoreMode(endian), 0);
  settings.WriteSelf(first);
  QVRulerArrangeData back;
  UCArchiveMem again(UCARCHIVE_LOAD, 0);
  Load(again, first.GetData(), first.GetDataSize(), endian);
  back.ReadSelf(again);
  UCArchiveMem second(StoreMode(endian), 0);
  back.WriteSelf(second);
  if (!Same(first, second)) std::abort();
  // The shape itself, for settings a person can enter.
  const QVRulerArrangeData &d = settings;
  for (double v : {d.height, d.heightRandom, d.spacingRandom, d.cornerDivisor})
    if (!(v >= -100 && v <= 100)) return 0;
  if (!(d.density >= 0 && d.density <= 50) || !(d.cornerDivisor >= 1)) return 0;
  QVRulerFunction balloon;
  balloon.CreateRulerObject(600);
  auto *outline = new QVRulerObject(1);
  for (UCPointD p : {UCPointD(1600, 1600), UCPointD(4600, 1600), UCPointD(4600, 3600), UCPointD(1600, 3600)})
    outline->AddVertex(p);
  outline->SetClosed(1);
  balloon.AddRulerObject2(outline);
  QVRulerArranger arranger;
  arranger.Initialize(&balloon);
  arranger.SetData(settings);
  arranger.ArrangeRuler(1, d.baseShape, d.pattern, d.straight, d.height, d.heightRandom, d.density, d.spacingRandom,
                        d.cornerDivisor, 0);
  (void)balloon.GetRulerTrueExtent();
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint32_t endian = (data[0] & 1) ? 4 : 8;
  if (data[0] & 2) return Arrangement(data + 1, size - 1, endian);
  QVRulerFunction rulers;
  try {
    UCArchiveMem in(UCARCHIVE_LOAD, 0);
    Load(in, data + 1, size - 1, endian);
    rulers.ReadSelf(in, 600);
  } catch (const UCException &) {
    return 0;
  }
  (void)rulers.GetRulerTrueExtent();
  (void)rulers.GetLineWidthMax();
  (void)rulers.CheckRulerForm(nullptr, 0, 1, 1, 0);
  UCArchiveMem first(StoreMode(endian), 0);
  rulers.WriteSelf(first);
  QVRulerFunction back;
  {
    UCArchiveMem again(UCARCHIVE_LOAD, 0);
    Load(again, first.GetData(), first.GetDataSize(), endian);
    back.ReadSelf(again, 350);
  }
  if (back.GetRulerCount() != rulers.GetRulerCount()) std::abort();
  UCArchiveMem second(StoreMode(endian), 0);
  back.WriteSelf(second);
  if (!Same(first, second)) std::abort();
  return 0;
}
