#include "messagedlg.h"

#include "base/datafolder.h"
#include "i18n/txlang.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace kelvor {

namespace {

const TMsgDlgTexts kRussian = {
    {QStringLiteral("Предупреждение"), QStringLiteral("Ошибка"), QStringLiteral("Информация"),
     QStringLiteral("Подтверждение")},
    {QStringLiteral("&Да"), QStringLiteral("Н&ет"), QStringLiteral("OK"), QStringLiteral("Отмена"),
     QStringLiteral("&Прервать"), QStringLiteral("По&вторить"), QStringLiteral("&Игнорировать"),
     QStringLiteral("&Все"), QStringLiteral("H&ет для Всех"), QStringLiteral("Д&а для Всех"),
     QStringLiteral("&Помощь"), QStringLiteral("Закрыть")},
};

const TMsgDlgTexts kEnglish = {
    {QStringLiteral("Warning"), QStringLiteral("Error"), QStringLiteral("Information"),
     QStringLiteral("Confirm")},
    {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("OK"), QStringLiteral("Cancel"),
     QStringLiteral("&Abort"), QStringLiteral("&Retry"), QStringLiteral("&Ignore"),
     QStringLiteral("&All"), QStringLiteral("N&o to All"), QStringLiteral("Yes to &All"),
     QStringLiteral("&Help"), QStringLiteral("&Close")},
};

const QString kRussianSection = QStringLiteral("Russian");

// a * b / c rounded to the nearest integer.
int MulDivRound(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

// The text a button shows: "&" marks the accelerator, "&&" stands for "&".
QString ShownText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                shown += text[++i];
            continue;
        }
        shown += text[i];
    }
    return shown;
}

QStyle::StandardPixmap KindIcon(TDialogKind kind)
{
    switch (kind) {
    case dkWarning:
        return QStyle::SP_MessageBoxWarning;
    case dkError:
        return QStyle::SP_MessageBoxCritical;
    case dkInformation:
        return QStyle::SP_MessageBoxInformation;
    case dkConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case dkCustom:
        break;
    }
    return QStyle::SP_CustomBase;
}

QRect ScreenRect()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return QRect(0, 0, 800, 600);
}

} // namespace

TMsgDlgTexts MsgDlgRussian = kRussian;

const TMsgDlgTexts& MsgDlgRussianBuiltIn()
{
    return kRussian;
}
const TMsgDlgTexts& MsgDlgEnglish()
{
    return kEnglish;
}

const char* const MsgDlgCaptionKeys[4] = {"SMsgDlgWarning", "SMsgDlgError", "SMsgDlgInformation",
                                          "SMsgDlgConfirm"};
const char* const MsgDlgButtonKeys[12] = {"SMsgDlgYes",      "SMsgDlgNo",    "SMsgDlgOK",
                                          "SMsgDlgCancel",   "SMsgDlgAbort", "SMsgDlgRetry",
                                          "SMsgDlgIgnore",   "SMsgDlgAll",   "SMsgDlgNoToAll",
                                          "SMsgDlgYesToAll", "SMsgDlgHelp",  "SMsgDlgClose"};
const char* const MsgDlgButtonNames[12] = {"Yes",     "No",       "OK",     "Cancel",
                                           "Abort",   "Retry",    "Ignore", "All",
                                           "NoToAll", "YesToAll", "Help",   "Close"};

const TMsgDlgTexts& ChooseMsgDlgTexts()
{
    TxLang* lang = GetGlobalLang(false);
    if (!lang) {
        lang = GetGlobalLang(true);
        lang->LoadFromFile(ReadDataFilePath(QStringLiteral("Resources.lng")));
    }
    const bool russian = CurrentLanguage.compare(kRussianSection, Qt::CaseInsensitive) == 0;
    if (!lang->SectionExists(CurrentLanguage) && !russian)
        return kEnglish;
    if (!russian) {
        for (int i = 0; i < 4; ++i)
            MsgDlgRussian.Captions[i] = lang->GetValue(QLatin1String(MsgDlgCaptionKeys[i]),
                                                       CurrentLanguage, kEnglish.Captions[i]);
        for (int i = 0; i < 12; ++i)
            MsgDlgRussian.Buttons[i] = lang->GetValue(QLatin1String(MsgDlgButtonKeys[i]),
                                                      CurrentLanguage, kEnglish.Buttons[i]);
    }
    return MsgDlgRussian;
}

TMessageForm::TMessageForm(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("MessageForm"));
    setFont(QApplication::font("QMessageBox"));
    setLayoutDirection(QGuiApplication::layoutDirection());
}

