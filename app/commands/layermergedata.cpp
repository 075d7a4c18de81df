/*
 * Describes, copies and stores the settings of a merge and the answer to rasterize's keep
 * question. The number of description lines and their text are worked out separately from the same
 * fields, so both have to change together. Storing runs one body for both directions, and the
 * items must be written and read in the same order. Later items are optional on reading: if the
 * section ends early, values from the earlier items stand in.
 */
#include "app/commands/layermergedata.h"

#include <cmath>

#include "app/commands/commandtext.h"
#include "common/base/ucexception.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerproperty.h"

namespace {

UCString Load(int32_t id) {
  UCString text;
  text.LoadStringA(static_cast<unsigned>(id));
  return text;
}

// Without a running main object the name stays as a fresh property has it.
UCString PresetName(int kind) {
  _LAYER_PROP prop;
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(prop, kind);
  return prop.name;
}

}  // namespace

// Reads into locals and checks before touching the target, so a failed read leaves the length as
// it was. The check is made on the converted value, which also catches a finite number that
// overflows in millimetres.
void ReadLengthAsStored(UCArchive &ar, UCLength &length) {
  double data = 0, resolution = 0;
  int32_t unit = 0;
  ar >> data >> unit >> resolution;
  UCLength read(length);
  read.data = data;
  read.unit = unit;
  read.resolution = resolution;
  // It is written back in millimetres too.
  if (!std::isfinite(read.GetAs(2))) ucThrowError(UC_ERR_FILE_FORMAT);
  // Field by field: the length's own assignment would keep a resolution where none was stored.
  length.data = data;
  length.unit = unit;
  length.resolution = resolution;
}

void WriteTraceHead(UCArchive &ar, const VectorizeSettings &v) {
  ar << v.maxLineWidth.GetAs(2) << v.samplingLevel << v.vectorizeWhite;
}

// Sets defaults for what only the tail holds: no resolution and no line-edge check. ReadTraceTail
// must therefore run after this, or its values would be overwritten.
void ReadTraceHead(UCArchive &ar, VectorizeSettings &v) {
  double millimetres = 0;
  ar >> millimetres >> v.samplingLevel >> v.vectorizeWhite;
  v.maxLineWidth.data = millimetres;
  v.maxLineWidth.unit = 2;
  v.maxLineWidth.resolution = 0;
  v.checkLineEdge = 0;
}

void WriteTraceTail(UCArchive &ar, const VectorizeSettings &v) { ar << v.maxLineWidth << v.checkLineEdge; }

void ReadTraceTail(UCArchive &ar, VectorizeSettings &v) {
  // The tail is there as a whole or not at all. If some bytes are left, the width and the check
  // are both expected.
  if (ar.GetRemainingSectionSize() == 0) return;
  ReadLengthAsStored(ar, v.maxLineWidth);
  ar >> v.checkLineEdge;
}

// ---- merge

CCommandLayerMergeData::CCommandLayerMergeData() : name(PresetName(257)) {}

// Must agree with the indexes GetText handles. A raster merge of kind 269 has 6 lines, a seventh
// for the trace type at 8 bits and an eighth for the threshold when that type is 1; keeping the
// sources adds one more, giving 9.
int32_t CCommandLayerMergeData::GetTextCount() const {
  const int32_t keep = keepLayers == 1 ? 1 : 0;
  switch (mode) {
    case MERGEMODE_RASTER:
      if (layerKind != 269) return 6 + keep;
      return (bitCount != 8 ? 6 : monoTraceType == 1 ? 8 : 7) + keep;
    case MERGEMODE_SELECT: return 3 + keep;
    // Guides have one line even when keepLayers is 1, so GetText deals with them before it looks
    // for the keep line.
    case MERGEMODE_GUIDE: return 1;
    case MERGEMODE_RULER: return 2 + keep;
    default: return 0;
  }
}

