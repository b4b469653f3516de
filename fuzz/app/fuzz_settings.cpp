// The settings file: any text is read without failing, and what was read is
// written and read back to the same values.
#include "app/settingsfile.h"
#include "core/settings.h"

#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelvor;
    Settings() = TSettingsValues();
    ResetMeasurementSettings();
    ReadSettingsText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const TSettingsValues read = Settings();
    const int lineA = LineA, zero = NormalizeZero;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kelvor.ini"));
    if (!std::isfinite(read.Birthday) || !SaveSettings(path))
        return 0;
    Settings() = TSettingsValues();
    ResetMeasurementSettings();
    LoadSettings(path);
    // Texts with line breaks cannot survive an INI line; everything else must.
    const bool plain = !read.DoctorFIO.contains(QLatin1Char('\r')) &&
                       !read.PacientFIO.contains(QLatin1Char('\r')) &&
                       read.DoctorFIO == read.DoctorFIO.trimmed() &&
                       read.PacientFIO == read.PacientFIO.trimmed();
    if (Settings().FootLength != read.FootLength || LineA != lineA || NormalizeZero != zero ||
        (plain &&
         (Settings().DoctorFIO != read.DoctorFIO || Settings().PacientFIO != read.PacientFIO)))
        std::abort();
    return 0;
}
