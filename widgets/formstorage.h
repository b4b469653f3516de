#pragma once
// Window placement kept in an INI file section: "Flags", "ShowCmd",
// "PixelsPerInch", "MinMaxPos", "NormPos" (left, top, right, bottom of the
// normal bounds), "Visible" and "ActiveControl". While active, the placement
// is restored when the window is first shown and saved when it is hidden or
// closed. A placement that lies off every screen is moved back onto one.
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

namespace kelvor {

class TFormStorage : public QObject {
    Q_OBJECT
public:
    explicit TFormStorage(QWidget* AForm);

    bool Active() const { return FActive; }
    void SetActive(bool AValue) { FActive = AValue; }
    QString IniFileName() const { return FIniFileName; }
    void SetIniFileName(const QString& AName) { FIniFileName = AName; }
    QString IniSection() const { return FIniSection; }
    void SetIniSection(const QString& ASection) { FIniSection = ASection; }

    // False when the file cannot be written.
    bool SavePlacement();
    // False when the section holds no placement.
    bool RestorePlacement();

    // rect moved (and shrunk when larger) into the available area of the
    // screen that holds most of it, or of the primary screen.
    static QRect FitOnScreen(const QRect& rect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FForm;
    bool FActive = false;
    bool FRestored = false;
    QString FIniFileName;
    QString FIniSection;
};

} // namespace kelvor
