#include "balls/LunkaMag.h"

// All of it is inline; the source keeps one file per class.
