#pragma once
// The About page, hosted on the main window's last tab: the version, the
// operating system and the user, the "Демо" box of the mouse demonstration
// mode, two link labels and a developer panel opened with a service key.
#include <QString>
#include <QWidget>

class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;

namespace kelvor {

class TfmAbout : public QWidget {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* AOwner = nullptr);

    QLabel* Image1;
    QLabel* Label17;
    QLabel* Label3;
    QLabel* lbVersion;
    QLabel* lblWinVersion;
    QLabel* Label7;
    // Mouse demonstration mode; not ticked at start, not stored.
    QCheckBox* cbxDemoData;
    QFrame* Shape2;
    QLabel* Label6;
    QLabel* Label8;
    QWidget* pnDev;
    QPlainTextEdit* Memo1;

    // Ctrl+Shift+Alt+F12 toggles the developer panel, asking for the service
    // password while it is hidden. The main window passes its key presses on.
    // True when the key was the service key.
    bool FormKeyDown(QKeyEvent* AKey);
    // Opens the address of the clicked link label in the default browser.
    void Label6Click(QLabel* Sender);

    // "Debian GNU/Linux 12"; empty when the system does not tell.
    static QString OsNameAndVersion();
    // The logged-on user's name (at most 256 characters); empty when unknown.
    static QString LoggedOnUserName();
    // The web address of a link label's caption (mail addresses as mailto:).
    static QString LinkAddress(const QString& ACaption);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
};

} // namespace kelvor
