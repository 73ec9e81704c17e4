#include "table/PocketMagnet.h"

// All of it is inline; the source keeps one file per class.
