/*
 * Makes a layer a gray tone, takes tone settings over from another layer, and keeps the distortion
 * map, a raw pointer the layer owns, by routing creation, dropping and destruction through
 * SetDistortionMap.
 */
#include "core/layers/qvtonelayer.h"

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/tones/qvdistortionoffscreen.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TONE, qvMakeLayer<QVToneLayer>);
}  // namespace

void QVToneLayer::CreateGrayTone() {
  if (UCVOffscreen *image = GetOffscreenImage(); image && image->GetBitCount() != 8) {
    UCVOffscreen *gray = UCVOffscreen::CreateOffscreen(8);
    try {
      gray->Create(ucGetVirtualMemory(), image->GetWidth(), image->GetHeight(), image->GetResolution());
    } catch (...) {
      UCVOffscreen::DeleteOffscreen(gray);
      throw;
    }
    // The new image exists by now, so a failed Create has left the old one in place. The old
    // pixels are not carried over.
    QVLayer::Destroy();
    SetOffscreenImage(gray);
    SetBitCount(8);
  }
  SetToneType(QVTONE_TYPE_GRAY);
}

void QVToneLayer::AssignTone(const QVLayer &other) {
  SetToneType(other.GetToneType());
  other.GetToneSettings(m_tone);
}

QVToneLayer::~QVToneLayer() { SetDistortionMap(nullptr); }

void QVToneLayer::SetDistortionMap(QVDistortionOffscreen *map) {
  // Passing the current map again keeps it rather than freeing it.
  if (m_distortion && m_distortion != map) delete m_distortion;
  m_distortion = map;
}

void QVToneLayer::SetEnableDistortion(int on, int drop) {
  if (on && !m_distortion)
    SetDistortionMap(QVDistortionOffscreen::CreateMap(ucGetVirtualMemory(), GetWidth(), GetHeight(), GetResolution()));
  m_distortionOn = on ? 1 : 0;
  // Switched off without drop, the map stays for the next switch on.
  if (!on && drop) SetDistortionMap(nullptr);
}
