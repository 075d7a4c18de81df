// 256-entry byte tables that apply a 3D object's contrast and brightness to its texels; the rounding of
// each entry decides the preview's texels, so it stays exactly as built here.
#pragma once

#include <cstdint>

void SetIdentityRamp(uint8_t table[256]);
// Entries below start become low, entries from end up become high, and the line between is rounded.
void BuildToneRamp(uint8_t table[256], int end, int start, int low, int high);
// 1 after filling the ramp; 0, ramp untouched, for 0 or a value outside -127..127.
int32_t MakeContrastRamp(int value, uint8_t ramp[256]);
int32_t MakeBrightnessRamp(int value, uint8_t ramp[256]);
// Every entry e of table becomes ramp[e].
void ComposeRamp(const uint8_t ramp[256], uint8_t table[256]);
