/*
 * Orders texts through QCollator, or by case-folded code units for the C locale; key() and
 * compare() choose by the same flag.
 */
#include "LocalizedCollator.h"

#include <memory>

LocalizedCollator::LocalizedCollator(const QLocale &locale)
    : m_collator(locale)
    , m_isC(locale.language() == QLocale::C)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
}

const LocalizedCollator &LocalizedCollator::current()
{
    thread_local std::unique_ptr<LocalizedCollator> collator;
    const QLocale locale;
    // The default locale can change while the thread runs. The collator is then replaced, so a
    // reference from an earlier call must not be kept.
    if (!collator || collator->locale() != locale)
        collator = std::make_unique<LocalizedCollator>(locale);
    return *collator;
}

LocalizedCollator::Key LocalizedCollator::key(const QString &text) const
{
    Key key;
    // Only one half of the key is filled, so keys may be compared only when their collators take
    // the same branch here.
    if (m_isC)
        key.m_folded = text.toCaseFolded();
    else
        key.m_sortKey = m_collator.sortKey(text);
    return key;
}

int LocalizedCollator::compare(const QString &a, const QString &b) const
{
    if (m_isC)
        return a.toCaseFolded().compare(b.toCaseFolded());
    return m_collator.compare(a, b);
}
