// The panel outlines a frame folder keeps: closed or open polylines with a line width, drawn into a
// 2-bit frame image. The panel-frame classes replace it; until then the ruler section is kept as read,
// panels made in memory are drawn as plain outlines, and no base panel is made.
#pragma once

#include <vector>

#include "common/geometry/ucrect.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvstoredsection.h"

class UCArchive;
class UCVOffscreen;

// A panel outline; points and lengths in 1/9600 inch.
class QVRulerPanel : public QVRulerObject {
 public:
  static constexpr int kType = 1;
  QVRulerPanel(std::vector<UCPointD> points, int closed, double lineWidth, int doubleLine = 0, double ditch = 0);
  int GetVertexCount() const override { return static_cast<int>(m_points.size()); }
  UCPointD *GetPointDirect(int i) override { return &m_points.at(static_cast<size_t>(i)); }
  int IsClosed() const { return m_closed; }
  int IsDoubleLine() const { return m_doubleLine; }
  double GetLineWidth() const { return m_lineWidth; }
  double GetLineDitch() const { return m_ditch; }
  UCRectD GetPanelBox() const;
  QVRulerPanel *Clone() const { return new QVRulerPanel(*this); }

 private:
  std::vector<UCPointD> m_points;
  int m_closed;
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

  void ReadRulerSection(UCArchive &ar) { m_stored.Read(ar); }
  void WriteRulerSection(UCArchive &ar) const { m_stored.Write(ar); }
  void OffsetRuler(const UCPoint &delta, double offsetResolution);
  void DestroyRuler();
  QVRulerDataBase *GetRulerDataBase();

 protected:
  std::vector<QVRulerPanel *> m_panels;
  UCVOffscreen *m_frameImage = nullptr;
  int m_mode = 0;
  int m_options[3] = {1, 0, 0};
  QVStoredSection m_stored;
  QVRulerDataBase *m_rulerData = nullptr;  // made on first use
};
