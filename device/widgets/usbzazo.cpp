#include "usbzazo.h"

#include "core/devline.h"
#include "core/settings.h"
#include "widgets/updown.h"
#include "base/cp1251.h"
#include "base/texttoint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvor {

TfmUSBZazo::TfmUSBZazo(QWidget* parent) : TfmUSBZazo(CreateDefaultHidBackend(), parent) {}

TfmUSBZazo::TfmUSBZazo(std::unique_ptr<THidBackend> backend, QWidget* parent) : QWidget(parent)
{
    BuildControls();
    FormCreate(std::move(backend));
}

TfmUSBZazo::~TfmUSBZazo()
{
    // The controller goes first, while the lists still exist: stopping its
    // threads may still hand over a report or an error.
    ReadBtn->setChecked(false);
    delete FHidCtl;
    FHidCtl = nullptr;
}

void TfmUSBZazo::BuildControls()
{
    setWindowTitle(QStringLiteral("USB Zazo"));

    auto* devicePanel = new QWidget(this);
    devicePanel->setMinimumWidth(225);
    auto* deviceLayout = new QVBoxLayout(devicePanel);
    deviceLayout->setContentsMargins(3, 3, 3, 3);
    DevListBox = new QListWidget(devicePanel);
    DevListBox->setObjectName(QStringLiteral("DevListBox"));
    DevListBox->setFrameShape(QFrame::NoFrame);
    deviceLayout->addWidget(DevListBox);

    auto* settingsPanel = new QWidget(this);
    auto* grid = new QGridLayout(settingsPanel);
    ReadBtn = new QPushButton(QStringLiteral("Read"), settingsPanel);
    ReadBtn->setObjectName(QStringLiteral("ReadBtn"));
    ReadBtn->setCheckable(true);
    cbxDemoFile = new QCheckBox(QStringLiteral("Demo - FromFile"), settingsPanel);
    cbxDemoFile->setObjectName(QStringLiteral("cbxDemoFile"));

    Label1 = new QLabel(QStringLiteral("Линия \"А\""), settingsPanel);
    Edit1 = new QLineEdit(settingsPanel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    UpDown1 = new TUpDown(0, 500, settingsPanel);
    UpDown1->SetPosition(25);
    UpDown1->SetAssociate(Edit1);
    Label1->setBuddy(Edit1);
    CheckBox3 = new QCheckBox(QStringLiteral("Нормировать ноль"), settingsPanel);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));

    Label7 = new QLabel(QStringLiteral("Ширина полуполя"), settingsPanel);
    Edit3 = new QLineEdit(settingsPanel);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    UpDown3 = new TUpDown(50, 500, settingsPanel);
    UpDown3->SetPosition(200);
    UpDown3->SetAssociate(Edit3);
    Label7->setBuddy(Edit3);
    CheckBox1 = new QCheckBox(QStringLiteral("Считаем длину стопы"), settingsPanel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("\"Обрезаем\" координтаты"), settingsPanel);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    for (QLineEdit* e : {Edit1, Edit3})
        e->setMaximumWidth(70);

    int row = 0;
    grid->addWidget(ReadBtn, row++, 0, 1, 3, Qt::AlignLeft);
    grid->addWidget(cbxDemoFile, row++, 0, 1, 3);
    grid->addWidget(Label1, row, 0);
    grid->addWidget(Edit1, row, 1);
    grid->addWidget(UpDown1, row++, 2, Qt::AlignLeft);
    grid->addWidget(CheckBox3, row++, 0, 1, 3);
    grid->addWidget(Label7, row, 0);
    grid->addWidget(Edit3, row, 1);
    grid->addWidget(UpDown3, row++, 2, Qt::AlignLeft);
    grid->addWidget(CheckBox1, row++, 0, 1, 3);
    grid->addWidget(CheckBox2, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(3, 1);

    auto* historyPanel = new QWidget(this);
    historyPanel->setMinimumHeight(185);
    auto* historyLayout = new QVBoxLayout(historyPanel);
    historyLayout->setContentsMargins(5, 5, 5, 5);
    HistoryListBox = new QListWidget(historyPanel);
    HistoryListBox->setObjectName(QStringLiteral("HistoryListBox"));
    HistoryListBox->setFrameShape(QFrame::NoFrame);
    HistoryListBox->setUniformItemSizes(true);
    historyLayout->addWidget(HistoryListBox);

    auto* upper = new QHBoxLayout;
    upper->setContentsMargins(0, 0, 0, 0);
    upper->addWidget(devicePanel);
    upper->addWidget(settingsPanel, 1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addLayout(upper, 1);
    main->addWidget(historyPanel);

    connect(ReadBtn, &QPushButton::clicked, this, &TfmUSBZazo::ReadBtnClick);
    connect(DevListBox, &QListWidget::itemClicked, this, [this] { DevListBoxClick(); });
    connect(DevListBox, &QListWidget::currentRowChanged, this, [this] {
        if (!FSelecting)
            DevListBoxClick();
    });
    connect(Edit1, &QLineEdit::textChanged, this, &TfmUSBZazo::Edit3Change);
    connect(Edit3, &QLineEdit::textChanged, this, &TfmUSBZazo::Edit3Change);
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3})
        connect(c, &QCheckBox::toggled, this, &TfmUSBZazo::Edit3Change);
}

