/*
 * Holds the one process-wide counter, created at zero on first call.
 */
#include "app/fileio/exportworkers.h"

std::atomic<int> &ExportWorkerCount() {
  static std::atomic<int> count{0};
  return count;
}
