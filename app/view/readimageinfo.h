// The page handler's image-import state while an image is placed through the free transform: what is
// being placed, the work layers it made, and the render of the placement through the frame.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerfilterdata.h"
#include "core/layers/qvlayoutinfo.h"

class CPageDocHandler;
class CPageView;
class CTransform;
struct IMPORTIMAGE_SETTINGS;
class UCPoint;
class UCVOffscreen;
class UCSize;

// The top-left corner of a w x h image starting its placement on a page of the size: centred on the
// drop point wherever that puts it, else centred on the view's centre as far as the page's edges allow.
UCPoint ReadImageStartPoint(int w, int h, const UCSize &page, const UCPoint *drop, const UCPoint &viewCentre);

// The size of the preview of a w x h image on a page of limit pixels at its coarsest resolution: the
// image's own while it fits, else reduced by the factor that fits it.
UCSize ReadImagePreviewSize(int w, int h, const UCSize &limit);

// What is known of a template being read in.
struct READIMAGETEMPLATE {
  UCString name;
};

class CReadImageInfo {
 public:
  enum : int32_t { KIND_IMAGE_FILE = 0, KIND_LAYOUT = 1, KIND_LAYOUT2 = 2, KIND_LAYERED_FILE = 3 };
  enum : int { kFilterSlots = 8 };
  // How the image's pixels become the layer's.
  enum : int32_t { CONVERT_THRESHOLD = 0, CONVERT_TONE = 1, CONVERT_NONE = 2 };

  CReadImageInfo() = default;
  virtual ~CReadImageInfo() { DeleteWorkLayers(); }
  CReadImageInfo(const CReadImageInfo &) = delete;
  CReadImageInfo &operator=(const CReadImageInfo &) = delete;

  // 0 placed, 1 and 2 the two failures the caller reports.
  virtual int Render(CTransform *) {
    ++renders;
    return renderAnswer;
  }
  // The line and tone layers of a 2D layout placement (kinds 1 and 2), which has no raster layer of its
  // own to make; the answers of Render.
  virtual int RenderLayout(CTransform *) { return 0; }
  virtual void DeleteWorkLayers() {
    for (int i = 0; i < workLayers.GetSize(); ++i) delete workLayers[i];
    workLayers.SetSize(0);
  }
  // Derives the read image again from its source, keeping the source copy when asked.
  virtual void UpdateImage(int keepSource = 1) {
    (void)keepSource;
    ++imageUpdates;
  }
  // The layer to be made from the settings (kind word 5 for layer kind 269, else 2049), and back.
  void SetPlacement(const IMPORTIMAGE_SETTINGS &settings);
  void GetPlacement(IMPORTIMAGE_SETTINGS &settings) const;
  // The enabled slots' tables, in slot order, through the image (tables of ink, as the layer filters
  // use them); an automatic slot without values first takes them from analysis, once. The number of
  // tables applied.
  int ApplyFilterSlots(UCVOffscreen *image);
  // A pixel (red in the low byte, alpha in the high one) as the layer to be made will show it: cut at
  // the threshold while previewing a threshold conversion, else as grey ink or grey.
  // Whether a grey value comes out white when cut at the threshold; the preview and the layer made
  // both cut by it.
  static constexpr bool CutsToWhite(int grey, int threshold) { return grey >= 255 - threshold; }
  static uint32_t MapPreviewPixel(uint32_t pixel, int32_t mode, int32_t threshold, int32_t whiteTransparent);
  // A pixel at (x, y) as a dither to one or two bits leaves it: black, white, or clear.
  static uint32_t MapDitheredPixel(uint32_t pixel, int x, int y, int32_t bits, int32_t whiteTransparent);
  // Every pixel of the image's existing blocks, for the threshold and tone conversions; a tone conversion
  // to one or two bits dithers.
  void MapPreview(UCVOffscreen *image) const;
  // The filters applied to the image in slot order; a slot out of range reads kind 0 and writes nothing.
  void GetFilterData(int slot, int32_t &outKind, QVLayerFilterData &outRecord) const;
  void SetFilterData(int slot, int32_t kind, QVLayerFilterData record);

