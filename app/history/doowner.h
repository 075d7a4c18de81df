// What the records and the history need of the page document handler, its views and the application,
// in one place.
#pragma once

#include <cstdint>

class CPageDocHandler;
class CPageView;
class QVLayer;
class QVLayerArray;
class QVPageDocument;
class UCRect;

QVPageDocument *DoOwnerPage(CPageDocHandler *owner);
QVLayerArray *DoOwnerLayers(CPageDocHandler *owner);
void DoOwnerCommitFloatMove(CPageDocHandler *owner, CPageView *view);
void DoOwnerBackupLayer(CPageDocHandler *owner, QVLayer *layer, int full);
// ShowCurrentLayerFolder, then update code 0 to every view of the page.
void DoOwnerAfterStep(CPageDocHandler *owner);
void DoOwnerUpdateAllViews(CPageDocHandler *owner, int32_t code, const UCRect *area);
void DoOwnerUpdateOtherViews(CPageDocHandler *owner, int32_t code);
void DoOwnerRedrawViewsOfLayer(CPageDocHandler *owner, QVLayer *layer);
// Every page window of the page resets and redraws its view.
void DoOwnerResetViews(CPageDocHandler *owner);
// Non-zero when the selection re-selected vector strokes.
int DoOwnerSelectVectorStrokes(CPageDocHandler *owner);

// The application's side.
int32_t DoPrefUndoCount();
double DoPrefUndoTime();
void DoUpdatePalette(uint32_t kind, int hint);
void DoUpdateColorSlots();
int DoIsTrackingToolCurrent();

// Folder and ruler refreshes after a step.
void DoRefreshFolderPreview(QVLayer *layer);
void DoRefreshFrameFolder(QVLayerArray *layers, QVLayer *layer);
// 0 when the layer bears no rulers.
int DoRefreshRulerImage(QVLayer *layer);
