#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

/// The floating panel's own title row: a close button at the leading end,
/// which orders the panel out, and an accessory at the trailing end (the
/// title-bar menu). The rest of the row is where the panel is moved from.
class PanelTitleRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 28;
    static constexpr int kCloseButtonSide = 12;
    static constexpr int kLeadingInset = 10;

    explicit PanelTitleRow(QWidget *parent = nullptr);

    QToolButton *closeButton() const { return m_close; }
    /// The accessory shown at the trailing end; the row takes it over and
    /// deletes the one it replaces.
    QWidget *accessory() const { return m_accessory; }
    void setAccessory(QWidget *accessory);

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_layout{ nullptr };
    QToolButton *m_close{ nullptr };
    QPointer<QWidget> m_accessory;
};
