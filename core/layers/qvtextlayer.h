// The text layer (kind word 0x401) as far as the layer model asks about it: its story-information
// attribute (0 ordinary text; 1-4 left-page and 5-8 right-page title, nombre, page number and author)
// and its one text block. The text layer proper replaces this class.
#pragma once

#include <vector>

#include "core/layers/qvlayer.h"
#include "core/text/qvtext.h"

class QVTextLayer : public QVLayer {
 public:
  QVTextLayer() = default;

  uint32_t GetTextAttribute() const override { return m_attribute; }
  // 9 marks a text pasted from another program.
  void SetTextAttribute(uint32_t attribute) override { m_attribute = attribute <= 9 ? attribute : 0; }
  // A new text at the resolution, placed at the position in page pixels (none: the page's top left).
  void Create(double resolution, const UCPoint *position) {
    SetResolution(resolution);
    if (position) SetOffset(*position);
  }
  // The text as multibyte characters, "\r\n" between lines.
  UCString GetString() const { return qvTextToMultiByte(m_text.GetString()); }
  // 0, and the text unchanged, for a text of more lines than a block holds.
  int SetString(const char *text) { return m_text.SetString(text); }
  int SetTextString(const char *text) { return SetString(text); }

  // Story-information texts carry category 0x801; its words, and its extent in page pixels.
  uint32_t GetLayerCategory() const override { return m_category ? m_category : QVLayer::GetLayerCategory(); }
  void SetLayerCategory(uint32_t category) override { m_category = category; }
  int GetWordCount() const { return m_text.GetWordCount(); }
  const QVTextWord &GetWord(int i) const { return *m_text.GetWord(i); }
  int AddWord(const QVTextWord &word) { return m_text.AddWord(word); }
  void GetExtentRect(RECT &out) override { out = m_extentRect; }
  const QVText &GetText() const { return m_text; }
  void SetText(const QVText &text) { m_text = text; }
  uint32_t GetTextColor() const { return m_textColor; }
  void SetTextColor(uint32_t color) { m_textColor = color; }
  // The text image is the text model's; until then a rebuild is only counted.
  void RefreshTextBitmap() { ++m_bitmapRefreshes; }
  int GetBitmapRefreshes() const { return m_bitmapRefreshes; }
  void SetExtentRect(const RECT &r) { m_extentRect = r; }
  // A copy keeps the text with its words, colour and extent (not a story-information attribute).
  QVLayer *CopyLayer(int full, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override {
    QVLayer *copy = QVLayer::CopyLayer(full, page, whiteMode, addCopySuffix);
    if (auto *text = dynamic_cast<QVTextLayer *>(copy)) {
      text->SetText(GetText());
      text->m_textColor = m_textColor;
      text->m_extentRect = m_extentRect;
    }
    return copy;
  }

  // The class section carries the attribute, the text block, colour and extent behind a leading
  // tag; the bytes after them (a whole untagged section, as the full class stores it) are kept as read.
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

 private:
  uint32_t m_attribute = 0;
  QVText m_text;
  RECT m_extentRect{0, 0, 0, 0};
  std::vector<uint8_t> m_stored;
  uint32_t m_storedEndian = 0;
  uint32_t m_textColor = 0;
  int m_bitmapRefreshes = 0;
};
