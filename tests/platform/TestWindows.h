#pragma once

#include <QWidget>

/// A window whose class name contains "Popover", as the platform popover's
/// own window does.
class TestPopoverWindow : public QWidget
{
    Q_OBJECT
};

/// A name that holds the word only in another case.
class TestpopoverWindow : public QWidget
{
    Q_OBJECT
};
