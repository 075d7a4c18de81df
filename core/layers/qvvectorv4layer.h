// The current vector layer (kind word 0x80001, "qv4"): strokes in vector units (1/16 layer pixel) in a
// pooled store with a spatial index, and a rendering of them kept in the layer's image (2-bit aliased,
// 16-bit anti-aliased or 32-bit). Display goes through the raster road, which shows that rendering;
// strokes are drawn again only for targets finer than the layer.
//
// Its class section: the bitmap folder's section, then the store's head and list sections.
#pragma once

#include "core/layers/qvbitmapfolderlayer.h"

class QVVec4DataBase;
class QVVec4Search;
class QVVec4Draw;

class QVVectorV4Layer : public QVBitmapFolderLayer {
 public:
  QVVectorV4Layer();
  ~QVVectorV4Layer() override;
  QVVectorV4Layer(const QVVectorV4Layer &) = delete;
  QVVectorV4Layer &operator=(const QVVectorV4Layer &) = delete;

  QVVec4DataBase *GetDataBase() const { return m_dataBase; }
  QVVec4Search *GetSearch() const { return m_search; }
  QVVec4Draw *GetDraw() const { return m_draw; }
  int IsVectorSelect() const { return m_vectorSelect; }
  void SetVectorSelect(int on) { m_vectorSelect = on; }
  // For the scratch layers of the stroke preview: they always show their stored rendering.
  void SetAsDummyLayer() { m_dummyLayer = 1; }
  int IsDummyLayer() const { return m_dummyLayer; }

  int CanColorize() const override;
  // A 2-bit request becomes 16-bit while anti-aliasing is on.
  void Create(int width, int height, int bitCount, double resolution, UCString name) override;
  void Destroy() override;
  // Fills a new older vector layer with the strokes; further layers go to the list when it fills up.
  void ConvertVectorTo(QVLayer &older, QVLayerPtrArray &more) override;
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override;
  // Centre lines on the display, with the setting on or while strokes are selected.
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &area) override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;
  // Grows the image; the strokes keep their place on the page and only the new margins are drawn.
  UCPoint ExtensionOffscr(UCRect rect, UCPoint move) override;

  void RenderToOtherOffscreen(UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void RenderCenterLine(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info);
  // Redraws a rectangle (layer pixels) of the image; a null flag takes the vector setting.
  void DrawOffscreen(const UCRect &rect, const int *antiAlias);
  void ChangeAntiAlias(int antiAlias);
  void ResetSize(int width, int height, const UCPoint &shift, const UCPoint &offset);
  void InitOrgOffset();
  void GetOrgOffset(UCPoint &offset, UCRect &rect) const {
    offset = m_orgOffset;
    rect = m_orgRect;
  }
  void ClearVectorSelect();
  // Neither form redraws the image.
  void DeleteAllData(int reset);

  // The drawer's anti-alias mode for a layer depth with the switch on.
  static int AntiAliasMode(int bitCount) { return bitCount == 16 ? 2 : bitCount == 32 ? 32 : 0; }

 private:
  void MakeEngine(int readFrom, UCArchive *ar);
  void ReindexForSize();
  void ReplaceImage(int bitCount);

  QVVec4DataBase *m_dataBase = nullptr;
  QVVec4Search *m_search = nullptr;
  QVVec4Draw *m_draw = nullptr;
  int32_t m_vectorSelect = 0;
  int32_t m_dummyLayer = 0;
  UCRect m_orgRect;
  UCPoint m_orgOffset;
};

// The "AntiAlias" and "CenterLine" vector settings; 0 without a core library.
int qvVectorAntiAlias();
int qvVectorCenterLine();
