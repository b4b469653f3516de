#include "hidbackend.h"

#include "device/platform/linux/linuxbackend.h"
#include "device/platform/simulated/simbackend.h"

#include <QtGlobal>
#include <cstdio>

namespace kelvor {

std::unique_ptr<THidBackend> CreateDefaultHidBackend()
{
    const QString sim = qEnvironmentVariable("KELVOR_SIMULATED_PLATFORM").trimmed();
    if (sim.isEmpty())
        return std::make_unique<TLinuxHidBackend>();
    // The user asked for the simulated platform: a mistake in the variable is
    // told on the console and leaves the program without a platform rather
    // than reading real devices unexpectedly.
    TSimulatedPlatformConfig config;
    QString error;
    if (!ParseSimulatedPlatformConfig(sim, config, error)) {
        std::fprintf(stderr, "KELVOR_SIMULATED_PLATFORM: %s\n", qPrintable(error));
        return std::make_unique<TSimulatedHidBackend>();
    }
    auto backend = TSimulatedHidBackend::FromConfig(config, error);
    if (!error.isEmpty())
        std::fprintf(stderr, "KELVOR_SIMULATED_PLATFORM: %s\n", qPrintable(error));
    return backend;
}

QString SysErrorMessage(quint32 code)
{
    return qt_error_string(static_cast<int>(code));
}

} // namespace kelvor
