// Number and angle helpers of the utility library. Angles are radians unless named degrees; directions
// run counter-clockwise with y pointing up, so on screen (y down) 0 points right and pi/2 up.
#pragma once

#include "platform/ulw/ulwtypes.h"

struct ULDPOINT {
  double x;
  double y;
};

// Nearest whole number, halves away from zero; clamped to the range of the result, NaN gives 0.
int ulDouble2Int(double value);
SHORT ulDouble2Short(double value);
// a * b / c with a 64-bit intermediate, rounded to nearest (halves away from zero); -1 when c is 0 or the
// result does not fit.
int ulMulDiv(int a, int b, int c);
// The size of width x height fitted into boxWidth x boxHeight with its proportions kept, at least 1 x 1
// for a size that is not empty; 0 x 0 for an empty size or box.
void ulCalcThumbSize(int width, int height, int boxWidth, int boxHeight, int *outWidth, int *outHeight);

double ulPointLength(double x1, double y1, double x2, double y2);
// a brought into [0, 2pi).
double ulRotNormal(double a);
// Direction from (x1, y1) to (x2, y2): ulRotNormal(atan2(y1 - y2, x2 - x1)).
double ulRotCalc(double x1, double y1, double x2, double y2);
// Turns point about centre by degrees in the sense of ulRotCalc (counter-clockwise on screen).
void ulRotatePointD(ULDPOINT *point, double degrees, const ULDPOINT *centre);
// The same turn on whole pixels, each coordinate rounded to the nearest (halves away from zero).
void ulRotatePoint(POINT *point, double degrees, const POINT *centre);
