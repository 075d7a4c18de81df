// The debug log of the brush code: one process-wide hook, so that tests and the host can read what a
// stroke reports. The default writes to standard error.
#pragma once

using UCBrushDebugProc = void (*)(const char *text);

// A null procedure restores the default.
void ucSetBrushDebugProc(UCBrushDebugProc proc);
void ucBrushDebugOutput(const char *text);
