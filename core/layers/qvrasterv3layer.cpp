#include "core/layers/qvrasterv3layer.h"

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_RASTER_V3, qvMakeLayer<QVRasterV3Layer>);
}  // namespace

void QVRasterV3Layer::CreateGrayTone() {
  if (UCVOffscreen *image = GetOffscreenImage(); image && image->GetBitCount() != 8) {
    UCVOffscreen *gray = UCVOffscreen::CreateOffscreen(8);
    try {
      gray->Create(ucGetVirtualMemory(), image->GetWidth(), image->GetHeight(), image->GetResolution());
    } catch (...) {
      UCVOffscreen::DeleteOffscreen(gray);
      throw;
    }
    QVLayer::Destroy();
    SetOffscreenImage(gray);
    SetBitCount(8);
  }
  m_toneType = 7;
}

void QVRasterV3Layer::SetMonoTraceType(int type, int threshold) {
  if (GetBitCount() != 8) return;
  if (type != m_monoTraceType) {
    m_monoTraceType = type;
    if (type == 3) CreateGrayTone();
  }
  if (threshold != -1) m_threshold = threshold;
}

void QVRasterV3Layer::ConvertFromGrayTone(QVLayer &tone) {
  UCVOffscreen *image = tone.GetOffscreenImage();
  if (image) {
    QVLayer::Destroy();
    SetOffscreenImage(image);
    tone.SetOffscreenImage(nullptr);
  }
  SetName(tone.GetName().GetStr());
  SetWidth(tone.GetWidth());
  SetHeight(tone.GetHeight());
  SetResolution(tone.GetResolution());
  SetBitCount(tone.GetBitCount());
  SetOffset(tone.GetOffset());
  SetOffsetResolution(tone.GetOffsetResolution());
  SetExtentOff(tone.GetExtentOff());
  SetVisibility(tone.IsVisibility());
  SetTransparency(tone.GetTransparency());
  SetPaletteIndent(tone.GetPaletteIndent());
  m_toneType = 7;
  m_monoTraceType = 3;
}

QVLayer *QVRasterV3Layer::ConvertV2Layer() {
  QVLayer *copy = CopyLayer(1, GetPageDocument(), 0, 0);
  if (copy) copy->SetLayerType(QVKIND_BITMAP);
  return copy;
}
