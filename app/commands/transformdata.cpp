/*
 * Turns the engine's states into a list of steps with totals, describes them as text lines, and
 * reads and writes them, with a simpler record for the mesh. SetFromHistory stores the difference
 * between neighbouring states and then has Recompute add the steps up. GetTextCount and GetText
 * both walk the line kinds through differs, so a line's index means the same to both. Serialize
 * wraps SerializeFields in the common frame, and trailing groups missing from a section read as
 * defaults.
 */
#include "app/commands/transformdata.h"

#include <cmath>

#include "app/commands/commandtext.h"
#include "app/commands/recordfields.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

// Copied by the constructor, so a change affects records made afterwards and not those already
// there.
int32_t CCommandTransformMeshData::s_defaultColumns = 4;
int32_t CCommandTransformMeshData::s_defaultRows = 4;

namespace {

enum : int32_t {
  kTextReference = 7158,
  kTextMove = 7159,
  kTextScale = 7160,
  kTextRotation = 7161,
  // The four corners use consecutive ids, 7162 to 7165, because GetText adds the corner's number
  // to this one. The mesh text follows directly at 7166.
  kTextCorner1 = 7162,
  kTextMesh = 7166,
  kTextOption1 = 7266,
  kTextOption2 = 7267,
  kTextFlipH = 7619,
  kTextFlipV = 7620,
};

void writePoint(UCArchive &ar, const UCPointD &p) { ar << p.x << p.y; }
void readPoint(UCArchive &ar, UCPointD &p) { ar >> p.x >> p.y; }

bool isZero(const UCPointD &p) { return p.x == 0 && p.y == 0; }

// The values of one description line, in the order they are shown.
enum LineKind { kReference, kMove, kScale, kRotation, kCorner1, kCorner2, kCorner3, kCorner4, kFlipH, kFlipV,
                // The order here is the order of the lines. The four corners must stay
                // consecutive, as k - kCorner1 is used as an index into corners.
                kOption1, kOption2, kLineKinds };

// Compares exactly, without tolerance: a scale of 100.01 gets a line although it is shown as
// 100.0.
bool differs(const CCommandTransformData &d, int kind) {
  switch (kind) {
    case kReference: return !isZero(d.reference);
    case kMove: return !isZero(d.move);
    case kScale: return d.scaleX != 100.0 || d.scaleY != 100.0;
    case kRotation: return d.rotation != 0;
    case kCorner1: case kCorner2: case kCorner3: case kCorner4: return !isZero(d.corners[kind - kCorner1]);
    case kFlipH: return d.flippedH != 0;
    case kFlipV: return d.flippedV != 0;
    case kOption1: return d.option1 != 0;
    case kOption2: return d.option2 != 0;
    default: return false;
  }
}

// A millimetre value in the user's length unit.
UCString lengthValue(double millimetres) {
  UCString text;
  FormatLengthText(text, 0, UCLength(millimetres, 2));
  return text;
}

void formatPair(UCString &text, int32_t formatId, const UCString &a, const UCString &b) {
  UCString format;
  format.LoadStringA(static_cast<unsigned>(formatId));
  UCString out;
  out.Format(format.GetStr(), a.GetStr(), b.GetStr());
  text = out;
}

void formatPoint(UCString &text, int32_t formatId, const UCPointD &p) {
  formatPair(text, formatId, lengthValue(p.x), lengthValue(p.y));
}

// The scale handle of a step from the state's sub-kind; the two lists count the handles apart.
int32_t scaleHandle(int32_t subKind) {
  // Indexed by sub-kind less 2, so sub-kind 3 gives map[1], handle 5, and sub-kind 7 gives map[5],
  // handle 9. Sub-kinds outside 2 to 10 give 0.
  static const int32_t map[] = {2, 5, 6, 3, 4, 9, 10, 7, 8};
  return subKind >= 2 && subKind <= 10 ? map[subKind - 2] : 0;
}

}  // namespace

// ---- the free transform

