// What the sliders that mirror a numeric edit share: slider units are the edit's number x 10^digits for
// the decimal kinds.
#pragma once

class UCWEdit;

bool IsDecimalEditKind(const UCWEdit *edit);
// 10^digits for a decimal edit with digits > 0, else 1.
double EditUnitScale(const UCWEdit *edit, int digits);
// Toward zero, but a product such as 0.29 x 100 that lands just under a whole number stays on it.
int TruncateScaled(double value);
// Writes the number clamped to the edit's own limits: a real number for the decimal kinds, else an integer.
void ShowValueInEdit(UCWEdit *edit, double value);
// Tells the edit's parent of a change as typing would (EN_CHANGE): setting the text does not notify, and
// a slider's move must reach whatever the edit controls.
void NotifyEditChanged(UCWEdit *edit);
