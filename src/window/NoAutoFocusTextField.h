#pragma once

#include <QLineEdit>

/// A text field that its window never gives the keyboard focus on its own
/// (when the browser is shown, or the focus moves along): only a click in
/// it or an explicit request by the user makes it take the focus, and from
/// then on it behaves as any other field.
class NoAutoFocusTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit NoAutoFocusTextField(QWidget *parent = nullptr);

    /// True once the user has clicked the field or asked for it; it stays
    /// true for the life of the field.
    bool userInitiated() const { return m_userInitiated; }
    void setUserInitiated();
    /// Marks the request as the user's and gives the field the focus.
    void focusByUser(Qt::FocusReason reason = Qt::ShortcutFocusReason);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_userInitiated{ false };
};
