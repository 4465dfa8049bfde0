/*
 * Parses key files from memory and checks the lookups on the result: value() for one unescaped
 * string, list() for semicolon-separated ones, and localizedValue() for the translation that fits
 * a locale. Two tests share one sample, whose malformed lines must not disturb the rest.
 */
#include "formats/KeyFile.h"

#include <gtest/gtest.h>

using platform::KeyFile;

namespace {

const QString entry = QStringLiteral("Desktop Entry");

// Backslashes are doubled for C++, so the file itself has a\;b;c\\;d for Keywords. Orphan follows
// a header without its closing bracket and must not turn up in Desktop Entry.
const QByteArray sample = "# A comment\n"
                          "[Desktop Entry]\n"
                          "Type = Application\n"
                          "Name=Files\n"
                          "Name[de]=Dateien\n"
                          "Name[de_CH]=Dateie\n"
                          "Name[sr@latin]=Datoteke\n"
                          "Name[sr_RS@latin]=Datoteke (Srbija)\n"
                          "Comment=Line\\none\\ttab\\sspace\\\\backslash\\;semi\\q\r\n"
                          "MimeType=inode/directory;application/x-gnome-saved-search;;\n"
                          "Keywords=a\\;b;c\\\\;d\n"
                          "Hidden=false\n"
                          "Hidden=true\n"
                          "   # indented comment\n"
                          "no equals sign here\n"
                          "=no key\n"
                          "[Desktop Action new-window]\n"
                          "Name=New Window\n"
                          "[broken\n"
                          "Orphan=in no group\n"
                          "[Desktop Entry]\n"
                          "Exec=files %U\n";

} // namespace

TEST(KeyFile, ReadsGroupsKeysAndEscapes)
{
    const KeyFile file = KeyFile::parse(sample);
    EXPECT_TRUE(file.hasGroup(entry));
    EXPECT_TRUE(file.hasGroup("Desktop Action new-window"));
    EXPECT_FALSE(file.hasGroup("broken"));
    EXPECT_EQ(file.value(entry, "Type"), "Application");
    // An unknown escape such as \q keeps its backslash, and the carriage return of the line ending
    // is gone.
    EXPECT_EQ(file.value(entry, "Comment"), "Line\none\ttab space\\backslash;semi\\q");
    EXPECT_EQ(file.value(entry, "Hidden"), "true") << "a repeated key gives its last value";
    EXPECT_EQ(file.value(entry, "Exec"), "files %U") << "a group named again goes on";
    EXPECT_EQ(file.value("Desktop Action new-window", "Name"), "New Window");
    EXPECT_EQ(file.value(entry, "Orphan"), std::nullopt);
    EXPECT_EQ(file.value(entry, "Missing"), std::nullopt);
    EXPECT_EQ(file.value("No Group", "Name"), std::nullopt);
    EXPECT_EQ(file.list(entry, "MimeType"),
              QStringList({ "inode/directory", "application/x-gnome-saved-search" }));
    // \; is a semicolon within an element. In c\\; the first backslash escapes the second, so that
    // semicolon does separate.
    EXPECT_EQ(file.list(entry, "Keywords"), QStringList({ "a;b", "c\\", "d" }));
    EXPECT_TRUE(file.list(entry, "Missing").isEmpty());
}

TEST(KeyFile, LocalizedValuesFollowTheLocaleMatchingOrder)
{
    const KeyFile file = KeyFile::parse(sample);
    // The encoding is ignored. Language with country and modifier is preferred, then language and
    // country, language and modifier, language alone, and last the plain key. So de_CH@euro finds
    // de_CH, and sr_BA@latin finds sr@latin. Plain sr gets Files, since Name[sr@latin] needs the
    // modifier.
    const struct
    {
        const char *locale;
        const char *name;
    } cases[] = {
        { "", "Files" },
        { "de", "Dateien" },
        { "de_DE.UTF-8", "Dateien" },
        { "de_CH.UTF-8", "Dateie" },
        { "de_CH@euro", "Dateie" },
        { "sr_RS.UTF-8@latin", "Datoteke (Srbija)" },
        { "sr_BA@latin", "Datoteke" },
        { "sr", "Files" },
        { "fr_FR.UTF-8", "Files" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(file.localizedValue(entry, "Name", c.locale), QString::fromUtf8(c.name))
                << c.locale;
    EXPECT_EQ(file.localizedValue(entry, "Missing", "de"), std::nullopt);
}

TEST(KeyFile, AnyBytesParseWithoutFailing)
{
    // The explicit 17 takes in the zero byte and the lines after it. \xff\xfe is not valid UTF-8,
    // so the test asks only whether a value exists, not what it says.
    const KeyFile file = KeyFile::parse(QByteArray("[G]\nK=\xff\xfe\n\0\n[\n]\n=\n", 17));
    EXPECT_TRUE(file.hasGroup("G"));
    EXPECT_TRUE(file.value("G", "K").has_value());
}
