#pragma once
// A procedure of long seances made at benchmark time through the core API
// (a 12,000 s file is 35 MB per seance: never kept in the repository).
#include "core/procedure.h"
#include "core/zazolist.h"

#include <QString>
#include <cmath>
#include <random>

namespace kelvor::bench {

// Body sway at 100 reports a second: a centre of pressure pulled back towards
// a balance point, a few tenths of a millimetre per report, and now and then
// a step (a sharp peak the stabilogram must not lose).
inline void FillSeance(TZazoList* z, int ASamples, unsigned ASeed)
{
    std::mt19937 rng(ASeed);
    std::normal_distribution<double> noise(0.0, 1.0);
    double x = 0, y = 0, vx = 0, vy = 0;
    const TDateTime start = z->StartTime();
    for (int i = 0; i < ASamples; ++i) {
        vx = 0.95 * vx - 0.002 * x + 100 * noise(rng);
        vy = 0.95 * vy - 0.002 * y + 100 * noise(rng);
        x += vx;
        y += vy;
        const bool step = rng() % 20000 == 0;
        z->AddStamped(70000 + static_cast<int>(rng() % 500),
                      static_cast<qint32>(x) + (step ? 25000 : 0), static_cast<qint32>(y),
                      start + i * 10.0 / MSecsPerDay);
    }
    z->SetTimeInterval(ASamples / 100);
    z->SetCurrInterval(ASamples / 100);
}

// ASeances seances of ASeconds each at 100 Hz, saved as AFileName.
inline bool MakeLongProcedure(const QString& AFileName, int ASeances, int ASeconds)
{
    TZazoProcedure proc;
    proc.SetDoctorFIO(QStringLiteral("Врач В.В."));
    proc.SetPacientFIO(QStringLiteral("Пациент П.П."));
    proc.SetFootLength(260);
    const TDateTime day = 46000; // a fixed day, so every run writes the same file
    proc.SetProcDate(day + 0.4);
    for (int s = 0; s < ASeances; ++s) {
        TZazoList* z = proc.Add(day + 0.4 + s * (ASeconds + 60) / 86400.0, s % 2 == 0,
                                s % 2 ? sftEuro : sftUSA, ASeconds);
        FillSeance(z, ASeconds * 100, 1000 + s);
    }
    return proc.SaveToFile(AFileName);
}

} // namespace kelvor::bench
