/*
 * Holds the parameters of the two line filters as command records, turns them into lines of text
 * for a list, and reads or writes them through an archive. GetText picks one parameter by index
 * and appends its disturbance when that is in use. Serialize names the stored members once, and
 * the archive's direction decides whether they are written or read. CopyFrom takes values only
 * from a record of the same class.
 */
#include "app/commands/filterdata.h"

#include <string>

#include "app/commands/commandtext.h"
#include "common/archive/ucarchive.h"
#include "common/string/ucstring.h"

namespace {

// The colour names 11350 to 11354; any other index has no text.
int32_t colourText(int32_t index) { return index >= 0 && index <= 4 ? 11350 + index : 0; }

// The disturbance is shown only when its use flag is set; a value kept behind a cleared flag does
// not appear in the text.
void withRange(UCString &text, int32_t use, double disturbance) {
  if (use) AppendDisturbanceText(disturbance, text);
}

// One function serves both directions, so saving and loading cannot drift apart in which members
// they handle.
template <class T>
void field(UCArchive &ar, T &value) {
  if (ar.IsSaving())
    ar << value;
  else
    ar >> value;
}

// The comma fold runs strictly from left to right, so the order of the arguments is the order of
// the values in the archive.
template <class... T>
void fields(UCArchive &ar, T &...values) {
  (field(ar, values), ...);
}

}  // namespace

void AppendDisturbanceText(double value, UCString &text) {
  UCString format;
  format.LoadStringA(7189u);
  UCString out;
  out.Format(format.GetStr(), value);
  // The text is bounded as the line of the history list shows it.
  text += std::string(out.GetStr()).substr(0, 255).c_str();
}

// The cases run from 0 to 10 and must match the 11 that GetTextCount reports. Any other index
// gives an empty text.
void CCommandFilterConcentrateLineData::GetText(UCString &text, int32_t index) const {
  const QVFilterCLData &d = clData;
  text = "";
  switch (index) {
    case 0: FormatLengthText(text, 7183, d.LineLength); withRange(text, d.UseDLength, d.DisturbLength); break;
    case 1: FormatLengthText(text, 7184, d.LineWidth); withRange(text, d.UseDWidth, d.DisturbWidth); break;
    case 2:
      // The interval is held both as an angle and as a distance, and the flag tells which one is
      // shown. The disturbance is added after either.
      if (d.UseIntervalAngle)
        FormatRealText(text, 7193, d.Interval);
      else
        FormatLengthText(text, 7207, d.IntervalDist);
      withRange(text, d.UseDInterval, d.DisturbInterval);
      break;
    case 3: FormatRealText(text, 7186, d.Curve); withRange(text, d.UseDCurve, d.DisturbCurve); break;
    case 4: FormatLengthText(text, 7194, d.Gap); withRange(text, d.UseDGap, d.DisturbGap); break;
    case 5:
      // Here the flag chooses between the length and a fixed text, so an unused distance still
      // gets a line.
      if (d.UseDDistance)
        FormatLengthText(text, 7195, d.Distance);
      else
        text.LoadStringA(7196u);
      break;
    case 6:
      if (d.UseAdjustCurve)
        FormatLengthText(text, 7208, d.AdjustCurve);
      else
        text.LoadStringA(7209u);
      break;
    case 7: FormatOnOffText(text, 7190, d.UseInLine); break;
    case 8: FormatOnOffText(text, 7191, d.UseOutLine); break;
    // A colour of 3 gives text 11353; 5 or a negative value gives text id 0.
    case 9: FormatTextIdText(text, 7192, colourText(d.Color)); break;
    case 10: FormatOnOffText(text, 7214, d.ClearLayer); break;
    default: break;
  }
}

// A record of another class is ignored without an error, and this one keeps its values.
void CCommandFilterConcentrateLineData::CopyFrom(const CCommandDataBase &other) {
  if (const auto *o = dynamic_cast<const CCommandFilterConcentrateLineData *>(&other)) {
    clData = o->clData;
    afterClearLayer = o->afterClearLayer;
  }
}

// The lambda must work on the record it is handed and not on this object: the two need not be the
// same, and a read that breaks off is expected to leave the record's old values.
void CCommandFilterConcentrateLineData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandFilterConcentrateLineData &r, UCArchive &a) {
    QVFilterCLData &d = r.clData;
    // This order is the stored layout. Moving, adding or removing a member makes records written
    // earlier read wrongly.
    fields(a, d.LineLength, d.LineWidth, d.IntervalDist, d.Gap, d.Distance, d.AdjustCurve, d.DisturbLength,
           d.DisturbWidth, d.Interval, d.DisturbInterval, d.Curve, d.DisturbCurve, d.DisturbGap, d.UseDLength,
           d.UseDWidth, d.UseIntervalAngle, d.UseDInterval, d.UseDCurve, d.UseDGap, d.UseDDistance, d.UseAdjustCurve,
           d.UseInLine, d.UseOutLine, d.Color, d.ClearLayer, r.afterClearLayer);
  });
}

// The cases run from 0 to 11, in step with the 12 of GetTextCount, and their numbering differs
// from the focus-line record's: colour is 10 here and 9 there.
void CCommandFilterStreamLineData::GetText(UCString &text, int32_t index) const {
  const QVFilterSLData &d = slData;
  text = "";
  switch (index) {
    case 0: FormatIntText(text, 7182, d.LineCount); break;
    case 1: FormatLengthText(text, 7183, d.LineLength); withRange(text, d.UseDLength, d.DisturbLength); break;
    case 2: FormatLengthText(text, 7184, d.LineWidth); withRange(text, d.UseDWidth, d.DisturbWidth); break;
    case 3: FormatRealText(text, 7185, d.Angle); withRange(text, d.UseDAngle, d.DisturbAngle); break;
    case 4: FormatRealText(text, 7186, d.Curve); withRange(text, d.UseDCurve, d.DisturbCurve); break;
    case 5:
      FormatLengthText(text, 7187, d.CenterLength);
      withRange(text, d.UseDCenterLine, d.DisturbCenterLength);
      break;
    case 6: FormatLengthText(text, 7188, d.LineLag); break;
    case 7: FormatOnOffText(text, 7208, d.UseAdjustCurve); break;
    case 8: FormatOnOffText(text, 7190, d.UseInLine); break;
    case 9: FormatOnOffText(text, 7191, d.UseOutLine); break;
    case 10: FormatTextIdText(text, 7192, colourText(d.Color)); break;
    case 11: FormatOnOffText(text, 7214, d.ClearLayer); break;
    default: break;
  }
}

void CCommandFilterStreamLineData::CopyFrom(const CCommandDataBase &other) {
  if (const auto *o = dynamic_cast<const CCommandFilterStreamLineData *>(&other)) {
    slData = o->slData;
    afterClearLayer = o->afterClearLayer;
  }
}

void CCommandFilterStreamLineData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandFilterStreamLineData &r, UCArchive &a) {
    QVFilterSLData &d = r.slData;
    // The order differs from that of the focus-line record, so neither list can stand in for the
    // other.
    fields(a, d.LineCount, d.LineLength, d.LineWidth, d.CenterLength, d.LineLag, d.DisturbLength, d.DisturbWidth,
           d.Angle, d.DisturbAngle, d.Curve, d.DisturbCurve, d.DisturbCenterLength, d.UseDLength, d.UseDWidth,
           d.UseDAngle, d.UseDCurve, d.UseDCenterLine, d.UseAdjustCurve, d.UseInLine, d.UseOutLine, d.Color,
           d.ClearLayer, r.afterClearLayer);
  });
}
