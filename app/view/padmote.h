// Decoding of the one-hand side device's words: two sticks packed as two 16-bit deflections around
// 0x7FFF, and a button word with one bit per button.
#pragma once

#include <cstdint>

inline constexpr int32_t PadmoteNeutralAxes = 0x7FFF7FFF;

void PadmoteSplitAxes(int32_t word, int &first, int &second);
// From the calibration preference: 0 to 4 give (c + 1) x 1024, anything else 2048.
int PadmoteDeadZone(int32_t calibration);
// The dead zone of the application's preference (1 without an application).
int PadmoteDeadZone();
// Degrees 0 to 360, 0 inside the dead zone.
double PadmoteDirection(int first, int second, int deadZone);
double PadmoteDirection(int first, int second);
double PadmoteDirectionOf(int32_t word);
int PadmoteAxesBeyond(int32_t a, int32_t b);
int PadmoteFirstAxisFull(int32_t word);
int PadmoteSecondAxisFull(int32_t word);
uint32_t PadmoteButtonFlag(int n);
uint32_t PadmotePressedFlags(uint32_t oldWord, uint32_t newWord);
uint32_t PadmoteReleasedFlags(uint32_t oldWord, uint32_t newWord);
uint32_t PadmoteHeldFlags(uint32_t word);
