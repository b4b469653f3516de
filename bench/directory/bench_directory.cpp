// The people directory of a clinic after years of use: 50,000 people saved,
// loaded, and a new person added into it.
#include "directory/manlist.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kelvor;

namespace {

constexpr int kPeople = 50'000;

const QStringList kSurnames{QStringLiteral("Иванов"),   QStringLiteral("Смирнов"),
                            QStringLiteral("Кузнецов"), QStringLiteral("Попов"),
                            QStringLiteral("Васильев"), QStringLiteral("Петров"),
                            QStringLiteral("Соколов"),  QStringLiteral("Михайлов"),
                            QStringLiteral("Новиков"),  QStringLiteral("Фёдоров")};

// Names of nearly one length, so that finding one compares many of them.
QString PersonName(int i)
{
    return QStringLiteral("%1-%2 %3.%4.")
        .arg(kSurnames[i % kSurnames.size()])
        .arg(i, 5, 10, QLatin1Char('0'))
        .arg(QChar(u'А' + i % 32))
        .arg(QChar(u'А' + i / 32 % 32));
}

// Built from elements rather than with Add, which would take a while for
// 50,000 people.
TManList& Directory()
{
    static std::unique_ptr<TManList> list = [] {
        auto l = TBaseItem::Make<TManList>();
        for (int i = 0; i < kPeople; ++i) {
            TXMLTree tree;
            TXMLNode* node = tree.AddNode("ManItem");
            node->SetAttrValue("Text", PersonName(i).toUtf8());
            if (i % 2)
                node->SetAttrValue(
                    "Note",
                    QStringLiteral("Жалобы на головокружение.||Контроль %1").arg(i).toUtf8());
            node->SetAttrValue("IsDoctor", i % 50 == 0 ? 1 : 0);
            node->SetAttrValue("FootLength", 220 + i % 80);
            node->SetAttrValue("Birthday", 20000 + i % 30000 + 0.25);
            TBaseItem::Create(&TManItem::ClassInfo, l.get())->LoadFromXML(node);
        }
        return l;
    }();
    return *list;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString FileName()
{
    return Folder().filePath(QStringLiteral("kelvor.xml"));
}

void BM_SaveDirectory(benchmark::State& state)
{
    TManList& list = Directory();
    for (auto _ : state) {
        if (!list.SaveToFile(FileName()))
            state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(QFile(FileName()).size());
}
BENCHMARK(BM_SaveDirectory)->Unit(benchmark::kMillisecond);

void BM_LoadDirectory(benchmark::State& state)
{
    if (!Directory().SaveToFile(FileName()))
        state.SkipWithError("save failed");
    for (auto _ : state) {
        state.PauseTiming();
        auto list = TBaseItem::Make<TManList>();
        state.ResumeTiming();
        if (!list->LoadFromFile(FileName()) || list->Count() != kPeople)
            state.SkipWithError("load failed");
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDirectory)->Unit(benchmark::kMillisecond);

// A new person: neither the name nor the birthday is found, the list is
// scanned twice (step 1 and the other-birthday check), then appended.
void BM_AddNewPerson(benchmark::State& state)
{
    TManList& list = Directory();
    int n = 0;
    for (auto _ : state) {
        const int p = list.Add(PersonName(kPeople + n++), false, 35000.5);
        state.PauseTiming();
        list.Delete(p);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddNewPerson)->Unit(benchmark::kMicrosecond);

// The last person again: found at the end of one scan.
void BM_AddKnownPerson(benchmark::State& state)
{
    TManList& list = Directory();
    const int last = kPeople - 1;
    const QString name = PersonName(last);
    const double birthday = list.Items(last)->Birthday();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.Add(name, false, birthday));
}
BENCHMARK(BM_AddKnownPerson)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
