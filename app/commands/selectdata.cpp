/*
 * Turns the parameter records of the colour level selection and of expand and reduce into display
 * text, copies them and moves them through an archive. GetText builds one line from string
 * resources and the current fields, CopyFrom takes over a record of the same class, and Serialize
 * hands SerializeRecord one lambda that serves both saving and loading. A colour record in the
 * short legacy form comes out of loading with a single list entry, so users of the record need to
 * look at the list alone.
 */
#include "app/commands/selectdata.h"

#include "app/commands/commandtext.h"
#include "app/commands/layernewdata.h"
#include "common/string/ucstring.h"

namespace {

UCString load(int32_t id) {
  UCString text;
  text.LoadStringA(static_cast<unsigned>(id));
  return text;
}

// The one colour a record of the legacy form stands for.
uint32_t legacyListColour(const CCommandSelectColorData &r) {
  // Opacity takes precedence over the colour kind and leaves the colour bytes zero: 50 gives 50 *
  // 255 / 100 = 127, so 0x7F000000.
  if (r.byOpacity) return static_cast<uint32_t>(r.legacyOpacity * 255 / 100) << 24;
  if (r.legacyColour == 0) return 0xFF000000u;
  if (r.legacyColour == 1) return 0xFFFFFFFFu;
  return 0;
}

}  // namespace

// ---- colour level

void CCommandSelectColorData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (index == 0) {
    FormatTextIdText(text, 7083, 7084 + (createType >= 0 && createType <= 3 ? createType : 0));
  } else if (index == 1) {
    FormatRealText(text, 7088, colourMargin);
  } else if (index == 2) {
    FormatOnOffText(text, 7082, allLayers);
  } else if (index >= 3 && index - 3 < colours.GetSize()) {
    // After the opacity the lowest byte is printed first: 0x80112233 gives 128, 51, 34, 17.
    const uint32_t c = colours[index - 3];
    UCString out;
    out.Format(load(7081).GetStr(), static_cast<int>(c >> 24), static_cast<int>(c & 0xFF),
               static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    text = out;
  }
}

void CCommandSelectColorData::CopyFrom(const CCommandDataBase &other) {
  const auto *o = dynamic_cast<const CCommandSelectColorData *>(&other);
  // A self-copy has to stop here, since emptying the list below would empty its source as well.
  if (!o || o == this) return;
  createType = o->createType;
  colourMargin = o->colourMargin;
  allLayers = o->allLayers;
  colours.SetSize(0);
  for (int i = 0; i < o->colours.GetSize(); ++i) colours.Add(o->colours[i]);
  byOpacity = o->byOpacity;
  legacyColour = o->legacyColour;
  legacyOpacity = o->legacyOpacity;
}

void CCommandSelectColorData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandSelectColorData &r, UCArchive &a) {
    if (a.IsSaving()) {
      // The fifth word carries the margin as an integer, in the place the legacy form has it; the
      // exact value follows.
      a << r.byOpacity << r.createType << r.legacyColour << r.legacyOpacity
        << TruncatedResolution(r.colourMargin) << r.colourMargin << r.allLayers
        << static_cast<int32_t>(r.colours.GetSize());
      for (int i = 0; i < r.colours.GetSize(); ++i) a << r.colours[i];
      return;
    }
    int32_t margin = 0;
    a >> r.byOpacity >> r.createType >> r.legacyColour >> r.legacyOpacity >> margin;
    if (r.createType < 0 || r.createType > 3) r.createType = 0;
    r.colours.SetSize(0);
    // A legacy record ends after five words. Its integer margin is then the only one, and
    // allLayers is reset because the object may still hold an earlier value.
    if (a.GetRemainingSectionSize() == 0) {
      r.allLayers = 0;
      r.colourMargin = margin;
      r.colours.Add(legacyListColour(r));
      return;
    }
    a >> r.colourMargin >> r.allLayers;
    const uint32_t count = ReadCount(a, 4);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t c = 0;
      a >> c;
      r.colours.Add(c);
    }
  });
}

// ---- expand and reduce

void CCommandSelectExpandData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (index == 0) {
    const int unit = width.GetUnit();
    UCString out;
    // Units 0 and 9 print as pixels, at 600 if the width has no resolution. Unit 3 stays as it is,
    // and the rest convert to unit 2.
    if (unit == 0 || unit == 9) {
      out.Format(load(reduce ? 7079 : 7072).GetStr(), width.GetAsPixel(width.GetResolution() > 0 ? width.GetResolution() : 600.0));
    } else if (unit == 3) {
      out.Format(load(reduce ? 7078 : 7071).GetStr(), width.GetAs(3));
    } else {
      out.Format(load(reduce ? 7077 : 7070).GetStr(), width.GetAs(2));
    }
    text = out;
  } else if (index == 1) {
    FormatTextIdText(text, reduce ? 7080 : 7073, 7074 + (shape >= 0 && shape <= 2 ? shape : 0));
  }
}

void CCommandSelectExpandData::CopyFrom(const CCommandDataBase &other) {
  const auto *o = dynamic_cast<const CCommandSelectExpandData *>(&other);
  if (!o || o == this) return;
  // The direction is copied too, so a caller bound to one direction must set reduce again
  // afterwards.
  width = o->width;
  shape = o->shape;
  reduce = o->reduce;
}

void CCommandSelectExpandData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandSelectExpandData &r, UCArchive &a) {
    if (a.IsSaving())
      a << r.width << r.shape << r.reduce;
    else
      a >> r.width >> r.shape >> r.reduce;
  });
}
