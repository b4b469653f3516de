#pragma once
// Reading and writing whole files in tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace kelvor::test {

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray ReadFile(const QString& AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void WriteFile(const QString& AName, const QByteArray& AData)
{
    QFile f(AName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(AData), AData.size());
}

} // namespace kelvor::test
