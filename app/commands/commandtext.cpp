/*
 * Builds one-line descriptions by loading a format from the text table and printing one value into
 * it. The on/off, text-id and length variants first turn their value into a string and then go
 * through FormatStringText.
 */
#include "app/commands/commandtext.h"

#include "app/shell/baseapp.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

namespace {

UCString load(int32_t id) {
  UCString text;
  text.LoadStringA(static_cast<unsigned>(id));
  return text;
}

}  // namespace

// The formats are the program's own texts, never outside input.
void FormatIntText(UCString &text, int32_t formatId, int32_t value) {
  UCString out;
  out.Format(load(formatId).GetStr(), value);
  text = out;
}

void FormatRealText(UCString &text, int32_t formatId, double value) {
  UCString out;
  out.Format(load(formatId).GetStr(), value);
  text = out;
}

void FormatStringText(UCString &text, int32_t formatId, const UCString &value) {
  UCString out;
  out.Format(load(formatId).GetStr(), value.GetStr());
  // Built in a local string first, so text and value may be the same object.
  text = out;
}

void FormatOnOffText(UCString &text, int32_t formatId, int32_t flag) {
  FormatStringText(text, formatId, load(flag ? COMMANDTEXT_ON : COMMANDTEXT_OFF));
}

void FormatTextIdText(UCString &text, int32_t formatId, int32_t valueTextId) {
  FormatStringText(text, formatId, load(valueTextId));
}

void FormatLengthText(UCString &text, int32_t formatId, const UCLength &length) {
  const CBaseApp *app = GetApp();
  const int unit = app ? app->GetGlobalLengthUnit() : 0;
  UCString value;
  // With no application the unit is 0; value then stays empty and the format is still printed.
  if (unit == 2)
    value.Format(load(COMMANDTEXT_MILLIMETRES).GetStr(), length.GetAs(2));
  else if (unit == 3)
    value.Format(load(COMMANDTEXT_INCHES).GetStr(), length.GetAs(3));
  FormatStringText(text, formatId, value);
}
