// The page filters that the core library draws itself: focus lines (1), vanishing point (2) and speed
// lines (3). A filter lives on a raster layer, keeps the layer's image as it was before filtering and
// restores it before each run, and may run at half or quarter resolution for previews.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/string/ucstring.h"

class QVBitmap;
class QVBitmapLayer;
class QVPageView;
class QVSelectArea;
class UCArchive;
class UCRegKey;
class UCVOffscreen;

enum : uint32_t {
  QVFILTER_NONE = 0,
  QVFILTER_FOCUS_LINE = 1,
  QVFILTER_VANISHING_POINT = 2,
  QVFILTER_SPEED_LINE = 3,
};

class QVFilter {
 public:
  // Null for any kind but the three filters.
  static QVFilter *CreateFilter(uint32_t kind);
  // A new image of the source's size holding, for kind 2, its half reduction in the top-left quarter
  // and, for kind 4, its quarter reduction; null when the image cannot be made.
  static UCVOffscreen *CreateAndChangeResolution(UCVOffscreen *source, int kind);

  virtual ~QVFilter();

  virtual uint32_t GetType() const = 0;
  virtual UCString GetFilterName() const = 0;
  virtual void Initialize(QVBitmapLayer *layer, QVBitmapLayer *currentLayer, QVFilter *newFilter,
                          const UCRect &pageRect, double pageResolution, QVSelectArea *selectArea, int renderLevel);
  virtual void Finalize();
  virtual void ChangeResolution(double /*newResolution*/, double /*oldResolution*/, UCPoint /*offset*/) {}
  virtual void DoFilter(int /*quick*/) { RecoverLayer(); }
  virtual void Serialize(UCArchive &ar) = 0;
  virtual void Copy(const QVFilter &source);
  // On-canvas guides over the view's display bitmap; 1 when the host's own marks stay hidden.
  virtual int BitmapRender(QVBitmap * /*display*/, QVPageView * /*view*/, const UCRect & /*rect*/) { return 0; }
  // Page pixels; 1 when the filter took the event.
  virtual int LButtonDown(const UCPoint & /*pt*/, QVPageView * /*view*/) { return 0; }
  virtual int LButtonMove(const UCPoint & /*pt*/, QVPageView * /*view*/) { return 0; }
  virtual int LButtonUp(const UCPoint & /*pt*/, QVPageView * /*view*/) { return 0; }
  virtual void SetCtrlPos(const UCPoint & /*pt*/) {}

  // Levels: 0 full, 1 half, 2 quarter resolution, 3 restore only. Without a layer nothing changes.
  void SetRenderLevel(int level);
  void RecoverLayer();
  int CanOverSampling() const;
  UCPoint PageToLayer(const UCPoint &pt) const;
  UCRect PageToLayer(const UCRect &rect) const;
  UCPoint GetInitOffsetOnPage() const;

  int IsInitialized() const { return m_savedImage != nullptr; }
  QVBitmapLayer *GetLayer() const { return m_layer; }
  void SetLayer(QVBitmapLayer *layer) { m_layer = layer; }
  QVBitmapLayer *GetCurrentLayer() const { return m_currentLayer; }
  QVFilter *GetNewFilter() const { return m_newFilter; }
  const UCRect &GetPageRect() const { return m_pageRect; }
  double GetPageResolution() const { return m_pageResolution; }
  int GetRenderLevel() const { return m_renderLevel; }
  int IsClearLayer() const { return m_clearLayer; }
  void SetClearLayer(int clear) {
    m_clearLayer = clear;
    m_modify = 1;
  }
  QVSelectArea *GetSelectArea() const { return m_selectArea; }
  void SetInitOffset(int x, int y) { m_initOffset = UCPoint(x, y); }
  const UCPoint &GetInitOffset() const { return m_initOffset; }
  void SetInitOpen(int open) { m_initOpen = open; }
  int GetInitOpen() const { return m_initOpen; }
  void SetModify(int modify) { m_modify = modify; }
  int IsModify() const { return m_modify; }
  // How often the filter ran; the host's dialogs are checked by it.
  int GetRenderCount() const { return m_renders; }
  // How many half and quarter copies of the saved image were made; previews rerun often, so each is made once.
  int GetReductionCount() const { return m_reductions; }

 protected:
  QVFilter() = default;
  // A copy never shares the source's saved image or its reduced copies.
  QVFilter(const QVFilter &source) { CopyBase(source); }
  QVFilter &operator=(const QVFilter &source);
  void CountRender() { ++m_renders; }
  // A run takes the flag from its parameters; that changes no parameter.
  void SetClearLayerFlag(int clear) { m_clearLayer = clear; }

 private:
  void CopyBase(const QVFilter &source);
  void DeleteImages();
  // A new half (2) or quarter (4) copy of the saved image, counted.
  UCVOffscreen *Reduced(int kind);
  // The resolution of the layer's offset: its own, else the document's.
  double OffsetResolution() const;

  QVBitmapLayer *m_layer = nullptr;
  QVBitmapLayer *m_currentLayer = nullptr;
  QVFilter *m_newFilter = nullptr;
  UCRect m_pageRect;
  double m_pageResolution = 600.0;
  double m_savedResolution = 0;
  UCVOffscreen *m_savedImage = nullptr;
  int32_t m_clearLayer = 0;
  int32_t m_renderLevel = 0;
  QVSelectArea *m_selectArea = nullptr;
  UCVOffscreen *m_halfImage = nullptr;
  UCVOffscreen *m_quarterImage = nullptr;
  UCPoint m_initOffset;
  int32_t m_initOpen = 1;
  int32_t m_modify = 0;
  int32_t m_renders = 0;
  int32_t m_reductions = 0;
};

// The name of one stored parameter set of a filter.
class QVFilterParam {
 public:
  QVFilterParam() = default;
  QVFilterParam(const QVFilterParam &other) { CopyMembers(other); }
  QVFilterParam &operator=(const QVFilterParam &other) {
    CopyMembers(other);
    return *this;
  }
  virtual ~QVFilterParam() { InitMembers(); }

  void CopyMembers(const QVFilterParam &other) {
    InitMembers();
    m_name = other.m_name;
  }
  void InitMembers() { m_name = ""; }
  void Clear() { InitMembers(); }
  UCString GetName() const { return m_name; }
  void SetName(const char *name) { m_name = name ? name : ""; }
  // The value "Name" of the key; the key's answer.
  int RegQueryValueA(UCRegKey &key);
  void RegSetValueA(UCRegKey &key) const;

 private:
  UCString m_name;
};

// Loads a text of the core library's table (the filters' display names).
UCString qvFilterText(uint32_t id);
