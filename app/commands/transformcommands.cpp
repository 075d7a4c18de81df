/*
 * Starts a transform in the mode a command was built with, mirrors it if the command is a flip,
 * and hands back what the wait answers. The concrete classes add no behaviour: they differ in the
 * mode, flip and command code they pass to or set on the shared base.
 */
#include "app/commands/transformcommands.h"

#include "app/view/pageeditview.h"
#include "app/view/transform.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"

CCommandTransformBase::CCommandTransformBase(int32_t i, int32_t m, int32_t f) : CCommandBase(i), mode(m), flip(f) {}

int32_t CCommandTransformBase::GetState(const COMMAND_CONTEXT *context) {
  return context && context->pageWindow ? APPCMD_ENABLED : APPCMD_DISABLED;
}

// Fails without a window, a handler or a started transform; otherwise the answer is that of
// WaitTransform.
int32_t CCommandTransformBase::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *window = context ? context->pageWindow : nullptr;
  CPageDocHandler *handler = window ? window->GetPageDocHandler() : nullptr;
  if (!handler) return COMMAND_FAILED;
  // A transform already running is taken over as it stands.
  if (!handler->StartTransform(window->GetPageView(), mode, 1, 1, 0, nullptr, 1, nullptr, nullptr))
    return COMMAND_FAILED;
  if (CTransform *transform = handler->GetTransform()) {
    // The mirroring has to come before the wait, which returns only when the transform is over or
    // the wait is broken off.
    if (flip == 1) transform->FlipHorizontal();
    if (flip == 2) transform->FlipVertical();
  }
  return handler->WaitTransform();
}

// commandCode is inherited from further up, so it is assigned in the body, not in the initialiser
// list.
CCommandTransformZoom::CCommandTransformZoom(int32_t i) : CCommandTransformBase(i, TRANSFORM_MODE_SCALE) { commandCode = 301; }
CCommandTransformRotate::CCommandTransformRotate(int32_t i) : CCommandTransformBase(i, TRANSFORM_MODE_ROTATE) {
  commandCode = 302;
}
CCommandTransformFree::CCommandTransformFree(int32_t i) : CCommandTransformBase(i, TRANSFORM_MODE_FREE) { commandCode = 304; }
CCommandTransformShear::CCommandTransformShear(int32_t i) : CCommandTransformBase(i, TRANSFORM_MODE_SHEAR) {
  commandCode = 303;
}
CCommandTransformPerspective::CCommandTransformPerspective(int32_t i)
    : CCommandTransformBase(i, TRANSFORM_MODE_PERSPECTIVE) {
  commandCode = 305;
}
CCommandTransformInvertHorizontal::CCommandTransformInvertHorizontal(int32_t i)
    : CCommandTransformBase(i, TRANSFORM_MODE_FREE, 1) {
  commandCode = 306;
}
CCommandTransformInvertVertical::CCommandTransformInvertVertical(int32_t i)
    : CCommandTransformBase(i, TRANSFORM_MODE_FREE, 2) {
  commandCode = 307;
}
