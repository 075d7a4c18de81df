/*
 * Moves the noncom delivery options between the dialog's copies, the registry and the export. Load
 * and Save mirror each other through one key below the settings folder, value name by value name,
 * and pass the same open key to the output details. Without a settings folder or an open key they
 * return silently, so after such a Load the caller's values stand. GetResult derives the write
 * settings from the stored options.
 */
#include "app/commands/exportdialogs.h"

#include "app/shell/baseapp.h"
#include "common/pref/ucregkey.h"

namespace {

constexpr const char *kNoncomKey = "Data\\WriteSettingsNCP";

// Paper kinds 0 to 3, millimetres; kind 4 is the person's own size.
constexpr double kPaperSizes[4][2] = {{257, 364}, {210, 297}, {182, 257}, {148, 210}};

}  // namespace

void CWOutputNCPDlg::GetResult(QVWriteSettings &settings, NONCOMEXPORT_INFO &options) const {
  settings = m_settings;
  options = m_options;
  settings.m_dstResolution = options.monoResolution;
  settings.m_sizeBase = 2;
  // The default sampleMode 2 picks 182 by 257 mm. A value outside 0 to 3, such as 4 for the
  // person's own size, would index past the table, so the destination size from m_settings stays.
  if (options.sampleMode >= 0 && options.sampleMode < 4) {
    settings.m_dstWidth = UCLength(kPaperSizes[options.sampleMode][0], 2, options.monoResolution);
    settings.m_dstHeight = UCLength(kPaperSizes[options.sampleMode][1], 2, options.monoResolution);
  }
}

void CWOutputNCPDlg::Load(NONCOMEXPORT_INFO &o, QVOutputDetails &details) {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kNoncomKey, UCRegKey::kRead)) return;
  reg.GetValue(o.sampleMode, "WriteNCPSettingsSample");
  reg.GetValue(o.checkOther, "WriteNCPSettingsCheckOther");
  reg.GetValue(o.baseFileName, "WriteNCPSettingsBaseFileName");
  reg.GetValue(o.selectFolder, "WriteNCPSettingsSelectFolder");
  reg.GetValue(o.fileType, "WriteNCPSettingsFileType");
  reg.GetValue(o.colorMode, "WriteNCPSettingsColorMode");
  reg.GetValue(o.ditch, "WriteNCPSettingsDstDitch");
  reg.GetValue(o.outputTombow, "WriteNCPSettingsOutputTombow");
  reg.GetValue(o.monoResolution, "WriteNCPSettingsMonoResolution");
  reg.GetValue(o.colorResolution, "WriteNCPSettingsColorResolution");
  details.RegQueryValueA(reg);
}

void CWOutputNCPDlg::Save(const NONCOMEXPORT_INFO &o, const QVOutputDetails &details) {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kNoncomKey, UCRegKey::kWrite)) return;
  reg.SetValue(o.sampleMode, "WriteNCPSettingsSample");
  reg.SetValue(o.checkOther, "WriteNCPSettingsCheckOther");
  reg.SetValue(o.baseFileName.GetStr(), "WriteNCPSettingsBaseFileName");
  reg.SetValue(o.selectFolder, "WriteNCPSettingsSelectFolder");
  reg.SetValue(o.fileType.GetStr(), "WriteNCPSettingsFileType");
  reg.SetValue(o.colorMode, "WriteNCPSettingsColorMode");
  reg.SetValue(o.ditch, "WriteNCPSettingsDstDitch");
  reg.SetValue(o.outputTombow, "WriteNCPSettingsOutputTombow");
  reg.SetValue(o.monoResolution, "WriteNCPSettingsMonoResolution");
  reg.SetValue(o.colorResolution, "WriteNCPSettingsColorResolution");
  // The details write into the key opened above, so this has to come before Close.
  details.RegSetValueA(reg);
  reg.Close();
}
