#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

/// The accent-coloured card under the sidebar's list that suggests
/// mirroring the file manager's favorites: a title with a close button, a
/// line of explanation, and "Enable".
class SyncSuggestionBanner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kOuterInset = 10;
    static constexpr int kInnerInset = 10;
    static constexpr int kSpacing = 6;
    static constexpr qreal kCornerRadius = 8;
    static constexpr qreal kEnableCornerRadius = 5;

    SyncSuggestionBanner(std::function<void()> onClose, std::function<void()> onEnable,
                         QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *explanationLabel() const { return m_explanation; }
    QToolButton *closeButton() const { return m_close; }
    QPushButton *enableButton() const { return m_enable; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title{ nullptr };
    QLabel *m_explanation{ nullptr };
    QToolButton *m_close{ nullptr };
    QPushButton *m_enable{ nullptr };
};
