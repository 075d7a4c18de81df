// The panel outlines a frame folder keeps: closed or open polylines with a line width, drawn into a
// 2-bit frame image. The panel-frame classes replace it; until then a ruler section of another form is
// kept as read, and panels are drawn as plain outlines. Panels made or changed here are written in a
// form of their own (tag 'QVPN', count, then per panel int32 closed, int32 doubleLine, double width,
// double ditch, int32 vertex count and the vertices as double pairs), which reads back as panels.
#pragma once

#include <vector>

#include "common/geometry/ucrect.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvstoredsection.h"

class QVBitmap;
class QVPageDocument;
class QVPageView;
class UCArchive;
class UCVOffscreen;

// A panel outline; points and lengths in 1/9600 inch.
class QVRulerPanel : public QVRulerObject {
 public:
  static constexpr int kType = 1;
  QVRulerPanel(std::vector<UCPointD> points, int closed, double lineWidth, int doubleLine = 0, double ditch = 0);
  using QVRulerObject::GetPoint;
  int GetVertexCount() const override { return static_cast<int>(m_points.size()); }
  UCPointD GetPoint(int i) const override { return m_points.at(static_cast<size_t>(i)); }
  UCPointD *GetPointDirect(int i) override { return &m_points.at(static_cast<size_t>(i)); }
  int IsDoubleLine() const { return m_doubleLine; }
  double GetLineWidth() const { return m_lineWidth; }
  double GetLineDitch() const { return m_ditch; }
  UCRectD GetPanelBox() const;
  QVRulerPanel *Clone() const { return new QVRulerPanel(*this); }

 private:
  std::vector<UCPointD> m_points;
  double m_lineWidth;
  int m_doubleLine;
  double m_ditch;
};

class QVRulerFunction {
 public:
  QVRulerFunction() = default;
  QVRulerFunction(const QVRulerFunction &) = delete;
  QVRulerFunction &operator=(const QVRulerFunction &) = delete;
  virtual ~QVRulerFunction();
  virtual int RefreshRulerImage(double resolution) = 0;
  virtual int RefreshRulerImage() = 0;

  int GetPanelCount() const { return static_cast<int>(m_panels.size()); }
  QVRulerPanel *GetPanel(int i) const { return m_panels.at(static_cast<size_t>(i)); }
  // Takes the panel over.
  void AddRulerObject2(QVRulerPanel *panel);
  // Gives the panel away.
  void RemoveRulerObject(QVRulerPanel *panel);
  // Bounds of every panel in 1/9600 inch; empty without panels.
  UCRectD GetRulerExtent() const;
  // The closed panels, and whether a point in 1/9600 inch lies inside one of them (even-odd rule).
  int GetCloseRulerCount() const;
  int IsInsideClosedRuler(const UCPointD &point) const;
  // A page pixel at the page's base resolution in the panels' 1/9600 inch.
  static UCPointD PageToRulerPoint(const UCPoint &page, double baseResolution);
  UCVOffscreen *GetFrameImage() const { return m_frameImage; }
  void SetFrameImage(UCVOffscreen *image);
  int GetRulerMode() const { return m_mode; }
  void SetRulerMode(int mode) { m_mode = mode; }
  int GetRulerOption(int i) const { return m_options[i]; }
  void SetRulerOption(int i, int v) { m_options[i] = v; }
  // The outline as a polyline of the width (pixels) in 0xFF000000.
  static void DrawSingleLine(const std::vector<UCPoint> &points, int closed, UCVOffscreen *image, double width);
  // The inner line of a double-line panel: each side moved by the gap toward the inside of a closed
  // outline (to the left of an open one), corners where the moved sides meet.
  static std::vector<UCPointD> GetDoubleLinePoint(const std::vector<UCPointD> &points, double gap, int closed);

  // The ruler database: its resolution, 0 until one is made.
  int HaveRulerDatabase() const { return m_rulerResolution > 0; }
  double GetRulerResolution() const { return m_rulerResolution; }
  void SetRulerResolution(double resolution) { m_rulerResolution = resolution; }
  void CreateRulerObject(double resolution) { m_rulerResolution = resolution; }
  // A closed rectangle over the page's inner frame: index 0 the whole page (both halves of a spread),
  // 1 its left and 2 its right page. The whole page when it has no inner frame.
  void CreateBaseFrame(QVPageDocument *page, int index);
  // Overlay colours: the panel lines, a sub colour, and two for highlights.
  void SetDrawColor(int i, uint32_t colour) { m_drawColors[i] = colour; }
  uint32_t GetDrawColor(int i) const { return m_drawColors[i]; }
  // The panel's outline on the display bitmap in the line colour, or the highlight colour when the
  // flags have bit 0x01; opacity 0..255.
  void DrawObject(QVPageView *view, QVBitmap *bitmap, QVRulerPanel *panel, int opacity, uint32_t flags) const;

  // A count or vertex count beyond the section raises 0x2001000B and leaves the panels as they were.
  void ReadRulerSection(UCArchive &ar, double baseResolution);
  void WriteRulerSection(UCArchive &ar) const;
  void OffsetRuler(const UCPoint &delta, double offsetResolution);
  void DestroyRuler();
  // Takes the other's database resolution, kept section and panel-form state (not its panels).
  void CopyRulerState(const QVRulerFunction &src);
  QVRulerDataBase *GetRulerDataBase();
  // Takes a panel over (1). The folder's section keeps panels only, so it refuses every other ruler
  // (0) and the caller keeps it.
  int AddRulerObject(QVRulerObject *ruler);

 protected:
  std::vector<QVRulerPanel *> m_panels;
  UCVOffscreen *m_frameImage = nullptr;
  int m_mode = 0;
  int m_options[3] = {1, 0, 0};
  double m_rulerResolution = 0;
  uint32_t m_drawColors[4] = {};
  QVStoredSection m_stored;
  // The panels are the data: written in the panel form instead of the kept section.
  int m_ownForm = 0;
  QVRulerDataBase *m_rulerData = nullptr;  // made on first use
};
