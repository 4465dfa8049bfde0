#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

/// One suggested folder under the go-to field: the folder symbol and its
/// path on one line, truncated in the middle; accent-filled with white text
/// while highlighted. A click anywhere on it picks it.
class GoToSuggestionRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 8;
    static constexpr int kHorizontalInset = 12;
    static constexpr int kVerticalInset = 4;
    static constexpr int kSymbolSize = 11;
    static constexpr int kTextSize = 12;

    GoToSuggestionRow(const QUrl &url, std::function<void()> onPick, QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    /// The folder's path without its trailing slash, as the row shows it.
    QString path() const;
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont textFont() const;

    QUrl m_url;
    std::function<void()> m_onPick;
    bool m_highlighted{ false };
    bool m_pressed{ false };
};
