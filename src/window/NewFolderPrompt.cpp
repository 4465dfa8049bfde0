/*
 * Asks for a folder name on a card over a dimmed backdrop, driven by the coordinator's signals.
 * promptingInChanged shows or hides the prompt; the field, buttons, shortcuts and backdrop all end
 * in create or cancel, which act on the coordinator and do not hide anything themselves. The name
 * passes through setName, which keeps m_name, the field and the Create button in agreement. An
 * event filter on the parent keeps the prompt covering it.
 */
#include "NewFolderPrompt.h"

#include "AutoSelectingTextField.h"
#include "NewFolderCoordinator.h"
#include "WindowColors.h"
#include "core/FileURL.h"
#include "windows/Fonts.h"

#include <QAction>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// The card's rounded background in the window colour.
class PromptCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Only the rounded shape is filled, so the backdrop shows through at the corners.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), NewFolderPrompt::kCornerRadius,
                             NewFolderPrompt::kCornerRadius);
        painter.fillPath(shape, WindowColors::windowBackground(palette()));
    }
};

} // namespace

NewFolderPrompt::NewFolderPrompt(NewFolderCoordinator &coordinator, QWidget *parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
{
    m_card = new PromptCard(this);
    m_card->setFixedWidth(kCardWidth);
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, kShadowOpacity));
    shadow->setBlurRadius(kShadowRadius * 2);
    shadow->setOffset(0, kShadowOffset);
    m_card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(kSpacing);
    m_title = new QLabel(QStringLiteral("New Folder"), m_card);
    m_title->setFont(platform::Fonts::sized(m_title->font(), 13, QFont::DemiBold));
    column->addWidget(m_title);

    m_message = new QLabel(m_card);
    m_message->setFont(platform::Fonts::sized(m_message->font(), 12));
    m_message->setWordWrap(true);
    // The message contains a folder's name; as plain text, a name such as "<b>x</b>" appears
    // literally instead of being read as markup.
    m_message->setTextFormat(Qt::PlainText);
    QPalette secondary = m_message->palette();
    secondary.setColor(QPalette::WindowText, WindowColors::secondary(secondary));
    m_message->setPalette(secondary);
    column->addWidget(m_message);

    // Typing arrives through setName, so each edit also updates whether Create is enabled.
    m_field = new AutoSelectingTextField(
            Binding<QString>([this] { return m_name; }, [this](QString name) { setName(name); }),
            [this] { create(); }, [this] { cancel(); }, m_card);
    m_field->setFixedHeight(kFieldHeight);
    column->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonSpacing);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_card);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &NewFolderPrompt::cancel);
    m_create = new QPushButton(QStringLiteral("Create"), m_card);
    m_create->setAutoDefault(false);
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, &NewFolderPrompt::create);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    column->addLayout(buttons);

    // The buttons' keys, for whatever in the prompt has the focus; the name
    // field takes Return and Escape itself first.
    auto *cancelKey = new QAction(this);
    cancelKey->setShortcut(QKeySequence(Qt::Key_Escape));
    // The shortcut works only while the focus is within the prompt, leaving Escape to the browser
    // otherwise.
    cancelKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(cancelKey, &QAction::triggered, this, &NewFolderPrompt::cancel);
    addAction(cancelKey);
    auto *createKey = new QAction(this);
    createKey->setShortcuts({ QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) });
    createKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(createKey, &QAction::triggered, this, [this] {
        // In the field Return submits whatever it holds (a blank name then
        // just closes the prompt); elsewhere it is the default button's.
        if (m_field->hasFocus() || m_create->isEnabled())
            create();
    });
    addAction(createKey);

    // The parent must not be null: its resizes are watched here and its rectangle is read below.
    parent->installEventFilter(this);
    connect(&m_coordinator, &NewFolderCoordinator::promptingInChanged, this,
            &NewFolderPrompt::promptingInChanged);
    connect(&m_coordinator, &NewFolderCoordinator::proposedNameChanged, this,
            &NewFolderPrompt::proposedNameChanged);
    setGeometry(parent->rect());
    // An explicit hide keeps the prompt from appearing along with its parent. The call after it
    // picks up a request made before the signals were connected.
    hide();
    promptingInChanged(m_coordinator.promptingIn());
}

void NewFolderPrompt::promptingInChanged(const std::optional<QUrl> &folder)
{
    if (!folder) {
        hide();
        return;
    }
    m_message->setText(QStringLiteral("Name of new folder in “%1”:")
                               .arg(platform::FileURL::lastPathComponent(*folder)));
    // isHidden tells whether this widget itself was hidden, even if its window is not on screen
    // yet. When the folder changes while the prompt is already up, only the message changes and
    // the typed name stays.
    const bool appearing = isHidden();
    if (appearing) {
        // Each request shows the prompt afresh: the proposal, selected.
        setName(m_coordinator.proposedName());
        setGeometry(parentWidget()->rect());
        show();
        raise();
        // Comes after setGeometry, because the card is centred using the prompt's current size.
        placeCard();
        m_field->focusAndSelectAllSoon();
    }
}

void NewFolderPrompt::proposedNameChanged(const QString &name)
{
    // With no prompt up and none requested the proposal is skipped; promptingInChanged fetches the
    // current one when the prompt next appears.
    if (isVisible() || m_coordinator.promptingIn())
        setName(name);
}

void NewFolderPrompt::setName(const QString &name)
{
    m_name = name;
    // The field's own edits come back here through its binding; the comparison avoids writing the
    // same text into it again.
    if (m_field->text() != name)
        m_field->setText(name);
    updateCreate();
}

void NewFolderPrompt::updateCreate()
{
    // Blanks and line breaks alone are no name.
    m_create->setEnabled(!m_name.trimmed().isEmpty());
}

// Passes the name on untrimmed and ignores the result. The prompt stays up until the coordinator
// reports that no folder is being asked for.
void NewFolderPrompt::create()
{
    (void)m_coordinator.commit(m_name);
}

void NewFolderPrompt::cancel()
{
    // The pending move is dropped before the request ends, so whoever hears of the end finds no
    // move left over.
    m_coordinator.setPendingMove({});
    m_coordinator.setPromptingIn(std::nullopt);
}

void NewFolderPrompt::placeCard()
{
    m_card->adjustSize();
    // The card is at least kCardWidth wide and centred by halving the space left: in an 800 by 600
    // prompt, a 320 by 160 card lands at (240, 220).
    const QSize size = m_card->sizeHint().expandedTo(QSize(kCardWidth, 0));
    m_card->setGeometry(
            QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

bool NewFolderPrompt::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed; the parent still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeCard();
    }
    return QWidget::eventFilter(watched, event);
}

void NewFolderPrompt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, kBackdropOpacity));
}

void NewFolderPrompt::mousePressEvent(QMouseEvent *event)
{
    // The backdrop takes every click over the browser beneath.
    event->accept();
    m_backdropPressed = event->button() == Qt::LeftButton;
}

void NewFolderPrompt::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Clicks on the card's bare areas also travel up to this widget, so the release position is
    // tested against the card to keep them from cancelling. Both position and geometry are in the
    // prompt's coordinates.
    const bool tapped = m_backdropPressed && event->button() == Qt::LeftButton
                        && !m_card->geometry().contains(event->position().toPoint());
    // Reset before acting, so each cancel needs a press of its own.
    m_backdropPressed = false;
    if (tapped)
        cancel();
}
