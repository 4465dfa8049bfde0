#pragma once

#include <QUrl>

/// Places dropped files and folders.
class FileDropHandler
{
public:
    /// Moves (copy false) or copies (copy true) the item into the folder,
    /// under its own name. An item already there, a folder into itself or
    /// one of its descendants, and a name taken in the folder are refused;
    /// nothing is ever replaced. Into the user's Trash the item goes as a
    /// trashed item: described there, under a name free in the Trash. Outcomes are reported with a
    /// toast, a failure with the beep. Main thread.
    static void perform(const QUrl &source, const QUrl &into, bool copy);
};
