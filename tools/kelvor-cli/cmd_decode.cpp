// kelvor-cli decode: device text lines on standard input, one reading per line.
#include "cliutil.h"
#include "commands.h"
#include "core/devline.h"

#include <QFile>

namespace kelvor::cli {

int RunDecode(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser p;
    if (auto rc = ParseArgs(p, args,
                            QStringLiteral("Reads device text lines on standard input and prints "
                                           "one line for each: W,X,Y of its reading, or - when "
                                           "it yields none."),
                            out, err))
        return *rc;
    if (!p.positionalArguments().isEmpty()) {
        err << "kelvor-cli decode: reads standard input only (see --help)\n";
        return ExitUsage;
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        err << "kelvor-cli decode: cannot read standard input\n";
        return ExitFailure;
    }
    while (true) {
        QByteArray line = in.readLine();
        if (line.isEmpty())
            break;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        qint32 w, x, y;
        if (DecodeDeviceLine(line, w, x, y))
            out << w << ',' << x << ',' << y << '\n';
        else
            out << "-\n";
    }
    return ExitOk;
}

} // namespace kelvor::cli
