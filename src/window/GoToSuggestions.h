#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

/// The sub-folders the go-to field offers for a typed path: those of the
/// folder the text names, or, when its last part is not a folder, those of
/// its parent whose names start with that part in any letter case (hidden
/// ones only when the part starts with "."), sorted by name as the locale
/// sorts, case ignored, at most eight.
class GoToSuggestions
{
public:
    static constexpr int kMaximum = 8;

    GoToSuggestions() = delete;

    /// The suggestions as folder URLs with a trailing slash. None when the
    /// text is blank or its folder cannot be found or read: the caller then
    /// shows no suggestions but keeps its highlight as it was.
    static std::optional<QList<QUrl>> suggestions(const QString &text);

    /// A leading "~" or "~user" expanded to that home folder; any other
    /// text, and a user who does not exist, as it stands.
    static QString expandingTilde(const QString &path);
    /// Trimmed of spaces and tabs at both ends (line breaks stay).
    static QString trimmedOfBlanks(const QString &text);
};
