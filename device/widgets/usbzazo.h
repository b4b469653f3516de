#pragma once
// The device panel: finds the platform among the HID devices, switches
// reading on and off, logs every platform line and read error, hands each
// line on, and edits the measurement settings. It lives on the main window's
// hidden settings page.
#include "device/hidcontroller.h"

#include <QByteArray>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kelvor {

class TUpDown;

// Receiver of one device text line (8-bit text).
using TStringDataEvent = std::function<void(QObject* Sender, const QByteArray& AData)>;

class TfmUSBZazo : public QWidget {
    Q_OBJECT

public:
    // With the program's HID backend (the simulated platform when
    // KELVOR_SIMULATED_PLATFORM is set).
    explicit TfmUSBZazo(QWidget* parent = nullptr);
    explicit TfmUSBZazo(std::unique_ptr<THidBackend> backend, QWidget* parent = nullptr);
    ~TfmUSBZazo() override;

    // Finds the platform, selects, ticks and starts it; true once it is
    // present, has delivered and "Read" is down. AValue is not used.
    bool GetZazo(bool AValue);
    // The device-list text of the platform entry last found by GetZazo.
    QString ZazoName() const { return FZazoName; }
    void SetOnDataEvent(TStringDataEvent handler) { FOnDataEvent = std::move(handler); }

    THidController* HidCtl() const { return FHidCtl; }
    THidDevice* CurrentDevice() const { return FCurrentDevice; }
    bool AlreadyRead() const { return FAlreadyRead; }
    // The device checked out for an entry of DevListBox.
    THidDevice* DeviceOf(int row) const;

    // The history never keeps more lines than this.
    static constexpr int kHistoryLimit = 500;

    // Controls.
    QListWidget* HistoryListBox;
    QListWidget* DevListBox;
    QPushButton* ReadBtn;
    QCheckBox* cbxDemoFile;
    QLabel* Label1;
    QLineEdit* Edit1;
    TUpDown* UpDown1;
    QCheckBox* CheckBox3;
    QLabel* Label7;
    QLineEdit* Edit3;
    TUpDown* UpDown3;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;

    // Handlers.
    void FormShow();
    void DevListBoxClick();
    void ReadBtnClick();
    void Edit3Change();
    bool HidCtlEnumerate(THidDevice* HidDev, int Idx);
    void HidCtlDeviceChange(QObject* Sender);
    void HidCtlDeviceData(THidDevice* HidDev, quint8 ReportID, const quint8* Data, quint16 Size);
    void HidCtlDeviceDataError(THidDevice* HidDev, quint32 Error);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void FormCreate(std::unique_ptr<THidBackend> backend);
    // Selects an entry without it counting as the operator's click.
    void SelectEntry(int row);
    void AddHistoryLine(const QString& line);

    THidController* FHidCtl = nullptr;
    THidDevice* FCurrentDevice = nullptr;
    QString FZazoName;
    bool FAlreadyRead = false;
    bool FEditGuard = false;
    bool FSelecting = false;
    bool FShown = false;
    TStringDataEvent FOnDataEvent;
};

} // namespace kelvor
