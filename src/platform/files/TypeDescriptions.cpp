/*
 * Finds the description of a MIME type, given the type or a file name, and caches it. For names,
 * keyFor() builds a key from the last suffix and the indices of the special patterns the name
 * matches, so that names of the same kind share one entry. forKey() looks the key up under the
 * mutex and asks the database only on a miss. The pattern files are read once, when the first key
 * is needed. A Memo keeps its own tables in front of the shared ones, so repeated look-ups do not
 * take the mutex.
 */
#include "files/TypeDescriptions.h"

#include <QFile>
#include <QStandardPaths>

namespace platform {

namespace {

bool isWildcard(QChar c)
{
    return c == u'*' || c == u'?' || c == u'[' || c == u']';
}

// "*.pdf": the one form of pattern that the text after the last dot decides.
bool isPlainSuffixPattern(const QString &glob)
{
    // Such patterns need no index, as the key holds the suffix anyway. "*.tar.gz" is not one of
    // them: its second dot means that ".gz" alone does not decide it.
    if (glob.size() < 3 || !glob.startsWith(QLatin1String("*.")))
        return false;
    for (qsizetype i = 2; i < glob.size(); ++i) {
        if (glob[i] == u'.' || isWildcard(glob[i]))
            return false;
    }
    return true;
}

// The characters of a trailing "[...]" bracket expression ("[1-9j]").
QString bracketCharacters(const QString &glob)
{
    const auto open = glob.lastIndexOf(u'[');
    if (!glob.endsWith(u']') || open < 0)
        return {};
    const auto set = glob.mid(open + 1, glob.size() - open - 2);
    // A negated set accepts too many characters to list. The empty result sends the pattern to the
    // unindexed ones.
    if (set.isEmpty() || set.startsWith(u'!') || set.startsWith(u'^'))
        return {};
    QString characters;
    for (qsizetype i = 0; i < set.size(); ++i) {
        // For "1-9j" the range at i = 0 adds 1 to 9 and moves on to "j", which is added by itself.
        // A "-" at the end has no upper bound after it and counts as a plain character.
        if (i + 2 < set.size() && set[i + 1] == u'-') {
            for (auto c = set[i].unicode(); c <= set[i + 2].unicode(); ++c)
                characters += QChar(c);
            i += 2;
        } else {
            characters += set[i];
        }
    }
    return characters;
}

// Lower-cases one character as the database does before matching a pattern
// that ignores case; most names are ASCII, which takes no table look-up.
QChar lowered(QChar c)
{
    if (c.unicode() < 0x80)
        return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 0x20) : c;
    return c.toLower();
}

// Going one character at a time keeps the length, which lets holdsAt() compare position by
// position.
QString lowered(QString text)
{
    for (auto &c : text)
        c = lowered(c);
    return text;
}

// Whether the name holds the lower-cased text at the position, ignoring case.
bool holdsAt(QStringView name, qsizetype at, QStringView lowerText)
{
    // The position is negative when the caller looks for a suffix longer than the name.
    if (at < 0 || at + lowerText.size() > name.size())
        return false;
    for (qsizetype i = 0; i < lowerText.size(); ++i) {
        if (lowered(name[at + i]) != lowerText[i])
            return false;
    }
    return true;
}

bool holdsAnywhere(QStringView name, QStringView lowerText)
{
    // Patterns without an infix pass this test for each name.
    if (lowerText.isEmpty())
        return true;
    const auto first = lowerText.front();
    for (qsizetype at = 0; at + lowerText.size() <= name.size(); ++at) {
        if (lowered(name[at]) == first && holdsAt(name, at, lowerText))
            return true;
    }
    return false;
}

// Shell-style matching of "*", "?" and "[...]" (with ranges and "!" or "^"
// negation).
bool globMatches(QStringView glob, QStringView name, Qt::CaseSensitivity caseSensitivity)
{
    const auto folded
            = [&](QChar c) { return caseSensitivity == Qt::CaseSensitive ? c : lowered(c); };
    qsizetype g = 0;
    qsizetype n = 0;
    // Where the last "*" stood and where the text after it was last tried. On a mismatch the star
    // takes one more character and matching resumes behind it. With "*ab" and "aab", "b" fails
    // against the second "a", so the star takes the first "a" and "ab" then matches the rest.
    qsizetype starGlob = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (g < glob.size() && glob[g] == u'*') {
            starGlob = g++;
            starName = n;
            continue;
        }
        if (g < glob.size() && glob[g] == u'[') {
            // The search starts two characters on, so a set holds at least one character and a "]"
            // right after the "[" belongs to it. With no closing bracket, the "[" is matched
            // literally.
            auto close = glob.indexOf(u']', g + 2);
            if (close > g) {
                auto set = glob.mid(g + 1, close - g - 1);
                const bool negated = set.front() == u'!' || set.front() == u'^';
                if (negated)
                    set = set.mid(1);
                bool inSet = false;
                const auto c = folded(name[n]);
                for (qsizetype i = 0; i < set.size() && !inSet; ++i) {
                    if (i + 2 < set.size() && set[i + 1] == u'-') {
                        inSet = c >= folded(set[i]) && c <= folded(set[i + 2]);
                        i += 2;
                    } else {
                        inSet = c == folded(set[i]);
                    }
                }
                // A character the set refuses falls through to the retry at the last star.
                if (inSet != negated) {
                    g = close + 1;
                    ++n;
                    continue;
                }
            } else if (folded(name[n]) == u'[') {
                ++g;
                ++n;
                continue;
            }
        } else if (g < glob.size() && (glob[g] == u'?' || folded(glob[g]) == folded(name[n]))) {
            ++g;
            ++n;
            continue;
        }
        if (starGlob < 0)
            return false;
        g = starGlob + 1;
        n = ++starName;
    }
    // The name is used up; stars still left in the pattern match nothing and may be skipped.
    while (g < glob.size() && glob[g] == u'*')
        ++g;
    return g == glob.size();
}

