#include "files/FileNames.h"

namespace platform {

QString FileNames::utf8Prefix(QStringView text, qsizetype bytes)
{
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text[end].isHighSurrogate() && end + 1 < text.size()
                          && text[end + 1].isLowSurrogate();
        const char16_t unit = text[end].unicode();
        // A lone surrogate is written as the replacement character, three
        // bytes long.
        const qsizetype length = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (used + length > bytes)
            break;
        used += length;
        end += pair ? 2 : 1;
    }
    return text.left(end).toString();
}

} // namespace platform
