// The crop-mark layer (kind word 0x100, "qtb"): crop marks, the basic frame and the blanked outside of
// the finished box, computed from the page geometry at every drawing. Output goes through an 8-bit code
// image (0 nothing, 1 outside, 2 mark, 3 frame) that InternalRender builds and Render paints; the screen
// draws straight into the view's display bitmap.
//
// The helpers at the end are shared by the three page overlays (crop marks, grid, guides).
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/layers/qvlayer.h"

class QVOutputDetails;
class QVPageInfo;
class QVBitmap;
class QVPageView;
class UCVOffscreen;
struct _RENDERLAYERINFO;

// Pages of a spread to draw.
enum : int { QVTOMBOW_FIRST_PAGE = 0, QVTOMBOW_SECOND_PAGE = 1, QVTOMBOW_BOTH_PAGES = 2 };

// Codes of the crop-mark code image.
enum : unsigned char {
  QVTOMBOW_CODE_NONE = 0,
  QVTOMBOW_CODE_OUTSIDE = 1,
  QVTOMBOW_CODE_MARK = 2,
  QVTOMBOW_CODE_EDGE = 3
};

class QVTombowLayer : public QVLayer {
 public:
  QVTombowLayer();

  using QVLayer::Create;
  void Create(UCString name);

  uint32_t GetLayerCategory() const override { return m_category ? m_category : GetLayerClass(); }
  int IsUseSetting() const override { return 1; }
  void RenderWithDummy(QVDummyLayerManager *, UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &) override {}

  // Flags act only when they are 1.
  void InternalRender(UCVOffscreen *destination, int tombow, int edge, int fill, int finishOnly, int pages);
  void Render(UCVOffscreen *destination, QVPageView *view, const _RENDERLAYERINFO &info) override;
  // Blends the frame lines (code 3) in the main colour over the destination.
  void RenderEdge(UCVOffscreen *destination, QVPageView *view, const _RENDERLAYERINFO &info);
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &update) override;

 protected:
  void FillOutside(UCVOffscreen *code, int finishOnly);
  void DrawTombow(UCVOffscreen *code, int pages);
  void DrawEdge(UCVOffscreen *code, int pages);
  void DrawTombow(QVBitmap *bitmap, QVPageView *view, const UCRect &update);
  void DrawEdge(QVBitmap *bitmap, QVPageView *view, const UCRect &update);
  void DrawPageEdge(QVBitmap *bitmap, QVPageView *view, const UCRect &update);
  void DrawTombowLine(QVBitmap *bitmap, QVPageView *view, uint32_t colour, double x1, double y1, double x2, double y2,
                      int shift);

 private:
  // Whether Render and RenderEdge may draw into the destination; output colours already applied.
  int CanRender(UCVOffscreen *destination, const _RENDERLAYERINFO &info, int screenOnly);
};

// ---- shared by the page overlays

// The layer's page geometry, or the default page's for a layer without a page.
const QVPageInfo &qvOverlayPage(const QVLayer &layer);
// The output details of the print settings (bit 0 of the flags) or of the export settings; null
// without a core library instance.
const QVOutputDetails *qvOverlayDetails(uint32_t flags);
// Output colours by the colour mode: 2 takes the colour code (1 light blue, 2 black, others keep the
// layer's), 1 turns the colours into grays when gray1 is set (else black), others black.
void qvOverlayOutputColours(QVLayer &layer, const QVOutputDetails &details, uint32_t colourCode, int gray1);
// The main (or sub) colour with the opacity, capped at 255, as its top byte.
uint32_t qvOverlayColour(const QVLayer &layer, int sub);
// Page pixels to view pixels; the view's transform answers rotation and mirroring.
UCPoint qvPageToView(QVPageView *view, int x, int y);
UCPointD qvPageToViewD(QVPageView *view, double x, double y);
int qvIsTransformedView(QVPageView *view);
// Whether the line through a and b, extended, meets the rectangle (sides inclusive).
int qvLineMeetsRect(const UCPointD &a, const UCPointD &b, const UCRect &rect);
// Paints codes of a code image (2 or 8 bits) within rect onto the destination: code 3 in colour3,
// code 2 in colour2, code 1 in colour1 (no colour: skipped). blend 1 composites by the colour's top byte
// and the opacity instead of setting the pixel.
struct QVOverlayPaint {
  uint32_t colour1 = 0, colour2 = 0, colour3 = 0;
  int use1 = 0, use2 = 0, use3 = 0;
  int blend = 0;
  int opacity = 256;
  // Composites as the segments' blending mode does instead (a 2-bit pixel only where its mask is 0).
  int segmentBlend = 0;
};
void qvPaintCodes(UCVOffscreen *destination, UCVOffscreen *code, const UCRect &rect, const QVOverlayPaint &paint);
// A new code image of the destination's size and resolution in place of the layer's image.
UCVOffscreen *qvAttachCodeImage(QVLayer &layer, UCVOffscreen *destination, int bitCount);
