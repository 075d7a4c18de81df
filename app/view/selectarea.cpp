#include "app/view/selectarea.h"

CSelectArea::~CSelectArea() = default;
