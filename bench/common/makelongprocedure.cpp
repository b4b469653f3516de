// Writes the benchmark procedure for measuring by hand (kelvor-cli report,
// perf): make_long_procedure OUT.std [SEANCES [SECONDS]], default two seances
// of 12,000 s at 100 Hz.
#include "longprocedure.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 2) {
        std::fprintf(stderr, "usage: make_long_procedure OUT.std [SEANCES [SECONDS]]\n");
        return 2;
    }
    const int seances = a.size() > 2 ? a[2].toInt() : 2;
    const int seconds = a.size() > 3 ? a[3].toInt() : 12000;
    if (seances < 1 || seconds < 1 || !kelvor::bench::MakeLongProcedure(a[1], seances, seconds)) {
        std::fprintf(stderr, "make_long_procedure: not written\n");
        return 1;
    }
    return 0;
}