void TfmUSBZazo::FormCreate(std::unique_ptr<THidBackend> backend)
{
    // Showing the stored settings must not write them back.
    FEditGuard = true;
    UpDown3->SetPosition(HalfFieldX);
    CheckBox1->setChecked(CountFootLength);
    CheckBox2->setChecked(ClipCoords);
    CheckBox3->setChecked(NormalizeZero != 0);
    UpDown1->SetPosition(LineA);
    FEditGuard = false;
    FAlreadyRead = false;

    FHidCtl = new THidController(std::move(backend), this);
    FHidCtl->SetOnEnumerate([this](THidDevice* d, int idx) { return HidCtlEnumerate(d, idx); });
    FHidCtl->SetOnDeviceChange([this](QObject* sender) { HidCtlDeviceChange(sender); });
    FHidCtl->SetOnDeviceData([this](THidDevice* d, quint8 id, const quint8* data, quint16 size) {
        HidCtlDeviceData(d, id, data, size);
    });
    FHidCtl->SetOnDeviceDataError(
        [this](THidDevice* d, quint32 e) { HidCtlDeviceDataError(d, e); });
}

void TfmUSBZazo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once, when the panel is first shown; switching tab pages later hides and
    // shows it again without it being shown anew.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfmUSBZazo::FormShow()
{
    DevListBoxClick();
}

