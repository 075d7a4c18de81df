// Turns a pen stroke into brush dabs in a tiled image. A brush tool hands over the images
// (SetOffscreen), starts a stroke with a parameter set (BeginDraw), gives the stroke path after every
// input step (DrawStroke) or single dabs (PlotPattern), and ends the stroke (EndDraw); it gets back the
// touched rectangles. Dabs are spaced along the path by the parameters' interval, the remainder carrying
// over from segment to segment. The stroke is in log units; the destination in its own pixels.
#pragma once

#include <cstdint>

#include "common/brush/ucpatterndrawparam.h"
#include "common/brush/ucrounddab.h"
#include "common/brush/ucstroke.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucvoffpixelmask.h"
#include "platform/ulw/ulwtypes.h"

class IUCAbort;
class UCImagePattern;
class UCPatternDrawMethod;
class UCPixelMixerDither;
class UCVOffPixelMixer;
class UCVOffscreen;

class UCPatternDraw {
 public:
  struct PDOFFSCREENINFO {
    int nMethod = 0;
    int nCacheMethod = 6;
    UCVOffscreen *pDst = nullptr;
    uint32_t nReserved = 0;
    double dScale = 1.0;  // log units per destination pixel; 0 counts as 1
    UCRect rect;          // the caller's; not read by the drawing
    int bUseComposite = 1;
    UCVOffPixelMask mask;
    UCVOffscreen *pComposite = nullptr;  // the destination as it was before the stroke
    UCVOffscreen *pCloneSrc = nullptr;
    UCPoint ptCloneOrigin;
  };
  // Non-zero: go on.
  using AbortProc = int (*)();

  UCPatternDraw();
  UCPatternDraw(const UCPatternDraw &) = delete;
  UCPatternDraw &operator=(const UCPatternDraw &) = delete;
  virtual ~UCPatternDraw();

  int SetOffscreen(const PDOFFSCREENINFO &info, int dither);
  void ReleaseOffscreen();
  int BeginDraw(const UCPatternDrawParam *param);
  // 1 when something was touched; out (may be null) receives the call's rectangle in log units.
  int DrawStroke(UCRect *out, UCStroke *path, int finish);
  int PlotPattern(tagRECT *out, UCPatternDrawParam::PLOTPATTERNPARAM &dab);
  void EndDraw(UCRect *out);
  void ReStartDraw(UCRect *out);

  void ProcessAbort() { m_bStopped = 1; }
  void SetAbortProc(AbortProc proc) { m_pfnAbort = proc; }
  void SetAbortFlag(LONG *flag) { m_pAbortFlag = flag; }
  // Asked with the abort flag: a non-zero answer stops the stroke.
  void SetAbort(IUCAbort *abort) { m_pAbort = abort; }
  int IsDrawing() const { return m_bDrawing; }
  int IsStopped() const { return m_bStopped; }
  UCPatternDrawParam *GetDrawParam() const { return m_pParam; }
  UCPatternDrawMethod *GetDrawMethod() const { return m_pMethod; }
  const UCRect &GetTouchedRect() const { return m_rcTouched; }

  int ValueLogToOffscr(double v) const { return static_cast<int>(v * m_dLogToOffscr); }
  double ValueLogToOffscrD(double v) const { return v * m_dLogToOffscr; }
  int ValueOffscrToLog(double v) const { return static_cast<int>(v * m_info.dScale); }
  double ValueOffscrToLogD(double v) const { return v * m_info.dScale; }
  UCPoint PosLogToOffscr(const UCPointD &p) const { return UCPoint(ValueLogToOffscr(p.x), ValueLogToOffscr(p.y)); }
  UCPointD PosLogToOffscrD(const UCPointD &p) const { return UCPointD(ValueLogToOffscrD(p.x), ValueLogToOffscrD(p.y)); }
  UCPoint PosOffscrToLog(const UCPointD &p) const { return UCPoint(ValueOffscrToLog(p.x), ValueOffscrToLog(p.y)); }
  UCPointD PosOffscrToLogD(const UCPointD &p) const { return UCPointD(ValueOffscrToLogD(p.x), ValueOffscrToLogD(p.y)); }
  UCRect RectLogToOffscr(const UCRect &r) const;
  UCRectD RectLogToOffscrD(const UCRectD &r) const;
  UCRect RectOffscrToLog(const UCRect &r) const;
  UCRectD RectOffscrToLogD(const UCRectD &r) const;
  double GetScaleLogToOffscr() const { return m_dLogToOffscr; }
  UCRect GetClipLog() const { return RectOffscrToLog(m_rcTouched); }
  int GetDivSCurveLength() const { return m_nCurveDivision; }

 private:
  void StartStroke();
  // The scan-line mixer of an image dab or bent segment; false when the method gives none.
  bool ImageMixer(UCVOffPixelMixer &mixer, UCPixelMixerDither &ditherNode,
                  const UCPatternDrawParam::PLOTPATTERNPARAM &dab) const;
  bool IsAbort() const;
  // Throws the cancel error when the stroke must stop.
  void CheckAbort() const;
  // Dabs along one segment; rect (destination pixels) collects what they touched, even when an abort
  // ends the segment early.
  void DrawStrokeSegment(UCRect &rect, UCPatternDrawParam *param, const UCStrokePoint &a, const UCStrokePoint &b);
  void DrawStrokePattern(UCRect &rect, UCPatternDrawParam *param, const UCStrokePoint &p);
  void DrawBendSegment(UCRect &rect, UCPatternDrawParam *param, const UCStrokePoint &a, const UCStrokePoint &b,
                       double startAngle, double endAngle);
  UCImagePattern *NextBendPattern(UCPatternDrawParam *param);
  void UnlockMasks();

  PDOFFSCREENINFO m_info;
  UCPatternDrawMethod *m_pMethod = nullptr;  // owned
  UCPatternDrawParam *m_pParam = nullptr;    // owned copy
  AbortProc m_pfnAbort;
  LONG *m_pAbortFlag = nullptr;
  IUCAbort *m_pAbort = nullptr;
  UCVOffscreenAutoLock m_maskLocks[4];
  double m_dStrokeLength = 0;
  double m_dLastDab = 0;
  double m_dInterval = 0;
  double m_dDirection = 0;
  int m_nDabCount = 0;
  UCImagePattern *m_pBendPattern = nullptr;
  double m_dBendRow = 0;
  UCRect m_rcTouched;
  int m_bDrawing = 0;
  int m_bStopped = 0;
  double m_dLogToOffscr = 1.0;
  int m_nCurveDivision = 1;
  int m_bDither = 0;
  UCRoundDab m_roundDab;  // the weights of the last discs
};
