// Stroke correction: the pressures of sample strokes are summarised into a profile, the profile gives a
// correction curve, and the curve's table corrects the pressure of every pen packet.
#pragma once

#include <cstdint>
#include <vector>

#include "app/tools/brushcurve.h"
#include "platform/win/wintablet.h"

class CCurveGraphCtrl;

inline constexpr int PACKET_PROFILE_MAX = 8;
inline constexpr int CORRECTION_TABLE_SIZE = 4096;

struct PACKET_PROFILE_POINT {
  double position;  // 0..1 along the sorted pressures
  double pressure;  // mean pressure of the bin
};

struct PACKET_COLLECT {
  int32_t packetCount;
  double minPressure;
  double maxPressure;
  PACKET_PROFILE_POINT profile[PACKET_PROFILE_MAX];
  int32_t profileCount;
};

class CPacketCollector {
 public:
  explicit CPacketCollector(int bins = 3);

  void AddPacket(const QVDPacket &packet) { m_packets.push_back(packet); }
  // Summarises the gathered packets into a new stroke record and clears them; nothing without packets.
  void FinishStroke();
  void ClearStrokes();
  void Reset();

  int GetPacketCount() const { return static_cast<int>(m_packets.size()); }
  const std::vector<PACKET_COLLECT> &GetStrokes() const { return m_strokes; }
  const PACKET_COLLECT &GetSummary() const { return m_summary; }
  int GetSummaryStrokes() const { return m_summaryStrokes; }

 private:
  void Summarise();

  std::vector<QVDPacket> m_packets;
  std::vector<PACKET_COLLECT> m_strokes;
  int m_bins;
  PACKET_COLLECT m_summary{};
  int m_summaryStrokes = 0;
};

// The correction curve of a summary; 0 (curve untouched) when the summary covers no stroke.
int ComputeCorrectionCurve(const PACKET_COLLECT &summary, int strokes, CURVE_POINTS &curve);
void SetDefaultCorrectionCurve(CURVE_POINTS &curve);

// The application-wide table; read per packet on the UI thread.
void BuildCorrectionTable(const CURVE_POINTS &curve);
int IsCorrectionTableValid();
const int32_t *GetCorrectionTable();
void InvalidateCorrectionTableForTests();
// Flag bit 0 limits the pressure to 1, bit 1 maps it through the table once it is built.
void ApplyCorrection(QVDPacket &packet, int flags);

class CBrushTracking {
 public:
  enum { kNotSampling = 0, kReplacing = 1, kAccumulating = 2 };

  // Starts from the given curve (the preferences' one) and builds the table from it.
  explicit CBrushTracking(const CURVE_POINTS *initial = nullptr);

  void BeginStroke(int mode, int samplingOn, int flags);
  void AddPacket(const QVDPacket &packet);
  void EndStroke();

  void BuildCorrectionTable() const { ::BuildCorrectionTable(m_curve); }
  void RefreshCurveView();
  void ResetCollector() { m_collector.Reset(); }
  void AttachCurveView(CCurveGraphCtrl *view) { m_view = view; }
  void SetCurve(const CURVE_POINTS &curve) { m_curve = curve; }
  const CURVE_POINTS &GetCurve() const { return m_curve; }
  int GetFlags() const { return m_flags; }
  int GetState() const { return m_state; }
  const CPacketCollector &GetCollector() const { return m_collector; }

 private:
  CPacketCollector m_collector;
  CCurveGraphCtrl *m_view = nullptr;
  int m_state = kNotSampling;
  int m_flags = 3;
  CURVE_POINTS m_curve{};
};
