#include "NoAutoFocusTextField.h"

#include <QMouseEvent>

NoAutoFocusTextField::NoAutoFocusTextField(QWidget *parent)
    : QLineEdit(parent)
{
    // Without a focus policy the window passes the field by when it hands
    // out the focus; the user's first request gives it the usual one.
    setFocusPolicy(Qt::NoFocus);
}

void NoAutoFocusTextField::setUserInitiated()
{
    if (m_userInitiated)
        return;
    m_userInitiated = true;
    setFocusPolicy(Qt::StrongFocus);
}

void NoAutoFocusTextField::focusByUser(Qt::FocusReason reason)
{
    setUserInitiated();
    setFocus(reason);
}

void NoAutoFocusTextField::mousePressEvent(QMouseEvent *event)
{
    focusByUser(Qt::MouseFocusReason);
    QLineEdit::mousePressEvent(event);
}