void CCommandLayerMergeData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (mode == MERGEMODE_GUIDE) {
    FormatLayerKindText(text, 1025, NEWLAYERMODE_ALL);
    return;
  }
  // The keep line is the last one, wherever that falls, so it is taken before the tables below.
  // For a 2-bit raster with sources kept, index 6 is this line and not the trace type.
  if (keepLayers == 1 && index == GetTextCount() - 1) {
    text = Load(7030);
    return;
  }
  const uint32_t kind = static_cast<uint32_t>(layerKind);
  if (mode == MERGEMODE_RASTER && layerKind == 269) {
    switch (index) {
      case 0: FormatRealText(text, 7025, pageResolution); break;
      case 1: FormatStringText(text, 7003, name); break;
      case 2: FormatLayerKindText(text, 269, NEWLAYERMODE_ALL); break;
      case 3: FormatRealText(text, 7004, resolution); break;
      case 4: FormatBitCountText(text, bitCount); break;
      case 5: FormatDraftText(text, draft); break;
      case 6: FormatMonoTraceText(text, monoTraceType); break;
      case 7: FormatIntText(text, 7012, threshold); break;
      default: break;
    }
    return;
  }
  if (mode == MERGEMODE_RASTER) {
    switch (index) {
      case 0: FormatStringText(text, 7028, name); break;
      case 1: FormatLayerKindText(text, kind, NEWLAYERMODE_ALL); break;
      case 2: FormatLengthText(text, 7043, vectorize.maxLineWidth); break;
      case 3: FormatIntText(text, 7044, vectorize.samplingLevel); break;
      case 4: FormatOnOffText(text, 7045, vectorize.vectorizeWhite); break;
      case 5: FormatOnOffText(text, 7068, vectorize.checkLineEdge); break;
      default: break;
    }
    return;
  }
  if (mode == MERGEMODE_SELECT) {
    if (index == 0) FormatStringText(text, 7028, name);
    if (index == 1) FormatLayerKindText(text, kind, NEWLAYERMODE_ALL);
    if (index == 2) FormatBitCountText(text, bitCount);
    return;
  }
  if (mode == MERGEMODE_RULER) {
    if (index == 0) FormatStringText(text, 7003, name);
    if (index == 1) FormatLayerKindText(text, kind, NEWLAYERMODE_ALL);
  }
}

void CCommandLayerMergeData::CopyFrom(const CCommandDataBase &other) {
  // A record of another class is ignored and this one stays unchanged.
  const auto *o = dynamic_cast<const CCommandLayerMergeData *>(&other);
  if (!o) return;
  mode = o->mode;
  resolution = o->resolution;
  bitCount = o->bitCount;
  layerKind = o->layerKind;
  kindWord = o->kindWord;
  draft = o->draft;
  keepLayers = o->keepLayers;
  name = o->name;
  pageResolution = o->pageResolution;
  threshold = o->threshold;
  monoTraceType = o->monoTraceType;
  vectorize = o->vectorize;
}

void CCommandLayerMergeData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandLayerMergeData &r, UCArchive &a) {
    if (a.IsSaving()) {
      // The resolutions go out twice: here cut to whole numbers and further down as exact doubles.
      // 350.5 is stored as 350 and then as 350.5.
      a << r.mode << r.bitCount << TruncatedResolution(r.resolution) << TruncatedResolution(r.pageResolution)
        << static_cast<uint32_t>(r.layerKind) << r.kindWord << r.name << r.draft << r.keepLayers << r.threshold
        << r.monoTraceType;
      WriteTraceHead(a, r.vectorize);
      a << r.resolution << r.pageResolution;
      WriteTraceTail(a, r.vectorize);
      return;
    }
    // The whole resolutions are read into integers to match the stored width, since the record's
    // own fields are doubles.
    int32_t resolution = 0, pageResolution = 0;
    uint32_t layerKind = 0;
    a >> r.mode >> r.bitCount >> resolution >> pageResolution >> layerKind >> r.kindWord >> r.name >> r.draft >>
        r.keepLayers >> r.threshold >> r.monoTraceType;
    r.layerKind = static_cast<int32_t>(layerKind);
    ReadTraceHead(a, r.vectorize);
    // Older records end here and keep whole dots per inch only.
    r.resolution = resolution;
    r.pageResolution = pageResolution;
    // The exact values replace the whole ones set just above, so those must be assigned first. The
    // two are stored together and read together.
    if (a.GetRemainingSectionSize() > 0) a >> r.resolution >> r.pageResolution;
    ReadTraceTail(a, r.vectorize);
  });
}

// ---- rasterize

void CCommandLayerRasterizeData::GetText(UCString &text, int32_t) const {
  // Only 6 selects the first text. An answer of 2, where nothing was asked, gets the same text as
  // 7.
  if (answer == -1)
    text = "";
  else
    text = Load(answer == 6 ? 7000 : 7001);
}

void CCommandLayerRasterizeData::CopyFrom(const CCommandDataBase &other) {
  if (const auto *o = dynamic_cast<const CCommandLayerRasterizeData *>(&other)) answer = o->answer;
}

void CCommandLayerRasterizeData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandLayerRasterizeData &r, UCArchive &a) {
    if (a.IsSaving())
      a << r.answer;
    else
      a >> r.answer;
  });
}
