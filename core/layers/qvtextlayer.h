// The text layer (kind word 0x401) as far as the layer model asks about it: its story-information
// attribute (0 ordinary text; 1-4 left-page and 5-8 right-page title, nombre, page number and author)
// and its one text. The text model replaces this class.
#pragma once

#include "core/layers/qvlayer.h"
#include "core/layers/qvstoredsection.h"

class QVTextLayer : public QVLayer {
 public:
  QVTextLayer() = default;

  uint32_t GetTextAttribute() const override { return m_attribute; }
  void SetTextAttribute(uint32_t attribute) override { m_attribute = attribute <= 8 ? attribute : 0; }
  const UCString &GetString() const { return m_text; }
  void SetString(const char *text) { m_text = text ? text : ""; }

  // The class section stays as stored until the full class reads it.
  void ReadSelf(UCArchive &ar) override { m_stored.Read(ar); }
  void WriteSelf(UCArchive &ar) override { m_stored.Write(ar); }

 private:
  uint32_t m_attribute = 0;
  UCString m_text;
  QVStoredSection m_stored;
};
