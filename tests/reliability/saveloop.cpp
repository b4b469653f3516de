// Saves one kind of file over and over, alternating between its two versions,
// until it is killed. The kill test stops it at random moments and checks
// what is left.
//   kelvor_save_loop KIND FILE FIRST         loop, starting with version FIRST
//   kelvor_save_loop KIND FILE FIRST once    one save, then exit
// KIND: procedure, directory, settings, placement or report. Prints "saving" once the versions
// are built, right before the first save, and "saved" after every save.
#include "core/procedure.h"
#include "directory/manlist.h"
#include "savecontent.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

using namespace kelvor;

namespace {

bool SaveOnce(TSaveKind kind, int version, TZazoProcedure* const procs[2], TManList* const lists[2],
              const QString& file)
{
    switch (kind) {
    case TSaveKind::Procedure:
        return procs[version]->SaveToFile(file);
    case TSaveKind::Directory:
        return lists[version]->SaveToFile(file);
    case TSaveKind::Settings:
    case TSaveKind::Placement:
    case TSaveKind::Report:
        return SaveVersion(kind, version, file);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    TSaveKind kind;
    if (args.size() < 4 || !SaveKindFromName(args[1], kind) ||
        (args[3] != QLatin1String("0") && args[3] != QLatin1String("1"))) {
        std::fprintf(
            stderr,
            "usage: kelvor_save_loop procedure|directory|settings|placement|report FILE 0|1 "
            "[once]\n");
        return 2;
    }
    const QString file = args[2];
    int version = args[3].toInt();
    const bool once = args.size() > 4 && args[4] == QLatin1String("once");
    try {
        std::unique_ptr<TZazoProcedure> procs[2];
        std::unique_ptr<TManList> lists[2];
        for (int v = 0; v < 2; ++v) {
            if (kind == TSaveKind::Procedure)
                procs[v] = MakeProcedureVersion(v);
            else if (kind == TSaveKind::Directory)
                lists[v] = MakeDirectoryVersion(v);
        }
        TZazoProcedure* const p[2] = {procs[0].get(), procs[1].get()};
        TManList* const l[2] = {lists[0].get(), lists[1].get()};
        std::fputs("saving\n", stdout);
        std::fflush(stdout);
        for (;;) {
            if (!SaveOnce(kind, version, p, l, file)) {
                std::fprintf(stderr, "save failed: %s\n", qPrintable(file));
                return 1;
            }
            if (once)
                return 0;
            std::fputs("saved\n", stdout);
            std::fflush(stdout);
            version = 1 - version;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
