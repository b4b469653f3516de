#include "settings.h"

namespace kelvor {

int HalfFieldX = 200;
int HalfFieldY = 200;
bool CountFootLength = true;
bool ClipCoords = true;
int LineA = 25;
int NormalizeZero = 1;
QString ProcFileExt = QStringLiteral("std");

void ResetMeasurementSettings()
{
    HalfFieldX = 200;
    HalfFieldY = 200;
    CountFootLength = true;
    ClipCoords = true;
    LineA = 25;
    NormalizeZero = 1;
    ProcFileExt = QStringLiteral("std");
}

} // namespace kelvor
