// The two process-wide locks of the 3D preview and the 3D data, made at start and deleted at the end,
// and the host callbacks that 3D layout layers call to expand and free their data.
#pragma once

#include "core/layers/qvlayoutinfo.h"

class UCCriticalSection;

void Init3DPreviewLock();
void Init3DDataLock();
void Free3DPreviewLock();
void Free3DDataLock();
// None outside the time between Init and Free.
UCCriticalSection *Get3DPreviewLock();
UCCriticalSection *Get3DDataLock();

// The callbacks handed to the layer model: they make, write back and free the live 3D data of layout
// layers.
QV3DLTLayerInfo::CreateCallback Get3DLTExpandCallBack();
QV3DLTLayerInfo::DestroyCallback Get3DLTFreeCallBack();
QV3DLTLayerInfo::SetCallback Get3DLTThirdCallBack();
