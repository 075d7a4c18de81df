// Raster line art of one colour becomes strokes: the pixels are thinned to a skeleton, the skeleton is
// walked from its ends and crossings into pen samples whose width follows the local thickness, stroke
// ends at crossings are straightened and joined head-on, fragments are dropped, the result is smoothed
// and copied into the destination. The same sampler also draws ruler and frame lines as strokes.
#pragma once

#include <cstdint>
#include <memory>

#include "common/geometry/ucpoint.h"
#include "common/memory/uctarray.h"
#include "core/vector/qvfilterthining.h"
#include "core/vector/qvvec4sampling.h"
#include "core/vector/qvvec4search.h"

class QVLayer;
class UCProgressBar;

// What the vectoriser needs of a vector layer: its store and index, its resolution and its depth.
struct QVVectorizeLayer {
  QVVec4DataBase *store = nullptr;
  QVVec4Search *search = nullptr;
  double resolution = 600;
  int bitCount = 32;

  template <class Layer>
  static QVVectorizeLayer Of(Layer *layer, double resolution, int bitCount) {
    return QVVectorizeLayer{layer->GetDataBase(), layer->GetSearch(), resolution, bitCount};
  }
  // Deletes every stroke of the store from the index and the store.
  void DeleteAllData();
};

class QVVectorizeV4 : public QVFilterThining {
 public:
  struct VECTORIZE_INFO {
    uint32_t targetColor = 0;
    uint32_t strokeColor = 0;
    int32_t lineWidth = 0;  // image pixels
    int32_t tolerance = 0;  // image pixels
    UCRect area;
    UCPoint offset;  // of the image's layer against the destination layer, image pixels
    int32_t fixedWidth = 0;
    int32_t thicknessFromImage = 0;
    int32_t invertMatch = 0;
    int32_t detectCorners = 0;
  };

  QVVectorizeV4();
  // A copy takes the fields and a sampler of its own; the grid is shared.
  QVVectorizeV4(const QVVectorizeV4 &other);
  QVVectorizeV4 &operator=(const QVVectorizeV4 &other);
  ~QVVectorizeV4() override;

  static int SetupBoundAndOffset(VECTORIZE_INFO &info, QVLayer *source, QVLayer *destination, UCRect *area);
  // 0 when the image has more opaque colours than limit (colours then holds limit of them).
  static int CollectUsedColor(UCVOffscreen *image, UCTArray<uint32_t, 0> &colours, int limit);
  // The strokes go first into the work layer, which the caller owns and which is empty again on return
  // (one run at a time). 0 when the description is refused or the user aborts; nothing reaches the
  // destination then.
  int Vectorize(UCVOffscreen *image, QVVectorizeLayer *destination, VECTORIZE_INFO &info, UCRect &changed,
                UCProgressBar *bar);
  void SetWorkLayer(QVVectorizeLayer *work) { m_work = work; }
  QVVectorizeLayer *GetDstLayer() const { return m_dst; }

  void InitDrawRuler(QVVectorizeLayer *layer, uint32_t colour);
  void InitSamplingForRuler(double width, float inLength, float outLength, int straight, int cornerShape,
                            const UCPointD &start);
  void DoSamplingForRuler(const UCPointD &point, int corner);
  void EndSamplingForRuler(const UCPointD &point, float inLength, float outLength, int closed, UCRect &changed);
  void CancelSamplingForRuler();

  static const PEN_HEAD_STRUCT *DefaultTip();

 protected:
  void CalcPositionAndPenScale(const UCPoint &pixel, UCPoint &position, float &scale) const;
  void InitSampling(const UCPoint &p);
  void DoSampling(const UCPoint &p);
  QVVStroke *EndSampling(const UCPoint &p);
  void SamplePoint();
  void SamplePointForOneCurve(const UCPoint &start, int direction);
  void StraightenStrokeEdge(QVVStroke *stroke, int atHead);
  void CalcDirectionOfStrokeEdge(QVVStroke *stroke, int atHead, UCPointF &direction) const;
  int IsNearDistanceAndNearDirection(QVVStroke *stroke, int atHead, const UCPoint &end, const UCPointF &direction,
                                     float &best) const;
  float CalcRoughMeanPenRadius(QVVStroke *stroke) const;
  QVVStroke *FindStrokeToConnect(QVVStroke *stroke, int atHead, int &otherAtHead);
  void ConnectLineAtCross();
  void DeleteTooShortStroke();
  void CopyToDstLayer(UCRect &changed);

 private:
  void Sample(const UCPoint &c, float s, int type);

  UCVOffscreen *m_source = nullptr;
  QVVectorizeLayer *m_dst = nullptr;
  QVVectorizeLayer *m_work = nullptr;
  UCPoint m_areaTopLeft;
  int32_t m_fixedWidth = 0;
  int32_t m_thicknessFromImage = 0;
  std::unique_ptr<QVVec4Sampling> m_sampler;
  float m_minDistance = 0;
  float m_cornerTolerance = 0;
  float m_penRadius = 0;
  uint32_t m_strokeType = 0;
  uint32_t m_strokeColor = 0;
  UCPoint m_offset;
  int32_t m_scale = 1;
  float m_penScaleStep = 0;
  double m_imageResolution = 600;
  int32_t m_straightRuler = 0;
};
