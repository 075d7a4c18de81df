// The image export dialogs in their least form: the settings-only base, used alone when a recorded
// export step is edited, and the export dialog proper, which also carries the file part of the job
// (base name, folder, format and pages). Both run under the modal loop over the live page.
#pragma once

#include <cstdint>

#include "app/commands/exportinfo.h"
#include "app/dialogs/modalloopdlg.h"
#include "core/documents/qvwritesettings.h"

class CPageView;

class CWOutputPictureBaseDlg : public CWModalLoopDlg {
 public:
  CWOutputPictureBaseDlg();
  int GetTemplateID() override { return 406; }
  // Mode 1: editing a recorded step.
  void SetData(const QVWriteSettings &settings, CPageView *view, int32_t mode);
  const QVWriteSettings &GetSettings() const { return m_settings; }

 protected:
  QVWriteSettings m_settings;
  QVWriteSettings m_initial;
  CPageView *m_view = nullptr;
  int32_t m_mode = 0;
  int32_t m_preview = 0;
};

// Controls of the file part: base name, output folder and format.
enum : int { QV_OUTPUT_BASENAME = 1650, QV_OUTPUT_FOLDER = 1651, QV_OUTPUT_FORMAT = 1652 };

class CWOutputPictureDlg : public CWOutputPictureBaseDlg {
 public:
  // Load flag 1: the values of the last confirmed export come in over those handed in.
  CWOutputPictureDlg(const QVWriteSettings &settings, const EXPORTFILE_INFO &job, CPageView *view, int32_t mode,
                     int32_t load);
  int GetTemplateID() override { return 477; }
  int DataToControls() override;
  int ControlsToData() override;
  void SetData(const QVWriteSettings &settings, const EXPORTFILE_INFO &job, CPageView *view, int32_t mode);
  // After OK: the settings and the file part of the job into the caller's records.
  void GetResult(QVWriteSettings &settings, EXPORTFILE_INFO &job) const;
  // The section "WriteSettingsForDlg" below "Data"; missing values keep theirs.
  void LoadSettings();
  void SaveSettings() const;

  EXPORTFILE_INFO m_job;
};
