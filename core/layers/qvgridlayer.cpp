/*
 * Registers the grid layer's maker under its kind during static initialisation, and fills in a new
 * grid's measurements and name in one call.
 */
#include "core/layers/qvgridlayer.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_GRID, qvMakeLayer<QVGridLayer>);
}  // namespace

void QVGridLayer::Create(const UCLength &originX, const UCLength &originY, const UCLength &spacing, int divisions,
                         UCString name) {
  m_originX = originX;
  m_originY = originY;
  m_spacing = spacing;
  m_divisions = divisions;
  SetName(name.GetStr());
}
