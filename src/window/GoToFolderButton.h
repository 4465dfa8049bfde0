#pragma once

#include <QToolButton>

/// The path-bar strip's button that opens the go-to-folder bar, and its key
/// Command-Shift-G.
class GoToFolderButton : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 12;

    explicit GoToFolderButton(QWidget *parent = nullptr);
};
