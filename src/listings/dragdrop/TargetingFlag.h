#pragma once

#include <QObject>

/// A listing's "a drag is over me" flag, shared between the listing's drop
/// target, which draws its ring from it, and the spring-loaded folder rows
/// inside, which keep it set while a drag rests on them.
class TargetingFlag : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool value() const { return m_value; }
    void setValue(bool value);

Q_SIGNALS:
    void valueChanged(bool value);

private:
    bool m_value{ false };
};
