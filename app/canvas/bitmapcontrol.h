// The on-canvas control layers a page view holds: the tests the view routes the mouse and keys through,
// and their drawing over the overlay. The control-layer subsystem gives them their behaviour; until then
// no control takes anything and none draws.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CPageView;
class CResourceID;
class CWVanishSettingDlg;
class QVBitmap;
class QVLayer;
class QVPageDocument;
class QVRulerVanishV3;

class CBitmapControl {
 public:
  CBitmapControl() = default;
  explicit CBitmapControl(QVPageDocument *page) : m_page(page) {}
  CBitmapControl(const CBitmapControl &) = delete;
  CBitmapControl &operator=(const CBitmapControl &) = delete;
  virtual ~CBitmapControl() = default;

  QVPageDocument *GetPageDocument() const { return m_page; }

  // Presses skip a control that is off in the view.
  virtual int IsEnabledForView(CPageView * /*view*/) { return 1; }
  // 1 when the control takes the event; points are window points.
  virtual int TestPress(int /*x*/, int /*y*/, CPageView * /*view*/) { return 0; }
  virtual int TestSecondPress(int /*x*/, int /*y*/, CPageView * /*view*/) { return 0; }
  // A hover or a move of the control that holds the capture; fills the cursor to show there.
  virtual int TestMove(int /*x*/, int /*y*/, int /*state*/, CResourceID & /*cursor*/, CPageView * /*view*/) {
    return 0;
  }
  // A move while the control holds the capture.
  virtual int CapturedMove(int /*x*/, int /*y*/, CPageView * /*view*/) { return 0; }
  virtual int Release(int /*x*/, int /*y*/, CPageView * /*view*/) { return 0; }
  virtual int TestKey(int /*key*/, int /*flags*/, CPageView * /*view*/) { return 0; }
  virtual void BitmapRender(QVBitmap * /*overlay*/, CPageView * /*view*/, const UCRect & /*rect*/) {}
  virtual void BitmapBlendRender(QVBitmap & /*overlay*/, CPageView * /*view*/, const UCRect & /*rect*/,
                                 const QVBitmap & /*base*/) {}

 private:
  QVPageDocument *m_page = nullptr;
};

class CFilterControl : public CBitmapControl {
 public:
  using CBitmapControl::CBitmapControl;
};

class CPrintControl : public CBitmapControl {
 public:
  using CBitmapControl::CBitmapControl;
  // The printer's paper the print areas are laid on, in its own pixels and pixels per inch.
  void SetPaper(int32_t width, int32_t height, double resolution) {
    m_paperWidth = width;
    m_paperHeight = height;
    m_paperResolution = resolution;
  }
  int32_t GetPaperWidth() const { return m_paperWidth; }
  int32_t GetPaperHeight() const { return m_paperHeight; }
  double GetPaperResolution() const { return m_paperResolution; }

 private:
  int32_t m_paperWidth = 0;
  int32_t m_paperHeight = 0;
  double m_paperResolution = 0;
};

class CRulerManipulator : public CBitmapControl {
 public:
  using CBitmapControl::CBitmapControl;
  // At the page's offset resolution.
  void GetAnchor(int &x, int &y) const {
    x = m_anchor[0];
    y = m_anchor[1];
  }
  void SetAnchor(int x, int y) {
    m_anchor[0] = x;
    m_anchor[1] = y;
  }
  virtual void Layout(CPageView * /*view*/) {}
  // Non-zero while the manipulator works in the view; it then takes input with every option bit off.
  virtual int IsActive(CPageView * /*view*/) { return 0; }
  // Its place on the page and the offset of the control layer it draws on.
  void GetPosition(int32_t &x, int32_t &y) const {
    x = m_x;
    y = m_y;
  }
  void SetPosition(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
  }
  const UCPoint &GetOffset() const { return m_offset; }
  void SetOffset(const UCPoint &offset) { m_offset = offset; }

 private:
  int m_anchor[2] = {0, 0};
  int32_t m_x = 0, m_y = 0;
  UCPoint m_offset;
};

class CTextFrameControl : public CBitmapControl {
 public:
  CTextFrameControl(QVPageDocument *page, CPageView *view) : CBitmapControl(page), m_view(view) {}
  CPageView *GetView() const { return m_view; }
  virtual void SetBalloon(QVLayer *balloon, CPageView * /*view*/, int /*flag*/) { m_balloon = balloon; }
  virtual void SetTextLayer(QVLayer *text, CPageView * /*view*/, int /*flag*/) { m_text = text; }
  virtual void SetAutoFit(int on) { m_autoFit = on; }
  QVLayer *GetBalloon() const { return m_balloon; }
  QVLayer *GetTextLayer() const { return m_text; }
  int GetAutoFit() const { return m_autoFit; }

  // An edit the control has begun and not yet handed on.
  int pending = 0;

 private:
  CPageView *m_view = nullptr;
  QVLayer *m_balloon = nullptr;
  QVLayer *m_text = nullptr;
  int m_autoFit = 0;
};

class CPageResizeControl : public CBitmapControl {
 public:
  using CBitmapControl::CBitmapControl;
  // The frame folder, 3D layout folder or target layer whose edges the handles move.
  virtual void Bind(QVPageDocument *page, QVLayer *layer) {
    m_boundPage = page;
    m_layer = layer;
  }
  QVPageDocument *GetBoundPage() const { return m_boundPage; }
  QVLayer *GetLayer() const { return m_layer; }

 private:
  QVPageDocument *m_boundPage = nullptr;
  QVLayer *m_layer = nullptr;
};

class CRulerControlMng : public CBitmapControl {
 public:
  using CBitmapControl::CBitmapControl;
  // The view's scale, scroll, layers or rulers changed.
  virtual void OnViewChanged(CPageView * /*view*/) {}
};

class CVanishControl : public CBitmapControl {
 public:
  using CBitmapControl::CBitmapControl;
  // The vanishing-point ruler being edited, the ruler layer that holds it and the settings dialog open over
  // it; all none when the edit ends.
  void Bind(QVLayer *rulerLayer, QVRulerVanishV3 *ruler, CWVanishSettingDlg *dialog) {
    m_rulerLayer = rulerLayer;
    m_ruler = ruler;
    m_dialog = dialog;
  }
  QVLayer *GetRulerLayer() const { return m_rulerLayer; }
  QVRulerVanishV3 *GetRuler() const { return m_ruler; }
  CWVanishSettingDlg *GetDialog() const { return m_dialog; }

 private:
  QVLayer *m_rulerLayer = nullptr;
  QVRulerVanishV3 *m_ruler = nullptr;
  CWVanishSettingDlg *m_dialog = nullptr;
};

class CLauncherControl : public CBitmapControl {
 public:
  using CBitmapControl::CBitmapControl;
  virtual void Bind(CPageView *view) { m_view = view; }
  CPageView *GetView() const { return m_view; }

 private:
  CPageView *m_view = nullptr;
};

class CLightningControl : public CBitmapControl {
 public:
  using CBitmapControl::CBitmapControl;
};
