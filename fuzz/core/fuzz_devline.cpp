// Device text lines and text recordings: decoding never fails, and the fast
// path used for every report agrees with the full one.
#include "core/devline.h"
#include "core/zazolist.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray text = kelvor::HexLineToText(line);
    qint32 w = 0, x = 0, y = 0;
    QString summary;
    kelvor::ParseZazoValues(text, w, x, y, summary);
    qint32 fw = 0, fx = 0, fy = 0;
    const bool fast = kelvor::DecodeDeviceLine(line, fw, fx, fy);
    if (fast != !summary.isEmpty() || (fast && (fw != w || fx != x || fy != y)))
        std::abort();
    // Through a seance with correction on, over both outlines.
    static kelvor::TZazoList z;
    if (z.Count() > 10000)
        z.Clear();
    z.SetCalcCoord(true);
    z.SetStandFeet(size % 2 ? kelvor::sftEuro : kelvor::sftUSA);
    z.SetFootLength(static_cast<int>(size % 600));
    z.Add(line, false);
    return 0;
}
