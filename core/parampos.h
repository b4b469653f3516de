#pragma once
// Positions of the 26 parameters in a seance's named list (0 first). Readers
// index the list by these names, never by bare numbers.

namespace kelvor {

enum TParamPos : int {
    ppMeanX = 0,      // X(мм)
    ppMeanY,          // Y(мм)
    ppWeight,         // W(кг)
    ppWeightRight,    // Прав (кг)
    ppWeightLeft,     // Лев (кг)
    ppWeightDiffX,    // Dwx(кг)
    ppLoadRight,      // Прав% (%)
    ppLoadLeft,       // Лев% (%)
    ppWeightToes,     // Нск (кг)
    ppWeightHeels,    // Пят (кг)
    ppWeightDiffY,    // Dwy(кг)
    ppLoadToes,       // Нск% (%)
    ppLoadHeels,      // Пят% (%)
    ppDeviationX,     // x(мм)
    ppDeviationY,     // y(мм)
    ppDeviationR,     // (мм), both planes
    ppDeviationRatio, // s/f (ед.)
    ppAmplitudeX,     // Ax(мм)
    ppAmplitudeY,     // Ay(мм)
    ppLength,         // L(мм)
    ppLengthX,        // Lx(мм)
    ppLengthY,        // Ly(мм)
    ppDuration,       // T(с)
    ppSpeed,          // V(мм/с)
    ppSpeedX,         // Vf(мм/с)
    ppSpeedY,         // Vs(мм/с)
    ppCount           // number of parameters: 26
};

static_assert(ppCount == 26);

} // namespace kelvor
