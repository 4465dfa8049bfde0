/*
 * Turns typed text into a short list of folder URLs. The text is trimmed, a leading tilde is
 * expanded and a relative path is made absolute; the result is then split into a folder to list
 * and a name prefix to filter by. The matching names go through a bounded insertion sort and are
 * joined to the folder again. No state is kept between calls, so a repeated call lists the folder
 * anew.
 */
#include "GoToSuggestions.h"

#include "core/FileURL.h"
#include "files/LocalizedCollator.h"
#include "files/Subfolders.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

QString GoToSuggestions::trimmedOfBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString GoToSuggestions::expandingTilde(const QString &path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    // Without a slash the length -1 takes the whole rest. With one, "~ann/x" has its slash at 4,
    // so three characters from 1 give "ann".
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    QString home;
    if (user.isEmpty()) {
        home = QDir::homePath();
    } else {
        const passwd *entry = ::getpwnam(QFile::encodeName(user).constData());
        if (!entry)
            return path;
        home = QFile::decodeName(entry->pw_dir);
    }
    if (slash < 0)
        return home;
    // A home of "/" becomes empty here, so that "~/x" gives "/x" and not "//x".
    if (home.endsWith(u'/'))
        home.chop(1);
    return home + path.mid(slash);
}

std::optional<QList<QUrl>> GoToSuggestions::suggestions(const QString &text)
{
    const QString trimmed = trimmedOfBlanks(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    QString path = expandingTilde(trimmed);
    // A relative path is taken against the current directory, as a file URL
    // made from a path is.
    if (!QDir::isAbsolutePath(path))
        path = QDir::currentPath() + u'/' + path;

    QString base;
    QString prefix;
    if (path.endsWith(u'/') || isFolder(path)) {
        base = path;
    } else {
        const qsizetype slash = path.lastIndexOf(u'/');
        // For "/usr/lo" the slash is at 4: the base is "/usr" and the prefix "lo". For "/us" it is
        // at 0, where the part before it would be empty, so the root is named outright.
        base = slash <= 0 ? QStringLiteral("/") : path.left(slash);
        prefix = path.mid(slash + 1);
    }
    if (!isFolder(base))
        return std::nullopt;

    const QString lowerPrefix = prefix.toLower();
    auto names = platform::Subfolders::names(
            base, !prefix.startsWith(u'.'),
            lowerPrefix.isEmpty() ? platform::Subfolders::NameFilter()
                                  : [&lowerPrefix](const QString &name) {
                                        return name.toLower().startsWith(lowerPrefix);
                                    });
    if (!names)
        return std::nullopt;

    // The first eight in the collator's order, kept as they come: a name is
    // taken in only when it sorts strictly before the last one kept, so
    // equal names keep the listing's order, and no more than eight names are
    // ever compared against.
    const auto &collator = platform::LocalizedCollator::current();
    QStringList first;
    for (const QString &name : std::as_const(*names)) {
        if (first.size() == kMaximum && collator.compare(name, first.last()) >= 0)
            continue;
        auto at = first.end();
        while (at != first.begin() && collator.compare(name, *(at - 1)) < 0)
            --at;
        first.insert(at, name);
        if (first.size() > kMaximum)
            first.removeLast();
    }

    // The size test keeps the root: "/usr//" is cut to "/usr", but "/" stays as it is.
    QString folder = base;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    QList<QUrl> urls;
    urls.reserve(first.size());
    for (const QString &name : std::as_const(first))
        urls.append(platform::FileURL::folderURL(platform::FileURL::appending(folder, name)));
    return urls;
}
