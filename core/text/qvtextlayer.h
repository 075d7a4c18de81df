// The text layer (kind word 0x401): one text block shown as a raster layer. The block is drawn into a
// 1-bit bitmap (a 0 bit is ink) with an optional second 1-bit bitmap for its edge; rendering composites
// both into the page's images. The text attribute marks the page-information texts: 0 ordinary text;
// 1-4 story name, nombre, page number and author of a single page or a spread's first page, 5-8 the same
// on the second page; 9 a pasted text, which a copy turns into 0.
//
// Sections: qvtextlayer.cpp (fields, bitmaps, editing, copy, the file), qvtextlayerrender.cpp (drawing),
// qvtextlayeroverlay.cpp (what editing shows over the page view).
#pragma once

#include <cstdint>

#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucrect.h"
#include "common/string/ucwidestring.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/text/qvtext.h"

class UCLength;

class QVTextLayer : public QVBitmapLayer {
 public:
  QVTextLayer();
  ~QVTextLayer() override;

  // ---- overrides of the layer
  uint32_t GetLayerCategory() const override { return m_category ? m_category : GetLayerClass(); }
  void SetLayerCategory(uint32_t category) override;
  void OffsetOffset(const UCPoint &delta) override { QVLayer::OffsetOffset(delta); }
  int SearchAlpha(UCPoint *polygon, int count) override;
  int SearchPixel(UCPoint *polygon, int count) override;
  void GetExtentRect(RECT &out) override { out = GetTextAreaForPage(0); }
  QVLayer *CopyLayer(int full, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  void Render(UCVOffscreen *image, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void BitmapRender(QVBitmap *, QVPageView *, const UCRect &) override {}
  // The missing-font frames, the text-area frame, the caret and the selection; the caret box is kept.
  int BitmapBlendRenderImpl(QVBitmap &bitmap, QVPageView *view, const UCRect &rect, const QVBitmap &under) override;
  void RenderThumbnail(UCVOffscreen *thumbnail, int mode) override;
  int IsUseSetting() const override { return 1; }
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;
  // Older text layer files; kind 4 holds the older text block.
  void Convert(UCFilePath &file, int kind, UCLength *x, UCLength *y, UCLength *w, UCLength *h) override;
  uint32_t GetTextAttribute() const override { return m_attribute; }
  void SetTextAttribute(uint32_t attribute) override { m_attribute = attribute <= 9 ? attribute : 0; }
  int IsNormalAttribute() const { return m_attribute == 0; }

  // ---- added operations
  using QVBitmapLayer::Create;
  // Sets the layer's and the text's resolution; a position places the layer (offset units).
  virtual void Create(double resolution, const UCPoint *position);
  virtual int IsTextAreaVisibility() const { return m_textAreaVisible; }
  virtual void SetTextAreaVisibility(int on) { m_textAreaVisible = on; }
  // A 2-bit page-size image at the base resolution holding this layer alone, clipped to its bitmap and
  // to the rectangle when one is given; null when nothing renders. The caller deletes it.
  virtual UCVOffscreen *SearchColorSub(const UCRect *rect);

  // ---- the text
  const QVText &GetText() const { return m_text; }
  QVText &GetTextRef() { return m_text; }
  void SetText(const QVText &text, int refresh = 1);
  int SetString(const char *text);
  int SetString(const char16_t *text);
  int SetString(const char *text, uint32_t style);
  int SetString(const char16_t *text, uint32_t style);
  int SetString(const char *text, const char *font, double size);
  int SetString(const char16_t *text, const char *font, double size);
  int SetString(const char *text, const char *font, double size, uint32_t style);
  int SetString(const char16_t *text, const char *font, double size, uint32_t style);
  int SetTextString(const char *text) { return SetString(text); }
  // Multibyte, "\r\n" between lines.
  UCString GetString() const { return qvTextToMultiByte(m_text.GetString()); }
  UCWideString GetWideString() const { return m_text.GetString(); }
  int GetCharacterPath(UCString &out) const;
  int GetWordCount() const { return m_text.GetWordCount(); }
  const QVTextWord &GetWord(int i) const { return *m_text.GetWord(i); }
  int AddWord(const QVTextWord &word) { return m_text.AddWord(word); }

  // ---- the bitmaps
  // 0 when the text draws nothing.
  int RefreshTextBitmap();
  int RefreshTextBitmap(const QVTextLayer &other);
  int GetDrawRect(UCRect &out);
  const UCBitmap &GetTextBitmap() const { return m_bitmap; }
  const UCBitmap &GetEdgeBitmap() const { return m_edgeBitmap; }
  const UCRect &GetTextRect() const { return m_textRect; }
  int IsRefreshBitmap() const { return m_refreshPending; }
  void SetRefreshBitmap(int on) { m_refreshPending = on; }
  void SetDisableEdge(int on) { m_edgeDisabled = on; }
  // The edge width of the text in whole pixels at the layer's resolution.
  int GetEdgePixels() const;
  // Of the edge bitmap when there is one, else of the text bitmap; INT_MAX both without ink.
  POINT GetTopLeftMergin() const;

  // ---- places
  // In page pixels at the layer's resolution.
  UCRect GetTextArea() const;
  // In pixels of the page's base resolution; withShown unites the caret box.
  UCRect GetTextAreaForPage(int withShown) const;
  // The page-information suffix follows the name.
  void SetName(const char *name);

  // ---- editing
  int IsEditing() const { return m_editing; }
  // 1 remembers where editing began; 0 refreshes and forgets it, putting the offset back when restore is 1.
  void SetEdit(int on, int restore);
  int IsCentering() const { return m_centering; }
  void SetCentering(int on) { m_centering = on; }
  int IsInputting() const { return m_inputting; }
  void SetInput(int on);
  void SetCaretSize(const UCLength &width, const UCLength &height);
  const UCRect &GetCaretBox() const { return m_caretBox; }
  void SetCaretBox(const UCRect &box) { m_caretBox = box; }
  const UCPoint &GetOldOffset() const { return m_editAnchor; }
  // The point in page pixels at the layer's resolution; 1 when a caret position was found.
  int SetCaretIndex(const UCPoint &point, int extend, int nearest, int testOnly);
  // 1 when every size was scaled, 0 when refused.
  int ResizeText(double factor, int centering);
  int GetRefreshControl() const { return m_refreshControl; }
  void SetRefreshControl(int v) { m_refreshControl = v; }
  int GetInsertTextFolder() const { return m_insertTextFolder; }
  void SetInsertTextFolder(int on) { m_insertTextFolder = on; }

  // ---- colours
  // The fill and edge colours the style word asks for, from the layer's main and sub colours.
  void GetRenderColor(uint32_t &fill, uint32_t &edge) const;
  // Puts one pixel of the colour with coverage 0..255 and transparency 0..256; keepAlpha blends the
  // colour under the stored alpha and leaves the alpha. The pixel is at the image's cursor.
  static void SetImagePixel(UCVOffscreen *image, int coverage, int transparency, uint32_t colour, int keepAlpha);
  static void SetImagePixel(unsigned char *pixel, int bitCount, int coverage, int transparency, uint32_t colour,
                            int keepAlpha);

 private:
  void SetLayerResolution(double r);
  void EditCentering(const UCRect &rect);
  void BuildEdgeBitmap();
  void RenderWith(UCVOffscreen *image, const _RENDERLAYERINFO &info, int colorize, uint32_t main, uint32_t sub,
                  int transparency);

  QVText m_text;
  UCBitmap m_bitmap;
  UCBitmap m_edgeBitmap;
  uint32_t m_attribute = 0;
  UCRect m_textRect;
  int32_t m_refreshPending = 0;
  int32_t m_editing = 0;
  int32_t m_centering = 0;
  int32_t m_edgeDisabled = 0;
  int32_t m_inputting = 0;
  double m_caretWidth = 0;   // pixels at the layer resolution
  double m_caretHeight = 0;
  UCRect m_caretBox;
  UCPoint m_editAnchor;
  UCRect m_editStartRect;
  int32_t m_editStartVertical = 0;
  int32_t m_textAreaVisible = 1;
  int32_t m_refreshControl = 0;
  int32_t m_insertTextFolder = 0;
};