void TMessageForm::Build(const QString& AMsg, TDialogKind ADlgType, TDialogButtons AButtons,
                         TDialogButton ADefaultButton, const TMsgDlgTexts& ATexts)
{
    const QFontMetrics fm(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int cx = fm.horizontalAdvance(letters) / 52;
    const int cy = fm.height();

    const int hMargin = MulDivRound(cx, 8, 4);
    const int vMargin = MulDivRound(cy, 8, 8);
    const int hSpacing = MulDivRound(cx, 10, 4);
    const int vSpacing = MulDivRound(cy, 10, 8);
    int buttonWidth = MulDivRound(cx, 50, 4);
    const int buttonHeight = MulDivRound(cy, 14, 8);
    const int buttonSpacing = MulDivRound(cx, 4, 4);

    int count = 0;
    for (int b = dbYes; b <= dbClose; ++b) {
        if (!HasButton(AButtons, TDialogButton(b)))
            continue;
        ++count;
        buttonWidth = std::max(buttonWidth, fm.horizontalAdvance(ShownText(ATexts.Buttons[b])) + 8);
    }

    const QRect screen = ScreenRect();
    const QRect textRect =
        fm.boundingRect(QRect(0, 0, screen.width() / 2, 0),
                        Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop, AMsg);
    const int textWidth = textRect.width();
    const int textHeight = textRect.height();

    const QStyle::StandardPixmap icon = KindIcon(ADlgType);
    const bool hasIcon = icon != QStyle::SP_CustomBase;
    const int iconTextWidth = hasIcon ? textWidth + hSpacing + 32 : textWidth;
    const int iconTextHeight = hasIcon ? std::max(textHeight, 32) : textHeight;
    const int rowWidth = count > 0 ? count * buttonWidth + (count - 1) * buttonSpacing : 0;

    const int clientWidth = std::max(iconTextWidth, rowWidth) + 2 * hMargin;
    const int clientHeight = iconTextHeight + buttonHeight + vSpacing + 2 * vMargin;
    setFixedSize(clientWidth, clientHeight);
    move(screen.x() + screen.width() / 2 - clientWidth / 2,
         screen.y() + screen.height() / 2 - clientHeight / 2);

    // The program's name, not the application display name: a display name
    // set for this would be appended by Qt to every window title.
    setWindowTitle(ADlgType == dkCustom ? QStringLiteral("Кельвор") : ATexts.Captions[ADlgType]);

    // Child positions are given left to right; a right-to-left window mirrors them.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto place = [&](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(rtl ? clientWidth - left - width : left, top, width, height);
    };

    if (hasIcon) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(32, 32));
        place(image, hMargin, vMargin, 32, 32);
    }

    Message = new QLabel(this);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);
    Message->setAlignment(rtl ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    Message->setText(AMsg);
    place(Message, iconTextWidth - textWidth + hMargin, vMargin, textWidth, textHeight);

    const TDialogButton defaultButton = DefaultButtonOf(AButtons, ADefaultButton);
    TDialogButton cancelButton = dbOK;
    if (HasButton(AButtons, dbCancel))
        cancelButton = dbCancel;
    else if (HasButton(AButtons, dbNo))
        cancelButton = dbNo;

    int left = (clientWidth - rowWidth) / 2;
    const int top = iconTextHeight + vMargin + vSpacing;
    for (int i = dbYes; i <= dbClose; ++i) {
        const auto b = TDialogButton(i);
        if (!HasButton(AButtons, b))
            continue;
        auto* button = new QPushButton(ATexts.Buttons[b], this);
        button->setObjectName(QLatin1String(MsgDlgButtonNames[b]));
        button->installEventFilter(this);
        place(button, left, top, buttonWidth, buttonHeight);
        left += buttonWidth + buttonSpacing;
        FButtons.append(button);
        if (b == cancelButton)
            FCancel = button;
        if (b == defaultButton) {
            FDefault = button;
            button->setDefault(true);
            button->setFocus();
        }
        // Help has no result and does not close; there is no help system.
        if (b != dbHelp) {
            const int result = ButtonResult(b);
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        }
    }
}

QString TMessageForm::CopyText() const
{
    const QString crlf = QStringLiteral("\r\n");
    const QString divider = QString(27, QLatin1Char('-')) + crlf;
    QString buttons;
    for (const QPushButton* b : FButtons)
        buttons += QString(b->text()).remove(QLatin1Char('&')) + QStringLiteral("   ");
    return divider + windowTitle() + crlf + divider + (Message ? Message->text() : QString()) +
           crlf + divider + buttons + crlf + divider;
}

bool TMessageForm::PreviewKey(QKeyEvent* e)
{
    // Ctrl+C alone copies; Ctrl+Shift+C and the like do nothing.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_C && mods == Qt::ControlModifier) {
        QGuiApplication::clipboard()->setText(CopyText());
        return true;
    }
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Escape presses the cancel button; without one it does nothing.
        if (FCancel)
            FCancel->click();
        return true;
    }
    return false;
}

void TMessageForm::keyPressEvent(QKeyEvent* e)
{
    if (!PreviewKey(e))
        QDialog::keyPressEvent(e);
}

bool TMessageForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && PreviewKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TMessageForm::reject()
{
    done(mrCancel);
}

TMessageForm* CreateMessageDialog(const QString& AMsg, TDialogKind ADlgType,
                                  TDialogButtons AButtons, TDialogButton ADefaultButton)
{
    const TMsgDlgTexts& texts = ChooseMsgDlgTexts();
    // Kept above the active window; placed at the screen centre all the same.
    auto* form = new TMessageForm(QApplication::activeWindow());
    form->Build(AMsg, ADlgType, AButtons, ADefaultButton, texts);
    return form;
}

int RusMessageDlg(const QString& AMsg, TDialogKind ADlgType, TDialogButtons AButtons,
                  int /*AHelpCtx*/, TDialogButton ADefaultButton)
{
    // The owning window may go while the box is open; the box goes with it.
    const QPointer<TMessageForm> form =
        CreateMessageDialog(AMsg, ADlgType, AButtons, ADefaultButton);
    form->setModal(true);
    const int result = form->exec();
    delete form.data();
    return result;
}

} // namespace kelvor
