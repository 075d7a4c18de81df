/*
 * Stores, copies and describes the records of selection gestures and layer moves. A selection
 * record is written as a common section followed by a section of its own, which holds the geometry
 * and, nested inside it, the area options; the layer move has a plain record without these. Saving
 * and loading share one function per class, so both branches must keep the same field order. When
 * loading, trailing groups may be absent, and the remaining section size decides whether they are
 * read. The text functions give each line a fixed index and leave the text empty where a setting
 * is off.
 */
#include "app/commands/toolreplaydata.h"

#include "app/commands/commandtext.h"
#include "app/commands/layernewdata.h"
#include "app/commands/recordfields.h"
#include "common/string/ucstring.h"

namespace {

// Lengths are kept as millimetres; read back at the fixed resolution.
constexpr double kRecordResolution = 600.0;

// Only the number of millimetres is stored; the unit and resolution the length had before are not.
void writeMm(UCArchive &ar, const UCLength &length) { ar << length.GetAs(2); }

// A length of 150 pixels at 300 per inch is stored as 12.7 and comes back as 12.7 mm at 600, where
// it spans 300 pixels. The physical size is kept, the pixel count is not.
void readMm(UCArchive &ar, UCLength &length) {
  double mm = 0;
  ar >> mm;
  length = UCLength(mm, 2, kRecordResolution);
}

void formatMm(UCString &text, int32_t formatId, double millimetres) { FormatRealText(text, formatId, millimetres); }

}  // namespace

// Deselect (4) gives -1 just as an unknown mode such as 9 does, so the result alone cannot tell
// the two apart.
int32_t SelectModeToCombine(int32_t mode) { return mode >= 0 && mode <= 3 ? mode : -1; }

// ---- the common part

void CCommandToolSelectData::CopyFrom(const CCommandDataBase &other) {
  const auto *o = dynamic_cast<const CCommandToolSelectData *>(&other);
  if (!o || o == this) return;
  mode = o->mode;
  shapeKind = o->shapeKind;
  shrinkType = o->shrinkType;
  expandUse = o->expandUse;
  expandWidth = o->expandWidth;
  antiAlias = o->antiAlias;
  closeGapUse = o->closeGapUse;
  closeGapWidth = o->closeGapWidth;
  referMultiLayer = o->referMultiLayer;
  referLayerType = o->referLayerType;
  notReferDraft = o->notReferDraft;
  vectorCenter = o->vectorCenter;
  notReferText = o->notReferText;
  useFrame = o->useFrame;
}

// Holds just the six settings that open every selection record, 28 bytes when saved. The gap and
// reference settings are members of this class too, but the derived classes write them in their
// own sections.
void CCommandToolSelectData::SerializeCommon(UCArchive &ar) {
  if (ar.IsSaving()) {
    ar.BeginSection();
    ar << mode << shapeKind << shrinkType << expandUse;
    writeMm(ar, expandWidth);
    ar << antiAlias;
    ar.EndSection();
    return;
  }
  ReadCheckedSection(ar, [&] {
    ar >> mode >> shapeKind >> shrinkType >> expandUse;
    readMm(ar, expandWidth);
    // Cleared before the check, so a section without this word reads as off and does not keep the
    // record's earlier value.
    antiAlias = 0;
    if (ar.GetRemainingSectionSize() > 0) ar >> antiAlias;
  });
}

// Called while the derived record's own section is open, so this section is nested in it and must
// be read at the same point.
void CCommandToolSelectData::SerializeAreaOptions(UCArchive &ar) {
  if (ar.IsSaving()) {
    ar.BeginSection();
    ar << referLayerType << notReferDraft << vectorCenter << notReferText << useFrame;
    ar.EndSection();
    return;
  }
  // Three words are required and two may follow. With 12 bytes neither of the later words is read,
  // with 16 only notReferText, with 20 both. A word that is absent leaves the member as it was.
  ReadCheckedSection(ar, [&] {
    ar >> referLayerType >> notReferDraft >> vectorCenter;
    if (ar.GetRemainingSectionSize() > 0) {
      ar >> notReferText;
      if (ar.GetRemainingSectionSize() > 0) ar >> useFrame;
    }
  });
}

