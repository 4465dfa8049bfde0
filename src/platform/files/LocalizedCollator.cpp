#include "files/LocalizedCollator.h"

#include <memory>

#include <unicode/ucol.h>

namespace platform {

namespace {

// The case-folded text in UTF-8, whose bytes order as its code points do.
// Written straight into the buffer: this runs once per listed item.
void appendFoldedUtf8(const QString &text, QByteArray &buffer)
{
    const auto start = buffer.size();
    buffer.resize(start + text.size() * 3);
    auto *out = reinterpret_cast<uchar *>(buffer.data() + start);
    const auto *units = text.utf16();
    const auto length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            *out++ = uchar(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(units[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
        c = QChar::toCaseFolded(c);
        if (c < 0x800) {
            *out++ = uchar(0xc0 | (c >> 6));
        } else if (c < 0x10000) {
            *out++ = uchar(0xe0 | (c >> 12));
            *out++ = uchar(0x80 | ((c >> 6) & 0x3f));
        } else {
            *out++ = uchar(0xf0 | (c >> 18));
            *out++ = uchar(0x80 | ((c >> 12) & 0x3f));
            *out++ = uchar(0x80 | ((c >> 6) & 0x3f));
        }
        *out++ = uchar(0x80 | (c & 0x3f));
    }
    buffer.truncate(reinterpret_cast<char *>(out) - buffer.data());
}

// Absent in the C locale and where the locale has no collation.
UCollator *openCollator(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open(locale.name().toLatin1().constData(), &status);
    if (U_FAILURE(status)) {
        if (collator)
            ucol_close(collator);
        return nullptr;
    }
    // The secondary strength ignores case but not accents; normalization
    // makes composed and decomposed accents equal; punctuation and digits
    // count as they stand.
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    return collator;
}

} // namespace

LocalizedCollator::LocalizedCollator(const QLocale &locale)
    : m_locale(locale)
    , m_collator(openCollator(locale))
{}

LocalizedCollator::LocalizedCollator(const LocalizedCollator &other)
    : m_locale(other.m_locale)
{
    if (!other.m_collator)
        return;
    // Cloning only reads the original, so it may run while the original
    // sorts on its own thread.
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_clone(other.m_collator, &status);
    if (U_FAILURE(status)) {
        if (m_collator)
            ucol_close(m_collator);
        // The locale opened afresh gives the same order, only more slowly.
        m_collator = openCollator(m_locale);
    }
}

LocalizedCollator::~LocalizedCollator()
{
    if (m_collator)
        ucol_close(m_collator);
}

const LocalizedCollator &LocalizedCollator::current()
{
    thread_local std::unique_ptr<LocalizedCollator> collator;
    const QLocale locale;
    if (!collator || collator->locale() != locale)
        collator = std::make_unique<LocalizedCollator>(locale);
    return *collator;
}

void LocalizedCollator::appendSortKey(const QString &text, QByteArray &buffer) const
{
    const auto start = buffer.size();
    if (!m_collator) {
        appendFoldedUtf8(text, buffer);
        return;
    }
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    const auto length = int32_t(text.size());
    // Most keys fit in a few bytes per character; a longer one is made again.
    auto capacity = length * 4 + 16;
    for (;;) {
        buffer.resize(start + capacity);
        const auto needed
                = ucol_getSortKey(m_collator, units, length,
                                  reinterpret_cast<uint8_t *>(buffer.data() + start), capacity);
        if (needed <= capacity) {
            // The key ends in a zero byte that no key holds elsewhere.
            buffer.resize(start + std::max(needed - 1, 0));
            return;
        }
        capacity = needed;
    }
}

QByteArray LocalizedCollator::sortKey(const QString &text) const
{
    QByteArray key;
    appendSortKey(text, key);
    return key;
}

int LocalizedCollator::compare(const QString &a, const QString &b) const
{
    if (m_collator) {
        const auto order = ucol_strcoll(
                m_collator, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
        return order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0;
    }
    return compareKeys(sortKey(a), sortKey(b));
}

} // namespace platform
