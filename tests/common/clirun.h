#pragma once
// kelvor-cli run as a user or a script runs it: a process of its own, its
// exit status and both outputs. The including test target defines
// KELVOR_CLI, the program's path.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QtGlobal>

namespace kelvor::test {

struct TRun {
    int code = -1; // -1 when it did not exit normally
    QByteArray out, err;
};

// Runs kelvor-cli with AArgs, AInput on its standard input (then closed), in
// AEnv when one is given, else in the test's own environment.
inline TRun Cli(const QStringList& AArgs, const QByteArray& AInput = QByteArray(),
                const QProcessEnvironment& AEnv = QProcessEnvironment())
{
    QProcess p;
    if (!AEnv.isEmpty())
        p.setProcessEnvironment(AEnv);
    p.start(QStringLiteral(KELVOR_CLI), AArgs);
    p.write(AInput);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        qFatal("kelvor-cli did not finish");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace kelvor::test
