// Filter plug-ins as the layers see them: a module with its id and flags, owned by the plug-in
// manager, and the manager that finds a module by id. Until the plug-in host loads real modules, a
// module keeps the settings block it is handed as bytes.
#pragma once

#include <cstdint>
#include <vector>

class UCArchive;
class UCHandle;

inline constexpr uint32_t QVLPI_HAS_SETTINGS = 0x1;

class QVLPIModule {
 public:
  QVLPIModule(int32_t id, uint32_t flags) : m_id(id), m_flags(flags) {}
  virtual ~QVLPIModule() = default;

  int32_t GetID() const { return m_id; }
  uint32_t GetFlags() const { return m_flags; }
  int CarriesSettings() const { return (m_flags & QVLPI_HAS_SETTINGS) != 0; }
  // Reads the settings into the block (the rest of the archive's section) or writes the block;
  // 0 on failure, the block then unchanged.
  virtual int Serialize(UCArchive &ar, UCHandle &settings);

 private:
  int32_t m_id;
  uint32_t m_flags;
};

class QVLPIManager {
 public:
  // The manager owns the modules it is given.
  void AddModule(QVLPIModule *module);
  ~QVLPIManager();
  // The module of the id, or null; the kind of lookup is the plug-in host's.
  QVLPIModule *GetLPIModule(int32_t id, int kind) const;

 private:
  std::vector<QVLPIModule *> m_modules;
};
