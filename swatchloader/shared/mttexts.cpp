#include "swatchloader/shared/mttexts.h"

#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"

int MTLoadTextTable(UCStringResource &table, HMODULE module) {
  HRSRC text = module ? qvResFind(module, qvResIntResource(1), QVRES_TYPE_TEXT) : nullptr;
  if (!text) return 0;
  return table.AddResource(module, text);
}
