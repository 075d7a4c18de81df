// The usual behaviour of a file-format plug-in's object, for a format class to build on: it accepts every
// host, reports one file type, and its read and write steps do nothing until the format gives them work.
#pragma once

#include <new>

#include "common/base/ucexception.h"
#include "common/path/ucfilepath.h"
#include "core/plugins/qvfpiinterface.h"
#include "platform/ulw/ulerror.h"

// A slot's work with the plug-in rule: nothing thrown out to the host, every failure as its code.
template <class F>
inline int32_t QVFPIGuarded(F work) {
  ulSetLastError(0);
  try {
    return work();
  } catch (const UCException &e) {
    return e.GetErrorCode() ? e.GetErrorCode() : QVFPI_RESULT_FAILED;
  } catch (const std::bad_alloc &) {
    return QVFPI_RESULT_NO_MEMORY;
  } catch (...) {
    const int32_t last = static_cast<int32_t>(ulGetLastError());
    return last ? last : QVFPI_RESULT_FAILED;
  }
}

class QVFPIObjectBase : public IQVFPIObject {
 public:
  void Delete(int flags) override {
    if (flags & 1) delete this;
  }
  int32_t Initialize() override { return 0; }
  int32_t Terminate() override { return 0; }
  int32_t GetFileTypeCount(int32_t *count) override {
    if (count) *count = 1;
    return 0;
  }
  int32_t Open(FILEPLUGINRECORD *) override { return 0; }
  int32_t BeginRead(FILEPLUGINRECORD *) override { return 0; }
  int32_t PrepareRead(FILEPLUGINRECORD *) override { return 0; }
  int32_t ReadImage(FILEPLUGINRECORD *) override { return 0; }
  int32_t EndRead(FILEPLUGINRECORD *) override { return 0; }
  int32_t BeginWrite(FILEPLUGINRECORD *) override { return 0; }
  int32_t PrepareWrite(FILEPLUGINRECORD *) override { return 0; }
  int32_t WriteImage(FILEPLUGINRECORD *) override { return 0; }
  int32_t EndWrite(FILEPLUGINRECORD *) override { return 0; }
  int32_t Reserved1() override { return 1; }
  int32_t Reserved2() override { return 1; }
  int32_t Reserved3() override { return 0; }

 protected:
  virtual ~QVFPIObjectBase() = default;

  UCFilePath m_filePath;
  UCFilePath m_ownPath;
};
