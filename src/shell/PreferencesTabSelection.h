#pragma once

#include "PreferencesTab.h"

#include <QObject>

/// The tab the preferences window shows. Kept for the whole run, so the
/// window opens again on the tab last chosen.
class PreferencesTabSelection : public QObject
{
    Q_OBJECT

public:
    static PreferencesTabSelection &shared();

    explicit PreferencesTabSelection(QObject *parent = nullptr)
        : QObject(parent)
    {}

    PreferencesTab current() const { return m_current; }
    void setCurrent(PreferencesTab tab);

Q_SIGNALS:
    void currentChanged(PreferencesTab tab);

private:
    PreferencesTab m_current{ PreferencesTab::general };
};
