/*
 * Puts icon, tooltip and shortcut on one action and makes it the button's default. A click and the
 * key both trigger that action, so a listener on its triggered signal hears both, while the
 * button's clicked signal misses the key.
 */
#include "GoToFolderButton.h"

#include "SymbolImage.h"
#include "WindowColors.h"

#include <QAction>

GoToFolderButton::GoToFolderButton(QWidget *parent)
    : QToolButton(parent)
{
    auto *action = new QAction(this);
    action->setIcon(SymbolImage::icon(QStringLiteral("arrow.right.circle"),
                                      WindowColors::secondary(palette())));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(QStringLiteral("Go to folder… (Ctrl+Shift+G)"));
    setDefaultAction(action);
    setAutoRaise(true);
    setIconSize(QSize(kSymbolSize, kSymbolSize));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
}
