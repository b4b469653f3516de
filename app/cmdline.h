#pragma once
// The command line: switches of the form "/NAME [value]". The program reads
// one switch, /DEBUG, which shows the settings page from the start.
#include <QString>
#include <QStringList>

namespace kelvor {

// The parameters after the program name joined with single blanks, trimmed;
// one final "." removed.
QString GetCommandLineText(const QStringList& AArguments);
QString GetCommandLineText();
// Take the next switch name (upper-cased) or value off the front of AText.
QString ParseSwitchName(QString& AText);
QString ParseSwitchValue(QString& AText);
// The value of the first switch AName (any letter case) followed by one blank,
// so a present switch always gives a non-empty text; ADefault when absent.
QString FindSwitch(const QString& AName, const QString& ACommandLine, const QString& ADefault);

} // namespace kelvor
