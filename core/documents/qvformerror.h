// Stored forms of the core library: data that ends inside a form is a damaged file.
#pragma once

#include "common/base/ucexception.h"

// Runs read; an archive that runs out of data (0x20010008) raises 0x2001000B instead.
template <class Read>
void qvReadStoredForm(Read &&read) {
  try {
    read();
  } catch (const UCException &e) {
    if (e.GetErrorCode() == UC_ERR_PARAMETER) ucThrowError(UC_ERR_FILE_FORMAT);
    throw;
  }
}
