#include "servicekey.h"

#include "base/prompt.h"

#include <QKeyEvent>

namespace kelvor {

bool IsServiceKey(const QKeyEvent* AKey, Qt::Key AWanted)
{
    const Qt::KeyboardModifiers wanted = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    return AKey && AKey->key() == AWanted && (AKey->modifiers() & ~Qt::KeypadModifier) == wanted;
}

bool AskServicePassword()
{
    return InputBox(QStringLiteral("Инженерный пароль"), QStringLiteral("Ввод инженерного пароля"),
                    QString(), true) == kServicePassword;
}

} // namespace kelvor
