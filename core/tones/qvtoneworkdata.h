// What the tone drawing precomputes for one tone at one request: the screen geometry, the rendering
// mode, the cell tile and its mask, the dot tables (profile, gray tile or threshold tile), the gradation
// table, the image brightness/contrast table and the noise table. The owner keeps one object between
// draws; it is rebuilt when the request (render mode, zoom, resolution, line revision) changes or when the
// owner sets the rebuild flag after changing the tone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/tones/qvtone.h"
#include "core/tones/qvtonedotshape.h"

struct QVToneCellPlane;

class QVToneWorkData {
 public:
  // Rendering modes.
  enum : int32_t {
    MODE_GRAY = 2,
    MODE_TILE_BILEVEL = 8,
    MODE_TILE_GRAY = 9,
    MODE_CELL = 10,
    MODE_CELL_GRAY = 11,
    MODE_THRESHOLD = 12,
    MODE_NOISE = 13,
    MODE_NOISE_GRAY = 14,
  };

  QVToneWorkData();
  QVToneWorkData(const QVToneWorkData &) = default;
  QVToneWorkData &operator=(const QVToneWorkData &) = default;
  virtual ~QVToneWorkData();

  void Init();
  void Dispose();
  int CompareDrawParam(const QVTone::_DRAWPARAM &param) const;
  void SetWorkData(const QVTone &tone, const QVTone::_DRAWPARAM &param);
  void SetHalfToneEx(const QVTone &tone);
  void SetHalfToneGradation(const QVTone &tone);
  void SetHalfToneGradationEx(const QVTone &tone);
  void MakeGradationTable(const QVTone &tone, double zoom, double resolution);
  void MakeGradationTable(const QVTone &tone, double zoom, double resolution,
                          const QVTone::MULTI_GRAD_NODE_PARAM *nodes, int count, int ease);
  static uint32_t CalcColorFromPos(const QVTone::MULTI_GRAD_NODE_PARAM *nodes, int count, float position, int ease);

  int IsRebuild() const { return m_rebuild; }
  void SetRebuild(int on) { m_rebuild = on; }
  double GetPitch() const { return m_pitch; }
  int32_t GetMode() const { return m_mode; }
  int32_t GetScreenAngle() const { return m_screenAngle; }
  int32_t GetScreeningType() const { return m_screeningType; }
  int32_t GetDensity() const { return m_density; }
  double GetViewSine() const { return m_viewSine; }
  double GetViewCosine() const { return m_viewCosine; }
  double GetScreenSine() const { return m_screenSine; }
  double GetScreenCosine() const { return m_screenCosine; }
  int32_t GetScreenA() const { return m_a; }
  int32_t GetScreenB() const { return m_b; }
  int IsGrayLevel() const { return m_grayLevel; }
  void SetGrayLevel(int on) { m_grayLevel = on; }
  int32_t GetSupercellSize() const { return m_supercell; }
  // Where the supercell tile's top-left lies from the top-left of its first cell's tile.
  const tagPOINT &GetSupercellOffset() const { return m_supercellOffset; }
  int IsImageTableActive() const { return m_imageTableActive; }
  const unsigned char *GetImageTable() const { return m_imageTable; }
  int32_t GetGradationLength() const { return m_gradationLength; }
  double GetExactGradationLength() const { return m_exactGradationLength; }
  int IsGradationRepeat() const { return m_gradationRepeat; }
  int IsMosaic() const { return m_mosaic; }
  const QVTONE_TILE_GEOMETRY &GetTileGeometry() const { return m_tile; }
  const std::vector<int32_t> &GetGradationTable() const { return m_gradationTable; }
  const std::vector<unsigned char> &GetTileMask() const { return m_tileMask; }
  const std::vector<unsigned char> &GetGrayTile() const { return m_grayTile; }
  const std::vector<int32_t> &GetThresholdTile() const { return m_thresholdTile; }
  const std::vector<double> &GetRotatedCoordinates() const { return m_rotated; }
  const std::vector<double> &GetDotProfile() const { return m_profile; }
  const std::vector<unsigned char> &GetNoiseTable() const { return m_noise; }
  const QVTone::_DRAWPARAM &GetSavedRequest() const { return m_saved; }
  // The halftone drawing's cell plane, kept between draws; safe to call from the drawing threads.
  std::shared_ptr<const QVToneCellPlane> GetCellPlane() const;
  void KeepCellPlane(std::shared_ptr<const QVToneCellPlane> plane) const;

  // Screen vector (a, b) of pitch and angle; with snap the pitch becomes |(a, b)| and the sine and
  // cosine are rounded to 1/10000.
  static void GetTotalScreeningData(double &pitch, int angle, int snap, double &sine, double &cosine, int32_t &a,
                                    int32_t &b);
  // 0 for fewer than 2 or more than 32 points (the table untouched).
  static int SetBsplineIntTable(const tagPOINT *points, int count, int32_t *table, int length);

 protected:
  void SetCtrlPointToDataHandle(std::vector<int32_t> &table, int repeatType, const tagPOINT *points, int count,
                                int32_t &length, double &exactLength);
  void Snap();

 private:
  int32_t m_rebuild = 1;
  double m_pitch = 0;
  int32_t m_density = 0;
  int32_t m_screenAngle = 0;
  double m_viewSine = 0, m_viewCosine = 0;
  double m_screenSine = 0, m_screenCosine = 0;
  int32_t m_a = 0, m_b = 0;
  int32_t m_mode = 0;
  int32_t m_screeningType = 0;
  int32_t m_grayLevel = 0;
  int32_t m_supercell = 0;
  unsigned char m_imageTable[256] = {};
  int32_t m_imageTableActive = 0;
  int32_t m_gradationLength = 0;
  double m_exactGradationLength = 0;
  int32_t m_gradationRepeat = 1;
  QVTONE_TILE_GEOMETRY m_tile{};
  tagPOINT m_supercellOffset{0, 0};
  int32_t m_mosaic = 0;
  std::vector<int32_t> m_gradationTable;
  std::vector<unsigned char> m_tileMask;
  std::vector<unsigned char> m_grayTile;
  std::vector<int32_t> m_thresholdTile;
  std::vector<double> m_rotated;
  std::vector<double> m_profile;
  std::vector<unsigned char> m_noise;
  QVTone::_DRAWPARAM m_saved{};
  mutable std::shared_ptr<const QVToneCellPlane> m_cellPlane;
};
