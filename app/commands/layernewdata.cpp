#include "app/commands/layernewdata.h"

#include <cstdint>

#include "app/commands/commandtext.h"
#include "core/documents/qvlengthrange.h"
#include "core/layers/qvlayerutility.h"

const LAYERKINDWORD kLayerKindWords[12] = {
    {259, 0x101},      {267, 0x10001},   {268, 0x20001},   {269, 5},         {272, 0x200001}, {273, 0x40000001},
    {274, 0x80001},    {513, 0x1000001}, {769, 0x2000001}, {770, 0x400001}, {1025, 0x400},   {1537, 0x100001},
};

uint32_t LayerKindToKindWord(uint32_t layerKind) {
  for (const LAYERKINDWORD &k : kLayerKindWords)
    if (k.layerKind == layerKind) return k.kindWord;
  return 0;
}

namespace {

UCString Load(int32_t id) {
  UCString text;
  text.LoadStringA(static_cast<unsigned>(id));
  return text;
}

// The kinds whose record shows only a name and a kind.
bool IsShortKind(uint32_t kind) {
  switch (kind) {
    case 267: case 272: case 274: case 513: case 769: case 770: case 1025: case 1537:
      return true;
    default:
      return false;
  }
}

// The widest line a trace keeps, in millimetres, and the sampling levels.
const QVLengthRange kMaxLineWidthRange(600.0, 2, 10.0, 0.1, 1.0);
const IntRange kSamplingRange(10, 1, 4);

}  // namespace

CCommandLayerNewData::CCommandLayerNewData() : name(Load(5250)) {}

int32_t CCommandLayerNewData::GetTextCount() const {
  if (IsShortKind(layerKind)) return 2;
  if (layerKind == 268) return 3;
  if (layerKind == 269) return bitCount != 8 ? 6 : monoTraceType == 1 ? 8 : 7;
  return 1;
}

void CCommandLayerNewData::GetText(UCString &text, int32_t index) const {
  if (IsShortKind(layerKind)) {
    if (index == 0)
      FormatStringText(text, 7003, name);
    else if (index == 1)
      FormatLayerKindText(text, layerKind, mode);
    return;
  }
  switch (index) {
    case 0: FormatRealText(text, 7025, pageResolution); break;
    case 1: FormatStringText(text, 7003, name); break;
    case 2: FormatLayerKindText(text, layerKind, mode); break;
    case 3:
      if (QVLayerUtility::GetUsePropertyForLayerKind(static_cast<int>(layerKind), bitCount) & 2)
        FormatRealText(text, 7004, resolution);
      else
        text = "---";
      break;
    case 4:
      if (layerKind == 265)
        FormatMonoTraceText(text, monoTraceType);
      else
        FormatBitCountText(text, bitCount);
      break;
    case 5: FormatDraftText(text, draft); break;
    case 6: FormatMonoTraceText(text, monoTraceType); break;
    case 7: FormatIntText(text, 7012, threshold); break;
    default: break;
  }
}

void CCommandLayerNewData::CopyFrom(const CCommandDataBase &other) {
  const auto *o = dynamic_cast<const CCommandLayerNewData *>(&other);
  if (!o) return;
  mode = o->mode;
  bitCount = o->bitCount;
  resolution = o->resolution;
  pageResolution = o->pageResolution;
  layerKind = o->layerKind;
  kindWord = o->kindWord;
  name = o->name;
  draft = o->draft;
  threshold = o->threshold;
  monoTraceType = o->monoTraceType;
}

void CCommandLayerNewData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandLayerNewData &r, UCArchive &a) {
    if (a.IsSaving()) {
      a << r.mode << r.bitCount << TruncatedResolution(r.resolution) << TruncatedResolution(r.pageResolution)
        << r.layerKind << r.kindWord << r.name << r.draft << r.threshold << r.monoTraceType << r.resolution
        << r.pageResolution;
      return;
    }
    int32_t resolution = 0, pageResolution = 0;
    a >> r.mode >> r.bitCount >> resolution >> pageResolution >> r.layerKind >> r.kindWord >> r.name >> r.draft >>
        r.threshold >> r.monoTraceType;
    // Older records end here and keep whole dots per inch only.
    r.resolution = resolution;
    r.pageResolution = pageResolution;
    if (a.GetRemainingSectionSize() > 0) a >> r.resolution;
    if (a.GetRemainingSectionSize() > 0) a >> r.pageResolution;
  });
}

VectorizeSettings::VectorizeSettings() : samplingLevel(kSamplingRange.defaultValue) {
  kMaxLineWidthRange.GetPrefUnitLengthDef(maxLineWidth, 0);
}

VectorizeSettings &VectorizeSettings::operator=(const VectorizeSettings &other) {
  maxLineWidth.data = other.maxLineWidth.data;
  maxLineWidth.unit = other.maxLineWidth.unit;
  maxLineWidth.resolution = other.maxLineWidth.resolution;
  samplingLevel = other.samplingLevel;
  vectorizeWhite = other.vectorizeWhite;
  checkLineEdge = other.checkLineEdge;
  return *this;
}

int32_t TruncatedResolution(double resolution) {
  if (!(resolution == resolution)) return 0;
  if (resolution >= 2147483647.0) return INT32_MAX;
  if (resolution <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(resolution);
}

void FormatLayerKindText(UCString &text, uint32_t layerKind, int32_t mode) {
  UCString kind;
  if (layerKind == 770 && (mode == NEWLAYERMODE_BITMAP || mode == NEWLAYERMODE_BITMAP_IN_FOLDER))
    kind = Load(7067);
  else
    QVLayerUtility::GetLayerKindName(kind, static_cast<LayerKind>(layerKind));
  FormatStringText(text, 7009, kind);
}

void FormatMonoTraceText(UCString &text, uint32_t type) {
  FormatTextIdText(text, 7011, type == 0 ? 7023 : type == 2 ? 7020 : type == 3 ? 7021 : 7019);
}

void FormatBitCountText(UCString &text, int32_t bitCount) {
  FormatTextIdText(text, 7005, bitCount == 2 ? 7014 : bitCount == 8 ? 7015 : bitCount == 32 ? 7016 : 7013);
}

void FormatDraftText(UCString &text, int32_t flag) { FormatTextIdText(text, 7010, flag ? 7017 : 7018); }

void FormatFolderBitCountText(UCString &text, int32_t bitCount) {
  FormatTextIdText(text, 7008, bitCount == 1 ? 7013 : bitCount == 2 ? 7014 : bitCount == 8 ? 7015 : 7016);
}

void FormatColorText(UCString &text, int32_t formatId, uint32_t rgb) {
  UCString out;
  out.Format(Load(formatId).GetStr(), static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
             static_cast<int>((rgb >> 16) & 0xFF));
  text = out;
}
