// Names read from containers and zip archives decide where files are written, so they are checked
// before they reach the file system.
#pragma once

// Non-zero when name may be joined below a target folder: not empty, not absolute, no ".." component,
// no ':' and no '\' (CP932-aware, so a trail byte 0x5C is part of its character). With folders, '/'
// separates folder names (empty components are allowed); without, the name is one component.
int ucIsSafeEntryName(const char *name, int folders);
