/*
 * Holds plug-in modules and moves their settings blocks to and from an archive. Modules are
 * deleted with the manager.
 */
#include "core/layers/qvlpimodule.h"

#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/memory/uchandle.h"
#include "core/layers/qvstoredsection.h"

int QVLPIModule::Serialize(UCArchive &ar, UCHandle &settings) {
  try {
    if (!ar.IsLoading()) {
      if (settings.IsValid() && settings.GetMemSize() > 0) ar.Write(settings.GetHandle(), settings.GetMemSize());
      return 1;
    }
    std::vector<uint8_t> bytes;
    qvReadSectionRest(ar, bytes);
    const auto n = static_cast<DWORD>(bytes.size());
    if (n == 0) {
      settings.Free();
      return 1;
    }
    // Filled completely before the assignment, so an exception in Alloc or Copy leaves the
    // caller's block as it was.
    UCHandle block;
    block.Alloc(n);
    block.Copy(bytes.data(), n);
    settings = block;
    return 1;
  } catch (const UCException &) {
    return 0;
  }
}

void QVLPIManager::AddModule(QVLPIModule *module) { m_modules.push_back(module); }

QVLPIManager::~QVLPIManager() {
  for (QVLPIModule *m : m_modules) delete m;
}

// The first added module wins when two share an id.
QVLPIModule *QVLPIManager::GetLPIModule(int32_t id, int) const {
  for (QVLPIModule *m : m_modules)
    if (m->GetID() == id) return m;
  return nullptr;
}
