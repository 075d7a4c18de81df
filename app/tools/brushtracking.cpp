/*
 * Learns from sample strokes how hard a hand presses and corrects pen pressure accordingly. The
 * collector sorts a stroke's pressures, averages them in bins and merges the stroke records into a
 * summary; from this come the curve's control points, which are expanded into a table that
 * ApplyCorrection reads for a packet. CBrushTracking runs these steps in order when a sampled
 * stroke ends. The table is shared by every CBrushTracking object, so constructing one or ending a
 * sampled stroke replaces the correction for all of them.
 */
#include "app/tools/brushtracking.h"

#include <algorithm>

#include "app/controls/curvegraph.h"
#include "common/geometry/ulnumber.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr int32_t kFull = 4096;

int32_t g_correctionTable[CORRECTION_TABLE_SIZE];
int g_correctionValid = 0;

}  // namespace

// The bin count is held within the fixed profile array, as FinishStroke can write one point per
// bin.
CPacketCollector::CPacketCollector(int bins) : m_bins(std::clamp(bins, 1, PACKET_PROFILE_MAX)) {
  m_packets.reserve(256);
  m_strokes.reserve(256);
}

void CPacketCollector::FinishStroke() {
  if (m_packets.empty()) return;
  std::vector<double> p;
  p.reserve(m_packets.size());
  for (const QVDPacket &packet : m_packets) p.push_back(packet.pressure);
  std::sort(p.begin(), p.end());
  PACKET_COLLECT record{};
  record.packetCount = static_cast<int32_t>(p.size());
  record.minPressure = p.front();
  record.maxPressure = p.back();
  m_packets.clear();

  const size_t index = m_strokes.size();
  m_strokes.push_back(record);
  // A stroke of constant pressure keeps its record, with no profile, but doesn't renew the
  // summary. The summary is thus made only when some stroke has a spread, which keeps the divisor
  // in ComputeCorrectionCurve above 0.
  if (!(record.maxPressure - record.minPressure > 0)) return;

  const int n = static_cast<int>(p.size());
  const double a = static_cast<double>(n) / m_bins;
  PACKET_COLLECT &stored = m_strokes[index];
  int points = 0;
  for (int i = 0; i < m_bins; ++i) {
    // Six packets in three bins give a = 2 and the index ranges 0-1, 2-3 and 4-5, at positions
    // 1/6, 1/2 and 5/6. With fewer packets than bins some ranges are empty and yield no point.
    const int from = std::max(0, ulDouble2Int(a * i)), to = std::min(n, ulDouble2Int(a * (i + 1)));
    if (to <= from) continue;
    double sum = 0;
    for (int k = from; k < to; ++k) sum += p[k];
    stored.profile[points++] = PACKET_PROFILE_POINT{(i + 0.5) * a / n, sum / (to - from)};
  }
  if (points >= 1 && points <= m_bins) {
    stored.profileCount = points;
    Summarise();
  }
}

void CPacketCollector::Summarise() {
  const int n = static_cast<int>(m_strokes.size());
  PACKET_COLLECT s{};
  int longest = 0;
  for (const PACKET_COLLECT &r : m_strokes) {
    // Packet counts stay a sum over the strokes, while the pressures are divided by n below.
    s.packetCount += r.packetCount;
    s.minPressure += r.minPressure;
    s.maxPressure += r.maxPressure;
    longest = std::max(longest, static_cast<int>(r.profileCount));
  }
  if (n > 0) {
    s.minPressure /= n;
    s.maxPressure /= n;
  }
  // A record shorter than the longest profile is left out of the points it lacks.
  for (int k = 0; k < longest; ++k) {
    double position = 0, pressure = 0;
    int having = 0;
    for (const PACKET_COLLECT &r : m_strokes) {
      if (r.profileCount <= k) continue;
      position += r.profile[k].position;
      pressure += r.profile[k].pressure;
      ++having;
    }
    // At least one record reaches the longest profile, so having is never 0 here.
    s.profile[k] = PACKET_PROFILE_POINT{position / having, pressure / having};
  }
  s.profileCount = longest;
  m_summary = s;
  m_summaryStrokes = n;
}

// The summary survives this call; EndStroke relies on that when it drops the records and then
// computes the curve.
void CPacketCollector::ClearStrokes() {
  m_packets.clear();
  m_strokes.clear();
}

void CPacketCollector::Reset() {
  ClearStrokes();
  m_summary = PACKET_COLLECT{};
  m_summaryStrokes = 0;
}

void SetDefaultCorrectionCurve(CURVE_POINTS &curve) {
  curve = CURVE_POINTS{};
  curve.points[1] = POINT{kFull, kFull};
  curve.count = 2;
}

