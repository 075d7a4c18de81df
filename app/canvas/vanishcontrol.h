// The vanishing points of a perspective ruler and the guide lines through them, placed and dragged on
// the page while the vanishing-point settings dialog is open. At most ten points are shown.
#pragma once

#include <vector>

#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/keptlayer.h"

class CVanishControl : public CBitmapControl {
 public:
  static constexpr int kMaxPoints = 10;
  struct _GUIDEINFO {
    UCPoint pt[3];
    UCPoint saved[3];
    int selected[3] = {0, 0, 0};
    int pressed[3] = {0, 0, 0};  // 0 idle, 1 pressed, 2 dragged
    int enabled = 0;
    int visible = 0;
  };
  struct _POINTINFO {
    UCPoint pos;
    UCPoint saved;
    int enabled = 0;
    int visible = 0;
    int selected = 0;
    int pressed = 0;
    std::vector<_GUIDEINFO> guides;
  };
  enum { MODE_SELECT = 0, MODE_ADD_POINT = 1, MODE_ADD_GUIDE = 2 };

  explicit CVanishControl(QVPageDocument *page = nullptr);
  ~CVanishControl() override;
  void BitmapRender(QVBitmap *overlay, QVPageView *view, const UCRect &rect) override;
  int OnPress(const UCPoint &pt, CPageView *view) override;
  int OnDrag(const UCPoint &pt, CPageView *view) override;
  int OnRelease(const UCPoint &pt, CPageView *view) override;
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) override;
  int OnKey(unsigned key, int down, CPageView *view) override;
  int IsActive(CPageView *view) override;
  int ReleaseGoneLayers(CPageView *view) override;
  // The ruler being edited, the layer that holds it, the selected point (-1 none) and the dialog open
  // over it; all null when the edit ends.
  virtual void SetVanishRuler(QVLayer *rulerLayer, QVRulerVanishV3 *ruler, int selected, CWVanishSettingDlg *dialog);
  virtual int HitTest(CPageView *view, int x, int y);
  virtual int AddAtPoint(CPageView *view, int x, int y);

  int GetMode() const { return m_mode; }
  void SetMode(int mode) { m_mode = mode; }
  int GetSelected() const { return m_selected; }
  void SetSelected(int index) { m_selected = index; }
  // The settings a new point is made with.
  void SetNewPointSettings(int flag, double value, unsigned long colour) {
    m_newPointFlag = flag;
    m_newPointValue = value;
    m_newPointColor = colour;
  }
  int DeleteSelected();
  const _POINTINFO &GetPoint(int i) const { return m_points[i]; }
  QVLayer *GetRulerLayer() const { return m_rulerLayer.Peek(); }
  QVRulerVanishV3 *GetRuler() const { return m_ruler; }
  CWVanishSettingDlg *GetDialog() const { return m_dialog; }
  // Reads the positions again from the ruler.
  void LoadPoints();

 private:
  int Count() const;
  UCPoint ToPage(const UCPointD &layer) const;
  UCPointD ToLayer(const UCPoint &page) const;
  void Grab(UCPoint &pos, UCPoint &saved, int &selected, int &pressed);

  _POINTINFO m_points[kMaxPoints];
  int m_mode = 0;
  CKeptLayer m_rulerLayer;
  QVRulerVanishV3 *m_ruler = nullptr;
  int m_selected = -1;
  double m_lastScale = 0;
  CWVanishSettingDlg *m_dialog = nullptr;
  int m_newPointFlag = 0;
  double m_newPointValue = 0;
  unsigned long m_newPointColor = 0;
};
