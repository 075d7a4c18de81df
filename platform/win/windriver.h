// The headless driver: what tests use to stand in for the user, the clock and the display. The same
// injector takes the native input of real windows, so a test drives exactly the path a user does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/windef.h"
#include "platform/win/wintablet.h"

// The next count GetMessageA calls of the calling thread fail (-1), as a failing system call would.
void winDriverFailGetMessage(int count);

// Clock. Under the test clock time moves only when advanced; due timers post WM_TIMER as it passes them.
void winDriverUseTestClock(bool on);
void winDriverAdvanceClock(DWORD ms);

// Input. Points are in screen coordinates; buttons are VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
void winInjectMouseMove(POINT screen);
void winInjectMouseButton(int vkButton, bool down, POINT screen);
// As the desktop gives it: pressMs is when the button went, on the desktop's clock (0 when unknown). Two
// presses make a double click by their own times, however long the program took over the first.
void winInjectMouseButtonAt(int vkButton, bool down, POINT screen, uint64_t pressMs);
void winInjectMouseWheel(int delta, POINT screen, bool horizontal);
void winInjectKey(int vk, bool down);
// Characters in CP932; a double-byte character arrives as two WM_CHARs. Each carries a scan code in bits
// 16-23 of lParam, as a typed character does; a program's posted WM_CHAR has none.
void winInjectChars(const char *cp932);
// The input method as a typist drives it: a pre-edit (UTF-16, one ATTR_* a character, clause offsets
// from 0 to the length, the cursor) and a commit reach the focus window's thread as the desktop's would;
// an empty pre-edit ends the composition without a result.
void winInjectComposition(const std::u16string &text, const std::vector<uint8_t> &attributes,
                          const std::vector<uint32_t> &clauses, int cursor);
void winInjectCompositionResult(const std::u16string &text);
// The input method's name that ImmGetDescriptionA answers (empty at first).
void winDriverSetImeDescription(const char *description);
// Each ImmNotifyIME as (action, index), oldest first; clear forgets them.
std::vector<std::pair<DWORD, DWORD>> winDriverImeNotifications(bool clear);
// Where the input method would show its candidates or composition, in screen coordinates.
bool winDriverImeCursor(POINT *screen);
// Every MessageBeep is reported with its type while an observer is set (none: unset).
void winDriverOnBeep(std::function<void(UINT)> observer);

// Tablet samples at screen points with their fraction, posted as packet messages to the window under the
// point (or the capture): a press, batches of moves, a release. A mouse reports pressure 1 and no angles.
// The mouse messages a pen also makes are injected apart, as native input brings them apart.
struct WinTabletSample {
  double x, y;
  double pressure;
  double tiltDirection, tiltAngle, rotation;
  bool eraser;
  bool mouse;
  bool notLeft;  // a press of the pen's side button
};
void winInjectTabletDown(const WinTabletSample &sample);
void winInjectTabletMoves(const WinTabletSample *samples, int count);
void winInjectTabletUp(const WinTabletSample &sample);
// Whether the pen touches, and its last packet in screen coordinates.
bool winTabletState(QVDPacket *last);

// Input that a polling loop takes in at its next state query, one event per query, as native input would
// arrive while the loop runs. Each entry is run by the injector.
void winDriverQueuePolledInput(std::function<void()> inject);
void winDriverClearPolledInput();

// Display: monitors in virtual screen coordinates and the logical DPI (96 or 144 in tests).
struct WinDriverMonitor {
  RECT rcMonitor;
  RECT rcWork;
};
void winDriverSetMonitors(const WinDriverMonitor *monitors, int count);
void winDriverSetDpi(int dpi);
int winDriverDpi();

// Surfaces. A top-level window's surface as 32-bit pixels (blue, green, red, unused), rows top-down.
struct WinSurfacePixels {
  const uint32_t *pixels;
  int width;
  int height;
  int stride;  // in pixels
};
bool winDriverSurface(HWND topLevel, WinSurfacePixels *out);
// Writes a top-level window's surface as a PNG.
bool winDriverSaveSurface(HWND topLevel, const char *path);
// Whether a native window backs the surface (false in a headless process without a display).
bool winDriverHasNativeWindow(HWND topLevel);

// Fonts. A font file registered for this process (tests use a fixture font), answering its family name;
// and where a face name the program asks for is found.
const char *winDriverAddFont(const char *path);
void winDriverSubstituteFace(const char *face, const char *installed);

// Shell opening: while recording, ShellExecuteA notes each accepted target (as handed to the opener, or
// the program's absolute path) and opens no document; programs still start, since their starters wait
// for them. A note's command is what was started: the program and its arguments, behind pkexec for
// "runas". Switching recording on clears the notes.
void winDriverRecordShellExecute(bool on);
int winDriverShellExecuteCount();
const char *winDriverShellExecuteTarget(int index);
std::vector<std::string> winDriverShellExecuteCommand(int index);
// The program "runas" starts through instead of /usr/bin/pkexec; null restores it.
void winDriverSetElevator(const char *path);
// The mount table (in /proc/self/mountinfo's form) and the folder of label links the drive calls read
// instead of the system's; null restores the system's.
void winDriverSetMounts(const char *mountInfo, const char *labelFolder);

// Native windows on or off; off keeps every window a pure layer object (the default without a display).
void winDriverSetNativeWindows(bool on);

// What the screen shows of a top-level window: premultiplied 32-bit pixels with alpha in the top byte,
// after its window region, its layered attributes or the picture of its last layered update.
bool winDriverShownSurface(HWND topLevel, WinSurfacePixels *out);

// The clipboard as another program sees it (in-process without a display, the desktop's under one): put
// an image (32-bit pixels, blue, green, red, unused; rows top-down), a UTF-8 text or both, as another
// program's copy; and read back what is there.
void winDriverPutForeignClipboard(const uint32_t *pixels, int width, int height, const char *utf8Text);
bool winDriverReadClipboardImage(std::vector<uint32_t> *pixels, int *width, int *height);
std::string winDriverReadClipboardText();
