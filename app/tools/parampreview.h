// The small pictures of parameter blocks in the preset lists, the pack preview and the stroke preview
// control: a short stroke drawn with the block's own settings, or one stamp of its tip. Every picture
// is opaque black on the offscreen as created; the caller owns it and deletes it. Nothing thrown while
// drawing leaves these routines: the answer is then null and what was made is freed.
#pragma once

#include <cstdint>

#include "app/tools/brushrender.h"

class CBrushColorParam;
class CBrushGeneralParam;
class CBrushSamplingParam;
class CBrushShapeParam;
class CToolParam;
class UCPattern;
class UCPatternDrawParam;
class UCVOffscreen;
struct QVVCurve;

// The request is read only. Its stop counter (may be null) is handed to the pattern drawing; a
// non-zero value ends a drawing in progress with no picture.
using PARAMPREVIEWREQUEST = PREVIEWGEOMETRY;

// A brush or shape block's picture: stroke 1 a stroke, stroke 0 one stamp of its tip. Null for blocks
// of other kinds, without a tip or when drawing fails.
UCVOffscreen *MakeParamPreview(const PARAMPREVIEWREQUEST &request, CToolParam *block, int stroke);

// The stroke of a vector pen or shape: the S-curve (sCurve 1) or a straight line, rendered at 600 dpi
// into the requested depth. Null at once without a general group; sampling may be null.
UCVOffscreen *MakeVectorStrokePreview(const PARAMPREVIEWREQUEST &request, const CBrushGeneralParam *general,
                                      const CBrushShapeParam *shape, const CBrushColorParam *color,
                                      const CBrushSamplingParam *sampling, int sCurve);

// The raster-brush stroke at 150 dpi. Overwrites the size, colour and other-settings blocks of draw.
UCVOffscreen *MakeRasterStrokePreview(const PARAMPREVIEWREQUEST &request, UCPatternDrawParam &draw);

// One stamp of the tip at the centre of a 24-bit picture, whatever depth the request asks for.
// size, opacity and hardness are 0..255 values of the drawing parameters.
UCVOffscreen *MakeDabPreview(const PARAMPREVIEWREQUEST &request, UCPattern *pattern, int size, int opacity,
                             int hardness);

// Gives the curve its line scales: the start size at 0, four samples between when any random switch
// is on, the end size at 1.
void AddRandomLineScales(int randomSize, QVVCurve *curve, float startSize, float endSize, int randomAngle,
                         int randomHeadRate);
