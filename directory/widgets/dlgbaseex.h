#pragma once
// The frame shared by the directory dialogs: a gradient banner on the left, a
// grey caption strip over the work area, OK and "Отмена" at the bottom right,
// a base form component for the name and the broadcasts, and the window
// placement kept in the placement file.
#include "widgets/fmbase.h"

#include <QDialog>
#include <QRect>

class QLabel;
class QPushButton;

namespace kelvor {

class TFormStorage;

class TfdlgBaseEx : public QDialog {
    Q_OBJECT

public:
    // AName is the window's name; the base form component and the placement
    // section are named after it ("fdlgMan", then "fdlgMan1" for a second
    // one open at the same time).
    explicit TfdlgBaseEx(QWidget* AOwner = nullptr,
                         const QString& AName = QStringLiteral("fdlgBaseEx"));
    ~TfdlgBaseEx() override;

    QWidget* Panel3;
    QWidget* PaintBox3; // gradient, painted by FBase
    QLabel* Image3;
    QWidget* pnClient;
    QWidget* Panel4; // caption strip
    QLabel* lblCaption;
    // The room between the caption strip and the bottom line; the dialogs
    // lay their controls out in it.
    QWidget* pnWork;
    QWidget* _Panel1;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    TFmBase* FBase;
    TFormStorage* FormStorage1;

    // "EXIT_APPLICATION" sent as a command closes the dialog with Cancel.
    void FormBaseEvent(TFmBase* Sender, TBaseEventType AEventType, const QString& AInfo);

    // A window rectangle moved back onto the screen: its right (bottom) edge
    // pulled inside, then its left (top) edge.
    static QRect MoveOntoScreen(const QRect& AWindow, const QRect& AScreen);

protected:
    // Runs when OK is pressed, before the dialog closes with OK.
    virtual void btnOkClick() {}

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OkPressed();
};

} // namespace kelvor
