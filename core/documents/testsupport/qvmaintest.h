// An instance of the core library for one test: defaults, the core text table of the resource library,
// and an optional settings folder; ended (settings written) when the test leaves its scope.
#pragma once

#include "core/documents/qvmain.h"

class QVTestMain {
 public:
  explicit QVTestMain(UCFilePath *settings = nullptr, uint32_t edition = QVMAIN_EDITION_DEFAULT, int32_t locale = 0) {
    QVMAININITIALIZE init{};
    init.productCode = 0x51565444;  // 'QVTD'
    init.localeCode = locale;
    init.editionWord = edition;
    init.settingsFolder = settings;
    init.resourceModule = qvResGetModule();
    init.textResource = qvResFind(init.resourceModule, qvResIntResource(2), QVRES_TYPE_TEXT);
    QVMain::Initialize(init);
  }
  ~QVTestMain() { QVMain::Terminate(); }
  QVTestMain(const QVTestMain &) = delete;
  QVTestMain &operator=(const QVTestMain &) = delete;
  QVMain *operator->() const { return QVMain::GetMain(); }
};
