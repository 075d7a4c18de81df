// Key state and abort tests. The window system fills these in when it starts; until then every key is
// up and nothing asks to abort.
#pragma once

using ULKEYSTATEPROC = int (*)(int virtualKey);
using ULABORTPROC = int (*)();

// 1 while the key is down at the moment of the call, else 0.
int ulGetKeyState(int virtualKey);
// Non-zero: the running operation must stop.
int ulAbort();
int ulAbortEx();

// A null procedure restores the default.
void ulSetKeyStateProc(ULKEYSTATEPROC proc);
void ulSetAbortProcs(ULABORTPROC abort, ULABORTPROC abortEx);
