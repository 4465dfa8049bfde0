#pragma once

#include <QWidget>

/// The floating panel's own top-level window class. The browser-window test
/// recognises the panel by this class, so the browser must live in an
/// instance of it (or of a subclass).
class PickerPanel : public QWidget
{
    Q_OBJECT

public:
    PickerPanel();
};
