// The record of an image export (its write settings) and the printer's remembered paper.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "common/string/ucstring.h"
#include "core/documents/qvwritesettings.h"
#include "platform/win/windows.h"

class CCommandFileExportData : public CCommandDataBase {
 public:
  // Starts from the core library's current write settings.
  CCommandFileExportData();
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return 3; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  QVWriteSettings settings;
};

// Paper of the last printer used: printable size in printer pixels, dots per inch, device name. 1 when
// all four are stored and the numbers are above 0.
int LoadPrintPaperSettings(int32_t &width, int32_t &height, double &resolution, UCString &printer);
void SavePrintPaperSettings(int32_t width, int32_t height, double resolution, const UCString &printer);
// Deletes the device context in the word, if any, and clears the word.
void DeleteOwnedDC(HDC *dc);
