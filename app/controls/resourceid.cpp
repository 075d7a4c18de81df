#include "app/controls/resourceid.h"

#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"

HINSTANCE CResourceID::GetModuleHandle() const {
  return m_fromResLib ? qvResGetModuleHandle("qvwRes") : ucwGetInstanceHandle();
}

int CCursor::Load(const CResourceID &id) {
  if (id.IsSystem())
    LoadCursorA(const_cast<char *>(id.GetName()));
  else
    LoadCursorA(id.GetModuleHandle(), id.GetID());
  return IsValid();
}
