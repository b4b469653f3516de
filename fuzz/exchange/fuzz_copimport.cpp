// Centre-of-pressure files of other systems: the reader either refuses a
// file with its error or returns samples that are finite, in time order and
// plausible, which a seance then takes through the platform's acceptance.
// The first byte picks the format, the unit, the rate and the correction.
#include "core/zazolist.h"
#include "exchange/copimport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t pick = data[0];
    kelvor::TCopOptions o;
    o.Format = static_cast<kelvor::TCopFormat>(pick % 3);
    o.Unit = static_cast<kelvor::TCopUnit>((pick / 3) % 4);
    o.Rate = (pick / 12) % 2 ? 100 : 0;
    const QByteArray text(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
    kelvor::TCopRecording r;
    try {
        r = kelvor::ReadCopRecording(text, QStringLiteral("fuzz"), o);
    } catch (const kelvor::ECopImportError&) {
        return 0;
    }
    if (r.Samples.empty() || r.Skipped < 0 || (r.Skipped > 0) != (r.FirstSkippedLine > 0))
        std::abort();
    double last = 0;
    for (const kelvor::TCopSample& s : r.Samples) {
        if (!std::isfinite(s.T) || !std::isfinite(s.X) || !std::isfinite(s.Y) ||
            !std::isfinite(s.W) || s.T < last || s.W < 0 ||
            std::fabs(s.X) > kelvor::CopMaxOffsetMm || std::fabs(s.Y) > kelvor::CopMaxOffsetMm)
            std::abort();
        last = s.T;
    }
    if (r.Samples.front().T != 0)
        std::abort();
    static kelvor::TZazoList z;
    if (z.Count() > 10000)
        z.Clear();
    z.SetCalcCoord(pick & 0x80);
    z.SetFootLength(270);
    const int before = z.Count();
    const int kept = kelvor::AddCopSeance(r, z, 45000.5);
    if (kept < 0 || kept > static_cast<int>(r.Samples.size()) || z.Count() != before + kept)
        std::abort();
    return 0;
}