int32_t CCommandTransformData::GetTextCount() const {
  int32_t lines = 0;
  for (int k = 0; k < kLineKinds; ++k) lines += differs(*this, k) ? 1 : 0;
  // A record with everything at its defaults still has one line, which GetText fills with dots.
  return lines ? lines : 1;
}

void CCommandTransformData::GetText(UCString &text, int32_t index) const {
  text = "";
  int32_t line = 0;
  for (int k = 0; k < kLineKinds; ++k) {
    if (!differs(*this, k)) continue;
    if (line++ != index) continue;
    switch (k) {
      case kReference: formatPoint(text, kTextReference, reference); break;
      case kMove: formatPoint(text, kTextMove, move); break;
      case kScale: {
        UCString x, y;
        x.Format("%.1f", scaleX);
        y.Format("%.1f", scaleY);
        formatPair(text, kTextScale, x, y);
        break;
      }
      case kRotation: FormatRealText(text, kTextRotation, rotation); break;
      case kFlipH: FormatOnOffText(text, kTextFlipH, flippedH); break;
      case kFlipV: FormatOnOffText(text, kTextFlipV, flippedV); break;
      case kOption1: FormatIntText(text, kTextOption1, option1); break;
      case kOption2: FormatIntText(text, kTextOption2, option2); break;
      // The corners are the kinds left over: kCorner3 takes text 7164 and corners[2].
      default: formatPoint(text, kTextCorner1 + (k - kCorner1), corners[k - kCorner1]); break;
    }
    return;
  }
  // Reached when no line had this index. For index 0 that means nothing differs; for a higher one
  // the text stays empty.
  if (index == 0) text = "...";
}

void CCommandTransformData::CopyFrom(const CCommandDataBase &other) {
  const auto *o = dynamic_cast<const CCommandTransformData *>(&other);
  // A record of another type is ignored. Copying onto itself must stop here, since emptying the
  // history below would empty the source too.
  if (!o || o == this) return;
  history.SetSize(0);
  for (int i = 0; i < o->history.GetSize(); ++i) history.Add(o->history.GetAt(i));
  move = o->move;
  scaleX = o->scaleX;
  scaleY = o->scaleY;
  rotation = o->rotation;
  for (int i = 0; i < 4; ++i) corners[i] = o->corners[i];
  reference = o->reference;
  flippedH = o->flippedH;
  flippedV = o->flippedV;
  option1 = o->option1;
  option2 = o->option2;
}

void CCommandTransformData::SerializeFields(UCArchive &ar) {
  if (ar.IsSaving()) {
    ar.BeginSection();
    // The step count goes into the first section, ahead of the steps, which follow in sections of
    // their own.
    ar << move.x << move.y << scaleX << scaleY << rotation << static_cast<int32_t>(history.GetSize());
    writePoint(ar, reference);
    for (const UCPointD &c : corners) writePoint(ar, c);
    ar << flippedH << flippedV << option1 << option2;
    ar.EndSection();
    for (int i = 0; i < history.GetSize(); ++i) {
      const HISTORY_ITEM &h = history.GetAt(i);
      ar.BeginSection();
      ar << h.kind << h.handle;
      writePoint(ar, h.referenceDelta);
      writePoint(ar, h.moveDelta);
      ar << h.rotationDelta;
      writePoint(ar, h.scale);
      for (const UCPointD &c : h.cornerDeltas) writePoint(ar, c);
      ar << h.extra0 << h.extra1 << h.extra2;
      ar.EndSection();
    }
    return;
  }
  int32_t count = 0;
  // The fields a shorter section may lack are reset first, so a record being reused doesn't keep
  // its old values. Move, scale and rotation are in every first section and need no reset.
  reference = UCPointD();
  for (UCPointD &c : corners) c = UCPointD();
  flippedH = flippedV = option1 = option2 = 0;
  ReadCheckedSection(ar, [&] {
    ar >> move.x >> move.y >> scaleX >> scaleY >> rotation >> count;
    // The bytes left tell which groups were written: 44 for the values above, then 88 for
    // reference, corners and flips, then 8 for the options.
    if (ar.GetRemainingSectionSize() > 0) {
      readPoint(ar, reference);
      for (UCPointD &c : corners) readPoint(ar, c);
      ar >> flippedH >> flippedV;
    }
    if (ar.GetRemainingSectionSize() > 0) ar >> option1 >> option2;
  });
  // Each step takes at least its section's size word.
  if (count < 0 || static_cast<uint64_t>(count) * 4 > BytesLeftIn(ar)) ThrowDamagedRecord();
  history.SetSize(0);
  for (int32_t i = 0; i < count; ++i) {
    HISTORY_ITEM h;
    ReadCheckedSection(ar, [&] {
      ar >> h.kind >> h.handle;
      readPoint(ar, h.referenceDelta);
      readPoint(ar, h.moveDelta);
      ar >> h.rotationDelta;
      readPoint(ar, h.scale);
      for (UCPointD &c : h.cornerDeltas) readPoint(ar, c);
      // Where these are missing, the item keeps the zeros it was built with.
      if (ar.GetRemainingSectionSize() > 0) ar >> h.extra0 >> h.extra1 >> h.extra2;
    });
    history.Add(h);
  }
}

