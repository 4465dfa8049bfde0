#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <cstring>

struct UCollator;

namespace platform {

/// The system's localized, case-insensitive order of texts: the current
/// locale's collation with letter case ignored (accents still count), so
/// texts that differ only in case compare equal. It is not the numeric order
/// of some file managers: "file10" sorts before "file2", as the comparison
/// of the platform the design comes from does.
///
/// Sorting compares sort keys, byte strings made once per text, because a
/// locale-aware comparison costs far more than comparing two byte strings.
/// An instance is for one thread at a time; a copy is an independent
/// collator for another thread, cheaper to make than a new one.
class LocalizedCollator
{
public:
    explicit LocalizedCollator(const QLocale &locale = QLocale());
    ~LocalizedCollator();
    /// Safe while another thread uses the original.
    LocalizedCollator(const LocalizedCollator &other);
    LocalizedCollator &operator=(const LocalizedCollator &) = delete;

    /// The collator of the current default locale, one per thread.
    static const LocalizedCollator &current();

    QLocale locale() const { return m_locale; }

    /// Appends the text's sort key to the buffer.
    void appendSortKey(const QString &text, QByteArray &buffer) const;
    QByteArray sortKey(const QString &text) const;
    int compare(const QString &a, const QString &b) const;

    /// Sort keys order bytewise, a key before any longer key it begins.
    static int compareKeys(QByteArrayView a, QByteArrayView b)
    {
        const auto length = std::min(a.size(), b.size());
        if (const int order = length > 0 ? std::memcmp(a.data(), b.data(), size_t(length)) : 0)
            return order;
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }

private:
    QLocale m_locale;
    // Absent in the C locale, which has no collation: there the order is
    // that of the case-folded code points.
    UCollator *m_collator{ nullptr };
};

} // namespace platform