// The pattern files of every MIME folder the database reads, most important
// first; an empty list when the database is not the shared one on disk.
QStringList patternFiles()
{
    QStringList files;
    const auto folders
            = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                        QStandardPaths::LocateDirectory);
    for (const auto &folder : folders) {
        // One file per folder: "/globs" is taken only where "/globs2" is absent, as its lines lack
        // the weights and flags.
        for (const auto *name : { "/globs2", "/globs" }) {
            const auto path = folder + QLatin1String(name);
            if (QFile::exists(path)) {
                files << path;
                break;
            }
        }
    }
    return files;
}

} // namespace

TypeDescriptions &TypeDescriptions::shared()
{
    // Built on first use; the language guarantees a single construction even when several threads
    // arrive together.
    static TypeDescriptions instance;
    return instance;
}

TypeDescriptions::TypeDescriptions() = default;

QString TypeDescriptions::forFileName(const QString &name)
{
    // The key may point into this buffer or into the name, so both must outlive the call to
    // forKey().
    std::u16string storage;
    return forKey(keyFor(name, storage), name);
}

QString TypeDescriptions::forMimeType(const QString &mimeType)
{
    std::lock_guard lock(m_mutex);
    return descriptionLocked(mimeType);
}

QString TypeDescriptions::forKey(std::u16string_view key, const QString &name)
{
    std::lock_guard lock(m_mutex);
    if (const auto cached = m_byKey.find(key); cached != m_byKey.end())
        return cached->second;
    // The match uses the name alone and does not read the file. The first name seen under a key
    // answers for all later ones, so keyFor() may give two names the same key only if the database
    // gives them the same type.
    const auto mimeType = m_database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    const auto description = descriptionLocked(mimeType);
    // The view's text belongs to the caller, so the table stores a copy.
    m_byKey.emplace(std::u16string(key), description);
    return description;
}

// The caller must hold m_mutex, which guards both the database and the table here. Different keys
// that lead to one type share its entry.
QString TypeDescriptions::descriptionLocked(const QString &mimeType)
{
    const auto cached = m_byMimeType.constFind(mimeType);
    if (cached != m_byMimeType.constEnd())
        return *cached;
    const auto description = m_database.mimeTypeForName(mimeType).comment();
    m_byMimeType.insert(mimeType, description);
    return description;
}

namespace {

// A copy with storage of its own, whose reference count no other thread
// touches.
QString ownCopy(const QString &text)
{
    return QString(text.constData(), text.size());
}

} // namespace

TypeDescriptions::Memo::Memo(TypeDescriptions &descriptions)
    : m_descriptions(descriptions)
{}

QString TypeDescriptions::Memo::forFileName(const QString &name)
{
    // The key may point into m_storage, which the next call overwrites. Nothing locks the Memo's
    // own members, so one Memo must not be used by two threads at once.
    const auto key = m_descriptions.keyFor(name, m_storage);
    if (const auto known = m_byKey.find(key); known != m_byKey.end())
        return known->second;
    auto description = ownCopy(m_descriptions.forKey(key, name));
    m_byKey.emplace(std::u16string(key), description);
    return description;
}

QString TypeDescriptions::Memo::forMimeType(const QString &mimeType)
{
    if (const auto known = m_byMimeType.constFind(mimeType); known != m_byMimeType.constEnd())
        return *known;
    auto description = ownCopy(m_descriptions.forMimeType(mimeType));
    // The key is copied as well, so the table shares no reference count with the caller's string.
    m_byMimeType.insert(ownCopy(mimeType), description);
    return description;
}

void TypeDescriptions::loadPatterns()
{
    for (const auto &path : patternFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Set once a file could be opened, even if it adds no pattern. If it stays false, keyFor()
        // uses whole names as keys.
        m_patternsKnown = true;
        while (!file.atEnd()) {
            const auto line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // globs2 lines are "weight:type:glob[:flags]", globs lines "type:glob".
            const auto fields = line.split(u':');
            // The leading digit tells a weight from a type name.
            const bool weighted
                    = fields.size() >= 3 && !fields[0].isEmpty() && fields[0].front().isDigit();
            // value() gives an empty string for a field that is not there, so a line without a
            // colon yields no glob and is skipped below, and a line without flags ignores case.
            const auto glob = weighted ? fields[2] : fields.value(1);
            const auto flags = weighted ? fields.value(3).split(u',') : QStringList();
            if (!glob.isEmpty() && glob != QLatin1String("__NOGLOBS__")
                && !isPlainSuffixPattern(glob))
                addPattern(glob, flags.contains(QLatin1String("cs")) ? Qt::CaseSensitive
                                                                     : Qt::CaseInsensitive);
        }
    }
}

