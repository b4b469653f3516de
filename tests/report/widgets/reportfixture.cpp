#include "tests/report/widgets/reportfixture.h"

#include "base/datetime.h"
#include "core/procedure.h"
#include "core/zazolist.h"

#include <QDateTime>
#include <QFile>

#include <cmath>

namespace kelvor::test {

std::unique_ptr<TZazoProcedure> MakeProcedure()
{
    auto proc = std::make_unique<TZazoProcedure>();
    proc->SetDoctorFIO(QStringLiteral("Петров П.П."));
    proc->SetPacientFIO(QStringLiteral("Иванов Иван Иванович"));
    proc->SetBirthday(DateFromQt(QDate(1970, 5, 1)));
    const TDateTime start = DateTimeFromQt(QDateTime(QDate(2017, 3, 15), QTime(14, 30, 5)));
    proc->SetProcDate(start);
    proc->SetFootLength(270);
    struct {
        bool eyes;
        TStandFeetType feet;
        int seconds;
    } const seances[2] = {{true, sftUSA, 60}, {false, sftEuro, 30}};
    TDateTime t0 = start;
    for (const auto& s : seances) {
        TZazoList* z = proc->Add(t0, s.eyes, s.feet, s.seconds);
        for (int k = 0; k <= s.seconds * 10; ++k) {
            const double t = k / 10.0;
            const double a = s.feet == sftEuro ? 1.6 : 1.0;
            z->AddStamped(
                70000 + (k % 7) * 10,
                static_cast<qint32>(a * (9000 * std::sin(t / 3.1) + 2500 * std::sin(t * 1.7))),
                static_cast<qint32>(a * (12000 * std::cos(t / 4.3) + 1800 * std::sin(t * 2.3))),
                t0 + t / 86400.0);
        }
        z->SetCurrInterval(s.seconds);
        t0 += (s.seconds + 20) / 86400.0;
    }
    return proc;
}

const TNode& TReport::Body() const
{
    static const TNode empty;
    const TNode* b = Document.Kid(QStringLiteral("w:body"));
    return b ? *b : empty;
}

QList<const TNode*> TReport::Tables() const
{
    return Body().Kids(QStringLiteral("w:tbl"));
}

QList<const TNode*> TReport::Paragraphs() const
{
    return Body().Kids(QStringLiteral("w:p"));
}

TReport ReadReport(const QString& AFileName)
{
    TReport r;
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly)) {
        r.ParseError = QStringLiteral("cannot open ") + AFileName;
        return r;
    }
    r.Parts = ReadZip(f.readAll());
    r.Document = ParseXml(r.Parts.value(QStringLiteral("word/document.xml")), &r.ParseError);
    return r;
}

QList<const TNode*> Rows(const TNode& ATable)
{
    return ATable.Kids(QStringLiteral("w:tr"));
}

QList<const TNode*> Cells(const TNode& ARow)
{
    return ARow.Kids(QStringLiteral("w:tc"));
}

QString CellText(const TNode& ACell)
{
    QStringList paragraphs;
    for (const TNode* p : ACell.Kids(QStringLiteral("w:p")))
        paragraphs << p->WordText();
    return paragraphs.join(QLatin1Char('\r'));
}

bool TDialogScript::FileDlg(const TFileDialogRequest& request, QString& fileName)
{
    FileRequests.append(request);
    const QString answer = FAnswer ? FAnswer(request) : QString();
    if (answer.isEmpty())
        return false;
    fileName = answer;
    return true;
}

} // namespace kelvor::test
