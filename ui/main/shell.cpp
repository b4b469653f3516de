// TEMPORARY adapter until the shell's windows exist.
#include "shell.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvor::shell {

QString VersionText() { return QCoreApplication::applicationVersion(); }

QWidget* CreateAboutPage(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    auto* box = new QCheckBox(QStringLiteral("Демо"), w);
    box->setObjectName(QStringLiteral("cbxDemoData"));
    l->addWidget(box);
    l->addStretch(1);
    return w;
}

QCheckBox* AboutDemoBox(QWidget* about)
{
    return about ? about->findChild<QCheckBox*>(QStringLiteral("cbxDemoData")) : nullptr;
}

void AboutKeyDown(QWidget*, QKeyEvent*) {}

void StyleMainForm(QWidget*) {}

bool OpenFile(QWidget* parent, const QString& title, const QString& filter, QString& fileName)
{
    QString f = filter;
    f.replace(QLatin1Char('|'), QLatin1String(";;"));
    const QString name = QFileDialog::getOpenFileName(parent, title, fileName, f);
    if (name.isEmpty())
        return false;
    fileName = name;
    return true;
}

bool SaveFile(QWidget* parent, const QString& title, const QString& filter, QString& fileName)
{
    const QString name = QFileDialog::getSaveFileName(parent, title, fileName, filter);
    if (name.isEmpty())
        return false;
    fileName = name;
    return true;
}

QString AskServicePassword(QWidget* parent)
{
    return QInputDialog::getText(parent, QStringLiteral("Инженерный пароль"),
                                 QStringLiteral("Ввод инженерного пароля"), QLineEdit::Password);
}

int ChooseMan(QWidget*, TManList*, bool, const QString&, TDateTime) { return -1; }

void OpenUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

} // namespace kelvor::shell
