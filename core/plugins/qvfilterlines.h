// The focus-line and speed-line filters: tapering pen-head curves drawn through the older vector
// engine into the filter's layer, optionally over-sampled, with on-canvas tools that shape where the
// lines begin (the line lag table).
#pragma once

#include <cstdint>
#include <vector>

#include "core/legacy/qvvectordata.h"
#include "core/plugins/qvfilter.h"
#include "core/plugins/qvfilterparams.h"

class QVFilterOverSampling;

// Upper bounds of one run whatever the stored values: parameters come from files and presets.
inline constexpr int QVFILTER_MAX_FOCUS_LINES = 36000;
inline constexpr int QVFILTER_MAX_SPEED_LINES = 300;

// What both line filters share: the colour choice, the random generator, the width profile and the
// tools' drag state.
class QVFilterLineBase : public QVFilter {
 public:
  // The stored colour index as this layer's depth draws it.
  int GetColor() const;
  void SetColor(int32_t index);
  void SetFullColor(uint32_t colour) {
    m_fullColor = colour;
    SetModify(1);
  }
  uint32_t GetFullColor() const { return m_fullColor; }
  // Only a 2-bit layer has white lines of its own.
  int CanUseWhite() const;
  // The colour list's rows and the colour indices, with and without white.
  static int32_t IndexToColor(int row, int white) { return white ? row : row == 1 ? 2 : row == 2 ? 3 : 0; }
  static int ColorToIndex(int32_t code, int white) {
    return white ? code : code == 2 ? 1 : code == 3 || code == 4 ? 2 : 0;
  }
  void Randomize(uint32_t value) { m_random = value & 0x7FFF; }
  uint32_t Random() { return m_random = (m_random * 2045 + 9378) & 0x7FFF; }
  // The next run draws a new pattern.
  void DefaultRandomize();
  uint32_t GetRandomBase() const { return RandomBase(); }

  int GetCurrentTool() const { return m_tool; }
  void SetCurrentTool(int tool) { m_tool = tool; }
  // The host's name of the current tool.
  int GetEditMode() const { return m_tool; }
  void SetEditMode(int tool) { m_tool = tool; }
  virtual int IsSelectLagTool() const = 0;
  virtual int CanEditLagTable() const = 0;
  // The centre, relative to the init offset.
  const UCPoint &GetCtrlPos() const { return const_cast<QVFilterLineBase *>(this)->Centre(); }

  void SetCtrlPos(const UCPoint &pt) override { Centre() = pt - GetInitOffsetOnPage(); }
  void ChangeResolution(double newResolution, double oldResolution, UCPoint offset) override;
  void DoFilter(int quick) override;
  int LButtonDown(const UCPoint &pt, QVPageView *view) override;
  int LButtonMove(const UCPoint &pt, QVPageView *view) override;
  int LButtonUp(const UCPoint &pt, QVPageView *view) override;

  static int32_t ScalarMMToVector(double mm);
  static int32_t ScalarPXToVector(double pixels, double resolution);

 protected:
  QVFilterLineBase() = default;

  virtual UCPoint &Centre() = 0;
  virtual int32_t &ColorIndex() = 0;
  virtual uint32_t RandomBase() const = 0;
  virtual void SetRandomBase(uint32_t base) = 0;
  virtual int32_t ClearLayerParameter() const = 0;
  virtual QVFilterLagTable &LagTable() = 0;
  // Whether a press or a move is this filter's: its lag tools, and whether it may edit the table.
  virtual int TakesPointer() const = 0;
  virtual int MayDrag() const = 0;
  virtual void Render(int quick) = 0;
  virtual void DoLineLagTool(const UCPoint &from, const UCPoint &to, QVPageView *view) = 0;
  virtual void DoTransLineLagTool(const UCPoint & /*anchor*/, const UCPoint & /*current*/, QVPageView * /*view*/) {}
  void Drag(const UCPoint &pt, QVPageView *view);
  // The control centre on the page.
  UCPoint PageCentre() { return Centre() + GetInitOffsetOnPage(); }
  double RandomValue() { return Random() / 32768.0; }

  uint32_t m_fullColor = 0xFF000000u;
  uint32_t m_random = 0;
  int32_t m_tool = 1;
  int32_t m_dragging = 0;
  int32_t m_shift = 0;
  UCPoint m_anchor;
  UCPoint m_last;
  QVFilterLagTable m_savedLag{};
};

// The width profile of one line: rising, flat and falling pen-head scales along its length.
class QVFilterLineProfile {
 public:
  QVFilterLineProfile(int useIn, int useOut, int32_t inRate, int32_t outRate);
  // The samples placed along a line of the given length.
  const std::vector<_VVPRESSURE> &Place(double length);
  // The samples before at, one interpolated at at, and the rest shifted back to start at 0.
  static void Split(const std::vector<_VVPRESSURE> &samples, double at, std::vector<_VVPRESSURE> &before,
                    std::vector<_VVPRESSURE> &after);

