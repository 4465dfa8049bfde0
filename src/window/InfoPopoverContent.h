#pragma once

#include <QUrl>
#include <QWidget>

class DragHostView;
class MiniThumbnail;
class TruncatedLabel;

/// What the info popover of a mini-browser row shows: the item's thumbnail,
/// which drags as the item, shows it in Quick Look on a click and opens it
/// on a double click, its name, and its facts.
class InfoPopoverContent : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 240;
    static constexpr int kInset = 12;
    static constexpr int kSpacing = 10;
    static constexpr int kFactSpacing = 3;
    static constexpr int kNameSize = 12;
    static constexpr int kMaximumLines = 3;

    explicit InfoPopoverContent(const QUrl &url, QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    MiniThumbnail *thumbnail() const { return m_thumbnail; }
    DragHostView *thumbnailHost() const { return m_host; }
    QString name() const;
    /// The facts shown, label and value, in order.
    const QList<QPair<QString, QString>> &facts() const { return m_facts; }

private:
    QUrl m_url;
    DragHostView *m_host{ nullptr };
    MiniThumbnail *m_thumbnail{ nullptr };
    TruncatedLabel *m_name{ nullptr };
    QList<QPair<QString, QString>> m_facts;
};
