#include "hidrawreport.h"

#include <algorithm>
#include <cstring>

namespace kelvor {

bool HidDescriptorUsesReportIds(QByteArrayView descriptor)
{
    const auto* p = reinterpret_cast<const quint8*>(descriptor.data());
    const qsizetype n = descriptor.size();
    qsizetype i = 0;
    while (i < n) {
        const quint8 prefix = p[i];
        if (prefix == 0xFE) {
            // Long item: size byte, tag byte, data.
            if (i + 1 >= n)
                break;
            i += 3 + p[i + 1];
            continue;
        }
        const int sizeCode = prefix & 0x03;
        const qsizetype size = sizeCode == 3 ? 4 : sizeCode;
        // Global item (type 1) with tag 8: Report ID.
        if ((prefix & 0xFC) == 0x84 && size > 0 && i + size < n)
            return true;
        i += 1 + size;
    }
    return false;
}

int NormalizeHidrawReport(bool usesReportIds, const quint8* raw, int rawLength, quint8* out,
                          int outLength)
{
    if (rawLength <= 0 || outLength <= 0 || !raw || !out)
        return 0;
    if (usesReportIds) {
        const int n = std::min(rawLength, outLength);
        std::memmove(out, raw, static_cast<size_t>(n));
        return n;
    }
    const int n = std::min(rawLength, outLength - 1);
    if (n > 0)
        std::memmove(out + 1, raw, static_cast<size_t>(n));
    out[0] = 0;
    return n + 1;
}

} // namespace kelvor
