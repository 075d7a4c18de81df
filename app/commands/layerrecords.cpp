/*
 * Gives the records of distortion transforms and of layer property changes their text lines, their
 * copying and their archive form, and picks the bit count for an image read. The distortion
 * records list their own option lines ahead of the base's but store the options in a section
 * behind the base's fields. A property record holds the new properties and a set of flags;
 * SetChanges and SetProperty fill these separately, and GetText needs both. Loading a property
 * record works on a copy, so a read that throws leaves the record as it was.
 */
#include "app/commands/layerrecords.h"

#include <algorithm>
#include <cstring>

#include "app/commands/commandtext.h"
#include "app/commands/layernewdata.h"
#include "app/commands/recordfields.h"
#include "app/commands/recordsections.h"
#include "common/base/ucerror.h"
#include "core/plugins/qvfpimanager.h"
#include "common/base/ucexception.h"

// ---- distortions

int32_t CCommandDistortionTransformData::GetTextCount() const { return CCommandTransformData::GetTextCount() + 2; }

void CCommandDistortionTransformData::GetText(UCString &text, int32_t index) const {
  if (index == 0)
    FormatOnOffText(text, 7151, optionA);
  else if (index == 1)
    FormatOnOffText(text, 7150, optionB);
  else
    CCommandTransformData::GetText(text, index - 2);
}

void CCommandDistortionTransformData::CopyFrom(const CCommandDataBase &other) {
  CCommandTransformData::CopyFrom(other);
  // A source of another type still gives its transform part through the base call, while the
  // options here keep their values.
  if (const auto *o = dynamic_cast<const CCommandDistortionTransformData *>(&other)) {
    optionA = o->optionA;
    optionB = o->optionB;
  }
}

void CCommandDistortionTransformData::Serialize(UCArchive &ar) {
  SerializeFramed(*this, ar, [](CCommandDistortionTransformData &r, UCArchive &a, uint64_t end) {
    r.SerializeFields(a);
    // The option section follows the base's fields inside the same frame, so the size of the frame
    // covers both.
    if (a.IsSaving()) {
      a.BeginSection();
      a << r.optionA << r.optionB;
      a.EndSection();
    } else if (a.GetPosition() < end) {
      // Reached only if bytes remain before the frame's end. A plain transform record has none
      // left, and the options then stay as they are.
      ReadCheckedSection(a, [&] { a >> r.optionA >> r.optionB; });
    }
  });
}

int32_t CCommandDistortionMeshData::GetTextCount() const { return CCommandTransformMeshData::GetTextCount() + 1; }

// Only one option line here, so the base's lines are shifted by 1. It uses the same text, 7150, as
// the second option of the transform record.
void CCommandDistortionMeshData::GetText(UCString &text, int32_t index) const {
  if (index == 0)
    FormatOnOffText(text, 7150, optionB);
  else
    CCommandTransformMeshData::GetText(text, index - 1);
}

void CCommandDistortionMeshData::CopyFrom(const CCommandDataBase &other) {
  CCommandTransformMeshData::CopyFrom(other);
  if (const auto *o = dynamic_cast<const CCommandDistortionMeshData *>(&other)) optionB = o->optionB;
}

void CCommandDistortionMeshData::Serialize(UCArchive &ar) {
  SerializeFramed(*this, ar, [](CCommandDistortionMeshData &r, UCArchive &a, uint64_t end) {
    r.SerializeFields(a);
    if (a.IsSaving()) {
      a.BeginSection();
      a << r.optionB;
      a.EndSection();
    } else if (a.GetPosition() < end) {
      // As with the transform record, a record that ends after the base's fields leaves optionB
      // unchanged.
      ReadCheckedSection(a, [&] { a >> r.optionB; });
    }
  });
}

// ---- layer properties

CCommandExtraLayerPropertyData::CCommandExtraLayerPropertyData() { std::fill(changed, changed + LAYERPROP_COUNT, 0); }

