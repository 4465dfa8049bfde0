#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

/// The note under the sidebar's list while the file manager's favorites
/// are mirrored but cannot be read: a warning, a button that shows where
/// the permission is missing, and one that turns the mirroring off.
class FullDiskAccessFooter : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHorizontalInset = 14;
    static constexpr int kVerticalInset = 8;
    static constexpr int kSpacing = 6;
    static constexpr int kWarningSpacing = 5;
    static constexpr qreal kTextSize = 10.5;

    FullDiskAccessFooter(std::function<void()> onOpenSettings, std::function<void()> onTurnOff,
                         QWidget *parent = nullptr);

    QLabel *warningLabel() const { return m_warning; }
    QPushButton *openSettingsButton() const { return m_openSettings; }
    QPushButton *turnOffButton() const { return m_turnOff; }

private:
    QLabel *m_warning{ nullptr };
    QPushButton *m_openSettings{ nullptr };
    QPushButton *m_turnOff{ nullptr };
};
