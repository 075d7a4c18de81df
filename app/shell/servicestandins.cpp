#include "app/shell/servicestandins.h"

int StartSwatchloader(int) { return 0; }

void QV3DLTLayerInfo::SetCallBack(CallBack, CallBack, CallBack) {}
