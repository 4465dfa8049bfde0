#pragma once

#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class TruncatedLabel;

/// What the full browser's bottom strip shows in place of the path for a
/// location that is no folder (Recents): the location's symbol and title
/// and, while an item is focused, a chevron and the item's name.
class LocationHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 6;
    static constexpr int kSymbolSize = 12;
    static constexpr int kTitleSize = 12;
    static constexpr int kChevronSize = 9;

    explicit LocationHeader(QWidget *parent = nullptr);

    void setLocation(const QUrl &location, const std::optional<QUrl> &selection);

    /// "clock" for Recents, "folder" for any other such location.
    const QString &symbol() const { return m_symbol; }
    /// "Recents", or empty.
    QString title() const;
    /// The focused item's name, while there is one.
    std::optional<QString> selectionName() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateSymbols();

    QString m_symbol;
    QLabel *m_icon{ nullptr };
    QLabel *m_title{ nullptr };
    QLabel *m_chevron{ nullptr };
    TruncatedLabel *m_selection{ nullptr };
};
