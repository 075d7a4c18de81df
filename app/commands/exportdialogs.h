// The noncom delivery dialog in its least form, carrying the options and write settings it is given and
// remembering them in the settings store; the export progress dialog that runs the jobs comes with it.
#pragma once

#include <cstdint>

#include "app/commands/exportinfo.h"
#include "app/dialogs/fileexportdlg.h"
#include "app/dialogs/storydialogs.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "platform/win/windows.h"

class CPageView;
class CStoryDocHandler;
class QVOutputDetails;

class CWOutputNCPDlg : public CWStoryDialogBase {
 public:
  CWOutputNCPDlg(const QVWriteSettings &settings, const NONCOMEXPORT_INFO &options, int firstPage, int lastPage)
      : m_settings(settings), m_options(options), m_firstPage(firstPage), m_lastPage(lastPage) {}
  int GetTemplateID() override { return 2490; }
  // The options and the output details from the section "WriteSettingsNCP" below "Data"; missing
  // values keep theirs.
  static void Load(NONCOMEXPORT_INFO &options, QVOutputDetails &details);
  static void Save(const NONCOMEXPORT_INFO &options, const QVOutputDetails &details);
  // The settings export at the mono resolution, fitted into the paper's size.
  void GetResult(QVWriteSettings &settings, NONCOMEXPORT_INFO &options) const;

  QVWriteSettings m_settings;
  NONCOMEXPORT_INFO m_options;
  int m_firstPage;
  int m_lastPage;
};

