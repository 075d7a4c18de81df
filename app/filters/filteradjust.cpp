#include "app/filters/filteradjust.h"

#include <algorithm>
#include <cstring>

#include "common/image/ucvoffscreen.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "common/thread/ucabort.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerfilterdata.h"

namespace {
constexpr int kToneCurveTitle = 5360;
constexpr int kLevelTitle = 5361;
constexpr int kPosterizeTitle = 5365;
// Start found no layer to work on.
constexpr int kNoLayer = 3;

void dropPrivateCopy(CFilterSmartDraw &filter) {
  if (!filter.privateCopy) return;
  UCVOffscreen::DeleteOffscreen(filter.privateCopy);
  filter.privateCopy = nullptr;
}

// An abort polled before the step's work; the copy goes, the engine restores the layer.
bool aborted(CFilterSmartDraw &filter, int checkAbort) {
  if (!checkAbort || !UCAbort(0).CheckAbort()) return false;
  dropPrivateCopy(filter);
  return true;
}

// The layer filter application a step works through, on the filter's page view and current layer.
void prepare(CLayerFilterApply &apply, const CFilterSmartDraw &filter) {
  apply.pageView = filter.pageView;
  apply.layer = filter.GetCurrentLayer();
  apply.filterData.Init();
}

void applyWhole(CLayerFilterApply &apply, UCVOffscreen *destination, UCVOffscreen *source, const UCLookUpTable &t) {
  apply.ApplyLookUpTable(destination, 0, 0, destination->GetWidth(), destination->GetHeight(), source, 0, 0, t, 0);
}
}  // namespace

UCVOffscreen *CFilterTablePass::Destination(const CFilterSmartDraw &filter) {
  QVLayer *layer = filter.GetCurrentLayer();
  return layer ? layer->GetOffscreenImage() : nullptr;
}

UCVOffscreen *CFilterTablePass::Source(CFilterSmartDraw &filter) {
  if (filter.usePrivateCopy && !filter.privateCopy)
    if (UCVOffscreen *d = Destination(filter)) filter.privateCopy = d->CreateAndCopyAll();
  return filter.GetBackupImage();
}

int CFilterTablePass::Begin(CFilterSmartDraw &filter, int captionId) {
  UCVOffscreen *destination = Destination(filter), *source = Source(filter);
  if (!destination || !source) return kNoLayer;
  destinationLock.Lock(destination, 1);
  sourceLock.Lock(source, 0);
  stepTotal = 1;
  stepCount = 0;
  UCString caption;
  ucGetStringResource()->LoadStringA(caption, captionId);
  caption += "...";
  progress.Create(stepTotal, caption.GetStr());
  return FILTER_DONE;
}

int CFilterTablePass::Advance() {
  progress.Step();
  ++stepCount;
  return stepCount < stepTotal ? FILTER_MORE : FILTER_DONE;
}

void CFilterTablePass::End() {
  destinationLock.Unlock();
  sourceLock.Unlock();
  spareLock.Unlock();
  progress.Destroy();
}

// ---- levels

CFilterLevel::~CFilterLevel() { pass.End(); }

int CFilterLevel::Start() { return pass.Begin(*this, kLevelTitle); }

int CFilterLevel::Step(int checkAbort) {
  if (aborted(*this, checkAbort)) return FILTER_ABORTED;
  UCVOffscreen *destination = CFilterTablePass::Destination(*this), *source = CFilterTablePass::Source(*this);
  if (!destination || !source) return kNoLayer;
  CLayerFilterApply apply(1);
  prepare(apply, *this);
  levelParameters.ToLayerFilter(apply.filterData);
  apply.MakeLevelTable(levelTable);
  // Levels map densities; one- and two-bit layers hold none to map.
  if (destination->GetBitCount() >= 8) applyWhole(apply, destination, source, levelTable);
  return pass.Advance();
}

int CFilterLevel::Finish() {
  pass.End();
  return 0;
}

void CFilterLevel::RecordUndo() {
  RecordLayerUndo(kLevelTitle);
  dropPrivateCopy(*this);
}

// ---- posterize

CFilterPosterize::~CFilterPosterize() { pass.End(); }

int CFilterPosterize::Start() { return pass.Begin(*this, kPosterizeTitle); }

int CFilterPosterize::Step(int checkAbort) {
  if (aborted(*this, checkAbort)) return FILTER_ABORTED;
  UCVOffscreen *destination = CFilterTablePass::Destination(*this), *source = CFilterTablePass::Source(*this);
  if (!destination || !source) return kNoLayer;
  CLayerFilterApply apply(1);
  prepare(apply, *this);
  apply.filterData.posterize = levels;
  UCLookUpTable table;
  table.Create(1);
  apply.MakePosterizeTable(table);
  applyWhole(apply, destination, source, table);
  return pass.Advance();
}

int CFilterPosterize::Finish() {
  pass.End();
  return 0;
}

void CFilterPosterize::RecordUndo() {
  RecordLayerUndo(kPosterizeTitle);
  dropPrivateCopy(*this);
}

// ---- tone curve

CFilterToneCurve::~CFilterToneCurve() { pass.End(); }

void CFilterToneCurve::SetCurve(int32_t count, const int32_t (*from)[2], const UCLookUpTable &values) {
  curveRecord = ToneCurveRecord{};
  curveRecord.count = std::clamp(count, 0, 32);
  for (int i = 0; i < curveRecord.count; ++i) {
    curveRecord.points[i][0] = from[i][0];
    curveRecord.points[i][1] = from[i][1];
  }
  curveTable.Copy(values);
}

int CFilterToneCurve::Start() { return pass.Begin(*this, kToneCurveTitle); }

int CFilterToneCurve::Step(int checkAbort) {
  if (aborted(*this, checkAbort)) return FILTER_ABORTED;
  UCVOffscreen *destination = CFilterTablePass::Destination(*this), *source = CFilterTablePass::Source(*this);
  if (!destination || !source) return kNoLayer;
  CLayerFilterApply apply(1);
  prepare(apply, *this);
  apply.filterData.toneTable.Copy(curveTable);
  apply.filterData.pointCount = curveRecord.count;
  std::memcpy(apply.filterData.points, curveRecord.points, sizeof curveRecord.points);
  if (destination->GetBitCount() >= 8 && curveTable.IsValid()) applyWhole(apply, destination, source, curveTable);
  return pass.Advance();
}

int CFilterToneCurve::Finish() {
  pass.End();
  return 0;
}

void CFilterToneCurve::RecordUndo() {
  RecordLayerUndo(kToneCurveTitle);
  dropPrivateCopy(*this);
}
