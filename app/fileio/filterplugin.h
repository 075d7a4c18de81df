// What the program adds to a filter plug-in's record: the page and the target layer as objects the
// plug-in reaches through two callback suites, and the run of a layer's plug-in again: its settings
// dialog, the run, the settings kept in the layer, as one undo step.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/plugins/qvfilterrecord.h"
#include "core/plugins/qvoffscreenforplugin.h"

class CPageView;
class QVBitmapLayer;
class QVLayer;
class QVLPIModule;

// Results of a run.
enum : int32_t { FILTERRUN_DONE = 1, FILTERRUN_CANCELLED = 2, FILTERRUN_FAILED = 3 };

// A layer as a plug-in sees it.
class CLayerForPlugIn {
 public:
  CLayerForPlugIn() = default;
  CLayerForPlugIn(const CLayerForPlugIn &) = delete;
  CLayerForPlugIn &operator=(const CLayerForPlugIn &) = delete;
  virtual ~CLayerForPlugIn();

  virtual void GetName(char *buffer, int32_t size);
  virtual int32_t GetTransparency();
  virtual int32_t GetWidth();
  virtual int32_t GetHeight();
  virtual UCPoint GetOffset();
  virtual double GetResolution();
  virtual double GetOffsetResolution();
  // The layer's own image, not owned.
  virtual QVOffscreenForPlugIn *GetImage();
  // The layer drawn into the image over the page rectangle (the whole page without one); 0 on failure.
  virtual int32_t RenderInto(QVOffscreenForPlugIn *image, const RECT *rect);
  // A new owned 32-bit image of the layer at the resolution; null on failure.
  virtual QVOffscreenForPlugIn *NewImage(double resolution, const RECT *rect);

  void SetLayer(QVLayer *layer, CPageView *view) {
    m_layer = layer;
    m_view = view;
  }
  QVLayer *GetLayer() const { return m_layer; }

 private:
  QVLayer *m_layer = nullptr;
  CPageView *m_view = nullptr;
  QVOffscreenForPlugIn m_image;
};

// The page of a view as a plug-in sees it.
class CPageForPlugIn {
 public:
  CPageForPlugIn() = default;
  CPageForPlugIn(const CPageForPlugIn &) = delete;
  CPageForPlugIn &operator=(const CPageForPlugIn &) = delete;
  virtual ~CPageForPlugIn() = default;

  virtual int32_t GetPageWidth();
  virtual int32_t GetPageHeight();
  virtual double GetBaseResolution();
  virtual RECT PageRectToLayer(const RECT &rect, CLayerForPlugIn *layer);
  virtual POINT PagePointToLayer(int32_t x, int32_t y, CLayerForPlugIn *layer);
  virtual RECT LayerRectToPage(const RECT &rect, CLayerForPlugIn *layer);
  virtual POINT LayerPointToPage(int32_t x, int32_t y, CLayerForPlugIn *layer);
  virtual int32_t IsFrameEdit();
  virtual RECT GetWorkArea();
  virtual void RenderPageInto(QVOffscreenForPlugIn *image, const RECT *rect);
  virtual QVOffscreenForPlugIn *NewPageImage(double resolution, const RECT *rect);
  virtual int32_t HasSelection();
  virtual int32_t GetSelectionBounds(RECT *out);
  virtual CLayerForPlugIn *GetSelectionLayer();
  virtual int32_t IsSelectionRectangular();

  void SetView(CPageView *view) { m_view = view; }

 private:
  CPageView *m_view = nullptr;
  CLayerForPlugIn m_mask;
};

// One run's record: the core's, the two suites the program fills and the objects they reach.
struct FILTERPLUGIN_HOSTRECORD {
  QVFilterRecord core;
  QVLayerCallbacks layerSuite;
  QVPageCallbacks pageSuite;
  CPageForPlugIn page;
  CLayerForPlugIn layer;
};

void InitFilterRecord(FILTERPLUGIN_HOSTRECORD &host);
// FILTERRUN_DONE when the plug-in ran, FILTERRUN_CANCELLED when its dialog or run was cancelled,
// FILTERRUN_FAILED when it failed; errors other than the plug-in's own pass on.
int32_t RunFilterPlugIn(QVLPIModule *module, CPageView *view, QVBitmapLayer *layer);
// The same as one undo step of the page; a run that did not finish leaves none.
int32_t RunFilterPlugInWithUndo(QVLPIModule *module, CPageView *view, QVBitmapLayer *layer);
// Whether a filter plug-in can run on the view's current layer: a drawable raster layer.
int CanRunFilterPlugIn(CPageView *view);
// The module on the view's current layer as one undo step; a layer that carried another filter or none
// keeps this module and the run's settings from then on.
int32_t RunFilterPlugInOnCurrentLayer(QVLPIModule *module, CPageView *view);
