/*
 * Turns a packed axis word into signed deflections and an angle, and button words into flag masks.
 * Functions that take an axis word split it with PadmoteSplitAxes first, and the pressed and
 * released masks come from comparing two button words. No state is kept, so the caller supplies
 * the earlier word.
 */
#include "app/view/padmote.h"

#include <cmath>
#include <cstdlib>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"

void PadmoteSplitAxes(int32_t word, int &first, int &second) {
  // Unsigned, so the upper half comes down without a sign: 0x7FFF7FFF gives 0 and 0, 0xFFFF0000
  // gives 32768 and -32767.
  const auto u = static_cast<uint32_t>(word);
  first = static_cast<int>(u >> 16) - 0x7FFF;
  second = static_cast<int>(u & 0xFFFF) - 0x7FFF;
}

int PadmoteDeadZone(int32_t calibration) {
  // As unsigned, a negative calibration becomes large and gets 2048 like other values above 4.
  const auto c = static_cast<uint32_t>(calibration);
  return c <= 4 ? static_cast<int>(c + 1) * 1024 : 2048;
}

int PadmoteDeadZone() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return PadmoteDeadZone(prefs ? prefs->m_tabletPadmoteCalibration : 1);
}

double PadmoteDirection(int first, int second, int deadZone) {
  // Both axes must be inside for the neutral 0, which is also the angle of a full push along
  // negative second.
  if (std::abs(first) <= deadZone && std::abs(second) <= deadZone) return 0;
  // The quarter turn puts 0 at negative second: (20000, 0) gives 90, (0, 20000) gives 180, and
  // (-20000, -20000) gives -45, wrapped to 315.
  double a = std::atan2(second, first) * 180.0 / 3.14159265358979323846 + 90.0;
  if (a < 0) a += 360;
  else if (a >= 360) a -= 360;
  return a;
}

double PadmoteDirection(int first, int second) { return PadmoteDirection(first, second, PadmoteDeadZone()); }

double PadmoteDirectionOf(int32_t word) {
  int f, s;
  PadmoteSplitAxes(word, f, s);
  return PadmoteDirection(f, s);
}

int PadmoteAxesBeyond(int32_t a, int32_t b) {
  int af, as, bf, bs;
  PadmoteSplitAxes(a, af, as);
  PadmoteSplitAxes(b, bf, bs);
  return bf > af && bs > as;
}

int PadmoteFirstAxisFull(int32_t word) {
  int f, s;
  PadmoteSplitAxes(word, f, s);
  return std::abs(f) >= 30000;
}

int PadmoteSecondAxisFull(int32_t word) {
  int f, s;
  PadmoteSplitAxes(word, f, s);
  return std::abs(s) >= 30000;
}

uint32_t PadmoteButtonFlag(int n) {
  // Each hex digit serves two buttons: 1 gives 0x10 and 6 gives 0x20. Numbers from 10 up have no
  // flag.
  if (n >= 0 && n <= 4) return 1u << (4 * n);
  if (n >= 5 && n <= 9) return 2u << (4 * (n - 5));
  return 0;
}

namespace {
uint32_t FlagsOf(uint32_t bits) {
  uint32_t out = 0;
  for (int i = 0; i < 32; ++i)
    if (bits & (1u << i)) out |= PadmoteButtonFlag(i);
  return out;
}
}  // namespace

uint32_t PadmotePressedFlags(uint32_t oldWord, uint32_t newWord) {
  // From binary 0011 to 0110, bit 2 is new and gives 0x100; the release of bit 0 gives 0x1 in the
  // function below.
  return oldWord == newWord ? 0 : FlagsOf(newWord & ~oldWord);
}

uint32_t PadmoteReleasedFlags(uint32_t oldWord, uint32_t newWord) {
  return oldWord == newWord ? 0 : FlagsOf(oldWord & ~newWord);
}

uint32_t PadmoteHeldFlags(uint32_t word) { return FlagsOf(word); }
