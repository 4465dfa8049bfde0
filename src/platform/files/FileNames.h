#pragma once

#include <QString>
#include <QStringView>

namespace platform {

/// What the file systems allow of a file name's length.
class FileNames
{
public:
    FileNames() = delete;

    /// The longest file name the file systems take, in bytes of its UTF-8
    /// form.
    static constexpr qsizetype kMaximumBytes = 255;

    /// The longest start of the text that takes at most the given bytes in
    /// UTF-8, cut between characters (never inside a surrogate pair).
    static QString utf8Prefix(QStringView text, qsizetype bytes);
};

} // namespace platform
