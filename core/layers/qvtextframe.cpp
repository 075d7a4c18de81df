/*
 * Registers, copies, reads and writes balloon layers. Reading parses the section into locals and
 * moves them into the layer once the section has ended, so an error thrown on the way leaves the
 * balloon's own fields as they were. Bytes after the known fields are kept and written back behind
 * them. ReadSelf and WriteSelf must therefore agree on the order and width of the fields.
 */
#include "core/layers/qvtextframe.h"

#include <memory>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "core/documents/qvformerror.h"
#include "core/layers/qvstoredsection.h"
#include "core/layers/qvsectionreader.h"

namespace {

// A balloon comes from the factory with an empty text layer of its own.
QVLayer *MakeBalloon() {
  auto *balloon = new QVTextFrameV4Layer;
  auto *text = new QVTextLayer;
  text->SetLayerType(QVKIND_TEXT);
  balloon->SetTextLayer(text);
  return balloon;
}

// Initialising this constant is what registers the maker, as the program loads.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TEXT_FRAME_V4, MakeBalloon);

// "QTF4" in the archive's order.
constexpr uint32_t kBalloonTag = 0x34465451u;

// The casts fix each side at 32 bits, 16 bytes a rectangle, whatever integer type RECT uses.
void WriteRect(UCArchive &ar, const RECT &r) {
  ar << int32_t(r.left) << int32_t(r.top) << int32_t(r.right) << int32_t(r.bottom);
}

RECT ReadRect(QVSectionReader &in) {
  RECT r{};
  r.left = in.Get<int32_t>();
  r.top = in.Get<int32_t>();
  r.right = in.Get<int32_t>();
  r.bottom = in.Get<int32_t>();
  return r;
}

template <class Layer>
Layer *CopyOf(Layer *layer, int full, QVPageDocument *page, uint32_t whiteMode) {
  if (!layer) return nullptr;
  std::unique_ptr<QVLayer> copy(layer->CopyLayer(full, page, whiteMode, 0));
  // Ownership passes to the caller only when the type fits; otherwise the holder deletes the copy
  // and null is returned.
  auto *typed = dynamic_cast<Layer *>(copy.get());
  if (typed) copy.release();
  return typed;
}

}  // namespace

QVLayer *QVTextFrameV4Layer::CopyLayer(int full, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  std::unique_ptr<QVLayer> made(QVLayer::CopyLayer(full, page, whiteMode, addCopySuffix));
  auto *copy = dynamic_cast<QVTextFrameV4Layer *>(made.get());
  if (!copy) return made.release();
  // The setter deletes the text layer the copy already holds, such as the empty one from
  // MakeBalloon; a balloon without text gives a copy without text.
  copy->SetTextLayer(CopyOf(m_text.get(), full, page, whiteMode));
  copy->SetToneLayer(CopyOf(m_tone.get(), full, page, whiteMode));
  copy->m_rulerData.Overwrite(m_rulerData);
  copy->m_autoFit = m_autoFit;
  copy->m_frameExtent = m_frameExtent;
  copy->m_extent = m_extent;
  copy->m_lineColor = m_lineColor;
  copy->m_insideColor = m_insideColor;
  copy->m_fitRect = m_fitRect;
  copy->m_useFit = m_useFit;
  copy->m_userFit = m_userFit;
  copy->m_useRasterFrame = m_useRasterFrame;
  copy->m_useTone = m_useTone;
  return made.release();
}

void QVTextFrameV4Layer::ReadSelf(UCArchive &ar) {
  std::unique_ptr<QVTextLayer> text;
  bool own = false;
  int32_t autoFit = 0, flags[4] = {};
  RECT frameExtent{}, extent{};
  uint32_t lineColor = 0, insideColor = 0;
  double fit[4] = {};
  std::vector<uint8_t> rest;
  qvReadStoredForm([&] {
    ar.BeginSection();
    QVSectionReader in(ar);
    own = in.HasTag(kBalloonTag);
    if (own) {
      if (in.Get<int32_t>()) {
        // The position where the section ends: at position 100 with 60 bytes left it is 160, and a
        // text layer that reads past 160 is refused.
        const uint32_t end = ar.GetPosition() + in.Left();
        std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(ar, GetPageDocument(), 0));
        if (!layer || layer->GetLayerType() != QVKIND_TEXT) ucThrowError(UC_ERR_FILE_FORMAT);
        layer->Read(ar);
        // The text layer's own lengths must end inside the balloon's section.
        if (ar.GetPosition() > end) ucThrowError(UC_ERR_FILE_FORMAT);
        // The old holder lets go only after the cast is known to have worked, so a failed cast
        // still frees the layer.
        text.reset(dynamic_cast<QVTextLayer *>(layer.get()));
        if (!text) ucThrowError(UC_ERR_FILE_FORMAT);
        layer.release();
      }
      frameExtent = ReadRect(in);
      extent = ReadRect(in);
      autoFit = in.Get<int32_t>();
      lineColor = in.Get<uint32_t>();
      insideColor = in.Get<uint32_t>();
      for (double &d : fit) d = in.Get<double>();
      for (int32_t &f : flags) f = in.Get<int32_t>();
    }
    qvReadSectionRest(ar, rest);
    ar.EndSection();
  });
  // Nothing is changed on the layer before this point. An untagged section replaces the kept bytes
  // and leaves the other fields alone.
  m_stored.swap(rest);
  m_storedEndian = ar.GetEndianMode();
  if (!own) return;
  m_text = std::move(text);
  m_frameExtent = frameExtent;
  m_extent = extent;
  m_autoFit = autoFit;
  m_lineColor = lineColor;
  m_insideColor = insideColor;
  m_fitRect = UCRectD(fit[0], fit[1], fit[2], fit[3]);
  m_useFit = flags[0];
  m_userFit = flags[1];
  m_useRasterFrame = flags[2];
  m_useTone = flags[3];
}

void QVTextFrameV4Layer::WriteSelf(UCArchive &ar) {
  // The kept bytes have no known layout and so cannot be swapped to another byte order. The check
  // comes before BeginSection, so a refusal leaves no half-written section.
  if (!m_stored.empty() && m_storedEndian != ar.GetEndianMode()) ucThrowError(ERROR_NOT_SUPPORTED);
  ar.BeginSection();
  // The word after the tag tells the reader whether a text layer follows.
  ar << kBalloonTag << int32_t(m_text ? 1 : 0);
  if (m_text) m_text->Write(ar);
  WriteRect(ar, m_frameExtent);
  WriteRect(ar, m_extent);
  ar << m_autoFit << m_lineColor << m_insideColor << m_fitRect.left << m_fitRect.top << m_fitRect.right
     << m_fitRect.bottom << int32_t(m_useFit) << int32_t(m_userFit) << int32_t(m_useRasterFrame)
     << int32_t(m_useTone);
  if (!m_stored.empty()) ar.Write(m_stored.data(), static_cast<uint32_t>(m_stored.size()));
  ar.EndSection();
}
