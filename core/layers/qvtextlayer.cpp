/*
 * Registers the text layer with the layer factory and moves its class section to and from an
 * archive. ReadSelf fills locals and assigns the members only after the section has closed, so an
 * error on the way leaves the layer as it was. WriteSelf puts the layer's own fields first and the
 * kept bytes behind them, the order in which ReadSelf takes them.
 */
#include "core/layers/qvtextlayer.h"

#include <algorithm>
#include <string>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "core/documents/qvformerror.h"
#include "core/layers/qvstoredsection.h"
#include "core/layers/qvsectionreader.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TEXT, qvMakeLayer<QVTextLayer>);

// "QTX2" in the archive's order: marks a class section written by this class.
constexpr uint32_t kTextTag = 0x32585451u;
}  // namespace

void QVTextLayer::ReadSelf(UCArchive &ar) {
  QVText text;
  uint32_t attribute = 0, color = 0;
  RECT extent{0, 0, 0, 0};
  std::vector<uint8_t> rest;
  qvReadStoredForm([&] {
    ar.BeginSection();
    QVSectionReader in(ar);
    if (in.HasTag(kTextTag)) {
      attribute = in.Get<uint32_t>();
      text.Destroy();
      text.Read(ar);
      color = in.Get<uint32_t>();
      extent.left = in.Get<int32_t>();
      extent.top = in.Get<int32_t>();
      extent.right = in.Get<int32_t>();
      extent.bottom = in.Get<int32_t>();
    }
    qvReadSectionRest(ar, rest);
    ar.EndSection();
  });
  m_text = text;
  // Values above 9 fall back to 0, as in SetTextAttribute: a stored 12 loads as ordinary text.
  m_attribute = attribute <= 9 ? attribute : 0;
  m_textColor = color;
  m_extentRect = extent;
  m_stored.swap(rest);
  m_storedEndian = ar.GetEndianMode();
}

void QVTextLayer::WriteSelf(UCArchive &ar) {
  // The kept bytes' fields are unknown here, so they cannot be turned round into the other order.
  if (!m_stored.empty() && m_storedEndian != ar.GetEndianMode()) ucThrowError(ERROR_NOT_SUPPORTED);
  const RECT &e = m_extentRect;
  // With no words and all fields zero no tag is written, so an empty section stays empty and an
  // untagged one goes out as it came in.
  const bool own = m_attribute != 0 || m_text.GetWordCount() != 0 || m_textColor != 0 || e.left != 0 ||
                   e.top != 0 || e.right != 0 || e.bottom != 0;
  ar.BeginSection();
  if (own) {
    ar << kTextTag << m_attribute;
    m_text.Write(ar);
    ar << m_textColor << int32_t(m_extentRect.left) << int32_t(m_extentRect.top) << int32_t(m_extentRect.right)
       << int32_t(m_extentRect.bottom);
  }
  if (!m_stored.empty()) ar.Write(m_stored.data(), static_cast<uint32_t>(m_stored.size()));
  ar.EndSection();
}
