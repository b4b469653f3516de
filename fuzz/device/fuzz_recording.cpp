// A text recording replayed by the simulated platform: any line yields a
// report or nothing, and a report turned back into a line gives itself.
#include "core/devline.h"
#include "device/platform/simulated/simsource.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto r = kelvor::ReportFromDeviceLine(line);
    if (!r)
        return 0;
    const QByteArray rebuilt = kelvor::BuildDeviceLine(
        "P", r->ReportId, reinterpret_cast<const quint8*>(r->Data.constData()),
        static_cast<int>(r->Data.size()));
    const auto again = kelvor::ReportFromDeviceLine(rebuilt);
    if (!again || again->ReportId != r->ReportId || again->Data != r->Data)
        std::abort();
    return 0;
}
