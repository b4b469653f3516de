// Procedure files from anywhere: the reader may raise its errors, nothing else.
#include "base/errors.h"
#include "core/procedure.h"
#include "core/zazolist.h"

#include <QBuffer>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QBuffer buf;
    buf.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    buf.open(QIODevice::ReadOnly);
    kelvor::TZazoProcedure proc;
    try {
        proc.LoadFromStream(&buf);
    } catch (const kelvor::EKelvorError&) {
    }
    // Whatever was read must be usable: compute and write it again.
    for (int i = 0; i < proc.Count(); ++i)
        proc.Items(i)->CalcValues();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    proc.SaveToStream(&out);
    return 0;
}
