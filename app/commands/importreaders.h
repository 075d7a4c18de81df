// What the import commands read through: the Photoshop import through a plug-in, and the image import
// dialog listing what the plug-ins read. Image files are read by CFPIImageReader.
#pragma once

#include <cstdint>

#include "app/dialogs/fpidialog.h"
#include "app/fileio/fpiimagereader.h"
#include "app/fileio/psdfile.h"
#include "common/path/ucfilepath.h"

class CPageView;
class QVFPIModule;
class UCVOffscreen;
struct READFILE_INFO;

// Reads the file's composite image, through the plug-in that claims the file, into the view's page as
// a new layer: placed interactively when readImage is 1 (the call waits until the placement ends),
// else at once where it lies. 1 done, 2 the placement was cancelled, 3 failed (after the alert).
int32_t ImportPsdFile(CPSDFile &reader, int32_t readImage, CPageView *view, const UCFilePath &path);

