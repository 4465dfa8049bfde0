#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class AutoSelectingTextField;
class NewFolderCoordinator;
class QLabel;
class QPushButton;

/// The card that asks for a new folder's name, laid over the whole browser
/// on a dimmed backdrop exactly while the coordinator asks for one. It
/// offers the proposed name selected in full; "Create" (Return) hands the
/// typed name to the coordinator, "Cancel" (Escape) and a click on the
/// backdrop give the request up.
class NewFolderPrompt : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kBackdropOpacity = 0.18;
    static constexpr int kCardWidth = 320;
    static constexpr int kInset = 16;
    static constexpr int kSpacing = 12;
    static constexpr int kButtonSpacing = 8;
    static constexpr int kFieldHeight = 22;
    static constexpr qreal kCornerRadius = 10;
    static constexpr qreal kShadowOpacity = 0.25;
    static constexpr qreal kShadowRadius = 12;
    static constexpr qreal kShadowOffset = 4;

    /// Covers the parent, which it follows in size.
    NewFolderPrompt(NewFolderCoordinator &coordinator, QWidget *parent);

    const QString &name() const { return m_name; }
    QWidget *card() const { return m_card; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    AutoSelectingTextField *nameField() const { return m_field; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }

    void create();
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void promptingInChanged(const std::optional<QUrl> &folder);
    void proposedNameChanged(const QString &name);
    void setName(const QString &name);
    void updateCreate();
    void placeCard();

    NewFolderCoordinator &m_coordinator;
    QString m_name;
    bool m_backdropPressed{ false };
    QWidget *m_card{ nullptr };
    QLabel *m_title{ nullptr };
    QLabel *m_message{ nullptr };
    AutoSelectingTextField *m_field{ nullptr };
    QPushButton *m_create{ nullptr };
    QPushButton *m_cancel{ nullptr };
};