// The names of the kinds have consecutive text ids: a lasso (3) uses 6012. A kind outside 0 to 4
// falls back to 6009, the rectangle's.
void CCommandToolSelectData::ToolLine(UCString &text) const {
  FormatTextIdText(text, 7401, 6009 + (shapeKind >= 0 && shapeKind <= 4 ? shapeKind : 0));
}

// Type 4 maps to 7423, out of sequence with the others, hence the table. For type 0 or an unknown
// type the text is left alone, so the caller must have emptied it.
void CCommandToolSelectData::ShrinkLine(UCString &text) const {
  static const int32_t names[] = {7418, 7419, 7420, 7423};
  if (shrinkType >= 1 && shrinkType <= 4) FormatTextIdText(text, 7411, names[shrinkType - 1]);
}

// Writes nothing unless several layers are referred to. Rectangle and lasso records pass
// needShrink as 1, since their reference layers matter only to shrinking; the wand passes 0. The
// three switches give a line only when they are on.
void CCommandToolSelectData::ReferenceLine(UCString &text, int n, int needShrink) const {
  if (!referMultiLayer || (needShrink && !shrinkType)) return;
  static const int32_t layerTypes[] = {7428, 7429, 7450, 7427};
  switch (n) {
    case 0: FormatTextIdText(text, 7425, layerTypes[referLayerType >= 0 && referLayerType <= 3 ? referLayerType : 0]); break;
    case 1: if (notReferDraft) FormatOnOffText(text, 7430, 1); break;
    case 2: if (notReferText) FormatOnOffText(text, 7440, 1); break;
    case 3: if (vectorCenter) FormatOnOffText(text, 7431, 1); break;
    default: break;
  }
}

// ---- rectangle and ellipse

int32_t CCommandToolSelectFaceData::IsEmpty() const {
  if (mode == TOOLSELECT_DESELECT) return 0;
  // Both coordinates must match for the area to count as empty, so (0, 0) to (0, 3) is not. An end
  // left of or above the start is empty as well, so a drag made backwards has to be stored with
  // its corners put in order.
  return (start.x == end.x && start.y == end.y) || end.x < start.x || end.y < start.y ? 1 : 0;
}

// The index is a fixed position and not a count of visible lines: a setting that is off leaves its
// line empty and later lines do not move up. GetTextCount must stay one above the last case here.
void CCommandToolSelectFaceData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (mode == TOOLSELECT_DESELECT) return;
  switch (index) {
    case 0: ToolLine(text); break;
    case 1: formatMm(text, 7402, start.x); break;
    case 2: formatMm(text, 7403, start.y); break;
    case 3: formatMm(text, 7404, end.x); break;
    case 4: formatMm(text, 7405, end.y); break;
    case 5: if (angle != 0) FormatRealText(text, 7424, angle); break;
    case 6: if (antiAlias) FormatOnOffText(text, 7433, 1); break;
    case 7: ShrinkLine(text); break;
    case 8: case 9: case 10: case 11: ReferenceLine(text, index - 8, 1); break;
    case 12: if (shrinkType && closeGapUse) formatMm(text, 7415, closeGapWidth.GetAs(2)); break;
    case 13: if (shrinkType && expandUse) formatMm(text, 7412, expandWidth.GetAs(2)); break;
    case 14: if (shrinkType && useFrame) FormatOnOffText(text, 7441, 1); break;
    default: break;
  }
}

void CCommandToolSelectFaceData::CopyFrom(const CCommandDataBase &other) {
  CCommandToolSelectData::CopyFrom(other);
  if (const auto *o = dynamic_cast<const CCommandToolSelectFaceData *>(&other)) {
    start = o->start;
    end = o->end;
    angle = o->angle;
  }
}

