#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

/// Text wrapped onto at most a given number of lines and, when it needs
/// more, truncated in the middle: its start and its end stay, with an
/// ellipsis between them, so that a long file name keeps its extension.
class TruncatedLabel : public QWidget
{
    Q_OBJECT

public:
    TruncatedLabel(int maximumLines, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    /// The lines as drawn at the label's width.
    QStringList lines() const { return lines(m_text, font(), width(), m_maximumLines); }
    /// The text laid out at the width: wrapped at word boundaries where it
    /// can be and anywhere where it must, at most `maximumLines` lines.
    static QStringList lines(const QString &text, const QFont &font, int width, int maximumLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    int m_maximumLines{ 1 };
    Qt::Alignment m_alignment{ Qt::AlignLeft };
};