// Takes the state before as b and after as a, and sets only the flags. The new values have to be
// stored with SetProperty, or GetText would describe whatever property held already.
void CCommandExtraLayerPropertyData::SetChanges(const _LAYER_PROP &b, const _LAYER_PROP &a) {
  // Clears what an earlier call left, so a record can be used again.
  std::fill(changed, changed + LAYERPROP_COUNT, 0);
  changed[LAYERPROP_NAME] = std::strcmp(b.name.GetStr(), a.name.GetStr()) != 0;
  // Compared exactly, so a step from 350.5 to 350.25 counts as a change.
  changed[LAYERPROP_RESOLUTION] = b.resolution != a.resolution;
  changed[LAYERPROP_BITCOUNT] = b.bitCount != a.bitCount;
  changed[LAYERPROP_OPACITY] = b.opacity != a.opacity;
  changed[LAYERPROP_COLORIZE] = b.colorize != a.colorize;
  changed[LAYERPROP_MAINCOLOR] = b.mainColor != a.mainColor;
  changed[LAYERPROP_SUBCOLOR] = b.subColor != a.subColor;
  changed[LAYERPROP_PALETTECOLOR] = b.paletteColor != a.paletteColor;
  changed[LAYERPROP_VISIBLEMASKAREA] = b.visibleMaskArea != a.visibleMaskArea;
  changed[LAYERPROP_MASKCOLOR] = b.maskColor != a.maskColor;
  changed[LAYERPROP_MASKOPACITY] = b.maskOpacity != a.maskOpacity;
  changed[LAYERPROP_LAYERIZERULER] = b.layerizeRuler != a.layerizeRuler;
  changed[LAYERPROP_INVISIBLERULER] = b.invisibleRuler != a.invisibleRuler;
  changed[LAYERPROP_PRINTABILITY] = b.printability != a.printability;
  changed[LAYERPROP_MONOTRACETYPE] = b.monoTraceType != a.monoTraceType;
  changed[LAYERPROP_THRESHOLD] = b.threshold != a.threshold;
  changed[LAYERPROP_LOCK] = b.lock != a.lock;
}

// Counts nonzero flags rather than ones, since flags read from an archive can hold other values.
int32_t CCommandExtraLayerPropertyData::GetTextCount() const {
  return static_cast<int32_t>(std::count_if(changed, changed + LAYERPROP_COUNT, [](int32_t f) { return f != 0; }));
}

void CCommandExtraLayerPropertyData::GetText(UCString &text, int32_t index) const {
  int32_t flag = 0;
  for (int32_t seen = -1; flag < LAYERPROP_COUNT; ++flag)
    if (changed[flag] && ++seen == index) break;
  const _LAYER_PROP &p = property;
  // For switches whose two states each have a whole text of their own; the state after the change
  // picks it.
  auto word = [&text](int32_t on, int32_t set, int32_t unset) { text.LoadStringA(static_cast<unsigned>(on ? set : unset)); };
  switch (flag) {
    case LAYERPROP_NAME: FormatStringText(text, 7046, p.name); break;
    case LAYERPROP_RESOLUTION: FormatRealText(text, 7004, p.resolution); break;
    case LAYERPROP_BITCOUNT: FormatBitCountText(text, p.bitCount); break;
    case LAYERPROP_OPACITY: FormatIntText(text, 7047, p.opacity); break;
    case LAYERPROP_COLORIZE: FormatTextIdText(text, 7048, p.colorize ? 7050 : 7049); break;
    case LAYERPROP_MAINCOLOR: FormatColorText(text, 7051, p.mainColor); break;
    case LAYERPROP_SUBCOLOR: FormatColorText(text, 7052, p.subColor); break;
    case LAYERPROP_PALETTECOLOR: FormatColorText(text, 7053, p.paletteColor); break;
    case LAYERPROP_VISIBLEMASKAREA: word(p.visibleMaskArea, 7056, 7057); break;
    case LAYERPROP_MASKCOLOR: FormatColorText(text, 7054, p.maskColor); break;
    case LAYERPROP_MASKOPACITY: FormatIntText(text, 7055, p.maskOpacity); break;
    case LAYERPROP_LAYERIZERULER: word(p.layerizeRuler, 7058, 7059); break;
    case LAYERPROP_INVISIBLERULER: word(p.invisibleRuler, 7062, 7063); break;
    case LAYERPROP_PRINTABILITY: FormatDraftText(text, p.printability == 2); break;
    case LAYERPROP_MONOTRACETYPE: FormatMonoTraceText(text, p.monoTraceType); break;
    case LAYERPROP_THRESHOLD: FormatIntText(text, 7012, p.threshold); break;
    case LAYERPROP_LOCK: word(p.lock, 7060, 7061); break;
    default: text = "..."; break;
  }
}

