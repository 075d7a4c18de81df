// The shared routines with which parameter blocks and option panes read, write, step and clamp named
// values: lengths, integer and double steps, point lists, polygons, scale and list settings, brush head
// names and the preference change kinds.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"
#include "core/documents/qvlengthrange.h"

class UCPreferenceFile;
class UCRegKey;
class UCFilePath;
class UCTime;

// Lengths stored in unit 9 by an imported pack are rescaled from its resolution while this is on.
void SetLengthConversion(int on, double resolution);

// Missing: the default (when given) and answer 0. Clamped in pixels at 600 dpi to the given limits.
int ReadLength(UCPreferenceFile &file, const char *name, UCLength &out, const UCLength *def, const UCLength *lower,
               const UCLength *upper);
void WriteLength(UCPreferenceFile &file, const char *name, const UCLength &length);
int ReadLengthInRange(UCPreferenceFile &file, const char *name, UCLength &out, const QVLengthRange &range);

// One option-pane step; 1 when the value changed.
int StepLength(UCLength &length, const QVLengthRange &range, int down);
int StepInt(int32_t &value, const IntRange &range, int down);
int StepDouble(double &value, const DoubleRange &range, int down);
int CorrectBool(int32_t &value);

// "(x,y)" pairs one after the other.
int ParsePointList(const char *text, UCPoint *out, int capacity);
void FormatPointList(UCString &out, const UCPoint *points, int count);
// The number of points scaled to width x height, or 0 (the output zeroed) when the list is missing,
// short, inconsistent or has no usable stored size.
int ReadPointList(UCPreferenceFile &file, UCPoint *out, int capacity, int width, int height, const char *listName,
                  const char *countName, const char *widthName, const char *heightName);
int ReadPointList(UCRegKey &folder, UCPoint *out, int capacity, int width, int height, const char *listName,
                  const char *countName, const char *widthName, const char *heightName);
void WritePointList(UCPreferenceFile &file, const UCPoint *points, int count, int width, int height,
                    const char *listName, const char *countName, const char *widthName, const char *heightName);
void WritePointList(UCRegKey &folder, const UCPoint *points, int count, int width, int height, const char *listName,
                    const char *countName, const char *widthName, const char *heightName);

// At most 8 points; 1 only for a consistent polygon of 3 or more.
int ReadPolygon(UCPreferenceFile &file, UCPoint *out, int32_t &count);
void WritePolygon(UCPreferenceFile &file, const UCPoint *points, int32_t count);

int ReadScaleSettings(UCPreferenceFile &file, int32_t &lock, double &horizontal, double &vertical,
                      int32_t &startCenter);
void WriteScaleSettings(UCPreferenceFile &file, int32_t lock, double horizontal, double vertical,
                        int32_t startCenter);

struct TOOLLISTSETTINGS {
  int32_t width = 0;
  int32_t height = 0;
  int32_t viewMode = 0;
  int32_t viewModeEx = 0;
  int32_t sortMode = 0;
};
// 1 only when every value is present; the short form has no extended mode.
int ReadListSettings(UCRegKey &folder, const char *prefix, TOOLLISTSETTINGS &out);
int ReadListSettingsShort(UCRegKey &folder, const char *prefix, TOOLLISTSETTINGS &out);
void WriteListSettings(UCRegKey &folder, const char *prefix, const TOOLLISTSETTINGS &settings);
void WriteListSettingsShort(UCRegKey &folder, const char *prefix, const TOOLLISTSETTINGS &settings);

void GetBrushHeadName(char out[9], int type);
int ParseBrushHeadName(const char *text);
// The names of types 0-3 come from LoadBrushHeadTypeName (brushpattern.h); these of types 1-4.
int LoadBrushHeadTypeName2(UCString &out, int type);

int IsPrefChangeKind(int kind);
int IsPrefChangeKindView(int kind);   // 1-3, 5-7 and 12
int IsPrefChangeKindShown(int kind);  // 5-7 and 12

class CPageView;
class QVPageView;
// A length in whole view pixels at the view's document resolution, times the view scale unless
// unscaled; without a view at 600 dpi. The Ceil form rounds up.
int LengthToViewPixels(QVPageView *view, const UCLength &length, int unscaled);
int LengthToViewPixelsCeil(QVPageView *view, const UCLength &length, int unscaled);
// The inverse: view pixels to a length at the resolution (0: the document's).
void ViewPixelsToLength(UCLength &out, QVPageView *view, double resolution, int pixels, int unscaled);

// Last write in local time; now when the file does not exist.
void GetFileLocalTime(UCTime &out, const UCFilePath &path);
