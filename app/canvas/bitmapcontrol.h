// The on-canvas control layers a page view holds: the tests the view routes the mouse and keys through,
// and their drawing over the overlay. The control-layer subsystem gives them their behaviour; until then
// no control takes anything and none draws.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CPageView;
class QVBitmap;
class QVLayer;
class QVPageDocument;

class CBitmapControl {
 public:
  CBitmapControl() = default;
  CBitmapControl(const CBitmapControl &) = delete;
  CBitmapControl &operator=(const CBitmapControl &) = delete;
  virtual ~CBitmapControl() = default;

  // 1 when the control takes the event.
  virtual int TestPress(int /*x*/, int /*y*/, CPageView * /*view*/) { return 0; }
  virtual int TestSecondPress(int /*x*/, int /*y*/, CPageView * /*view*/) { return 0; }
  virtual int TestMove(int /*x*/, int /*y*/, CPageView * /*view*/) { return 0; }
  virtual int TestKey(int /*key*/, int /*pressed*/, CPageView * /*view*/) { return 0; }
  virtual void BitmapRender(QVBitmap * /*overlay*/, CPageView * /*view*/, const UCRect & /*rect*/) {}
  virtual void BitmapBlendRender(QVBitmap & /*overlay*/, CPageView * /*view*/, const UCRect & /*rect*/,
                                 const QVBitmap & /*base*/) {}
};

class CFilterControl : public CBitmapControl {};
class CPrintControl : public CBitmapControl {};
// Its place on the page and the offset of the control layer it draws on.
class CRulerManipulator : public CBitmapControl {
 public:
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
  int32_t m_x = 0, m_y = 0;
  UCPoint m_offset;
};
class CTextFrameControl : public CBitmapControl {};
class CPageResizeControl : public CBitmapControl {};
class CRulerControlMng : public CBitmapControl {
 public:
  // The view's scale, scroll or target changed.
  virtual void OnViewChanged(CPageView * /*view*/) {}
};
class CVanishControl : public CBitmapControl {};
class CLauncherControl : public CBitmapControl {};
class CLightningControl : public CBitmapControl {};
