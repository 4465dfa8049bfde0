/*
 * Overloads of PrintTo, the hook GoogleTest looks up by argument type, that write Qt strings,
 * string lists and URLs as text.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <ostream>

// Readable failure messages for the Qt values the tests compare.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '"' << list.join(QStringLiteral("\", \"")).toStdString() << '"';
}

inline void PrintTo(const QUrl &url, std::ostream *out)
{
    *out << url.toString().toStdString();
}

inline void PrintTo(const QList<QUrl> &urls, std::ostream *out)
{
    *out << '{';
    // The first URL follows a space, later ones a comma: two print as "{ a, b }", none as "{ }".
    for (qsizetype i = 0; i < urls.size(); ++i)
        *out << (i ? ", " : " ") << urls.at(i).toString().toStdString();
    *out << " }";
}