void CCommandToolSelectFaceData::Serialize(UCArchive &ar) {
  // The lambda captures nothing and must reach every field through r, the record SerializeFramed
  // hands it.
  SerializeFramed(*this, ar, [](CCommandToolSelectFaceData &r, UCArchive &a, uint64_t) {
    r.SerializeCommon(a);
    if (a.IsSaving()) {
      a.BeginSection();
      a << r.start.x << r.start.y << r.end.x << r.end.y << r.closeGapUse;
      writeMm(a, r.closeGapWidth);
      a << r.referMultiLayer;
      r.SerializeAreaOptions(a);
      // The angle follows the nested options but belongs to the outer section, so the reader can
      // reach it only after SerializeAreaOptions has closed its own.
      a << r.angle;
      a.EndSection();
      return;
    }
    ReadCheckedSection(a, [&] {
      a >> r.start.x >> r.start.y >> r.end.x >> r.end.y;
      r.angle = 0;
      // The four coordinates may be all there is. Returning leaves only this lambda; the gap and
      // reference settings keep their values, while the angle has already been set to 0.
      if (a.GetRemainingSectionSize() == 0) return;
      a >> r.closeGapUse;
      readMm(a, r.closeGapWidth);
      a >> r.referMultiLayer;
      r.SerializeAreaOptions(a);
      if (a.GetRemainingSectionSize() > 0) a >> r.angle;
    });
  });
}

// ---- polyline and lasso

void CCommandToolSelectFreeData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (mode == TOOLSELECT_DESELECT) return;
  switch (index) {
    case 0: ToolLine(text); break;
    case 1: if (antiAlias) FormatOnOffText(text, 7433, 1); break;
    case 2: ShrinkLine(text); break;
    case 3: case 4: case 5: case 6: ReferenceLine(text, index - 3, 1); break;
    case 7: if (shrinkType && closeGapUse) formatMm(text, 7415, closeGapWidth.GetAs(2)); break;
    case 8: if (shrinkType && expandUse) formatMm(text, 7412, expandWidth.GetAs(2)); break;
    case 9: if (shrinkType && useFrame) FormatOnOffText(text, 7441, 1); break;
    default: break;
  }
}

void CCommandToolSelectFreeData::CopyFrom(const CCommandDataBase &other) {
  CCommandToolSelectData::CopyFrom(other);
  if (const auto *o = dynamic_cast<const CCommandToolSelectFreeData *>(&other)) {
    points.SetSize(0);
    for (int i = 0; i < o->points.GetSize(); ++i) points.Add(o->points[i]);
  }
}

void CCommandToolSelectFreeData::Serialize(UCArchive &ar) {
  SerializeFramed(*this, ar, [](CCommandToolSelectFreeData &r, UCArchive &a, uint64_t) {
    r.SerializeCommon(a);
    if (a.IsSaving()) {
      a.BeginSection();
      a << static_cast<int32_t>(r.points.GetSize());
      for (int i = 0; i < r.points.GetSize(); ++i) a << r.points[i].x << r.points[i].y;
      a << r.closeGapUse;
      writeMm(a, r.closeGapWidth);
      a << r.referMultiLayer;
      r.SerializeAreaOptions(a);
      a.EndSection();
      return;
    }
    ReadCheckedSection(a, [&] {
      int32_t count = 0;
      a >> count;
      // A point takes two doubles, 16 bytes, so 200 points need 3200 bytes and are refused if
      // fewer remain. The count is widened to 64 bits before multiplying, since a large one would
      // overflow 32. The check comes before the points are cleared or any space is taken.
      if (count < 0 || static_cast<uint64_t>(count) * 16 > a.GetRemainingSectionSize()) ThrowDamagedRecord();
      r.points.SetSize(0);
      for (int32_t i = 0; i < count; ++i) {
        UCPointD p;
        a >> p.x >> p.y;
        r.points.Add(p);
      }
      // A section may end after the last point; the settings below then keep the values they had.
      if (a.GetRemainingSectionSize() == 0) return;
      a >> r.closeGapUse;
      readMm(a, r.closeGapWidth);
      a >> r.referMultiLayer;
      r.SerializeAreaOptions(a);
    });
  });
}