// Files a pattern under a character that matching names must begin or end with, so that keyFor()
// tests only a few patterns per name. "README*" goes under a first "r", "*.tar.gz" under a last
// "z", and "*.[1-9]" under each last digit from 1 to 9. What fits none of these is tested against
// each name.
void TypeDescriptions::addPattern(const QString &glob, Qt::CaseSensitivity caseSensitivity)
{
    Pattern pattern;
    pattern.caseSensitivity = caseSensitivity;
    qsizetype first = 0;
    while (first < glob.size() && !isWildcard(glob[first]))
        ++first;
    qsizetype last = glob.size();
    while (last > 0 && !isWildcard(glob[last - 1]))
        --last;
    pattern.prefix = lowered(glob.left(first));
    // A glob without wildcards is literal throughout, so the whole of it serves as both prefix and
    // suffix.
    pattern.suffix = first == glob.size() ? pattern.prefix : lowered(glob.mid(last));
    pattern.glob = glob;
    // The index becomes part of the keys, so a pattern must keep its place in the list once keys
    // have been made.
    const auto index = m_patterns.size();
    m_patterns.append(pattern);

    if (!pattern.prefix.isEmpty()) {
        m_byFirst[pattern.prefix.front()].append(index);
    } else if (!pattern.suffix.isEmpty()) {
        m_byLast[pattern.suffix.back()].append(index);
    } else if (const auto characters = bracketCharacters(glob); !characters.isEmpty()) {
        for (const auto c : characters) {
            auto &list = m_byLast[lowered(c)];
            // "[Cc]" lowers to "c" twice. A second entry would put the same index into a key
            // twice.
            if (!list.contains(index))
                list.append(index);
        }
    } else {
        // Such as "*.so.[0-9]*": its longest literal run must appear.
        auto &stored = m_patterns.last();
        for (qsizetype begin = 0; begin < glob.size();) {
            auto end = begin;
            while (end < glob.size() && !isWildcard(glob[end]))
                ++end;
            if (end - begin > stored.infix.size())
                stored.infix = lowered(glob.mid(begin, end - begin));
            begin = end + 1;
        }
        m_unindexed.append(index);
    }
}

// The result points into the name or into the storage and holds only while both stay alive and
// unchanged.
std::u16string_view TypeDescriptions::keyFor(const QString &name, std::u16string &storage)
{
    // The pattern tables are filled only here and just read afterwards, which is why the code
    // below needs no lock.
    std::call_once(m_patternsLoaded, [this] { loadPatterns(); });

    const std::u16string_view whole(reinterpret_cast<const char16_t *>(name.utf16()),
                                    size_t(name.size()));
    // Without the pattern list nothing can be shared: every name is its own
    // key. A slash never occurs in a name, and never in the other keys.
    if (!m_patternsKnown) {
        storage = u'/';
        storage += whole;
        return storage;
    }

    // Names without a dot match no "*.ext" pattern and share the empty text.
    const auto dot = name.lastIndexOf(u'.');
    // The suffix keeps its case, so "a.C" and "a.c" get separate keys, as a pattern may be
    // case-sensitive.
    const auto suffix = dot >= 0 ? whole.substr(size_t(dot)) : std::u16string_view();
    // An empty name has no first or last character to look up below.
    if (name.isEmpty())
        return suffix;
    bool composed = false;
    const auto addMatches = [&](const QList<qsizetype> &candidates) {
        for (const auto index : candidates) {
            const auto &pattern = m_patterns[index];
            // The literal parts are checked first because they are cheap. They ignore case and so
            // can let too much through; globMatches() then decides with the pattern's own case
            // rule.
            if (holdsAt(name, 0, pattern.prefix)
                && holdsAt(name, name.size() - pattern.suffix.size(), pattern.suffix)
                && holdsAnywhere(name, pattern.infix)
                && globMatches(pattern.glob, name, pattern.caseSensitivity)) {
                // The storage is written only at the first match. If "*.tar.gz" has index 7 and
                // nothing else matches, "x.tar.gz" gets the key ".gz/7", while "x.gz" keeps the
                // bare ".gz".
                if (!composed)
                    storage = suffix;
                composed = true;
                storage += u'/';
                storage += QString::number(index).toStdU16String();
            }
        }
    };
    // The order of the three look-ups is fixed and each pattern is filed in one kind of list, so
    // names with the same suffix that match the same patterns in the same lists get identical
    // keys.
    if (const auto *candidates = m_byFirst.find(lowered(name.front())))
        addMatches(*candidates);
    if (const auto *candidates = m_byLast.find(lowered(name.back())))
        addMatches(*candidates);
    addMatches(m_unindexed);
    return composed ? std::u16string_view(storage) : suffix;
}

} // namespace platform
