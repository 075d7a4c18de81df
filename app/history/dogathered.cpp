#include "app/history/doitem.h"

class QVLayer;

CDoItem *DoRecordGathered(CPageDocHandler *, QVLayer *, const UCRect &, int) { return nullptr; }
