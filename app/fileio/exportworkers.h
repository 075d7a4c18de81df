// The count of export and print workers running in the process. The workers raise and lower it from
// their own threads; the page views only read it and render nothing while it is above zero.
#pragma once

#include <atomic>

std::atomic<int> &ExportWorkerCount();
inline void RaiseExportWorkers() { ExportWorkerCount().fetch_add(1); }
inline void LowerExportWorkers() { ExportWorkerCount().fetch_sub(1); }
inline int GetExportWorkerCount() { return ExportWorkerCount().load(); }

// Held by a worker for the span of its job, so that a failing job lowers the count too.
class CExportWorkerScope {
 public:
  CExportWorkerScope() { RaiseExportWorkers(); }
  ~CExportWorkerScope() { LowerExportWorkers(); }
  CExportWorkerScope(const CExportWorkerScope &) = delete;
  CExportWorkerScope &operator=(const CExportWorkerScope &) = delete;
};
