// The usual behaviour of a file-format plug-in's object, for a format class to build on: it accepts every
// host, reports one file type, and its read and write steps do nothing until the format gives them work.
#pragma once

#include "common/path/ucfilepath.h"
#include "core/plugins/qvfpiinterface.h"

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