void CCommandTransformData::Serialize(UCArchive &ar) {
  // The lambda is made inside a member, which is what lets it call the protected SerializeFields.
  SerializeFramed(*this, ar, [](CCommandTransformData &r, UCArchive &a, uint64_t) { r.SerializeFields(a); });
}

void CCommandTransformData::SetFromHistory(const ENGINE_STATE *states, int count, double resolution) {
  if (!states || count <= 0 || resolution <= 0) return;
  // Without a reset mark the first state is the base: it is compared against but yields no step.
  int base = 0;
  for (int i = 0; i < count; ++i)
    if (states[i].type == ENGINE_STATE::RESET) base = i;
  // Leaves before the history is emptied, so the record stays as it was.
  if (base + 1 >= count) return;
  // Millimetres per pixel: at 600 dpi a distance of 600 pixels becomes 25.4.
  const double c = 25.4 / resolution;
  history.SetSize(0);
  for (int i = base + 1; i < count; ++i) {
    const ENGINE_STATE &o = states[i - 1], &n = states[i];
    HISTORY_ITEM h;
    switch (n.type) {
      case 0:
        h.kind = ITEM_REFERENCE;
        h.handle = n.subKind;
        h.referenceDelta = UCPointD((n.reference.x - o.reference.x) * c, (n.reference.y - o.reference.y) * c);
        break;
      case 1:
        h.kind = ITEM_MOVE;
        // Taken over without the factor c, unlike reference points and corners.
        h.moveDelta = UCPointD(n.moveX - o.moveX, n.moveY - o.moveY);
        break;
      case 2:
        h.kind = ITEM_SCALE;
        h.handle = scaleHandle(n.subKind);
        // Scale steps are ratios: from 100 to 200 is 2. An old scale of 0 has no ratio, so the
        // step counts as 1.
        h.scale = UCPointD(o.scaleX ? n.scaleX / o.scaleX : 1.0, o.scaleY ? n.scaleY / o.scaleY : 1.0);
        break;
      case 3: {
        h.kind = ITEM_ROTATE;
        double d = n.angle - o.angle;
        // Takes the short way round: from 170 to -170 the difference is -340, which becomes 20.
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        h.rotationDelta = d;
        break;
      }
      case 4: case 5: case 6: h.kind = ITEM_CORNERS; break;
      case 7: h.kind = ITEM_FLIP_H; break;
      case 8: h.kind = ITEM_FLIP_V; break;
      // An unknown type becomes a move by nothing, which leaves the totals alone.
      default: h.kind = ITEM_MOVE; break;
    }
    for (int k = 0; k < 4; ++k)
      h.cornerDeltas[k] = UCPointD((n.corners[k].x - o.corners[k].x) * c, (n.corners[k].y - o.corners[k].y) * c);
    // Corner differences are kept for steps of every kind, but Recompute adds them up for
    // ITEM_CORNERS alone.
    history.Add(h);
  }
  // The totals were not reset above, so the steps come on top of what they hold; a newly built
  // record starts from the defaults.
  Recompute();
}

