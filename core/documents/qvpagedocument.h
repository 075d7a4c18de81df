// The page a layer belongs to, as far as its layers ask about it: the page geometry and the page's
// layer list.
#pragma once

#include "core/documents/qvdocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayerarray.h"

inline constexpr uint32_t QVPAGE_FILE_TYPE = 0x51565047u;  // 'QVPG'

class QVPageDocument : public QVDocument {
 public:
  QVPageDocument();
  ~QVPageDocument() override;

  QVPageInfo *GetPageInfo() { return &m_pageInfo; }
  QVLayerArray *GetLayerArray() { return &m_layers; }
  double GetBaseResolution() const { return m_pageInfo.GetBaseResolution(); }
  double GetOffsetResolution() const { return m_pageInfo.GetOffsetResolution(); }
  // The resolution itself when it is one of the page's four (base, low, lower, lowest), else the
  // nearest of them, a tie going to the earlier.
  double RevisionResolution(double resolution) const;

 private:
  QVPageInfo m_pageInfo;
  QVLayerArray m_layers;
};
