/*
 * Keeps the write settings of an image export as a command record and stores the last printer's
 * paper in the settings folder. Both readers work on temporaries and hand values over only once
 * everything has been read and checked, so a failed read leaves the caller's values alone.
 */
#include "app/commands/exportdata.h"

#include "app/commands/commandtext.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "platform/win/wingdi.h"

namespace {

constexpr const char *kPaperKey = "Data\\PrintPaperSetting";

}  // namespace

CCommandFileExportData::CCommandFileExportData() {
  QVMain *main = QVMain::GetMain();
  // Without a main object or write settings, the member keeps its own defaults.
  if (main && main->m_writeSettings) settings = *main->m_writeSettings;
}

// An index outside 0 to 2 leaves the text as it was.
void CCommandFileExportData::GetText(UCString &text, int32_t index) const {
  if (index == 0)
    FormatRealText(text, 7004, settings.m_dstResolution);
  else if (index == 1)
    FormatRealText(text, 7039, settings.m_zoom);
  else if (index == 2)
    text = "...";
}

// A record of another type is ignored without an error.
void CCommandFileExportData::CopyFrom(const CCommandDataBase &other) {
  if (const auto *o = dynamic_cast<const CCommandFileExportData *>(&other)) settings = o->settings;
}

void CCommandFileExportData::Serialize(UCArchive &ar) {
  if (ar.IsSaving()) {
    CCommandDataBase::Serialize(ar);
    settings.WriteForSettings(ar);
    FinishSerialize(ar);
    return;
  }
  // Reading fills a scratch record, so an exception on damaged data leaves this one unchanged.
  CCommandFileExportData read;
  read.CopyFrom(*this);
  qvReadStoredForm([&] {
    read.CCommandDataBase::Serialize(ar);
    const uint64_t end = static_cast<uint64_t>(ar.GetPosition()) + read.sectionSize;
    if (end > ar.GetLength()) ucThrowError(UC_ERR_FILE_FORMAT);
    read.settings.ReadForSettings(ar);
    if (ar.GetPosition() > end) ucThrowError(UC_ERR_FILE_FORMAT);
    // Bytes left over in the section are skipped, so the archive stands at the section's end
    // whatever the settings reader consumed.
    if (ar.GetPosition() < end) ar.Seek(static_cast<int32_t>(end), 0);
  });
  settings = read.settings;
}

// ---- paper ------------------------------------------------------------------------------------------

int LoadPrintPaperSettings(int32_t &width, int32_t &height, double &resolution, UCString &printer) {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kPaperKey, UCRegKey::kRead)) return 0;
  int32_t w = 0, h = 0;
  double r = 0;
  UCString name;
  if (!reg.GetValue(w, "PrintPaperWidth") || !reg.GetValue(h, "PrintPaperHeight") ||
      !reg.GetValue(r, "PrintPaperResolution") || !reg.GetValue(name, "PrintPrinterName"))
    return 0;
  // Written as !(r > 0) so that a NaN resolution is refused too.
  if (w <= 0 || h <= 0 || !(r > 0)) return 0;
  width = w;
  height = h;
  resolution = r;
  printer = name;
  return 1;
}

void SavePrintPaperSettings(int32_t width, int32_t height, double resolution, const UCString &printer) {
  const UCFilePath *root = GetAppSettingsFolder();
  // With no settings folder, nothing is saved and the caller is not told.
  if (!root) return;
  UCRegKey reg;
  if (!reg.Open(*root, kPaperKey, UCRegKey::kWrite)) return;
  reg.SetValue(width, "PrintPaperWidth");
  reg.SetValue(height, "PrintPaperHeight");
  reg.SetValue(resolution, "PrintPaperResolution");
  reg.SetValue(printer.GetStr(), "PrintPrinterName");
  reg.Close();
}

// Clearing the word makes a second call on it harmless.
void DeleteOwnedDC(HDC *dc) {
  if (!dc || !*dc) return;
  DeleteDC(*dc);
  *dc = nullptr;
}
