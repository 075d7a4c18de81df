// File, Print answered from outside: a menu's row chosen by the arrow keys, the print dialog's copies
// typed and its OK clicked, and the program's messages after it (a changed printer is asked about, the
// end of the job told) answered. Include it after every other header: it brings in Xlib.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/testsupport/programjourney.h"

// What the sink printer (QV_PRINT_SINK) holds: each job's PDF, a picture of each printed page and the
// copies asked of the printer.
struct QvSinkPrint {
  std::vector<std::string> pdfs;
  std::vector<std::string> pages;  // sorted
  int copies = 0;                  // of the last job read
};

inline QvSinkPrint QvReadSink(const std::string &folder) {
  QvSinkPrint out;
  std::error_code e;
  for (const auto &entry : std::filesystem::directory_iterator(folder, e)) {
    const std::string path = entry.path().string(), ext = entry.path().extension().string();
    if (ext == ".pdf") out.pdfs.push_back(path);
    if (ext == ".png") out.pages.push_back(path);
    if (ext == ".copies")
      if (FILE *c = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(c, "%d", &out.copies) != 1) out.copies = 0;
        std::fclose(c);
      }
  }
  std::sort(out.pages.begin(), out.pages.end());
  return out;
}

// The print steps on a journey of the kind given (a plain or a tone journey).
template <class Journey = QvProgramJourney>
class QvPrintJourneyOf : public Journey {
 protected:
  explicit QvPrintJourneyOf(std::string shotPrefix) : Journey(std::move(shotPrefix)) {}

  // The program started on the files knowing only the print server at the socket and its queues.
  QvXWindow StartOnPrintServer(QvProgram &program, const std::string &socket, const std::vector<std::string> &files) {
    setenv("CUPS_SERVER", socket.c_str(), 1);
    unsetenv("QV_PRINT_SINK");
    const QvXWindow f = this->StartProgram(program, files, 40000);
    unsetenv("CUPS_SERVER");
    return f;
  }

  // File, Print is the File menu's 14th row.
  static constexpr int kPrintRow = 14;

  // The menu under titleX, down `row` rows and Return: the dialog named `dialogName` it opens, or 0.
  Window ChooseMenuRow(const QvXWindow &frame, int titleX, int row, const std::string &what, const char *dialogName) {
    QvXInput &x = this->X();
    this->Screen().OpenMenu(frame, titleX, what + "_menu");
    for (int i = 0; i < row; ++i) x.Key(XK_Down);
    this->Screen().Shot(what + "_chosen");
    x.Key(XK_Return);
    const Window shown = x.AwaitByName(dialogName);
    if (shown) QvSettle(x);
    return shown;
  }

  // File, Print with the copies typed into the print dialog and OK clicked, on the printer the dialog
  // offers first; false, with the failure recorded, when the dialog did not come or stayed. The job's
  // messages are answered once they come (the first within jobWaitMs); with goBack, the first question
  // is answered by its second button (Cancel, No).
  bool PrintFromFileMenu(const QvXWindow &frame, const char *copies, int jobWaitMs = 60000, bool goBack = false) {
    return AnswerPrintDialog(ChooseMenuRow(frame, QvPageScreen::kFileTitleX, kPrintRow, "print", kPrintDialog),
                             copies, jobWaitMs, goBack);
  }

  static constexpr const char *kPrintDialog = "Print";

  // The print dialog shown: the copies typed and OK clicked, then the job's messages answered.
  bool AnswerPrintDialog(Window print, const char *copies, int jobWaitMs = 60000, bool goBack = false) {
    // The print dialog (200 x 90 dialog units): the copies and OK.
    static const QvStartupQuestion kCopies{kPrintDialog, "", 200, 90, RECT{50, 25, 80, 37}};
    static const QvStartupQuestion kOk{kPrintDialog, "OK", 200, 90, RECT{89, 69, 139, 83}};
    // The program's message boxes after printing: a question (its first of two buttons) or the notice.
    static const QvStartupQuestion kFirstOfTwo{QvProgramName(), "Yes", 0, 0, RECT{}, 0, 2};
    static const QvStartupQuestion kOnlyButton{QvProgramName(), "OK", 0, 0, RECT{}, 0, 1};
    static const QvStartupQuestion kSecondOfTwo{QvProgramName(), "Cancel", 0, 0, RECT{}, 1, 2};
    QvXInput &x = this->X();
    if (!print) {
      ADD_FAILURE() << "no print dialog";
      return false;
    }
    this->TypeInto(print, kCopies, copies);
    this->Screen().Shot("print_dialog");
    if (!QvAnswerStartupQuestion(x, QvShownQuestion{print, &kOk})) {
      ADD_FAILURE() << "the print dialog stayed";
      return false;
    }
    for (int asked = 0; asked < 3; ++asked) {
      const QvShownQuestion shown = QvAwaitStartupQuestion(x, asked ? 5000 : jobWaitMs);
      if (!shown.window) break;
      this->Screen().Shot("print_question");
      if (goBack && !asked) {
        if (!QvAnswerStartupQuestion(x, QvShownQuestion{shown.window, &kSecondOfTwo})) {
          ADD_FAILURE() << "the question stayed";
          return false;
        }
        break;
      }
      if (!QvAnswerStartupQuestion(x, QvShownQuestion{shown.window, &kFirstOfTwo}, 1500))
        QvAnswerStartupQuestion(x, QvShownQuestion{shown.window, &kOnlyButton});
    }
    this->Screen().Shot("printed");
    return true;
  }
};

using QvPrintJourney = QvPrintJourneyOf<>;
