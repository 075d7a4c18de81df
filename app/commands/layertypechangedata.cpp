#include "app/commands/layertypechangedata.h"

#include <utility>

#include "app/commands/commandtext.h"
#include "app/commands/layermergedata.h"
#include "app/commands/recordsections.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerproperty.h"

namespace {

UCString Load(int32_t id) {
  UCString text;
  text.LoadStringA(static_cast<unsigned>(id));
  return text;
}

_LAYER_PROP Preset(int kind) {
  _LAYER_PROP prop;
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(prop, kind);
  return prop;
}

UCLength DefaultFrameLength() {
  if (const QVMain *main = QVMain::GetMain()) return main->m_frameSpace;
  return UCLength(5, 2);
}

void General(UCArchive &a, TypeChangeSettings &s) {
  if (a.IsSaving()) {
    a << TruncatedResolution(s.resolution) << TruncatedResolution(s.pageResolution) << s.bitCount
      << static_cast<uint32_t>(s.layerKind) << s.kindWord << s.draft << s.toneType << s.keepLayer << s.name
      << s.threshold << s.monoTraceType;
    WriteTraceHead(a, s.vectorize);
    a << s.resolution << s.pageResolution;
    WriteTraceTail(a, s.vectorize);
    return;
  }
  int32_t resolution = 0, pageResolution = 0;
  uint32_t layerKind = 0;
  a >> resolution >> pageResolution >> s.bitCount >> layerKind >> s.kindWord >> s.draft >> s.toneType >>
      s.keepLayer >> s.name >> s.threshold >> s.monoTraceType;
  s.layerKind = static_cast<int32_t>(layerKind);
  ReadTraceHead(a, s.vectorize);
  s.resolution = resolution;
  s.pageResolution = pageResolution;
  if (a.GetRemainingSectionSize() > 0) a >> s.resolution >> s.pageResolution;
  ReadTraceTail(a, s.vectorize);
}

void FrameLine(UCArchive &a, FrameLineChangeSettings &s) {
  if (a.IsSaving()) {
    // Items 3, 4, 6 and 12 are words older readers expect; nothing reads them back.
    a << s.leaveLayer << s.outputRaster << int32_t{0} << int32_t{s.outputRaster == 0 ? 1 : 0}
      << TruncatedResolution(s.frameLength.GetAs(2)) << int32_t{0} << TruncatedResolution(s.resolution)
      << s.bitCount << s.frameBitCount << TruncatedResolution(s.frameResolution) << s.rasterLayerName
      << UCString() << s.frameLayerName << TruncatedResolution(s.pageResolution)
      << static_cast<uint32_t>(s.layerKind) << s.resolution << s.frameResolution << s.pageResolution
      << s.frameLength;
    return;
  }
  int32_t skipped = 0, length = 0, resolution = 0, frameResolution = 0, pageResolution = 0;
  UCString unused;
  a >> s.leaveLayer >> s.outputRaster >> skipped >> skipped >> length >> skipped >> resolution >> s.bitCount >>
      s.frameBitCount >> frameResolution >> s.rasterLayerName >> unused >> s.frameLayerName >> pageResolution;
  if (a.GetRemainingSectionSize() > 0) {
    uint32_t layerKind = 0;
    a >> layerKind;
    s.layerKind = static_cast<int32_t>(layerKind);
  }
  s.resolution = resolution;
  s.frameResolution = frameResolution;
  s.pageResolution = pageResolution;
  if (a.GetRemainingSectionSize() > 0) a >> s.resolution >> s.frameResolution >> s.pageResolution;
  s.frameLength.data = length;
  s.frameLength.unit = 2;
  s.frameLength.resolution = 600;
  if (a.GetRemainingSectionSize() > 0) ReadLengthAsStored(a, s.frameLength);
}

void Ruler(UCArchive &a, RulerChangeSettings &s) {
  if (a.IsSaving()) {
    a << s.leaveLayer << s.fromDialog << TruncatedResolution(s.resolution) << s.name << s.lineWidth
      << TruncatedResolution(s.pageResolution) << static_cast<uint32_t>(s.layerKind) << s.resolution
      << s.pageResolution;
    return;
  }
  int32_t resolution = 0, pageResolution = 0;
  a >> s.leaveLayer >> s.fromDialog >> resolution >> s.name;
  ReadLengthAsStored(a, s.lineWidth);
  a >> pageResolution;
  if (a.GetRemainingSectionSize() > 0) {
    uint32_t layerKind = 0;
    a >> layerKind;
    s.layerKind = static_cast<int32_t>(layerKind);
  }
  s.resolution = resolution;
  s.pageResolution = pageResolution;
  if (a.GetRemainingSectionSize() > 0) a >> s.resolution >> s.pageResolution;
}

}  // namespace

TypeChangeSettings::TypeChangeSettings() : name(Preset(257).name) {}

FrameLineChangeSettings::FrameLineChangeSettings() : frameLength(DefaultFrameLength()) {
  const _LAYER_PROP raster = Preset(269), frame = Preset(262);
  resolution = raster.resolution;
  bitCount = raster.bitCount;
  frameBitCount = frame.bitCount;
  frameResolution = frame.resolution;
}

RulerChangeSettings::RulerChangeSettings() : name(Preset(269).name) {}

