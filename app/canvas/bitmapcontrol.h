// The on-canvas control layers a page view holds: the tests the view routes the mouse and keys through,
// and their drawing over the overlay. The control-layer subsystem gives them their behaviour; until then
// no control takes anything and none draws.
#pragma once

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
class CRulerManipulator : public CBitmapControl {};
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
