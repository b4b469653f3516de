#pragma once
// Subcommands of kelvor-cli. Each gets the arguments after its name, writes
// its results to out and its errors to err, and returns the exit code.
#include <QStringList>
#include <QTextStream>

namespace kelvor::cli {

int RunParams(const QStringList& args, QTextStream& out, QTextStream& err);
int RunImport(const QStringList& args, QTextStream& out, QTextStream& err);
int RunImportCop(const QStringList& args, QTextStream& out, QTextStream& err);
int RunSamples(const QStringList& args, QTextStream& out, QTextStream& err);
int RunDecode(const QStringList& args, QTextStream& out, QTextStream& err);
int RunPeople(const QStringList& args, QTextStream& out, QTextStream& err);
int RunReport(const QStringList& args, QTextStream& out, QTextStream& err);
int RunTable(const QStringList& args, QTextStream& out, QTextStream& err);

// Exit codes.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1; // the work failed (unreadable file, write error)
inline constexpr int ExitUsage = 2;   // the command line is wrong

} // namespace kelvor::cli
