#pragma once
// The main window on the simulated platform for the reliability tests: a
// manual clock, a prompt log answering every dialog, and timer ticks run by
// the test.
#include "base/prompt.h"
#include "base/clock.h"
#include "core/settings.h"
#include "core/zazolist.h"
#include "ui/main/fmmain.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace kelvor::test {

class TSimWindow {
public:
    TManualClock clock{45000.5};
    std::unique_ptr<TClockGuard> guard;
    std::unique_ptr<TPromptLog> prompts;
    std::unique_ptr<TFmMain> fm;

    // Fresh settings, clock and prompts; the data folder is ADataDir.
    void Begin(const QString& ADataDir)
    {
        qputenv("KELVOR_DATA_DIR", ADataDir.toUtf8());
        ResetMeasurementSettings();
        Settings() = TSettingsValues();
        clock.Set(45000.5);
        guard = std::make_unique<TClockGuard>(&clock);
        prompts = std::make_unique<TPromptLog>();
    }

    // The window on the platform APlatform (as KELVOR_SIMULATED_PLATFORM).
    void Open(const char* APlatform)
    {
        qputenv("KELVOR_SIMULATED_PLATFORM", APlatform);
        fm = std::make_unique<TFmMain>();
        qunsetenv("KELVOR_SIMULATED_PLATFORM");
        fm->show();
        QVERIFY(QTest::qWaitForWindowExposed(fm.get()));
        fm->Timer1->stop(); // the test runs the ticks
    }

    // One poll of the window (every 3 s of the clock): true once the platform
    // was found, started and has delivered.
    bool Poll()
    {
        clock.AdvanceMs(3100);
        fm->Timer1Timer();
        return fm->WeightPresent();
    }

    // A recording is discarded, a procedure ended without a file.
    void End()
    {
        if (fm && fm->IsMeasuring()) {
            prompts->Answers = {mrNo};
            fm->btnStop->click();
        }
        if (fm && !fm->btnStartOper->isEnabled()) {
            prompts->FileAnswers.clear();
            fm->btnStopOper->click();
        }
        fm.reset();
        prompts.reset();
        guard.reset();
    }
};

} // namespace kelvor::test