THidDevice* TfmUSBZazo::DeviceOf(int row) const
{
    const QListWidgetItem* item = DevListBox->item(row);
    return item ? static_cast<THidDevice*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TfmUSBZazo::SelectEntry(int row)
{
    FSelecting = true;
    DevListBox->setCurrentRow(row);
    FSelecting = false;
}

void TfmUSBZazo::Edit3Change()
{
    if (FEditGuard)
        return;
    FEditGuard = true;
    // The typed text as it is: the spinner ranges bound the arrows only. A
    // half-field of 0 or less is left to the drawing to guard against.
    HalfFieldX = TextToInt(Edit3->text());
    HalfFieldY = HalfFieldX;
    CountFootLength = CheckBox1->isChecked();
    ClipCoords = CheckBox2->isChecked();
    LineA = TextToInt(Edit1->text());
    NormalizeZero = CheckBox3->isChecked() ? 1 : 0;
    FEditGuard = false;
}

bool TfmUSBZazo::HidCtlEnumerate(THidDevice* HidDev, int Idx)
{
    const QByteArray text = DeviceProductText(HidDev->ProductName(), HidDev->Attributes().VendorID,
                                              HidDev->Attributes().ProductID);
    auto* item = new QListWidgetItem(Cp1251ToUnicode(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    THidDevice* dev = nullptr;
    FHidCtl->CheckOutByIndex(dev, Idx);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(dev)));
    DevListBox->addItem(item);
    return true;
}

void TfmUSBZazo::HidCtlDeviceChange(QObject*)
{
    ReadBtn->setChecked(false);
    ReadBtnClick();
    FCurrentDevice = nullptr;
    for (int row = 0; row < DevListBox->count(); ++row) {
        THidDevice* dev = DeviceOf(row);
        FHidCtl->Release(dev);
        DevListBox->item(row)->setData(Qt::UserRole, QVariant::fromValue<void*>(nullptr));
    }
    FSelecting = true;
    DevListBox->clear();
    FSelecting = false;
    HistoryListBox->clear();
    // The rebuilt list has no ticks: the platform has to be found and started
    // again, so it counts as not having delivered yet.
    FAlreadyRead = false;
    FHidCtl->Enumerate();
    if (DevListBox->count() > 0) {
        SelectEntry(0);
        DevListBoxClick();
    }
}

void TfmUSBZazo::DevListBoxClick()
{
    ReadBtn->setChecked(false);
    ReadBtnClick();
    HistoryListBox->clear();
}

void TfmUSBZazo::ReadBtnClick()
{
    FCurrentDevice = nullptr;
    const int row = DevListBox->currentRow();
    if (DevListBox->count() == 0 || row < 0)
        return;
    FCurrentDevice = DeviceOf(row);
    QListWidgetItem* item = DevListBox->item(row);
    const bool readable = FCurrentDevice && FCurrentDevice->HasReadWriteAccess();
    if (item->checkState() == Qt::Checked && !readable)
        item->setCheckState(Qt::Unchecked);
    if (item->checkState() != Qt::Checked)
        ReadBtn->setChecked(false);
}

bool TfmUSBZazo::GetZazo(bool)
{
    int found = -1;
    for (int row = 0; row < DevListBox->count() && found < 0; ++row)
        if (IsPlatformDeviceName(DevListBox->item(row)->text()))
            found = row;
    if (found < 0)
        return false;
    QListWidgetItem* item = DevListBox->item(found);
    FZazoName = item->text();
    // Until the platform delivers, every poll comes here; one already
    // selected and ticked is left as it is: going through the click again
    // would empty the history each time (read errors then flash by).
    if (!FAlreadyRead && (DevListBox->currentRow() != found || item->checkState() != Qt::Checked)) {
        SelectEntry(found);
        item->setCheckState(Qt::Checked);
        DevListBoxClick();
    }
    if (!ReadBtn->isChecked()) {
        ReadBtn->setChecked(true);
        ReadBtnClick();
    }
    return FAlreadyRead && ReadBtn->isChecked();
}

void TfmUSBZazo::AddHistoryLine(const QString& line)
{
    HistoryListBox->addItem(line);
    HistoryListBox->setCurrentRow(HistoryListBox->count() - 1);
    // Error lines too: a failing device must not grow the history for ever.
    while (HistoryListBox->count() > kHistoryLimit)
        delete HistoryListBox->takeItem(0);
}

void TfmUSBZazo::HidCtlDeviceData(THidDevice* HidDev, quint8 ReportID, const quint8* Data,
                                  quint16 Size)
{
    if (!ReadBtn->isChecked())
        return;
    const QByteArray product = DeviceProductText(
        HidDev->ProductName(), HidDev->Attributes().VendorID, HidDev->Attributes().ProductID);
    if (!IsPlatformProductText(product))
        return;
    FAlreadyRead = true;
    const QByteArray line = BuildDeviceLine(product, ReportID, Data, Size);
    AddHistoryLine(Cp1251ToUnicode(line));
    if (FOnDataEvent)
        FOnDataEvent(this, line);
}

void TfmUSBZazo::HidCtlDeviceDataError(THidDevice*, quint32 Error)
{
    AddHistoryLine(QStringLiteral("READ ERROR: ") + SysErrorMessage(Error));
}

} // namespace kelvor
