#pragma once

#include <QString>
#include <QStringList>

namespace platform {

/// A modal alert: a message, an informative text and buttons, run at once.
struct Alert
{
    enum class Style { Warning, Informational, Critical };

    Style style{ Style::Warning };
    QString message;
    QString informativeText;
    QStringList buttons{ QStringLiteral("OK") };

    /// What answers alerts in place of showing them while one is installed
    /// with ScopedOverride<Alert::Override>.
    class Override
    {
    public:
        virtual ~Override() = default;
        virtual int run(const Alert &alert) = 0;
    };

    /// Shows the alert modally and returns the index of the button chosen
    /// (0 for the first).
    int run() const;
};

} // namespace platform
