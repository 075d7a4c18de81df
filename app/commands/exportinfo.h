// The export job record the output dialogs and the export worker exchange, and the options of the
// noncom delivery set.
#pragma once

#include <cstdint>

#include "common/length/uclength.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

struct EXPORTFILE_INFO {
  UCString baseName;
  UCFilePath outputFolder;
  // 1 exports firstPage to lastPage, 0 fromPage to toPage; page numbers from 1.
  int32_t allPages = 0;
  int32_t fromPage = 0;
  int32_t toPage = 0;
  int32_t firstPage = 0;
  int32_t lastPage = 0;
  // "PDF" makes the story create all its page files first.
  UCString formatName;
  int32_t openFolderFlag = 0;
  int32_t optionFlag = 0;
  int32_t reservedFlag = 0;
  int32_t isNoncom = 0;
  int32_t ncpColorMode = 0;
  UCLength ncpDitch;
  int32_t ncpOutputTombow = 0;
  double ncpMonoResolution = 0;
  double ncpColorResolution = 0;
  int32_t extraWords[3] = {0, 0, 0};
  // The worker's own.
  UCString workerTexts[4];
  UCFilePath workerPath;
};

struct NONCOMEXPORT_INFO {
  NONCOMEXPORT_INFO() : ditch(5, 2, 600) {}
  int32_t sampleMode = 2;
  UCString comment;
  int32_t checkOther = 1;
  UCString baseFileName;
  // The image folder; it ends with the base name once the dialog is confirmed.
  UCFilePath selectFolder;
  UCString fileType = "TIF";
  uint32_t colorMode = 3;
  UCLength ditch;
  int32_t outputTombow = 0;
  double monoResolution = 600.0;
  double colorResolution = 300.0;
  int32_t extraWords[3] = {0, 1, 3};
};