int ComputeCorrectionCurve(const PACKET_COLLECT &summary, int strokes, CURVE_POINTS &curve) {
  if (strokes <= 0) return 0;
  const double range = summary.maxPressure - summary.minPressure;
  POINT pts[PACKET_PROFILE_MAX + 4];
  int count = 0;
  pts[count++] = POINT{0, 0};
  // Two places stay free for the end points (0, 0) and (4096, 4096).
  const int profile = std::clamp(static_cast<int>(summary.profileCount), 0, BRUSH_CURVE_CAPACITY - 2);
  for (int i = 0; i < profile; ++i) {
    const int x = ulDouble2Int(std::min(summary.profile[i].position * kFull, static_cast<double>(kFull)));
    const int y = ulDouble2Int((summary.profile[i].pressure - summary.minPressure) / range * kFull);
    pts[count++] = POINT{x, std::min(y, kFull)};
  }
  pts[count++] = POINT{kFull, kFull};
  // Mirrored through the centre and reversed, so that it runs from (0, 0) again.
  POINT mirrored[PACKET_PROFILE_MAX + 4];
  for (int i = 0; i < count; ++i) mirrored[i] = POINT{kFull - pts[count - 1 - i].x, kFull - pts[count - 1 - i].y};
  // The branch adds two points, hence the limit on count. With a mean maximum of 0.8 the end moves
  // from x 4096 to 3277 and is repeated there, then the unscaled end follows, so output stays full
  // from 3277 on.
  if (summary.maxPressure < 1.0 && count >= 2 && count <= 5) {
    // A hand that never presses fully reaches full output at its mean maximum.
    const double s = std::max(summary.maxPressure, 0.1);
    const POINT unscaled = mirrored[count - 1];
    for (int i = 1; i < count; ++i) mirrored[i].x = ulDouble2Int(mirrored[i].x * s);
    mirrored[count] = mirrored[count - 1];
    mirrored[count + 1] = unscaled;
    count += 2;
  }
  curve = CURVE_POINTS{};
  for (int i = 0; i < count; ++i) curve.points[i] = mirrored[i];
  curve.count = count;
  return 1;
}

void BuildCorrectionTable(const CURVE_POINTS &curve) {
  const int count = std::clamp(static_cast<int>(curve.count), 0, BRUSH_CURVE_CAPACITY);
  ulGetBsplineIntTable(curve.points, static_cast<unsigned>(count), g_correctionTable, CORRECTION_TABLE_SIZE);
  if (count > 0) {
    // The end entries are pinned to exact values, so that no pressure stays 0 and full pressure
    // stays 1 for a curve that spans the whole range. A curve ending lower keeps the entry the
    // spline gave.
    if (curve.points[0].y == 0) g_correctionTable[0] = 0;
    if (curve.points[count - 1].y >= CORRECTION_TABLE_SIZE - 1)
      g_correctionTable[CORRECTION_TABLE_SIZE - 1] = CORRECTION_TABLE_SIZE - 1;
  }
  g_correctionValid = 1;
}

int IsCorrectionTableValid() { return g_correctionValid; }
const int32_t *GetCorrectionTable() { return g_correctionTable; }
void InvalidateCorrectionTableForTests() { g_correctionValid = 0; }

void ApplyCorrection(QVDPacket &packet, int flags) {
  if ((flags & 1) && packet.pressure > 1.0) packet.pressure = 1.0;
  if (!(flags & 2) || !g_correctionValid) return;
  // Without bit 0 the device's pressure may lie above 1 (or below 0): the index stays in the table.
  const double scaled = packet.pressure * (CORRECTION_TABLE_SIZE - 1);
  const int index = scaled >= CORRECTION_TABLE_SIZE - 1 ? CORRECTION_TABLE_SIZE - 1
                    : scaled > 0                         ? static_cast<int>(scaled)
                                                         : 0;
  // The index is cut, not rounded: 0.5 gives 2047.5 and reads entry 2047, which an identity table
  // returns as 2047/4095.
  const double v = g_correctionTable[index] / static_cast<double>(CORRECTION_TABLE_SIZE - 1);
  packet.pressure = v > 1.0 ? 1.0 : v;
}

CBrushTracking::CBrushTracking(const CURVE_POINTS *initial) {
  SetDefaultCorrectionCurve(m_curve);
  // A starting curve with fewer than two points or more than the capacity is ignored and the
  // identity stays.
  if (initial && initial->count >= 2 && initial->count <= BRUSH_CURVE_CAPACITY) m_curve = *initial;
  BuildCorrectionTable();
}

void CBrushTracking::BeginStroke(int mode, int samplingOn, int flags) {
  m_state = !samplingOn ? kNotSampling : mode == 1 ? kAccumulating : kReplacing;
  m_flags = flags >= 1 && flags <= 3 ? flags : 0;
}

void CBrushTracking::AddPacket(const QVDPacket &packet) {
  if (m_state != kNotSampling) m_collector.AddPacket(packet);
}

// FinishStroke must come before ClearStrokes, since the summary is made from the records.
// Replacing mode then forgets them, so the next summary covers one stroke; accumulating mode
// averages all strokes since the records were last cleared. If nothing was ever summarised, the
// curve is left alone and the table is rebuilt from it.
void CBrushTracking::EndStroke() {
  m_collector.FinishStroke();
  if (m_state == kNotSampling) return;
  if (m_state == kReplacing) m_collector.ClearStrokes();
  ComputeCorrectionCurve(m_collector.GetSummary(), m_collector.GetSummaryStrokes(), m_curve);
  BuildCorrectionTable();
  RefreshCurveView();
}

void CBrushTracking::RefreshCurveView() {
  if (!m_view) return;
  m_view->m_xMin = 0;
  m_view->m_xMax = CORRECTION_TABLE_SIZE - 1;
  m_view->m_yMin = 0;
  m_view->m_yMax = CORRECTION_TABLE_SIZE - 1;
  m_view->m_maxPoints = BRUSH_CURVE_CAPACITY;
  m_view->SetPoints(m_curve.points, m_curve.count);
  m_view->Refresh();
}
