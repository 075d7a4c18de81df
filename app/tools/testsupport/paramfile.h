// Parameter files in a folder of the test's own: written by a block or by hand, and read back.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/tools/toolparam.h"
#include "common/fileop/ucfileop.h"
#include "common/pref/ucpreferencefile.h"

struct ParamFolder {
  std::string dir = "/tmp/qv_paramfile_test_" + std::to_string(getpid());
  int next = 0;
  ParamFolder() { UCFileOperation::CreateFolder2(dir.c_str()); }
  ~ParamFolder() {
    const std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  UCFilePath NewFile() { return UCFilePath((dir + "/p" + std::to_string(next++) + ".pff").c_str()); }

  UCFilePath Write(const std::function<void(UCPreferenceFile &)> &fill) {
    const UCFilePath path = NewFile();
    UCPreferenceFile f;
    EXPECT_TRUE(f.OpenPreferenceFile(1, path));
    f.SetPreferenceFile("Marker", int32_t{1});  // an empty write leaves no file to read
    fill(f);
    return path;
  }
  UCFilePath Write(CToolParam &param) {
    return Write([&](UCPreferenceFile &f) { param.WriteValues(f); });
  }
  void Read(const UCFilePath &path, CToolParam &param) {
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(0, path));
    param.ReadValues(f);
  }
};