// ---- magic wand

void CCommandToolSelectMagicWandData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (mode == TOOLSELECT_DESELECT) return;
  switch (index) {
    case 0: ToolLine(text); break;
    case 1: {
      // Both coordinates share one line, which the single-value helpers cannot format, so the
      // format text is loaded by its id and filled here.
      UCString format, out;
      format.LoadStringA(7413);
      out.Format(format.GetStr(), clickX.GetAs(2), clickY.GetAs(2));
      text = out;
      break;
    }
    case 2: if (antiAlias) FormatOnOffText(text, 7433, 1); break;
    case 3: case 4: case 5: case 6: ReferenceLine(text, index - 3, 0); break;
    case 7: if (closeGapUse) formatMm(text, 7415, closeGapWidth.GetAs(2)); break;
    case 8: FormatRealText(text, 7416, colourMargin); break;
    case 9: if (expandUse) formatMm(text, 7412, expandWidth.GetAs(2)); break;
    case 10: if (contiguous) FormatOnOffText(text, 7432, 1); break;
    default: break;
  }
}

void CCommandToolSelectMagicWandData::CopyFrom(const CCommandDataBase &other) {
  CCommandToolSelectData::CopyFrom(other);
  if (const auto *o = dynamic_cast<const CCommandToolSelectMagicWandData *>(&other)) {
    clickX = o->clickX;
    clickY = o->clickY;
    colourMargin = o->colourMargin;
    contiguous = o->contiguous;
    soakIntoNarrow = o->soakIntoNarrow;
    expandToDark = o->expandToDark;
  }
}

void CCommandToolSelectMagicWandData::Serialize(UCArchive &ar) {
  SerializeFramed(*this, ar, [](CCommandToolSelectMagicWandData &r, UCArchive &a, uint64_t) {
    r.SerializeCommon(a);
    if (a.IsSaving()) {
      a.BeginSection();
      writeMm(a, r.clickX);
      writeMm(a, r.clickY);
      a << r.referMultiLayer << r.closeGapUse;
      writeMm(a, r.closeGapWidth);
      // The margin is written twice, first as an integer and then in full. The reader has to take
      // both in this order.
      a << TruncatedResolution(r.colourMargin) << r.colourMargin << r.contiguous;
      r.SerializeAreaOptions(a);
      a << r.soakIntoNarrow << r.expandToDark;
      a.EndSection();
      return;
    }
    ReadCheckedSection(a, [&] {
      int32_t margin = 0;
      readMm(a, r.clickX);
      readMm(a, r.clickY);
      a >> r.referMultiLayer >> r.closeGapUse;
      readMm(a, r.closeGapWidth);
      a >> margin;
      // The integer serves as the margin if the section ends here, so a stored 12 gives 12.0. When
      // more follows, the full value replaces it.
      r.colourMargin = margin;
      if (a.GetRemainingSectionSize() == 0) return;
      a >> r.colourMargin >> r.contiguous;
      r.SerializeAreaOptions(a);
      if (a.GetRemainingSectionSize() > 0) a >> r.soakIntoNarrow >> r.expandToDark;
    });
  });
}

// ---- layer move

void CCommandToolLayerMoveData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (index != 0) return;
  UCString format, out;
  format.LoadStringA(relative ? 7422 : 7421);
  out.Format(format.GetStr(), position.x, position.y);
  text = out;
}

void CCommandToolLayerMoveData::CopyFrom(const CCommandDataBase &other) {
  const auto *o = dynamic_cast<const CCommandToolLayerMoveData *>(&other);
  if (!o || o == this) return;
  relative = o->relative;
  position = o->position;
}

void CCommandToolLayerMoveData::Serialize(UCArchive &ar) {
  // No part of this record is optional, so all three values are read without asking for the
  // remaining size.
  SerializeRecord(*this, ar, [](CCommandToolLayerMoveData &r, UCArchive &a) {
    if (a.IsSaving())
      a << r.relative << r.position.x << r.position.y;
    else
      a >> r.relative >> r.position.x >> r.position.y;
  });
}
