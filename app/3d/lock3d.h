// The two process-wide locks of the 3D preview and the 3D data, made at start and deleted at the end,
// and the host callbacks that 3D layout layers call to expand and free their data.
#pragma once

class UCCriticalSection;

void Init3DPreviewLock();
void Init3DDataLock();
void Free3DPreviewLock();
void Free3DDataLock();
// None outside the time between Init and Free.
UCCriticalSection *Get3DPreviewLock();
UCCriticalSection *Get3DDataLock();

// The callbacks handed to the layer model; the 3D layout fills them in.
using Q3DLTCallBack = int (*)(void *data);
Q3DLTCallBack Get3DLTExpandCallBack();
Q3DLTCallBack Get3DLTFreeCallBack();
Q3DLTCallBack Get3DLTThirdCallBack();
