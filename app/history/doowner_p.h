// What the records and the history need of the page document handler, its views and the application,
// in one place.
#pragma once

#include <cstdint>

class CPageDocHandler;
class CDoManager;
class CPageView;
class QVLayer;
class QVLayerArray;
class QVPageDocument;
class UCRect;
class UCFilePath;

QVPageDocument *DoOwnerPage(CPageDocHandler *owner);
QVLayerArray *DoOwnerLayers(CPageDocHandler *owner);
void DoOwnerCommitFloatMove(CPageDocHandler *owner, CPageView *view);
void DoOwnerBackupLayer(CPageDocHandler *owner, QVLayer *layer, int full);
// A step on a layer other than the current one makes it current, with the backup its next edit reads.
void DoOwnerMakeCurrent(CPageDocHandler *owner, QVLayer *layer);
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

class QVVectorV4Layer;
class UCVOffscreen;
#include "platform/ulw/ulwtypes.h"

// The handler's copy of the current raster layer (null when it holds none) and its update.
UCVOffscreen *DoOwnerBackupImage(CPageDocHandler *owner);
QVLayer *DoOwnerBackupLayerOf(CPageDocHandler *owner);
void DoOwnerBackupUpdate(CPageDocHandler *owner, QVLayer *layer, const UCRect &rect);
// After the layer changed inside rect: the backup follows in rect when it already holds the layer at its
// present place and size, else it takes the whole layer again.
void DoOwnerRefreshBackup(CPageDocHandler *owner, QVLayer *layer, const UCRect &rect);
// The handler's copy of the current vector layer.
QVVectorV4Layer *DoOwnerBackupVector(CPageDocHandler *owner);
// Closes the page windows whose view edits the frame folder (after telling the user) and answers the
// view that stays in charge of the step.
CPageView *DoOwnerCloseFrameFolderWindows(CPageDocHandler *owner, QVLayer *layer, CPageView *view);

// What the records need of a page view.
CPageDocHandler *DoViewOwner(CPageView *view);
HWND DoViewWindow(CPageView *view);
// The selection's bounds on the layer, or the whole layer without a selection.
UCRect DoViewSelectionLayerRect(CPageView *view, QVLayer *layer);

// The user environment's temporary folder, where deleted layers wait.
void DoTemporaryFolder(UCFilePath &out);
CDoManager *DoOwnerHistory(CPageDocHandler *owner);
// When the layer is the page's current one, the handler's backup takes its offset and backs it up again.
void DoOwnerBackupMovedLayer(CPageDocHandler *owner, QVLayer *layer);
