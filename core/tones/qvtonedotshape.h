// The dot shapes of a tone's screen, each in three forms: an inside test for one tile pixel at a density
// (cell-by-cell screening), a bisection builder that draws one fixed density into a tile (the gray
// tile) and a threshold builder that records for every tile pixel the density at which it turns black.
// Densities are indexes 0..4096 (4096 solid).
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucgeomrecords.h"

// The cell tile: W x W pixels, pixel (c, r) at (left + c, top + r) from the cell centre.
struct QVTONE_TILE_GEOMETRY {
  int32_t width;
  int32_t size;
  double left;
  double top;
  tagPOINTD corners[4];
  double edgeSlope;
  double normalSlope;
  double diamondSlope1;
  double diamondSlope2;
};

// Tile mask bytes.
inline constexpr unsigned char QVTONE_TILE_OUTSIDE = 255;
inline constexpr unsigned char QVTONE_TILE_CELL = 253;
inline constexpr unsigned char QVTONE_TILE_DIAMOND = 254;
// A threshold that is never reached.
inline constexpr int32_t QVTONE_THRESHOLD_NEVER = 4097;

namespace QVToneDotShape {

// The cell of screen vector (a, b) and its mask; false when the tile cannot be made.
bool BuildTile(int a, int b, QVTONE_TILE_GEOMETRY &geometry, std::vector<unsigned char> &mask);

// The round dot's radius in half cells for density index 0..2047.
double RoundRadius(int index);
// A polar shape's radius factor in a direction of phi degrees turned by angle; 1 for other types.
double PolarFactor(int screeningType, int m);
int PolarOffset(int screeningType);
int PolarPeriod(int screeningType);
inline bool IsPolar(int screeningType) { return screeningType >= 8 && screeningType <= 24; }

int Phase(int screeningType, int density);
// The 4097 profile values of a screening type at pitch p; empty for the noise screen.
std::vector<double> DotProfile(int screeningType, double pitch);

// 1 when the pixel of rotated coordinates (u, v) is black at profile value P, h = pitch / 2.
int Inside(int screeningType, double u, double v, double P, double h, int phase, int screenAngle);

struct BuildParam {
  int screeningType;
  double pitch;
  int screenAngle;
  double screenSine, screenCosine;
};

// The dot of density fraction D into tile (0 black, 255 white).
void BuildBisection(const BuildParam &param, const QVTONE_TILE_GEOMETRY &geometry,
                    const std::vector<unsigned char> &mask, double density, int symmetric,
                    std::vector<unsigned char> &tile);
// Per tile pixel the density at which it turns black (QVTONE_THRESHOLD_NEVER for never).
void BuildThreshold(const BuildParam &param, const QVTONE_TILE_GEOMETRY &geometry,
                    const std::vector<unsigned char> &mask, const std::vector<int32_t> &count,
                    std::vector<int32_t> &threshold);

}  // namespace QVToneDotShape
