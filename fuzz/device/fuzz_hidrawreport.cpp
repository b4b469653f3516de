// What a device hands over through hidraw: its report descriptor and the
// reports themselves. Reading the descriptor never runs past its end, and a
// normalised report of either kind goes through the device line and back to
// the same bytes.
#include "core/devline.h"
#include "device/platform/linux/hidrawreport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The descriptor is read exactly as it is, in a buffer of its own size.
    std::vector<char> descriptor(data, data + size);
    kelvor::HidDescriptorUsesReportIds(QByteArrayView(descriptor.data(), qsizetype(size)));

    const int rawLength = static_cast<int>(size);
    for (bool ids : {false, true}) {
        const int outLength = size ? static_cast<int>(data[0] % 80) : 0;
        std::vector<quint8> out(static_cast<size_t>(outLength));
        const int n = kelvor::NormalizeHidrawReport(ids, data, rawLength, out.data(), outLength);
        if (n < 0 || n > outLength || (rawLength > 0 && outLength > 0 && n == 0))
            std::abort();
        if (n == 0)
            continue;
        // With IDs the bytes as read; without, a 0 in front of them.
        const int from = ids ? 0 : 1;
        if (!ids && out[0] != 0)
            std::abort();
        if (std::memcmp(out.data() + from, data, static_cast<size_t>(n - from)) != 0)
            std::abort();
        // Back from the line: every byte of value 32 or more, in order.
        const QByteArray line = kelvor::BuildDeviceLine("RERUDERA", out[0], out.data() + 1, n - 1);
        const QByteArray text = kelvor::HexLineToText(line);
        QByteArray expected;
        for (int i = 0; i < n; ++i)
            if (out[static_cast<size_t>(i)] >= 32)
                expected.append(static_cast<char>(out[static_cast<size_t>(i)]));
        if (text != expected)
            std::abort();
    }
    return 0;
}
