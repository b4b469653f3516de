#include "dlgmanedit.h"

#include "base/datetime.h"
#include "base/texttoint.h"
#include "widgets/windowservices.h"
#include "widgets/updown.h"

#include <QBoxLayout>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include <cmath>

namespace kelvor {

namespace {

constexpr double kMSecsPerDay = 86400000.0;
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

TfdlgManEdit::TfdlgManEdit(QWidget* AOwner) : TfdlgBaseEx(AOwner, QStringLiteral("fdlgManEdit"))
{
    auto* fields = new QWidget(pnWork);
    fields->setObjectName(QStringLiteral("pnFields"));
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(9, 9, 9, 9);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    Label3 = new QLabel(QStringLiteral("ФИО"), fields);
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit2 = new QLineEdit(QStringLiteral("Иванов Иван Иванович"), fields);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Label3->setBuddy(Edit2);
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(Edit2, 0, 1);

    pnPacient = new QWidget(fields);
    pnPacient->setObjectName(QStringLiteral("pnPacient"));
    auto* patient = new QHBoxLayout(pnPacient);
    patient->setContentsMargins(0, 0, 0, 0);
    patient->setSpacing(6);
    Label8 = new QLabel(QStringLiteral("Дата рождения"), pnPacient);
    Label8->setObjectName(QStringLiteral("Label8"));
    DateTimePicker2 = new QDateTimeEdit(pnPacient);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setDisplayFormat(ShortDateFormat());
    DateTimePicker2->setCalendarPopup(true);
    // Day counts below 0 would turn the time of day around.
    DateTimePicker2->setMinimumDate(QDate(1899, 12, 30));
    Label8->setBuddy(DateTimePicker2);
    Label7 = new QLabel(QStringLiteral("Длина стопы (мм)"), pnPacient);
    Label7->setObjectName(QStringLiteral("Label7"));
    Edit3 = new QLineEdit(QStringLiteral("270"), pnPacient);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setFixedWidth(48);
    Label7->setBuddy(Edit3);
    UpDown3 = new TUpDown(50, 500, pnPacient);
    UpDown3->setObjectName(QStringLiteral("UpDown3"));
    UpDown3->SetAssociate(Edit3);
    UpDown3->SetPosition(270);
    patient->addWidget(Label8);
    patient->addWidget(DateTimePicker2);
    patient->addSpacing(12);
    patient->addWidget(Label7);
    patient->addWidget(Edit3);
    patient->addWidget(UpDown3);
    patient->addStretch(1);
    grid->addWidget(pnPacient, 1, 0, 1, 2);

    auto* line = new QFrame(pnWork);
    line->setObjectName(QStringLiteral("Bevel1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette linePal = line->palette();
    linePal.setColor(QPalette::WindowText,
                     QGuiApplication::palette().color(QPalette::Active, QPalette::Dark));
    line->setPalette(linePal);

    Memo1 = new QPlainTextEdit(pnWork);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setTabChangesFocus(true);

    auto* work = new QVBoxLayout(pnWork);
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    work->addWidget(fields);
    work->addWidget(line);
    work->addWidget(Memo1, 1);

    // Why OK is grey, beside it: otherwise a namesake of the same birthday
    // just leaves the operator with a button that does nothing.
    lblOkReason = new QLabel(_Panel1);
    lblOkReason->setObjectName(QStringLiteral("lblOkReason"));
    lblOkReason->setWordWrap(true);
    lblOkReason->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette reasonPal = lblOkReason->palette();
    reasonPal.setColor(QPalette::WindowText, QColor(170, 0, 0));
    lblOkReason->setPalette(reasonPal);
    static_cast<QBoxLayout*>(_Panel1->layout())->insertWidget(1, lblOkReason, 4);

    connect(Edit2, &QLineEdit::textChanged, this, &TfdlgManEdit::Edit2Change);
    // A birthday changed after the name could make the name, kind and day
    // those of another entry, which OK would then overwrite.
    connect(DateTimePicker2, &QDateTimeEdit::dateTimeChanged, this, &TfdlgManEdit::Edit2Change);

    // The fields first, then the buttons, which the frame made before them.
    QWidget::setTabOrder(Edit2, DateTimePicker2);
    QWidget::setTabOrder(DateTimePicker2, Edit3);
    QWidget::setTabOrder(Edit3, Memo1);
    QWidget::setTabOrder(Memo1, btnOk);
    QWidget::setTabOrder(btnOk, btnCancel);
    Edit2->setFocus();

    setMinimumSize(458, 263);
    resize(458, 263);
    layout()->activate();
    PaintHeaderStrips(this);
}

TDateTime TfdlgManEdit::DateTimeToDays(const QDateTime& AValue)
{
    if (!AValue.isValid())
        return 0;
    return ManDateFromQt(AValue.date()) + AValue.time().msecsSinceStartOfDay() / kMSecsPerDay;
}

QDateTime TfdlgManEdit::DaysToDateTime(TDateTime AValue)
{
    const QDate date = ManDateToQt(AValue);
    if (!date.isValid())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    const double fraction = std::fabs(AValue - std::trunc(AValue));
    const int msecs = std::min(static_cast<int>(std::llround(fraction * kMSecsPerDay)),
                               static_cast<int>(kMSecsPerDay) - 1);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs));
}

TDateTime TfdlgManEdit::Birthday() const
{
    return DateTimeToDays(DateTimePicker2->dateTime());
}

void TfdlgManEdit::SetBirthday(TDateTime AValue)
{
    DateTimePicker2->setDateTime(DaysToDateTime(AValue));
}

QString TfdlgManEdit::NoteText() const
{
    QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return QString();
    // Line feeds alone would become blanks in the directory file.
    text.replace(kCrLf, QStringLiteral("\n"));
    for (QChar separator :
         {QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(separator, QLatin1Char('\n'));
    QString note;
    for (const QString& line : text.split(QLatin1Char('\n')))
        note += line + kCrLf;
    return note;
}

void TfdlgManEdit::showEvent(QShowEvent* event)
{
    TfdlgBaseEx::showEvent(event);
    // Once per opening: restoring a minimised editor keeps what was typed.
    if (event->spontaneous())
        return;
    FormShow();
    // The placement brings back the control that was active when the last
    // editor closed (Cancel after a mouse click, or OK, which an empty name
    // disables so that the focus moves on to Cancel): typing starts with the
    // name in any case.
    Edit2->setFocus(Qt::OtherFocusReason);
}

void TfdlgManEdit::FormShow()
{
    const bool isNew = FItem == nullptr;
    if (FDoctor) {
        setWindowTitle(isNew ? QStringLiteral("Новый врач") : QStringLiteral("Редакция врача"));
        lblCaption->setText(isNew ? QStringLiteral("Введите свойства врача")
                                  : QStringLiteral("Измените свойства врача"));
    } else {
        setWindowTitle(isNew ? QStringLiteral("Новый пациент")
                             : QStringLiteral("Редакция пациента"));
        lblCaption->setText(isNew ? QStringLiteral("Введите свойства пациента")
                                  : QStringLiteral("Измените свойства пациента"));
    }
    pnPacient->setVisible(!FDoctor);
    if (isNew) {
        Edit2->clear();
        Memo1->clear();
        DateTimePicker2->setDateTime(QDateTime::currentDateTime());
        UpDown3->SetPosition(230);
    } else {
        Edit2->setText(FItem->Text());
        // The line break after the last line is the note's own, not an
        // empty line of the operator's.
        QString note = FItem->Note();
        note.replace(kCrLf, QStringLiteral("\n"));
        if (note.endsWith(QLatin1Char('\n')))
            note.chop(1);
        Memo1->setPlainText(note);
        SetBirthday(FItem->Birthday());
        UpDown3->SetPosition(FItem->FootLength());
        // A length outside the spinner's range (0 for none) is shown and
        // kept as it is, not replaced by the nearest limit.
        Edit3->setText(QString::number(FItem->FootLength()));
    }
    Edit2Change();
}

void TfdlgManEdit::Edit2Change()
{
    const QString name = Edit2->text();
    bool enabled = !name.trimmed().isEmpty();
    bool duplicate = false;
    if (enabled && FList) {
        const int index = FList->IndexOf(name, FDoctor, Birthday());
        duplicate = index >= 0 && FList->Items(index) != FItem;
        enabled = !duplicate;
    }
    btnOk->setEnabled(enabled);
    QString reason;
    if (duplicate)
        reason = FDoctor ? QStringLiteral("Врач с таким ФИО уже есть в справочнике")
                         : QStringLiteral("Пациент с таким ФИО и датой рождения уже есть");
    lblOkReason->setText(reason);
}

void TfdlgManEdit::btnOkClick()
{
    if (!FItem && FList) {
        const int index = FList->Add(Edit2->text(), FDoctor, Birthday());
        FItem = index >= 0 ? FList->Items(index) : nullptr;
    }
    if (!FItem)
        return;
    FItem->WriteText(Edit2->text());
    FItem->SetNote(NoteText());
    FItem->SetBirthday(Birthday());
    FItem->SetFootLength(TextToInt(Edit3->text()));
}

bool EditMan(TManList* AList, bool ADoctor, TManItem*& AItem, QWidget* AParent)
{
    TfdlgManEdit dialog(AParent);
    dialog.FList = AList;
    dialog.FItem = AItem;
    dialog.FDoctor = ADoctor;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AItem = dialog.FItem;
    return true;
}

} // namespace kelvor
