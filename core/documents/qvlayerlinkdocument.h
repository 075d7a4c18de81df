// A free list of layers stored as a page stores its layers: one file naming the layer files of the
// folder "layer" beside it ("layer.qlk" for layer materials).
#pragma once

#include <cstdint>

#include "core/documents/qvdocument.h"
#include "core/layers/qvlayer.h"

class QVPageDocument;

inline constexpr uint32_t QVLAYERLINK_FILE_TYPE = 0x51564C4Bu;  // 'QVLK'
inline constexpr uint16_t QVLAYERLINK_VERSION = 0x200;

class QVLayerLinkDocument : public QVDocument {
 public:
  // The layers read belong to that page document (not owned).
  explicit QVLayerLinkDocument(QVPageDocument *page = nullptr);
  ~QVLayerLinkDocument() override;
  QVLayerLinkDocument(const QVLayerLinkDocument &) = delete;
  QVLayerLinkDocument &operator=(const QVLayerLinkDocument &) = delete;

  QVLayer *GetLayer(int index) const { return m_layers[index]; }
  int GetLayerCount() const { return m_layers.GetSize(); }
  // deleteLayer becomes the delete-layer flag.
  void AddLayer(QVLayer *layer, int deleteLayer);
  void DeleteLayer(int index);
  void SetPageDocument(QVPageDocument *page);
  // Deletes the layers when the document owns them; empties the list.
  void Cleanup();
  int IsDeleteLayer() const { return m_deleteLayer; }
  void SetDeleteLayer(int on) { m_deleteLayer = on; }
  void SetUnknownConvert(int on) { m_unknownConvert = on; }
  void Serialize(UCArchive &ar) override;

 protected:
  void Read(UCArchive &ar);
  void Write(UCArchive &ar);

 private:
  QVLayerPtrArray m_layers;
  QVPageDocument *m_page;
  int32_t m_deleteLayer = 0;
  int32_t m_unknownConvert = 1;
};
