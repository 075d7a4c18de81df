#include "common/fileop/uctrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "platform/ulw/ulerror.h"

namespace {

DWORD LastError() { return errno ? ulErrnoToError(errno) : static_cast<DWORD>(ERROR_ACCESS_DENIED); }

}  // namespace

DWORD ucMoveToTrash(const std::string &nativePath) {
  // Qt cannot make the user's data folder itself, and without a trash there it puts the item below the
  // current folder and reports success.
  const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
  errno = 0;
  if (!QDir().mkpath(trash + "/files") || !QDir().mkpath(trash + "/info")) return LastError();
  QFile item(QFileInfo(QFile::decodeName(nativePath.c_str())).absoluteFilePath());
  errno = 0;
  return item.moveToTrash() ? 0 : LastError();
}
