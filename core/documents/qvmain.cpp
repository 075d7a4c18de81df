/*
 * Creates, holds and ends the single QVMain object and moves its settings between memory and the
 * host's folder. Initialize ends an earlier instance, builds a new one, copies the start-up record
 * into it and reads the settings; Terminate writes them back and deletes it. The constructor
 * registers the object and the destructor clears that pointer, through which the static default
 * queries find the current locale. A path that cannot be used is left empty, and an empty path is
 * what later turns off reading, writing and the filter folder.
 */
#include "core/documents/qvmain.h"

#include <cstdio>
#include <memory>

#include "common/base/ucexception.h"
#include "common/pref/ucregkey.h"
#include "common/resource/ucstringresource.h"
#include "core/documents/qvcorelibrary.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvvectorsetting.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvdummylayermanager.h"

namespace {

// Returns the pointer by reference, so the constructor and destructor assign through the same call
// that readers use. It is null until the first QVMain is built.
QVMain *&Instance() {
  static QVMain *instance = nullptr;
  return instance;
}

// With no instance the code is 0, so the static defaults then answer as for locale 0: 9 points,
// unit 1, vertical text.
int32_t LocaleCode() {
  const QVMain *m = QVMain::GetMain();
  return m ? m->m_localeCode : 0;
}

constexpr const char *kCoreKey = "QVCore";

}  // namespace

QVMain::QVMain() {
  // Each part stays in a unique_ptr until all five exist, because a throwing constructor does not
  // run ~QVMain and raw members would leak.
  std::unique_ptr<QVWriteSettings> write(new QVWriteSettings);
  write->m_details.SetDefaultWrite(nullptr);
  std::unique_ptr<QVPrintSettings> print(new QVPrintSettings);
  print->m_details.SetDefaultPrint(nullptr);
  std::unique_ptr<QVVectorSetting> vector(new QVVectorSetting);
  std::unique_ptr<UCStringResource> table(new UCStringResource);
  std::unique_ptr<QVDummyLayerManager> dummy(new QVDummyLayerManager);
  m_writeSettings = write.release();
  m_printSettings = print.release();
  m_vectorSetting = vector.release();
  m_stringResource = table.release();
  m_dummyLayerManager = dummy.release();
  // Last step, so a constructor that throws leaves the previous pointer in place.
  Instance() = this;
}

QVMain::~QVMain() {
  delete m_writeSettings;
  m_writeSettings = nullptr;
  delete m_printSettings;
  m_printSettings = nullptr;
  delete m_vectorSetting;
  m_vectorSetting = nullptr;
  delete m_stringResource;
  m_stringResource = nullptr;
  delete m_dummyLayerManager;
  m_dummyLayerManager = nullptr;
  DeleteLayerPropertyArray(m_layerProperties);
  // An older object deleted after a newer one has registered must not unregister the newer one.
  if (Instance() == this) Instance() = nullptr;
}

QVMain *QVMain::GetMain() { return Instance(); }

void QVMain::Initialize(const QVMAININITIALIZE &init) {
  qvInitializeCoreLibrary();
  // Must come before the new object is built: its constructor takes over the pointer, and
  // Terminate would then end the new instance.
  if (Instance()) Terminate();
  std::unique_ptr<QVMain> main(new QVMain);
  main->m_productCode = init.productCode;
  main->m_reserved1 = init.reserved1;
  main->m_localeCode = init.localeCode;
  main->m_editionWord = init.editionWord;
  main->m_reserved2 = init.reserved2;
  // 0x20000000 and 0x40000000 give 8; any other word, such as 0x80000000 or 0, gives 4.
  const uint32_t order = (init.editionWord == 0x20000000u || init.editionWord == 0x40000000u) ? 8u : 4u;
  main->m_readEndianMode = order;
  main->m_writeEndianMode = order;
  main->m_fontList = init.fontList;
  if (init.textResource) {
    main->m_stringResource->AddResource(init.resourceModule, init.textResource);
  } else if (init.textFile) {
    main->m_stringResource->AddTextFile(*init.textFile);
  }
  InitLayerPropertyArray(main->m_layerProperties);
  // A folder absent at this point leaves m_settingsFolder empty, and RegSetValueA returns at once
  // for an empty path.
  if (init.settingsFolder && !init.settingsFolder->IsEmpty() && init.settingsFolder->IsExistence()) {
    main->m_settingsFolder = *init.settingsFolder;
    try {
      main->RegQueryValueA();
    } catch (const UCException &e) {
      // A settings folder whose store lies past the path limit: the library keeps its defaults and
      // stores nothing, as without a settings folder, rather than the host without its start.
      std::fprintf(stderr, "core settings: %s cannot hold them: error %d\n",
                   static_cast<const char *>(main->m_settingsFolder), static_cast<int>(e.GetErrorCode()));
      main->m_settingsFolder.Empty();
    }
    if (!main->m_settingsFolder.IsEmpty()) {
      try {
        UCFilePath filter(main->m_settingsFolder);
        filter += kCoreKey;
        filter += "Filter";
        main->m_filterSettingsFolder = filter;
        UCFilePath made;
        // Called for its effect of making the folder; the returned path is not needed.
        main->GetFilterSettingsFolder(made);
      } catch (const UCException &) {
        // Something in the folder's place, or a path too long for it: filters go without a settings
        // folder rather than the host without its start.
        main->m_filterSettingsFolder.Empty();
      }
    }
  }
  main.release();
}