 private:
  std::vector<_VVPRESSURE> m_samples;
  int m_in, m_out;
  double m_inRate, m_outRate;
};

// One run's drawing: the over-sampling swap, the vector engine and the colour word, released together
// also when drawing throws.
class QVFilterLinePen {
 public:
  QVFilterLinePen(QVFilterLineBase &filter, int colourIndex, int overSampling, int quick, uint32_t fullColour);
  ~QVFilterLinePen();
  QVFilterLinePen(const QVFilterLinePen &) = delete;
  QVFilterLinePen &operator=(const QVFilterLinePen &) = delete;

  int IsDrawing() const { return m_began; }
  QVBitmapLayer *GetLayer() const;
  // False when the line cannot reach the layer and was left out.
  bool Draw(const tagPOINT &p0, const tagPOINT &p1, const tagPOINT &p2, float length,
            const std::vector<_VVPRESSURE> &samples, const _VPENHEAD &head);
  // Ends drawing and reduces an over-sampled drawing into the real layer.
  void Finish();

 private:
  struct Impl;
  Impl *m_impl;
  int m_began = 0;
  uint32_t m_colour = 0;
  uint32_t m_flags = 0;
};

class QVFilterConcentrateLine : public QVFilterLineBase {
 public:
  QVFilterConcentrateLine() { m_clData.Init(); }
  uint32_t GetType() const override { return QVFILTER_FOCUS_LINE; }
  UCString GetFilterName() const override { return qvFilterText(4001); }
  void Copy(const QVFilter &source) override;
  void Serialize(UCArchive &ar) override { m_clData.Serialize(ar); }
  int BitmapRender(QVBitmap *display, QVPageView *view, const UCRect &rect) override;
  int IsSelectLagTool() const override { return m_tool == 3 || m_tool == 4; }
  int CanEditLagTable() const override { return IsSelectLagTool() && !m_clData.UseDDistance; }
  // The number of lines drawn.
  int RenderConcentrateLine(int quick);

  QVFilterCLData m_clData;

 protected:
  UCPoint &Centre() override { return m_clData.Center; }
  int32_t &ColorIndex() override { return m_clData.Color; }
  uint32_t RandomBase() const override { return m_clData.RandomBase; }
  void SetRandomBase(uint32_t base) override { m_clData.RandomBase = base; }
  int32_t ClearLayerParameter() const override { return m_clData.ClearLayer; }
  QVFilterLagTable &LagTable() override { return m_clData.LineLagTable; }
  int TakesPointer() const override { return IsSelectLagTool(); }
  int MayDrag() const override { return !m_clData.UseDDistance; }
  void Render(int quick) override { RenderConcentrateLine(quick); }
  void DoLineLagTool(const UCPoint &from, const UCPoint &to, QVPageView *view) override;
  void DoTransLineLagTool(const UCPoint &anchor, const UCPoint &current, QVPageView *view) override;
};

class QVFilterStreamLine : public QVFilterLineBase {
 public:
  QVFilterStreamLine() { m_slData.Init(); }
  uint32_t GetType() const override { return QVFILTER_SPEED_LINE; }
  UCString GetFilterName() const override { return qvFilterText(4002); }
  void Copy(const QVFilter &source) override;
  void Serialize(UCArchive &ar) override { m_slData.Serialize(ar); }
  int BitmapRender(QVBitmap *display, QVPageView *view, const UCRect &rect) override;
  int IsSelectLagTool() const override { return m_tool == 3; }
  int CanEditLagTable() const override { return m_tool == 3; }
  int RenderStreamLine(int quick);

  QVFilterSLData m_slData;

 protected:
  UCPoint &Centre() override { return m_slData.Center; }
  int32_t &ColorIndex() override { return m_slData.Color; }
  uint32_t RandomBase() const override { return m_slData.RandomBase; }
  void SetRandomBase(uint32_t base) override { m_slData.RandomBase = base; }
  int32_t ClearLayerParameter() const override { return m_slData.ClearLayer; }
  QVFilterLagTable &LagTable() override { return m_slData.LineLagTable; }
  int TakesPointer() const override { return m_tool == 3; }
  int MayDrag() const override { return 1; }
  void Render(int quick) override { RenderStreamLine(quick); }
  void DoLineLagTool(const UCPoint &from, const UCPoint &to, QVPageView *view) override;
};

// The filter's current tool; filters without tools are always at tool 1.
inline int qvFilterTool(const QVFilter *filter) {
  const auto *lines = dynamic_cast<const QVFilterLineBase *>(filter);
  return lines ? lines->GetCurrentTool() : 1;
}
