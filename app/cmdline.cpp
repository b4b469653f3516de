#include "cmdline.h"

#include <QCoreApplication>

namespace kelvor {

QString GetCommandLineText(const QStringList& AArguments)
{
    QString text = AArguments.mid(1).join(QLatin1Char(' ')).trimmed();
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString GetCommandLineText()
{
    return GetCommandLineText(QCoreApplication::arguments());
}

QString ParseSwitchName(QString& AText)
{
    AText = AText.trimmed();
    if (AText.isEmpty())
        return QString();
    const qsizetype slash = AText.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        AText.clear();
        return QString();
    }
    AText.remove(0, slash + 1);
    const qsizetype blank = AText.indexOf(QLatin1Char(' '));
    QString name;
    if (blank < 0) {
        name = AText;
        AText.clear();
    } else {
        name = AText.left(blank);
        AText.remove(0, blank + 1);
    }
    AText = AText.trimmed();
    return name.trimmed().toUpper();
}

QString ParseSwitchValue(QString& AText)
{
    AText = AText.trimmed();
    if (AText.isEmpty())
        return QString();
    QString value;
    if (AText.startsWith(QLatin1Char('"'))) {
        const qsizetype close = AText.indexOf(QLatin1Char('"'), 1);
        const qsizetype end = close < 0 ? AText.size() : close;
        value = AText.left(end);
        AText.remove(0, end);
        value = value.trimmed();
        value.remove(QLatin1Char('"'));
        return value.trimmed();
    }
    const qsizetype slash = AText.indexOf(QLatin1Char('/'));
    const qsizetype end = slash < 0 ? AText.size() : slash;
    value = AText.left(end);
    AText.remove(0, end);
    return value.trimmed();
}

QString FindSwitch(const QString& AName, const QString& ACommandLine, const QString& ADefault)
{
    QString text = ACommandLine;
    while (!text.trimmed().isEmpty()) {
        const QString name = ParseSwitchName(text);
        const QString value = ParseSwitchValue(text);
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return value + QLatin1Char(' ');
    }
    return ADefault;
}

} // namespace kelvor
