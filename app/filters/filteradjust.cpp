/*
 * Runs three one-step tone adjustments on the current layer, each turning its settings into a
 * density look-up table and mapping the source pixels through it into the layer. Start has the
 * shared pass lock both images and open the progress display; Step fetches the images again,
 * builds the table, applies it and advances the pass; Finish and the destructors release what
 * Start took. Since a step reads the source and writes the destination, repeating it does not
 * compound.
 */
#include "app/filters/filteradjust.h"

#include <algorithm>
#include <cstring>

#include "common/image/ucvoffscreen.h"
#include "common/thread/ucabort.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerfilterdata.h"

namespace {
// Each id is used twice: Begin loads it as the progress caption, and RecordUndo passes it on as
// the title of the undo step.
constexpr int kToneCurveTitle = 5360;
constexpr int kLevelTitle = 5361;
constexpr int kPosterizeTitle = 5365;
// The pass may still hold the copy locked as its source: it lets go first.
void dropPrivateCopy(CFilterSmartDraw &filter, CFilterTablePass &pass) {
  if (!filter.privateCopy) return;
  pass.ReleaseSource();
  UCVOffscreen::DeleteOffscreen(filter.privateCopy);
  // Source makes a copy only while this is null, so clearing it lets a later pass copy the layer
  // as it then stands.
  filter.privateCopy = nullptr;
}

// An abort polled before the step's work; the copy goes, the engine restores the layer.
bool aborted(CFilterSmartDraw &filter, CFilterTablePass &pass, int checkAbort) {
  if (!checkAbort || !UCAbort(0).CheckAbort()) return false;
  dropPrivateCopy(filter, pass);
  return true;
}

// The layer filter application a step works through, on the filter's page view and current layer.
void prepare(CLayerFilterApply &apply, const CFilterSmartDraw &filter) {
  apply.pageView = filter.pageView;
  apply.layer = filter.GetCurrentLayer();
  apply.filterData.Init();
}

// Dereferences the destination, so callers test it for null first. The rectangle spans the whole
// layer; no selection is looked at here.
void applyWhole(CLayerFilterApply &apply, UCVOffscreen *destination, UCVOffscreen *source, const UCLookUpTable &t) {
  apply.ApplyLookUpTable(destination, 0, 0, destination->GetWidth(), destination->GetHeight(), source, 0, 0, t, 0);
}
}  // namespace

// ---- levels

CFilterLevel::~CFilterLevel() { pass.End(); }

int CFilterLevel::Start() { return pass.Begin(*this, kLevelTitle); }

int CFilterLevel::Step(int checkAbort) {
  if (aborted(*this, pass, checkAbort)) return FILTER_ABORTED;
  UCVOffscreen *destination = CFilterTablePass::Destination(*this), *source = CFilterTablePass::Source(*this);
  if (!destination || !source) return CFilterTablePass::kNoLayer;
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
  dropPrivateCopy(*this, pass);
}

// ---- posterize

CFilterPosterize::~CFilterPosterize() { pass.End(); }

int CFilterPosterize::Start() { return pass.Begin(*this, kPosterizeTitle); }

int CFilterPosterize::Step(int checkAbort) {
  if (aborted(*this, pass, checkAbort)) return FILTER_ABORTED;
  UCVOffscreen *destination = CFilterTablePass::Destination(*this), *source = CFilterTablePass::Source(*this);
  if (!destination || !source) return CFilterTablePass::kNoLayer;
  CLayerFilterApply apply(1);
  prepare(apply, *this);
  apply.filterData.posterize = levels;
  UCLookUpTable table;
  table.Create(1);
  apply.MakePosterizeTable(table);
  // No depth check here, unlike the other two steps: a one-bit layer goes through the table too,
  // and its ink and paper stay put as the table's two ends.
  applyWhole(apply, destination, source, table);
  return pass.Advance();
}

int CFilterPosterize::Finish() {
  pass.End();
  return 0;
}

void CFilterPosterize::RecordUndo() {
  RecordLayerUndo(kPosterizeTitle);
  dropPrivateCopy(*this, pass);
}

// ---- tone curve

CFilterToneCurve::~CFilterToneCurve() { pass.End(); }

void CFilterToneCurve::SetCurve(int32_t count, const int32_t (*from)[2], const UCLookUpTable &values) {
  // Step copies all 32 points, used or not, so without this reset a short curve would carry
  // leftovers of a longer one before it.
  curveRecord = ToneCurveRecord{};
  // A count of 40 keeps 32 points; a negative one keeps none, and then from is not read.
  curveRecord.count = std::clamp(count, 0, 32);
  for (int i = 0; i < curveRecord.count; ++i) {
    curveRecord.points[i][0] = from[i][0];
    curveRecord.points[i][1] = from[i][1];
  }
  curveTable.Copy(values);
}

int CFilterToneCurve::Start() { return pass.Begin(*this, kToneCurveTitle); }

int CFilterToneCurve::Step(int checkAbort) {
  if (aborted(*this, pass, checkAbort)) return FILTER_ABORTED;
  UCVOffscreen *destination = CFilterTablePass::Destination(*this), *source = CFilterTablePass::Source(*this);
  if (!destination || !source) return CFilterTablePass::kNoLayer;
  CLayerFilterApply apply(1);
  prepare(apply, *this);
  apply.filterData.toneTable.Copy(curveTable);
  apply.filterData.pointCount = curveRecord.count;
  std::memcpy(apply.filterData.points, curveRecord.points, sizeof curveRecord.points);
  // A layer skipped here still advances the pass, so the filter reports success and an undo step
  // can follow.
  if (destination->GetBitCount() >= 8 && curveTable.IsValid()) applyWhole(apply, destination, source, curveTable);
  return pass.Advance();
}

int CFilterToneCurve::Finish() {
  pass.End();
  return 0;
}

void CFilterToneCurve::RecordUndo() {
  RecordLayerUndo(kToneCurveTitle);
  dropPrivateCopy(*this, pass);
}
