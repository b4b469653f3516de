// The Word report of the open procedure.
#include "fmmain.h"

#include "app/prompt.h"
#include "core/procedure.h"

namespace kelvor {

void TFmMain::pmiSaveWorrdClick()
{
    if (!FProc || FProc->Count() == 0) {
        PromptMessage(QStringLiteral("Данные пусты!"), dkError, DialogButtons({dbOK}));
        return;
    }
}

} // namespace kelvor
