/*
 * Translates pasteboard types to their MIME types and identifiers, and identifiers back to types,
 * by scanning one constant table. A type added to the enumeration also needs a row here, since
 * lookups and the list of types know nothing else.
 */
#include "desktop/PasteboardTypes.h"

namespace platform {

namespace {

struct Row
{
    PasteboardType type;
    const char *identifier;
    const char *mimeType;
};

// File URLs and other URLs share text/uri-list, so a MIME type alone cannot be turned back into a
// type. The identifiers are distinct, which the lookup by identifier relies on.
constexpr Row kTable[] = {
    { PasteboardType::fileURL, "public.file-url", "text/uri-list" },
    { PasteboardType::URL, "public.url", "text/uri-list" },
    { PasteboardType::png, "public.png", "image/png" },
    { PasteboardType::jpeg, "public.jpeg", "image/jpeg" },
    { PasteboardType::tiff, "public.tiff", "image/tiff" },
    { PasteboardType::heic, "public.heic", "image/heic" },
    { PasteboardType::pdf, "com.adobe.pdf", "application/pdf" },
    { PasteboardType::gif, "com.compuserve.gif", "image/gif" },
    { PasteboardType::rtf, "public.rtf", "text/rtf" },
    { PasteboardType::html, "public.html", "text/html" },
    { PasteboardType::string, "public.utf8-plain-text", "text/plain;charset=utf-8" },
    { PasteboardType::filenames, "NSFilenamesPboardType", "application/x-quaddle-filenames" },
};

// A type without a row gets the first row, so the result can be used without a check.
const Row &row(PasteboardType type)
{
    for (const auto &r : kTable) {
        if (r.type == type)
            return r;
    }
    return kTable[0];
}

} // namespace

QString PasteboardTypes::mimeType(PasteboardType type)
{
    return QString::fromLatin1(row(type).mimeType);
}

QString PasteboardTypes::identifier(PasteboardType type)
{
    return QString::fromLatin1(row(type).identifier);
}

// The whole identifier must match, case included; an empty or unknown one gives none.
std::optional<PasteboardType> PasteboardTypes::fromIdentifier(const QString &identifier)
{
    for (const auto &r : kTable) {
        if (identifier == QLatin1String(r.identifier))
            return r.type;
    }
    return std::nullopt;
}

QList<PasteboardType> PasteboardTypes::allTypes()
{
    QList<PasteboardType> types;
    for (const auto &r : kTable)
        types.append(r.type);
    return types;
}

} // namespace platform
