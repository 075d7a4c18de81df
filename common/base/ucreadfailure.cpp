/*
 * Turns a failure into a read alert naming the file, unless its code or alert id is 0 or it is no
 * system error; then the failure passes unchanged.
 */
#include "common/base/ucreadfailure.h"

#include "common/base/ucexception.h"
#include "common/string/ucstring.h"

UCAlert ucReadFailureAlert(const UCException &failure, const char *fileName) {
  if (failure.GetErrorCode() == 0 || failure.GetAlertID() == 0 || !failure.IsSystemError()) return failure.GetAlert();
  UCString reason;
  // Rendered to text now, because the new alert is thrown without the failure's string table.
  failure.GetAlertMessage(reason);
  UCAlert alert;
  alert.SetAlertID(UC_ALERT_READ_FAILED, failure.GetErrorCode(), fileName, reason.GetStr());
  return alert;
}

void ucThrowReadFailure(const UCException &failure, const char *fileName) {
  if (failure.GetErrorCode() == 0 || failure.GetAlertID() == 0 || !failure.IsSystemError()) throw failure;
  ucThrowError(failure.GetErrorCode(), ucReadFailureAlert(failure, fileName));
}

void ucThrowReadFailure(int code, const char *fileName) {
  ucThrowReadFailure(UCException(code, UC_ALERT_SYSTEM_ERROR), fileName);
}
