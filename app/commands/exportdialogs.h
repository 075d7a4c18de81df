// The export dialogs in their least form: the noncom delivery dialog, carrying the options and write
// settings it is given and remembering them in the settings store, and the export dialog, whose worker
// writes each page through the file-format plug-in of the job's format.
#pragma once

#include <cstdint>

#include "app/commands/exportinfo.h"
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
  void GetResult(QVWriteSettings &settings, NONCOMEXPORT_INFO &options) const {
    settings = m_settings;
    options = m_options;
  }

  QVWriteSettings m_settings;
  NONCOMEXPORT_INFO m_options;
  int m_firstPage;
  int m_lastPage;
};

class CWFileExportDlg {
 public:
  CWFileExportDlg(CStoryDocHandler *story, CPageView *view, const QVWriteSettings &settings,
                  const EXPORTFILE_INFO &job)
      : m_story(story), m_view(view), m_settings(settings), m_job(job) {}
  // Print mode: the pages first to last into the printer's open document, with the copies the print
  // dialog asked for (made by the driver when it answered with a device mode).
  CWFileExportDlg(CStoryDocHandler *story, CPageView *view, const QVPrintSettings &settings, HDC printer, int first,
                  int last, int copies = 1, int hasDeviceMode = 0)
      : m_story(story), m_view(view), m_printSettings(settings), m_printer(printer), m_copies(copies),
        m_hasDeviceMode(hasDeviceMode) {
    m_job.fromPage = first;
    m_job.toPage = last;
  }
  // Writes (or prints) the job's pages; 1 when every page was done. Errors are raised.
  int DoModal();
  int IsCompleted() const { return m_completed; }

 private:
  CStoryDocHandler *m_story;
  CPageView *m_view;
  QVWriteSettings m_settings;
  EXPORTFILE_INFO m_job;
  QVPrintSettings m_printSettings;
  HDC m_printer = nullptr;
  int m_copies = 1;
  int m_hasDeviceMode = 0;
  int m_completed = 0;
};
