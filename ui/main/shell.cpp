// The main window's view of the application shell.
#include "shell.h"

#include "app/widgets/about.h"
#include "app/widgets/servicekey.h"
#include "app/verinfo.h"
#include "widgets/windowservices.h"
#include "directory/widgets/dlgman.h"

#include <QDesktopServices>
#include <QUrl>

namespace kelvor::shell {

QString VersionText()
{
    return GetVersionText(false);
}

QWidget* CreateAboutPage(QWidget* parent)
{
    return new TfmAbout(parent);
}

QCheckBox* AboutDemoBox(QWidget* about)
{
    auto* page = qobject_cast<TfmAbout*>(about);
    return page ? page->cbxDemoData : nullptr;
}

void AboutKeyDown(QWidget* about, QKeyEvent* key)
{
    if (auto* page = qobject_cast<TfmAbout*>(about))
        page->FormKeyDown(key);
}

void StyleMainForm(QWidget* form)
{
    StyleForm(form, false);
}

bool OpenFile(QWidget*, const QString& title, const QString& filter, QString& fileName)
{
    return OpenFileDialog(title, QString(), filter, fileName);
}

bool SaveFile(QWidget*, const QString& title, const QString& filter, QString& fileName)
{
    return SaveFileDialog(title, QString(), filter, fileName);
}

bool ServicePasswordGiven()
{
    return AskServicePassword();
}

int ChooseMan(QWidget* parent, TManList* list, bool doctor, const QString& name, TDateTime birthday)
{
    return kelvor::ChooseMan(list, doctor, name, birthday, parent);
}

void OpenUrl(const QString& url)
{
    QDesktopServices::openUrl(QUrl(url));
}

bool OpenDocument(const QString& fileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

} // namespace kelvor::shell