  // The placement lays out this layer: a template or folder layer makes it a layout placement that
  // takes the layer's name, depth, resolution and kind.
  void SetTemplateLayer(QVLayer *layer);

  int IsLayoutKind() const { return kind == KIND_LAYOUT || kind == KIND_LAYOUT2; }
  // A placement becomes a 2D layout (kind 1) or what it was before again; a layout takes the conversion
  // settings last used.
  void SetLayoutKind(int layout);
  // The kind of file placed: a layout's is the kind it was made from.
  int32_t SourceKind() const { return IsLayoutKind() ? m_unlaidKind : kind; }
  // The 2D layout data: its settings and images as references, and the layers made from it in place of
  // those the output held.
  void Get2DLTInfo(_IMPORT2DLTINFO &out, int flag) const;
  // The tone pass a layout's mode names; a line mode still has its tone levels beneath the lines.
  static uint32_t LayoutToneMode(uint32_t mode) { return mode == 1 || mode == 3 || mode == 4 ? mode : 4; }
  // The preview of a 2D layout: the image's tones, with its lines drawn over them, in place.
  void DrawLayout(UCVOffscreen *image, CPageView *view);

  // The placements of the image's frame: on a page rectangle by the flag word (reference 1, 2, 4, 8 or
  // 0x400, fitting 0x10 to 0x80, the spread's second page 0x200), at a zoom of the image's own pixel
  // size about the frame's centre, or on four points in pixels. Each updates the preview as one step.
  void PlaceInRect(uint32_t flags);
  void PlaceAtZoom(double factor);
  void PlaceOnCorners(const UCPoint points[4], int redraw);
  // Whether the page view offers a rectangle of its own (reference 0x400): none does yet.
  int HasViewRect() const { return 0; }
  CTransform *Transform() const;

  int32_t kind = KIND_IMAGE_FILE;
  QVLayer *targetLayer = nullptr;
  // The layer to be made: its name, depth (1, 2, 8 or 32), resolution and kind word (5 raster, 2049
  // template).
  UCString targetName;
  int32_t targetBitCount = 0;
  double targetResolution = 0;
  uint32_t targetKind = 0;
  int32_t optionFlag = 0;
  // At 8 bits the list index (1 the threshold); at 1 and 2 bits the index + 100 (100 the threshold).
  int32_t conversionChoice = 0;
  int32_t conversionMode = CONVERT_THRESHOLD;
  // The 2D layout's settings, and the layers made from them (not owned). Raised by whoever changes
  // the settings, so that the preview is derived again.
  _IMPORT2DLTINFO layout;
  int32_t layoutRevision = 0;
  // Null unless a template is being read. Not owned.
  const READIMAGETEMPLATE *templateInfo = nullptr;
  // The image as read, and the copy kept once it has been derived. Not owned.
  UCVOffscreen *sourceImage = nullptr;
  UCVOffscreen *sourceCopy = nullptr;
  // The factor between the transform's source rectangle and the image.
  double ratio = 1.0;
  // The handler whose transform places the image; set when the handler takes the state.
  CPageDocHandler *handler = nullptr;
  // The image's own size in pixels; 0 takes the transform's begin rectangle.
  int32_t imageWidth = 0, imageHeight = 0;
  // Whether a placement keeps the image's aspect ratio (the transform view's keep-ratio switch).
  int32_t keepRatio = 1;
  int32_t threshold = 127;
  int32_t transparentWhite = 1;
  int32_t placements = 0;
  int32_t renderAnswer = 0;
  int32_t renders = 0;
  int32_t imageUpdates = 0;
  // Owned.
  UCTArray<QVLayer *> workLayers;

 private:
  // The conversion shown before the placement became a layout.
  int32_t m_mapped = CONVERT_THRESHOLD;
  int32_t m_unlaidKind = KIND_IMAGE_FILE;
  int32_t m_filterKinds[kFilterSlots] = {};
  QVLayerFilterData m_filters[kFilterSlots];
};
