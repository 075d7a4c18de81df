/*
 * Draws the packets of a vector store into an offscreen image, either those a search of the target
 * rectangle finds or those in a given list. Both ways get their drawing object from Begin(), which
 * sets colours and opacity once BeginDraw() has accepted the target, then combine the DrawPacket()
 * results with OR and finish with EndDraw(). When Begin() gives null they return 0 and leave the
 * image untouched.
 */
#include "core/legacy/qvvectorrender.h"

#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/window/uccursor.h"
#include "core/legacy/qvvectordata.h"
#include "core/legacy/qvvectordraw.h"
#include "platform/win/winuser.h"

namespace {
// Draws through a drawing object begun on the request; null when it refused.
std::unique_ptr<QVVectorDraw> Begin(QVVectorDataBase &db, UCVOffscreen *target, const _VECTORRENDERINFO &info) {
  if (!target) return nullptr;
  auto draw = std::make_unique<QVVectorDraw>();
  draw->Init();
  draw->SetLayerObject(db.GetLayerObject());
  const tagRECT clip = info.targetRect;
  if (!draw->BeginDraw(target, info.origin, target->GetResolution(), info.offsetResolution, &db, info.selectArea,
                       &clip))
    return nullptr;
  draw->SetColorize(info.colorize, info.mainColor, info.subColor);
  draw->SetTransparency(info.opacity);
  return draw;
}
}  // namespace

int QVVector::VectorRenderDB(QVVectorDataBase &db, UCVOffscreen *target, const _VECTORRENDERINFO &info) {
  std::unique_ptr<QVVectorDraw> draw = Begin(db, target, info);
  if (!draw) return 0;
  const RECT &r = info.targetRect;
  // The depth's clear value: colour 0 would be black on an 8-bit image.
  if (info.erase) target->RectFill(UCRect(r.left, r.top, r.right, r.bottom), 1, 0);
  const double res = target->GetResolution();
  // The origin is given at offsetResolution and is rescaled to the target's: 300 at 600 becomes
  // 150 on a target of 300. Zero would divide by zero, so it counts as no shift.
  const int32_t ox = info.offsetResolution > 0 ? static_cast<int32_t>(res * info.origin.x / info.offsetResolution) : 0;
  const int32_t oy = info.offsetResolution > 0 ? static_cast<int32_t>(res * info.origin.y / info.offsetResolution) : 0;
  // The search runs in 4800 units to the inch, so pixel 10 at 600 pixels per inch becomes 80.
  const auto units = [res](int64_t v) { return static_cast<int32_t>(static_cast<double>(v * 4800) / res); };
  const tagRECT search{units(r.left + ox), units(r.top + oy), units(r.right + ox), units(r.bottom + oy)};
  int any = 0;
  const int found = db.SearchVector(search);
  for (int i = 0; i < found; ++i) {
    tagRECT drawn{};
    any |= draw->DrawPacket(db.GetFindPacket(i), drawn, nullptr, 0, 0);
  }
  draw->EndDraw();
  return any;
}

// No search is made here: targetRect serves only as the clip, and info.erase is not read.
int QVVector::VectorRenderPacket(QVVectorDataBase &db, const int *packets, int count, UCVOffscreen *target,
                                 const _VECTORRENDERINFO &info) {
  std::unique_ptr<QVVectorDraw> draw = Begin(db, target, info);
  if (!draw) return 0;
  const uint32_t start = timeGetTime();
  UCWaitCursor cursor(0);
  int any = 0;
  for (int i = 0; i < count; ++i) {
    tagRECT drawn{};
    any |= draw->DrawPacket(packets[i], drawn, &cursor, start, 1000);
  }
  draw->EndDraw();
  return any;
}