void CCommandTransformData::Recompute() {
  for (int i = 0; i < history.GetSize(); ++i) {
    const HISTORY_ITEM &h = history.GetAt(i);
    switch (h.kind) {
      case ITEM_ROTATE: rotation += h.rotationDelta; break;
      case ITEM_SCALE:
        scaleX *= h.scale.x;
        scaleY *= h.scale.y;
        break;
      case ITEM_REFERENCE:
        reference.x += h.referenceDelta.x;
        reference.y += h.referenceDelta.y;
        break;
      case ITEM_CORNERS:
        for (int k = 0; k < 4; ++k) {
          corners[k].x += h.cornerDeltas[k].x;
          corners[k].y += h.cornerDeltas[k].y;
        }
        break;
      // A flip is on once any step flipped: the engine's own state already holds the parity.
      case ITEM_FLIP_H: flippedH = 1; break;
      case ITEM_FLIP_V: flippedV = 1; break;
      // Scales first and then falls through to add its move as well.
      case ITEM_SCALE_MOVE:
        scaleX *= h.scale.x;
        scaleY *= h.scale.y;
        [[fallthrough]];
      case ITEM_MOVE:
        move.x += h.moveDelta.x;
        move.y += h.moveDelta.y;
        break;
      // Replaces the scale gathered so far, and later scale steps multiply on from it. A total of
      // 300 and a step of 0.5 give 50.
      case ITEM_ABSOLUTE_SCALE:
        scaleX = h.scale.x * 100;
        scaleY = h.scale.y * 100;
        break;
      default: break;
    }
  }
  // An infinite or NaN angle is left alone, as fmod could make nothing useful of it.
  if (std::isfinite(rotation)) {
    rotation = std::fmod(rotation, 360.0);
    // fmod keeps the sign, so -30 becomes 330. A tiny negative angle plus 360 can round to exactly
    // 360, which the next line turns into 0.
    if (rotation < 0) rotation += 360.0;
    if (rotation >= 360.0) rotation = 0;
  }
}

// ---- the mesh

void CCommandTransformMeshData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (index == 0) {
    UCString format;
    format.LoadStringA(kTextMesh);
    UCString out;
    out.Format(format.GetStr(), columns, rows);
    text = out;
  } else if (index == 1 && option) {
    FormatIntText(text, kTextOption2, option);
  }
}

void CCommandTransformMeshData::CopyFrom(const CCommandDataBase &other) {
  const auto *o = dynamic_cast<const CCommandTransformMeshData *>(&other);
  if (!o || o == this) return;
  columns = o->columns;
  rows = o->rows;
  option = o->option;
  points.SetSize(0);
  for (int i = 0; i < o->points.GetSize(); ++i) points.Add(o->points.GetAt(i));
}

void CCommandTransformMeshData::SerializeFields(UCArchive &ar) {
  if (ar.IsSaving()) {
    ar.BeginSection();
    ar << columns << rows << static_cast<int32_t>(points.GetSize());
    for (int i = 0; i < points.GetSize(); ++i) writePoint(ar, points.GetAt(i));
    ar << option;
    ar.EndSection();
    return;
  }
  ReadCheckedSection(ar, [&] {
    int32_t count = 0;
    ar >> columns >> rows >> count;
    // A point takes 16 bytes, two doubles. The product is formed in 64 bits, because 0x10000000
    // points would wrap to 0 in 32 and pass the check.
    if (count < 0 || static_cast<uint64_t>(count) * 16 > ar.GetRemainingSectionSize()) ThrowDamagedRecord();
    points.SetSize(0);
    for (int32_t i = 0; i < count; ++i) {
      UCPointD p;
      readPoint(ar, p);
      points.Add(p);
    }
    // The option comes last in the section, so a section that ends after the points is still valid
    // and means 0.
    option = 0;
    if (ar.GetRemainingSectionSize() > 0) ar >> option;
  });
}

void CCommandTransformMeshData::Serialize(UCArchive &ar) {
  SerializeFramed(*this, ar, [](CCommandTransformMeshData &r, UCArchive &a, uint64_t) { r.SerializeFields(a); });
}
