#include "common/base/ucreadfailure.h"

#include "common/base/ucexception.h"
#include "common/string/ucstring.h"

void ucThrowReadFailure(const UCException &failure, const char *fileName) {
  if (failure.GetErrorCode() == 0 || failure.GetAlertID() == 0 || !failure.IsSystemError()) throw failure;
  UCString reason;
  failure.GetAlertMessage(reason);
  UCAlert alert;
  alert.SetAlertID(UC_ALERT_READ_FAILED, failure.GetErrorCode(), fileName, reason.GetStr());
  ucThrowError(failure.GetErrorCode(), alert);
}

void ucThrowReadFailure(int code, const char *fileName) {
  ucThrowReadFailure(UCException(code, UC_ALERT_SYSTEM_ERROR), fileName);
}
