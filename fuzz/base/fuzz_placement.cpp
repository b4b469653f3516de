// The placement file of the dialogs: any text is read without failing, and
// what it was read as is written back stable (a second round changes nothing).
#include "base/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kelvor_Unknown.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    kelvor::TIniFile first(path);
    first.ReadInteger(QStringLiteral("fdlgMan"), QStringLiteral("Left"), 0);
    first.ReadBool(QStringLiteral("fdlgMan"), QStringLiteral("Maximized"), false);
    if (!first.UpdateFile())
        return 0;
    const QByteArray once = Bytes(path);
    kelvor::TIniFile second(path);
    if (!second.UpdateFile())
        return 0;
    if (Bytes(path) != once)
        std::abort();
    return 0;
}
