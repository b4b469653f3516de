// Statokinesiogram drawing (being written).
#include "zazolist.h"
