/*
 * Holds the symbol table to what the interface needs: each used name resolves to a theme icon that
 * draws, symbols shown side by side have different pictures, and unknown names end in one shared
 * fallback. The tests that look at theme pictures install the icon theme first. Names are checked
 * through the table and the theme, while likeness is judged on rendered pixels.
 */
#include "desktop/Symbols.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

using platform::Symbols;

namespace {

// Every symbol name the interface asks for.
const QStringList kUsedNames = {
    "checkmark.circle.fill",
    "exclamationmark.triangle.fill",
    "info.circle",
    "folder",
    "house",
    "menubar.dock.rectangle",
    "doc",
    "arrow.down.circle",
    "film",
    "music.note",
    "photo",
    "person.crop.square",
    "square.grid.3x3",
    "clock",
    "clock.arrow.circlepath",
    "trash",
    "heart",
    "internaldrive",
    "externaldrive",
    "externaldrive.connected.to.line.below",
    "eject.fill",
    "chevron.left",
    "chevron.right",
    "chevron.down",
    "arrow.up",
    "arrow.down",
    "arrow.up.arrow.down",
    "arrow.right.circle",
    "arrow.triangle.2.circlepath",
    "square.grid.2x2",
    "list.bullet",
    "rectangle.split.3x1",
    "sidebar.right",
    "magnifyingglass",
    "xmark",
    "ellipsis",
    "macwindow",
    "menubar.arrow.up.rectangle",
    "gear",
    "gearshape",
    "wrench.and.screwdriver",
    "terminal",
    "power",
};

TEST(Symbols, EveryUsedNameHasAThemeIconThatDraws)
{
    Symbols::installIconTheme();
    for (const auto &name : kUsedNames) {
        const auto theme = Symbols::themeName(name);
        // This has to be an assertion that stops the test, since the optional is dereferenced on
        // the next line.
        ASSERT_TRUE(theme) << name.toStdString();
        EXPECT_TRUE(QIcon::hasThemeIcon(*theme))
                << name.toStdString() << " -> " << theme->toStdString();
        // Knowing a name is not enough: the icon must also yield a pixmap at 16 pixels.
        EXPECT_FALSE(Symbols::icon(name).pixmap(16).isNull()) << name.toStdString();
    }
}

// Renders a symbol for comparison. The conversion gives both sides the same pixel format, because
// QImage also compares formats, and two equal pictures in different formats would count as
// different.
QImage picture(const QString &name)
{
    return Symbols::icon(name).pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Symbols shown side by side must not look alike: the sidebar's places, the
// preferences window's tabs, the drop outcomes. A theme draws some icons of
// different names with the same picture (its desktop folder is the plain
// folder), which only the pictures show.
TEST(Symbols, SymbolsShownTogetherDrawPicturesOfTheirOwn)
{
    Symbols::installIconTheme();
    const QList<QStringList> groups = {
        { "folder", "house", "menubar.dock.rectangle", "doc", "arrow.down.circle", "film",
          "music.note", "photo", "person.crop.square", "clock", "trash", "internaldrive",
          "externaldrive", "externaldrive.connected.to.line.below" },
        { "gearshape", "macwindow", "wrench.and.screwdriver" },
        { "checkmark.circle.fill", "exclamationmark.triangle.fill", "info.circle" },
        { "square.grid.2x2", "list.bullet", "rectangle.split.3x1" },
        { "gear", "power", "macwindow", "menubar.arrow.up.rectangle", "ellipsis" },
    };
    for (const auto &group : groups) {
        // Starting j at i + 1 compares each pair once and never a symbol with itself: a group of
        // three gives the pairs 0-1, 0-2 and 1-2. Only names within a group are compared, so
        // "macwindow" may stand in two groups.
        for (qsizetype i = 0; i < group.size(); ++i) {
            for (qsizetype j = i + 1; j < group.size(); ++j)
                EXPECT_NE(picture(group[i]), picture(group[j]))
                        << group[i].toStdString() << " and " << group[j].toStdString();
        }
    }
}

TEST(Symbols, TableNamesAreUnique)
{
    const QStringList names = Symbols::names();
    // The set drops duplicates, so the two sizes agree only when no name is repeated.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const auto &name : kUsedNames)
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
}

TEST(Symbols, UnknownNamesGetTheFallbackNeverANullIcon)
{
    // The last name begins with the known "folder", so a lookup that settled for a matching prefix
    // would fail here.
    for (const QString name : { "no.such.symbol", "", "folder.badge.questionmark" }) {
        EXPECT_EQ(Symbols::themeName(name), std::nullopt);
        const QIcon icon = Symbols::icon(name);
        EXPECT_FALSE(icon.isNull()) << name.toStdString();
        EXPECT_FALSE(icon.pixmap(16).isNull()) << name.toStdString();
        // Equal cache keys mean the same icon data, not just a similar picture, so an unknown name
        // must hand out the fallback itself.
        EXPECT_EQ(icon.cacheKey(), Symbols::fallbackIcon().cacheKey());
    }
}

} // namespace
