// The text layer (kind word 0x401) as far as the layer model asks about it: its story-information
// attribute (0 ordinary text; 1-4 left-page and 5-8 right-page title, nombre, page number and author)
// and its one text. The text model replaces this class.
#pragma once

#include <vector>

#include "core/layers/qvlayer.h"
#include "core/layers/qvtextword.h"

// A text layer's text as it is copied and put back whole: the string and its words.
struct QVText {
  UCString string;
  std::vector<QVTextWord> words;

  int GetWordCount() const { return static_cast<int>(words.size()); }
  // The string and one word per run of characters between spaces and line ends.
  void SetString(const char *text);
};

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
  const UCString &GetString() const { return m_text; }
  void SetString(const char *text) { m_text = text ? text : ""; }
  // The string with its words rebuilt from it.
  void SetTextString(const char *text) {
    QVText t;
    t.SetString(text);
    SetText(t);
  }

  // Story-information texts carry category 0x801; its words, and its extent in page pixels.
  uint32_t GetLayerCategory() const override { return m_category ? m_category : QVLayer::GetLayerCategory(); }
  void SetLayerCategory(uint32_t category) override { m_category = category; }
  int GetWordCount() const { return static_cast<int>(m_words.size()); }
  const QVTextWord &GetWord(int i) const { return m_words[i]; }
  void AddWord(const QVTextWord &word) { m_words.push_back(word); }
  void GetExtentRect(RECT &out) override { out = m_extentRect; }
  QVText GetText() const { return QVText{m_text, m_words}; }
  void SetText(const QVText &text) {
    m_text = text.string;
    m_words = text.words;
  }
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

  // The class section carries the attribute, the text, its words, colour and extent behind a leading
  // tag; the bytes after them (a whole untagged section, as the full class stores it) are kept as read.
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

 private:
  uint32_t m_attribute = 0;
  UCString m_text;
  std::vector<QVTextWord> m_words;
  RECT m_extentRect{0, 0, 0, 0};
  std::vector<uint8_t> m_stored;
  uint32_t m_storedEndian = 0;
  uint32_t m_textColor = 0;
  int m_bitmapRefreshes = 0;
};
