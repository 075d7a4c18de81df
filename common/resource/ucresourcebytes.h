// The bytes of a module's resources by type and id. Modules register what they carry when they start;
// FindResource-style lookups answer a handle that AddResource-style readers turn back into bytes.
#pragma once

#include "platform/ulw/ulwtypes.h"

QV_DECLARE_HANDLE(HRSRC);

// The bytes are not copied: they must outlive the registration (static data, normally). A second
// registration of the same module, type and id replaces the first.
HRSRC ucRegisterResourceBytes(HMODULE module, const char *type, UINT id, const void *data, DWORD size);
void ucUnregisterResourceBytes(HMODULE module);
// Null when the module has no such resource.
HRSRC ucFindResourceBytes(HMODULE module, UINT id, const char *type);
// The bytes and their count; null for a null or unknown handle.
const void *ucGetResourceBytes(HRSRC resource, DWORD *size);
