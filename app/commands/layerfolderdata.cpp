#include "app/commands/layerfolderdata.h"

#include "app/commands/commandtext.h"
#include "app/commands/layernewdata.h"
#include "common/archive/ucarchive.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerproperty.h"

CCommandLayerFolderringData::CCommandLayerFolderringData() : space(0, 2, 600) {
  if (QVMain *main = QVMain::GetMain()) {
    _LAYER_PROP preset;
    main->GetLayerProperty(preset, 267);
    name = preset.name;
  }
}

int32_t CCommandLayerFolderringData::GetTextCount() const { return frame == 1 ? 5 : compress == 1 ? 4 : 2; }

void CCommandLayerFolderringData::GetText(UCString &text, int32_t index) const {
  text = "";
  if (frame == 1) {
    switch (index) {
      case 0: FormatStringText(text, 7026, name); break;
      case 1: text.LoadStringA(7041); break;
      case 2: FormatRealText(text, 7007, resolution); break;
      case 3: FormatFolderBitCountText(text, bitCount); break;
      case 4:
        if (frameArea == 1)
          FormatIntText(text, 7027, static_cast<int32_t>(space.GetAs(2)));
        else
          text.LoadStringA(7042);
        break;
      default: break;
    }
    return;
  }
  switch (index) {
    case 0: FormatStringText(text, 7092, name); break;
    case 1: text.LoadStringA(compress == 1 ? 7040 : 7069); break;
    case 2:
      if (compress == 1) FormatRealText(text, 7007, resolution);
      break;
    case 3:
      if (compress == 1) FormatFolderBitCountText(text, bitCount);
      break;
    default: break;
  }
}

void CCommandLayerFolderringData::CopyFrom(const CCommandDataBase &other) {
  CCommandDataBase::CopyFrom(other);
  const auto *o = dynamic_cast<const CCommandLayerFolderringData *>(&other);
  if (!o) return;
  resolution = o->resolution;
  bitCount = o->bitCount;
  compress = o->compress;
  frameArea = o->frameArea;
  frame = o->frame;
  space = o->space;
  name = o->name;
}

void CCommandLayerFolderringData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandLayerFolderringData &r, UCArchive &a) {
    if (a.IsSaving()) {
      a << TruncatedResolution(r.resolution) << r.bitCount << r.frameArea << r.frame
        << TruncatedResolution(r.space.GetAs(2)) << r.name << r.resolution << r.space << r.compress;
      return;
    }
    int32_t whole = 0, margin = 0;
    a >> whole >> r.bitCount >> r.frameArea >> r.frame >> margin >> r.name;
    // Older records end after the name, then after the resolution.
    r.resolution = whole;
    if (a.GetRemainingSectionSize() > 0) a >> r.resolution;
    if (a.GetRemainingSectionSize() > 0) {
      a >> r.space >> r.compress;
    } else {
      r.space = UCLength(margin, 2, 600);
      r.compress = 1;
    }
  });
}