void QVMain::Terminate() {
  // Owning the object here deletes it on each way out. It is still registered while the settings
  // are written; its destructor clears the pointer.
  std::unique_ptr<QVMain> main(Instance());
  if (!main) return;
  try {
    main->RegSetValueA();
  } catch (const UCException &) {
    // A settings folder that cannot take the file (too deep, a file in the way) keeps the settings
    // stored before; the program still ends.
  }
}

int QVMain::GetDefaultFontSize() {
  switch (LocaleCode()) {
    case 0:
      return 9;
    case 1:
    case 4:
      return 12;
    case 3:
      return 10;
    default:
      return 0;
  }
}

double QVMain::GetDefaultNombreFontSize() { return GetDefaultFontSize(); }

int QVMain::GetDefaultLengthUnit() { return LocaleCode() == 1 ? 3 : 1; }

bool QVMain::IsDefaultTextVertical() {
  const int32_t code = LocaleCode();
  return code == 0 || code == 4;
}

// The mode is stored as given and the other direction keeps its own: on a new object
// SetEndianMode(8, 1) returns 4 and leaves writing at 4.
uint32_t QVMain::SetEndianMode(uint32_t mode, int read) {
  uint32_t &field = read ? m_readEndianMode : m_writeEndianMode;
  const uint32_t previous = field;
  field = mode;
  return previous;
}

int QVMain::GetFilterSettingsFolder(UCFilePath &out) const {
  // Without a filter path the caller's out stays untouched.
  if (m_filterSettingsFolder.IsEmpty()) return 0;
  if (!m_filterSettingsFolder.IsFolder()) {
    // Each step is a no-op for a folder that is there; a file in the way raises 0x2001000A.
    UCFilePath step(m_settingsFolder);
    step.CreateFolder();
    step += kCoreKey;
    step.CreateFolder();
    m_filterSettingsFolder.CreateFolder();
  }
  out = m_filterSettingsFolder;
  return 1;
}

void QVMain::RegQueryValueA() {
  if (m_settingsFolder.IsEmpty() || !m_settingsFolder.IsExistence()) return;
  UCRegKey core;
  if (!core.Open(m_settingsFolder, kCoreKey, UCRegKey::kRead)) return;
  // A subkey that does not open leaves its record with the constructor's presets, and the
  // remaining records are still read.
  auto sub = [&](const char *name, auto *settings) {
    UCRegKey key;
    if (settings && key.Open(core, name, UCRegKey::kRead)) {
      settings->RegQueryValueA(key);
      key.Close();
    }
  };
  sub("OutputSetting", m_writeSettings);
  sub("PrintSetting", m_printSettings);
  sub("VectorSetting", m_vectorSetting);
  core.GetValue(m_colorSelectArea, "ColorSelectArea");
  core.Close();
}

void QVMain::RegSetValueA() {
  if (m_settingsFolder.IsEmpty() || !m_settingsFolder.IsExistence()) return;
  UCRegKey core;
  if (!core.Open(m_settingsFolder, kCoreKey, UCRegKey::kWrite)) return;
  auto sub = [&](const char *name, const auto *settings) {
    UCRegKey key;
    if (settings && key.Open(core, name, UCRegKey::kWrite)) {
      settings->RegSetValueA(key);
      key.Close();
    }
  };
  // These names and the one for the colour area must match those in RegQueryValueA, or the values
  // are not found at the next start.
  sub("OutputSetting", m_writeSettings);
  sub("PrintSetting", m_printSettings);
  sub("VectorSetting", m_vectorSetting);
  core.SetValue(m_colorSelectArea, "ColorSelectArea");
  core.Close();
}
