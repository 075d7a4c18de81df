// The description lines of the parameter records: a format text of the program's text table with one
// value put into it, printf style.
#pragma once

#include <cstdint>

class UCLength;
class UCString;

// The word texts of FormatOnOffText and the number formats of FormatLengthText.
enum : int32_t {
  COMMANDTEXT_ON = 7000,
  COMMANDTEXT_OFF = 7001,
  COMMANDTEXT_MILLIMETRES = 7036,
  COMMANDTEXT_INCHES = 7037,
};

void FormatIntText(UCString &text, int32_t formatId, int32_t value);
void FormatRealText(UCString &text, int32_t formatId, double value);
// The word for on (7000) or off (7001) put into the format.
void FormatOnOffText(UCString &text, int32_t formatId, int32_t flag);
void FormatTextIdText(UCString &text, int32_t formatId, int32_t valueTextId);
void FormatStringText(UCString &text, int32_t formatId, const UCString &value);
// The length in the application's length unit: millimetres (2) or inches (3); any other unit puts an
// empty value into the format.
void FormatLengthText(UCString &text, int32_t formatId, const UCLength &length);
