#pragma once
// Process-wide measurement settings, edited on the device panel; LineA and
// NormalizeZero are also kept in the settings file.
#include <QString>

namespace kelvor {

enum TStandFeetType : unsigned char { sftUSA = 0, sftEuro = 1 };

extern int HalfFieldX;       // mm, half-width of the measuring field
extern int HalfFieldY;       // mm, always set together with HalfFieldX
extern bool CountFootLength; // draw the feet outline to the foot length
extern bool ClipCoords;      // coordinate correction for new procedures and recordings
extern int LineA;            // mm above the lower edge of the field
extern int NormalizeZero;    // non-zero: Y relative to the nominal zero line
extern QString ProcFileExt;  // extension of procedure files

// Restores the defaults (tests start from them).
void ResetMeasurementSettings();

} // namespace kelvor
