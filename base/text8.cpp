#include "text8.h"

#include "cp1251.h"

#include <QStringDecoder>

namespace kelvor {

QString Utf8OrCp1251ToUnicode(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Cp1251ToUnicode(bytes);
}

} // namespace kelvor
