/*
 * Sets up a page document with the main object's product code, or 0 without a main object.
 */
#include "core/layers/qvpagedocument.h"

#include "core/documents/qvmain.h"

namespace {
uint32_t ProductCode() {
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}
}  // namespace

QVPageDocument::QVPageDocument() : QVDocument(ProductCode(), QVPAGE_FILE_TYPE, 0x500) {}

QVPageDocument::~QVPageDocument() = default;
