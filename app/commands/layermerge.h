// The engine of the commands that combine or convert layers: it builds a new layer from existing ones
// and never touches the page's layer list; the caller creates or receives the new layer, inserts it and
// records the undo items. Lists run top to bottom (the first element is the upper layer); the merge
// composes bottom to top. Every temporary object lives for one call and is released on every path.
#pragma once

#include <cstdint>

#include "common/string/ucstring.h"
#include "core/layers/qvlayer.h"

class CFilterSHDDlgData;
class QVBitmapLayer;
class QVGuideLayer;
class QVRulerLayer;
class QVFrameLineLayer;
class QVVectorV4Layer;
struct VectorizeSettings;

inline constexpr unsigned QVALERT_VECTORIZE_COLORS = 0x428002C4u;
inline constexpr int QVTEXT_MERGE_PROGRESS = 4049;
inline constexpr int QVTEXT_VECTORIZE_PROGRESS = 4029;

// Sizes and fills the target (created by QVLayer::CreateLayer, not yet sized) with the layers at their
// current render overrides, one 256 x 256 block at a time. On failure the target has no image.
void MergeLayersToBitmap(QVBitmapLayer *target, const QVLayerPtrArray &layers, int depth, double resolution,
                         const UCString &name, int noColorRevision, int reduceMode, int showProgress);
// Every layer drawn enabled, uncoloured and opaque; for selection targets.
void MergeLayersFullOpacity(QVBitmapLayer *target, const QVLayerPtrArray &layers, int depth, double resolution,
                            const UCString &name, int noColorRevision, int showProgress);
// As MergeLayersFullOpacity, mask layers drawing their own pixels; for mask targets.
void MergeLayersWithMaskPixels(QVBitmapLayer *target, const QVLayerPtrArray &layers, int depth, double resolution,
                               const UCString &name, int noColorRevision, int showProgress);
// Strokes for the layers: vector layers copied, raster layers traced. depth is 2 or 32; null settings
// take the defaults. 1 done, 0 cancelled (the caller deletes the target).
int VectorizeLayersInto(QVVectorV4Layer *target, const QVLayerPtrArray &layers, int depth, const UCString &name,
                        const VectorizeSettings *settings, int showProgress);
// Vector layers of the list joined into the target's strokes (created here at the page size).
void MergeLayersToVector(QVVectorV4Layer *target, const QVLayerPtrArray &layers, int depth, const UCString &name);
// Every layer of the list is a guide layer.
void MergeGuidesInto(QVGuideLayer *target, const QVLayerPtrArray &layers, const UCString &name);
// A frame-line target takes only closed rulers.
void MergeRulersInto(QVRulerLayer *target, const QVLayerPtrArray &layers, const UCString &name);
void MergeFrameLinesInto(QVFrameLineLayer *target, const QVLayerPtrArray &layers, const UCString &name);
// A new layer of the kind, not inserted anywhere; null for a kind without a conversion or a cancelled
// tracing. The source keeps every setting it had.
QVLayer *ConvertLayerToKind(QVLayer *source, uint32_t kind, int toneType, int depth, double resolution, int draft,
                            const UCString &name, const VectorizeSettings *vectorize, const CFilterSHDDlgData *shd);