void CCommandExtraLayerPropertyData::CopyFrom(const CCommandDataBase &other) {
  const auto *o = dynamic_cast<const CCommandExtraLayerPropertyData *>(&other);
  // A record of another type leaves this one unchanged.
  if (!o) return;
  property = o->property;
  std::copy(o->changed, o->changed + LAYERPROP_COUNT, changed);
}

void CCommandExtraLayerPropertyData::Serialize(UCArchive &ar) {
  if (ar.IsSaving()) {
    _LAYER_PROP &p = property;
    SerializeSections(*this, ar,
                      {[&p](UCArchive &a) {
                         // The order is the format and has to match the reader below. The
                         // resolution is written twice: as a whole number in its early place, then
                         // exactly behind printability, followed by blendMode. A reader that knows
                         // only the fields up to printability still finds them in place.
                         a << p.name << TruncatedResolution(p.resolution) << static_cast<uint32_t>(p.bitCount)
                           << p.opacity << p.colorize << p.mainColor << p.subColor << p.paletteColor << p.maskColor
                           << p.maskOpacity << p.lock << p.visibleMaskArea << p.layerizeRuler << p.invisibleRuler
                           << p.monoTraceType << p.threshold << p.printability << p.resolution << p.blendMode;
                       },
                       [this](UCArchive &a) {
                         // The count goes first, so a reader with fewer or more flags knows how
                         // many follow.
                         a << int32_t{LAYERPROP_COUNT};
                         for (int32_t f : changed) a << f;
                       }});
    return;
  }
  // Everything is read into this copy and assigned at the end, so an error thrown midway cannot
  // leave a half-read record.
  CCommandExtraLayerPropertyData read(*this);
  _LAYER_PROP &p = read.property;
  SerializeSections(read, ar,
                    {[&p](UCArchive &a) {
                       // Locals because the stored types differ from the fields: a whole number
                       // for the double resolution, an unsigned word for the bit count.
                       int32_t resolution = 0;
                       uint32_t bits = 0;
                       a >> p.name >> resolution >> bits >> p.opacity >> p.colorize >> p.mainColor >> p.subColor >>
                           p.paletteColor >> p.maskColor >> p.maskOpacity >> p.lock >> p.visibleMaskArea >>
                           p.layerizeRuler >> p.invisibleRuler >> p.monoTraceType >> p.threshold >> p.printability;
                       p.bitCount = static_cast<int32_t>(bits);
                       // Older records keep whole dots per inch only.
                       p.resolution = resolution;
                       p.blendMode = 0;
                       // The exact resolution and the blend mode are optional. The bytes left in
                       // the section tell whether they were stored; without them the values set
                       // just above stand.
                       if (a.GetRemainingSectionSize() > 0) a >> p.resolution;
                       if (a.GetRemainingSectionSize() > 0) a >> p.blendMode;
                     },
                     [&read](UCArchive &a) {
                       int32_t count = 0;
                       a >> count;
                       // Flags a newer writer added are read past; a count the section cannot hold is damage.
                       if (count < 0 || static_cast<uint32_t>(count) > a.GetRemainingSectionSize() / 4)
                         ucThrowError(UC_ERR_FILE_FORMAT);
                       // Surplus flags are still read so that the position moves past them. If
                       // fewer than LAYERPROP_COUNT are stored, the rest keep the values copied
                       // from this record.
                       for (int32_t i = 0; i < count; ++i) {
                         int32_t f = 0;
                         a >> f;
                         if (i < LAYERPROP_COUNT) read.changed[i] = f;
                       }
                     }});
  *this = read;
}

// ---- image reads

int32_t READFILE_INFO::ChooseBitCount(int32_t imageBits, int32_t colorMode) const {
  // The stored request goes along with the image's own depth and colour mode. A request of 0 turns
  // 32 bits in colour mode 6 into 24, while a request of 8 stays 8.
  return QVFPIChooseBitCount(bitCount, imageBits, colorMode);
}