int32_t CCommandLayerTypeChangeData::GetTextCount() const {
  switch (mode) {
    case TYPECHANGEMODE_GENERAL: {
      const int32_t keep = general.keepLayer == 1 ? 1 : 0;
      if (general.layerKind == 269)
        return (general.bitCount != 8 ? 6 : general.monoTraceType == 1 ? 8 : 7) + keep;
      return (general.layerKind == 274 ? 6 : 2) + keep;
    }
    case TYPECHANGEMODE_FRAMELINE: return 1;
    case TYPECHANGEMODE_RULER: return ruler.fromDialog == 1 ? 6 + (ruler.leaveLayer == 1 ? 1 : 0) : 2;
    default: return 0;
  }
}

void CCommandLayerTypeChangeData::GetText(UCString &text, int32_t index) const {
  text = "";
  const int32_t keep = mode == TYPECHANGEMODE_GENERAL ? general.keepLayer
                       : mode == TYPECHANGEMODE_RULER && ruler.fromDialog == 1 ? ruler.leaveLayer
                                                                                : 0;
  if (keep == 1 && index == GetTextCount() - 1) {
    text = Load(7030);
    return;
  }
  if (mode == TYPECHANGEMODE_FRAMELINE) {
    if (index == 0) text = frameLine.outputRaster == 1 ? Load(7064) : UCString("...");
    return;
  }
  if (mode == TYPECHANGEMODE_RULER) {
    const double width = ruler.lineWidth.GetAs(2);
    if (ruler.fromDialog != 1) {
      if (index == 0) text = Load(7033);
      if (index == 1) FormatRealText(text, 7006, width);
      return;
    }
    switch (index) {
      case 0: FormatRealText(text, 7025, ruler.pageResolution); break;
      case 1: text = Load(7032); break;
      case 2: FormatLayerKindText(text, static_cast<uint32_t>(ruler.layerKind), NEWLAYERMODE_ALL); break;
      case 3: FormatStringText(text, 7003, ruler.name); break;
      case 4: FormatRealText(text, 7004, ruler.resolution); break;
      case 5: FormatRealText(text, 7006, width); break;
      default: break;
    }
    return;
  }
  const TypeChangeSettings &g = general;
  if (g.layerKind == 269) {
    switch (index) {
      case 0: FormatRealText(text, 7025, g.pageResolution); break;
      case 1: FormatStringText(text, 7028, g.name); break;
      case 2: FormatLayerKindText(text, 269, NEWLAYERMODE_ALL); break;
      case 3: FormatRealText(text, 7004, g.resolution); break;
      case 4: FormatBitCountText(text, g.bitCount); break;
      case 5: FormatDraftText(text, g.draft); break;
      case 6: FormatMonoTraceText(text, g.monoTraceType); break;
      case 7: FormatIntText(text, 7012, g.threshold); break;
      default: break;
    }
    return;
  }
  switch (index) {
    case 0: FormatStringText(text, 7028, g.name); break;
    case 1: FormatLayerKindText(text, static_cast<uint32_t>(g.layerKind), NEWLAYERMODE_ALL); break;
    default: break;
  }
  if (g.layerKind != 274) return;
  switch (index) {
    case 2: FormatLengthText(text, 7043, g.vectorize.maxLineWidth); break;
    case 3: FormatIntText(text, 7044, g.vectorize.samplingLevel); break;
    case 4: FormatOnOffText(text, 7045, g.vectorize.vectorizeWhite); break;
    case 5: FormatOnOffText(text, 7068, g.vectorize.checkLineEdge); break;
    default: break;
  }
}

void CCommandLayerTypeChangeData::CopyFrom(const CCommandDataBase &other) {
  const auto *o = dynamic_cast<const CCommandLayerTypeChangeData *>(&other);
  if (!o) return;
  mode = o->mode;
  // The run's threshold conversion and the frame-folder options stay with this record.
  const TypeChangeSettings g = general;
  general = o->general;
  general.useSHD = g.useSHD;
  general.shdResolution = g.shdResolution;
  general.shdThreshold = g.shdThreshold;
  general.shdThresholdSize = g.shdThresholdSize;
  const FrameLineChangeSettings f = frameLine;
  frameLine = o->frameLine;
  frameLine.frameSeparate = f.frameSeparate;
  frameLine.frameRasterize = f.frameRasterize;
  frameLine.nonOptimize = f.nonOptimize;
  ruler = o->ruler;
}

void CCommandLayerTypeChangeData::Serialize(UCArchive &ar) {
  if (ar.IsSaving()) {
    SerializeSections(*this, ar,
                      {[this](UCArchive &a) { a << mode; }, [this](UCArchive &a) { General(a, general); },
                       [this](UCArchive &a) { FrameLine(a, frameLine); }, [this](UCArchive &a) { Ruler(a, ruler); }});
    return;
  }
  // Read into a copy: a damaged record changes nothing.
  CCommandLayerTypeChangeData read(*this);
  SerializeSections(read, ar,
                    {[&read](UCArchive &a) { a >> read.mode; }, [&read](UCArchive &a) { General(a, read.general); },
                     [&read](UCArchive &a) { FrameLine(a, read.frameLine); },
                     [&read](UCArchive &a) { Ruler(a, read.ruler); }});
  *this = read;
  // Lengths as read: their own assignment keeps the old resolution where none was stored.
  for (auto [to, from] : {std::pair{&frameLine.frameLength, &read.frameLine.frameLength},
                          std::pair{&ruler.lineWidth, &read.ruler.lineWidth}}) {
    to->data = from->data;
    to->unit = from->unit;
    to->resolution = from->resolution;
  }
}
