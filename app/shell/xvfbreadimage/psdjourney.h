// What the Photoshop journeys share: files written for them, and the page's layers read back from a
// saved page. Include it after every other header: it brings in Xlib through programjourney.h.
#pragma once

#include <fstream>
#include <string>

#include "app/fileio/testsupport/psdwriter.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"

#include "app/shell/testsupport/programjourney.h"

inline void PsdJourneyWrite(const psdtest::Document &d, const std::string &path) {
  const psdtest::Bytes bytes = psdtest::Write(d);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
}

// An opaque black rectangle of a 600 per inch document, the rest of the layer left out of its bounds.
inline psdtest::Layer PsdJourneyBlack(const char *name, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  psdtest::Layer l;
  l.top = top, l.left = left, l.bottom = bottom, l.right = right;
  l.name = name;
  const size_t n = size_t(bottom - top) * size_t(right - left);
  l.channels = {{-1, psdtest::RawChannel(psdtest::Bytes(n, 255))},
                {0, psdtest::RawChannel(psdtest::Bytes(n, 0))},
                {1, psdtest::RawChannel(psdtest::Bytes(n, 0))},
                {2, psdtest::RawChannel(psdtest::Bytes(n, 0))}};
  return l;
}

// The page's layer of the name (and of the kind, when one is given).
inline QVLayer *PsdJourneyLayer(QVPageDocument &page, const char *name, uint32_t kind = 0) {
  QVLayerArray *layers = page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (std::string(l->GetName().GetStr()) == name && (!kind || l->GetLayerType() == kind)) return l;
  }
  return nullptr;
}

inline uint32_t PsdJourneyPixel(QVLayer *layer, int x, int y) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  if (!image) return 0;
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->Get32BitColor();
}

// The Photoshop import's options dialog (360 x 200 dialog units) and its OK button.
inline const QvStartupQuestion &PsdJourneyOptionsOk() {
  static const QvStartupQuestion ok{"Import Photoshop File", "OK", 360, 200, RECT{250, 180, 300, 194}};
  return ok;
}
