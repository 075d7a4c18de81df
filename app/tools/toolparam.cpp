#include "app/tools/toolparam.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "platform/ulw/ulfile.h"

void GetFileCreationTime(UCTime &out, const UCFilePath &path) {
  std::string native;
  struct statx st {};
  if (ulPathToNative(path, native) && statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME | STATX_MTIME, &st) == 0) {
    // File systems without a birth time give the last write instead.
    const bool born = (st.stx_mask & STATX_BTIME) != 0;
    out = static_cast<LONG>(born ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec);
    return;
  }
  out.GetTime();
}

UCVOffscreen *MakeToolPreview(const TOOLPREVIEWREQUEST &, CToolParam *, int) { return nullptr; }
