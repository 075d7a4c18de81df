#include "core/documents/qvpagedocument.h"

#include <cmath>

#include "core/documents/qvmain.h"

namespace {
uint32_t ProductCode() {
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}
}  // namespace

QVPageDocument::QVPageDocument() : QVDocument(ProductCode(), QVPAGE_FILE_TYPE, 0x500) {}

QVPageDocument::~QVPageDocument() = default;

double QVPageDocument::RevisionResolution(double resolution) const {
  const double own[] = {m_pageInfo.GetBaseResolution(), m_pageInfo.GetLowResolution(),
                        m_pageInfo.GetLowerResolution(), m_pageInfo.GetLowestResolution()};
  double best = own[0];
  for (double r : own) {
    if (r == resolution) return r;
    if (std::fabs(r - resolution) < std::fabs(best - resolution)) best = r;
  }
  return best;
}
