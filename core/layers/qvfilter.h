// A page filter drawn over a layer: focus lines (1), vanishing point (2) or speed lines (3). Until the
// filter kit gives the kinds their settings, a filter keeps its data section as it was read and writes
// it back unchanged.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/string/ucstring.h"
#include "core/layers/qvstoredsection.h"

class QVBitmap;
class QVLayer;
class QVPageView;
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
  // Null for any type but the three filters.
  static QVFilter *CreateFilter(uint32_t type);
  // Deletes the working images.
  virtual ~QVFilter();

  virtual uint32_t GetType() const { return m_type; }
  // Reads or writes the filter's data section by the archive's direction.
  virtual void Serialize(UCArchive &ar);
  // The settings of the source; working images are made again on first use.
  virtual void Copy(const QVFilter &source);
  // Binds the filter to its layers and the page; the selection and window are the caller's.
  virtual void Initialize(QVLayer *work, QVLayer *layer, QVFilter *newFilter, const UCRect &pageRect,
                          double resolution, void *selection, void *window);
  // Draws the filter into the bound layer: until the filter kit renders lines, a fixed mark across the
  // middle of the page in the filter's colour.
  virtual void DoFilter(int level);
  virtual void Finalize();
  // The filter's own marks over a view; 1 when it drew them and the control's crosses stay hidden.
  virtual int BitmapRender(QVBitmap * /*display*/, QVPageView * /*view*/, const UCRect & /*rect*/) { return 0; }
  // The filter's own drawing modes take the pointer; 1 when the event was consumed.
  virtual int LButtonDown(const UCPoint & /*pt*/, QVPageView * /*view*/) { return 0; }
  virtual int LButtonMove(const UCPoint & /*pt*/, QVPageView * /*view*/) { return 0; }
  virtual int LButtonUp(const UCPoint & /*pt*/, QVPageView * /*view*/) { return 0; }
  // Ten control points; the first, less the filter's offset on the page, is its centre.
  virtual void SetCtrlPos(const UCPoint *points) {
    m_ctrlPos = UCPoint(points[0].x - m_initOffset.x, points[0].y - m_initOffset.y);
  }
  const UCPoint &GetCtrlPos() const { return m_ctrlPos; }
  // 1-3 and, for focus lines, 4; 3 and 4 are the filter's own drawing modes.
  int GetEditMode() const { return m_editMode; }
  void SetEditMode(int mode) { m_editMode = mode; }
  void SetFullColor(uint32_t colour) { m_fullColor = colour; }
  uint32_t GetFullColor() const { return m_fullColor; }

  const UCRect &GetPageRect() const { return m_pageRect; }
  void SetInitOffset(int x, int y) { m_initOffset = UCPoint(x, y); }
  void SetInitOpen(int open) { m_initialOpen = open; }
  void SetModify(int modified) { m_modified = modified; }
  int IsModify() const { return m_modified; }
  int IsInitialized() const { return m_initImage != nullptr; }
  // Marks the filter modified even when the flag stays.
  void SetClearLayer(int clear) {
    m_clearLayer = clear;
    m_modified = 1;
  }
  int GetRenderLevel() const { return m_renderLevel; }
  // 0 to 3, the rows of the render-level list.
  void SetRenderLevel(int level) { m_renderLevel = level < 0 ? 0 : level > 3 ? 3 : level; }
  virtual int CanOverSampling() const { return 0; }
  // How often the filter drew into its layer.
  int GetRenderCount() const { return m_renders; }

  QVLayer *m_layer = nullptr;
  QVLayer *m_currentLayer = nullptr;
  QVFilter *m_newFilter = nullptr;
  UCRect m_pageRect;
  double m_pageResolution = 600.0;
  double m_secondResolution = 0;
  int m_clearLayer = 0;
  int m_renderLevel = 0;
  UCPoint m_initOffset;
  int m_initialOpen = 1;
  int m_modified = 0;
  int m_editMode = 1;
  UCPoint m_ctrlPos;
  uint32_t m_fullColor = 0xFF000000u;
  int32_t m_renders = 0;

 protected:
  explicit QVFilter(uint32_t type) : m_type(type) {}
  // A copy starts without working images; they belong to one filter and are made again on first use.
  QVFilter(const QVFilter &source);
  QVFilter &operator=(const QVFilter &source);

  // Owned: the initialising image and two further working images.
  UCVOffscreen *m_initImage = nullptr;
  UCVOffscreen *m_workImage = nullptr;
  UCVOffscreen *m_workImage2 = nullptr;

 private:
  void DeleteImages();

  uint32_t m_type;
  QVStoredSection m_data;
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
