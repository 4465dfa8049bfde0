/*
 * Turns file names and MIME type names into localized descriptions through two caches, one keyed
 * by a name or its suffix and one by MIME type. The first file name lookup reads the database's
 * glob files and keeps the patterns that a last suffix does not decide. Each name is then tested
 * against those to choose between a shared suffix key and a key of its own. Both public lookups
 * hold the mutex throughout, and the private helpers count on that instead of locking.
 */
#include "TypeDescriptions.h"

#include <QFile>
#include <QMutexLocker>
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
    if (glob.size() < 3 || !glob.startsWith(QLatin1String("*.")))
        return false;
    // A second dot or a wildcard after "*." rules the pattern out: "*.tar.gz" fails at index 5,
    // while "*.pdf" passes.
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
    // For "*.[1-9j]" the bracket opens at 2 and the size is 8, so the 4 characters "1-9j" are
    // taken.
    const auto set = glob.mid(open + 1, glob.size() - open - 2);
    // A negated set cannot be listed by its members; the empty result sends the pattern to the
    // unindexed list.
    if (set.isEmpty() || set.startsWith(u'!') || set.startsWith(u'^'))
        return {};
    QString characters;
    for (qsizetype i = 0; i < set.size(); ++i) {
        // In "1-9j" the first step adds 1 to 9 and skips to "j". A hyphen at the end has no upper
        // bound and counts as itself.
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

// The pattern files of every MIME folder the database reads, most important
// first; an empty list when the database is not the shared one on disk.
QStringList patternFiles()
{
    QStringList files;
    const auto folders
            = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                        QStandardPaths::LocateDirectory);
    for (const auto &folder : folders) {
        for (const auto *name : { "/globs2", "/globs" }) {
            const auto path = folder + QLatin1String(name);
            if (QFile::exists(path)) {
                files << path;
                // One file per folder is enough, and globs2 wins over globs.
                break;
            }
        }
    }
    return files;
}

} // namespace

TypeDescriptions &TypeDescriptions::shared()
{
    static TypeDescriptions instance;
    return instance;
}

TypeDescriptions::TypeDescriptions() = default;

QString TypeDescriptions::forFileName(const QString &name)
{
    QMutexLocker locker(&m_mutex);
    // Loading happens under the lock, so no other thread can see a half-filled pattern table.
    if (!m_patternsLoaded)
        loadPatterns();

    // Keys cannot collide: a name never holds a slash, and suffix keys start
    // with a dot. Names without a dot match no "*.ext" pattern and share the
    // empty key.
    QString key;
    // While no pattern file has been read, every name gets its own key, which costs cache entries
    // but cannot give one name another's description.
    if (!m_patternsKnown || mightMatchOtherPattern(name)) {
        key = u'/' + name;
    } else {
        // The suffix keeps its case, so ".PDF" and ".pdf" are separate entries.
        const auto dot = name.lastIndexOf(u'.');
        if (dot >= 0)
            key = name.mid(dot);
    }
    const auto cached = m_byKey.constFind(key);
    if (cached != m_byKey.constEnd())
        return *cached;
    // The answer for the first name with a key serves all later names with it, so the key must
    // settle the type by itself.
    const auto mimeType = m_database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    // Calling forMimeType() here would deadlock, as the mutex is already held and is not
    // recursive.
    const auto description = descriptionLocked(mimeType);
    m_byKey.insert(key, description);
    return description;
}

QString TypeDescriptions::forMimeType(const QString &mimeType)
{
    QMutexLocker locker(&m_mutex);
    return descriptionLocked(mimeType);
}

QString TypeDescriptions::descriptionLocked(const QString &mimeType)
{
    const auto cached = m_byMimeType.constFind(mimeType);
    if (cached != m_byMimeType.constEnd())
        return *cached;
    const auto description = m_database.mimeTypeForName(mimeType).comment();
    m_byMimeType.insert(mimeType, description);
    return description;
}

