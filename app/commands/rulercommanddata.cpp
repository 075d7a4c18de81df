/*
 * Gives three parameter records their display lines, their copying and their storage. Each
 * Serialize hands SerializeRecord one callback for both directions, so its write and read chains
 * must name the fields in the same order. CopyFrom copies the base part first and leaves the
 * record's own fields alone when the other record is of a different type.
 */
#include "app/commands/rulercommanddata.h"

#include "app/commands/commandtext.h"
#include "common/archive/ucarchive.h"
#include "common/string/ucstring.h"

void CCommandRulerCreateGuideData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (index == 0) FormatRealText(text, COMMANDTEXT_MILLIMETRES, position);
}

void CCommandRulerCreateGuideData::CopyFrom(const CCommandDataBase &other) {
  CCommandDataBase::CopyFrom(other);
  if (const auto *o = dynamic_cast<const CCommandRulerCreateGuideData *>(&other)) position = o->position;
}

void CCommandRulerCreateGuideData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandRulerCreateGuideData &r, UCArchive &a) {
    if (a.IsSaving())
      a << r.position;
    else
      a >> r.position;
  });
}

// One line for the mode plus one for each direction whose switch is exactly 1: vertical cuts alone
// give 2, both directions give 3.
int32_t CCommandRulerFrameLineSeparateData::GetTextCount() const {
  return vertOn == 1 && horzOn == 1 ? 3 : (vertOn == 1 || horzOn == 1) ? 2 : 1;
}

void CCommandRulerFrameLineSeparateData::GetText(UCString &text, int32_t index) const {
  text = "";
  switch (index) {
    case 0: text.LoadStringA(mode == 0 ? 7100 : 7101); break;
    case 1:
      // With vertical cuts off the horizontal count moves up to this line. For vertOn 0 and
      // horzCount 3 the 3 stands here, and index 2 lies beyond GetTextCount.
      if (vertOn == 1)
        FormatIntText(text, 7102, vertCount);
      else
        FormatIntText(text, 7103, horzCount);
      break;
    case 2: FormatIntText(text, 7103, horzCount); break;
    default: break;
  }
}

void CCommandRulerFrameLineSeparateData::CopyFrom(const CCommandDataBase &other) {
  CCommandDataBase::CopyFrom(other);
  const auto *o = dynamic_cast<const CCommandRulerFrameLineSeparateData *>(&other);
  if (!o) return;
  mode = o->mode;
  vertOn = o->vertOn;
  horzOn = o->horzOn;
  vertCount = o->vertCount;
  horzCount = o->horzCount;
}

void CCommandRulerFrameLineSeparateData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandRulerFrameLineSeparateData &r, UCArchive &a) {
    if (a.IsSaving())
      a << r.mode << r.vertOn << r.horzOn << r.vertCount << r.horzCount;
    else
      a >> r.mode >> r.vertOn >> r.horzOn >> r.vertCount >> r.horzCount;
  });
}

void CCommandRulerFrameLineExpandData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (index == 0) {
    text.LoadStringA(mode == 0 ? 7104 : 7105);
  } else if (index == 1) {
    auto word = [](int32_t on) { return on ? "ON" : "OFF"; };
    UCString format;
    format.LoadStringA(7106);
    // The program's own format text, with four words.
    text.Format(format.GetStr(), word(side2), word(side4), word(side1), word(side3));
  }
}

void CCommandRulerFrameLineExpandData::CopyFrom(const CCommandDataBase &other) {
  CCommandDataBase::CopyFrom(other);
  const auto *o = dynamic_cast<const CCommandRulerFrameLineExpandData *>(&other);
  if (!o) return;
  mode = o->mode;
  side1 = o->side1;
  side3 = o->side3;
  side2 = o->side2;
  side4 = o->side4;
}

void CCommandRulerFrameLineExpandData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandRulerFrameLineExpandData &r, UCArchive &a) {
    if (a.IsSaving())
      a << r.mode << r.side1 << r.side3 << r.side2 << r.side4;
    else
      a >> r.mode >> r.side1 >> r.side3 >> r.side2 >> r.side4;
  });
}
