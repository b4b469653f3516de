#pragma once
// Small shared pieces of the kelvor-cli commands.
#include "base/datetime.h"
#include "core/zazolist.h"

#include <QCommandLineParser>
#include <QString>
#include <QTextStream>
#include <optional>

namespace kelvor {
class TZazoProcedure;
}

namespace kelvor::cli {

// Loads a procedure file; prints "kelvor-cli CMD: FILE: reason" and returns
// false when it cannot be read.
bool LoadProcedure(TZazoProcedure& proc, const QString& file, const QString& cmd, QTextStream& err);

// A JSON string literal (quotes included).
QString JsonString(const QString& s);
// The shortest decimal text that reads back as the same 32-bit float.
QString FloatText(float v);
// Local date-time "yyyy-MM-ddTHH:mm:ss.zzz"; a day count below 1000 as "null"
// when nullable (no date set).
QString IsoDateTime(TDateTime v);
QString IsoDateOrNull(TDateTime v);

// Parses args with parser; on --help prints the help to out. Returns an exit
// code to stop with, or nullopt to go on.
std::optional<int> ParseArgs(QCommandLineParser& parser, const QStringList& args,
                             const QString& usage, QTextStream& out, QTextStream& err);
// Integer option within [lo, hi]; prints the error and returns nullopt when bad.
std::optional<int> IntOption(const QCommandLineParser& parser, const QString& name, int deflt,
                             int lo, int hi, QTextStream& err);

// The options --settings, --half-field, --line-a and --normalize-zero.
void AddMeasurementOptions(QCommandLineParser& parser);
// Sets the measurement settings from the program's settings file (or the one
// --settings names) and then the options; false (error printed) when one is
// bad.
bool ApplyMeasurementOptions(const QCommandLineParser& parser, QTextStream& err);
// Where the measurement settings came from, for the readable output.
QString MeasurementSettingsUsed(const QCommandLineParser& parser);

// What a made procedure and its seances are: --foot-length, --placement,
// --eyes, --clip, --doctor, --patient, --birthday and --date.
struct TProcedureOptions {
    int footLength = 270;
    TStandFeetType placement = sftUSA;
    bool openEyes = true;
    bool clip = false;
    QString doctor;
    QString patient;
    TDateTime birthday = 0;
    TDateTime date = 0; // 0: now
};
void AddProcedureOptions(QCommandLineParser& parser);
// Reads them; prints "kelvor-cli CMD: ..." and returns nullopt when one is bad.
std::optional<TProcedureOptions> ReadProcedureOptions(const QCommandLineParser& parser,
                                                      const QString& cmd, QTextStream& err);
// A procedure of those options, without seances.
void SetUpProcedure(TZazoProcedure& proc, const TProcedureOptions& o);

} // namespace kelvor::cli
