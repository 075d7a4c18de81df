// Loading texts by id into strings: kept apart from the string classes, since it reaches up to the
// process-wide string table.
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"
#include "platform/ulw/ultext.h"

void UCString::LoadStringA(unsigned id, unsigned param, HINSTANCE instance) {
  if (param == 0xFFFF) {
    Empty();
    ucGetStringResource()->LoadStringA(*this, static_cast<int>(id));
    return;
  }
  char buffer[1024];
  ulLoadString(instance ? instance : ulGetModuleHandle(nullptr), id, param, buffer, sizeof(buffer));
  *this = buffer;
}

void UCWideString::LoadStringA(unsigned id, unsigned param, HINSTANCE instance) {
  UCString text;
  text.LoadStringA(id, param, instance);
  *this = text;
}