void TypeDescriptions::loadPatterns()
{
    // Set before reading, so a failed load is not tried again at each lookup; m_patternsKnown then
    // stays false.
    m_patternsLoaded = true;
    for (const auto &path : patternFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        m_patternsKnown = true;
        while (!file.atEnd()) {
            const auto line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // globs2 lines are "weight:type:glob[:flags]", globs lines "type:glob".
            const auto fields = line.split(u':');
            // "50:application/pdf:*.pdf" has three fields and starts with a digit, so the glob is
            // field 2; in "application/pdf:*.pdf" it is field 1. A line with too few fields yields
            // an empty glob and is skipped.
            const bool weighted
                    = fields.size() >= 3 && !fields[0].isEmpty() && fields[0].front().isDigit();
            const auto glob = weighted ? fields[2] : fields.value(1);
            if (!glob.isEmpty() && glob != QLatin1String("__NOGLOBS__")
                && !isPlainSuffixPattern(glob))
                addPattern(glob);
        }
    }
}

void TypeDescriptions::addPattern(const QString &glob)
{
    Pattern pattern;
    // The literal text before the first wildcard and after the last one: "README*" gives the
    // prefix "readme" and no suffix, "*.tar.gz" no prefix and the suffix ".tar.gz". Without a
    // wildcard both are the whole glob.
    qsizetype first = 0;
    while (first < glob.size() && !isWildcard(glob[first]))
        ++first;
    qsizetype last = glob.size();
    while (last > 0 && !isWildcard(glob[last - 1]))
        --last;
    pattern.prefix = glob.left(first).toLower();
    pattern.suffix = first == glob.size() ? pattern.prefix : glob.mid(last).toLower();
    // Ignoring case can only match more names, and a needless match merely costs a cache entry of
    // its own.
    pattern.expression = QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto index = m_patterns.size();
    m_patterns.append(pattern);

    // A pattern is filed in one place only, by prefix if it has one, so a lookup has to consult
    // both tables and the unindexed list.
    if (!pattern.prefix.isEmpty()) {
        m_byFirst[pattern.prefix.front()].append(index);
    } else if (!pattern.suffix.isEmpty()) {
        m_byLast[pattern.suffix.back()].append(index);
    } else if (const auto characters = bracketCharacters(glob); !characters.isEmpty()) {
        for (const auto c : characters) {
            auto &list = m_byLast[c.toLower()];
            // A set holding both cases of a letter would otherwise list the pattern twice after
            // lower-casing.
            if (!list.contains(index))
                list.append(index);
        }
    } else {
        // Such as "*.so.[0-9]*": its longest literal run must appear.
        static const QRegularExpression literalRuns(QStringLiteral("[^][*?]+"));
        // The list holds a copy of the local pattern, so the infix has to be written to the stored
        // element.
        auto &stored = m_patterns.last();
        for (const auto &run : literalRuns.globalMatch(glob)) {
            if (run.capturedLength() > stored.infix.size())
                stored.infix = run.captured().toLower();
        }
        m_unindexed.append(index);
    }
}

bool TypeDescriptions::mightMatchOtherPattern(const QString &name) const
{
    // front() and back() below need at least one character.
    if (name.isEmpty())
        return false;
    // The literal tests spare most names the costly expression; an empty prefix, suffix or infix
    // passes every name.
    const auto matches = [&](qsizetype index) {
        const auto &pattern = m_patterns[index];
        return name.startsWith(pattern.prefix, Qt::CaseInsensitive)
               && name.endsWith(pattern.suffix, Qt::CaseInsensitive)
               && name.contains(pattern.infix, Qt::CaseInsensitive)
               && pattern.expression.match(name).hasMatch();
    };
    // "a.tar.gz" is looked up under "a" in the first table and under "z" in the second, both
    // lower-cased like the keys.
    for (const auto *table : { &m_byFirst, &m_byLast }) {
        const auto c = table == &m_byFirst ? name.front() : name.back();
        const auto candidates = table->constFind(c.toLower());
        if (candidates != table->constEnd()
            && std::any_of(candidates->begin(), candidates->end(), matches))
            return true;
    }
    return std::any_of(m_unindexed.begin(), m_unindexed.end(), matches);
}

} // namespace platform
