// Asks for the reading set beside the selected words of a text; an empty reading takes it away.
#pragma once

#include "app/controls/ucwdialogimpl.h"
#include "common/string/ucwidestring.h"

class CWRubyDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int { kTemplate = 1130, kReading = 1000 };
  // The longest reading the field takes, in characters.
  static constexpr int kMaxReading = 255;

  explicit CWRubyDlg(const UCWideString &reading);
  int GetTemplateID() override { return kTemplate; }
  int DataToControls() override;
  int ControlsToData() override;

  const UCWideString &GetReading() const { return m_reading; }

 private:
  UCWideString m_reading;
};
