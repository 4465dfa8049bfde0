#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz target into fuzz/corpus/.

Each file starts with the byte that picks the reader (see FuzzTarget.cpp),
followed by that reader's input. Python's own property-list module writes the
seeds, so that they do not come from the code under test.
"""
import datetime
import plistlib
import pathlib
import struct

ANY, BINARY, XML, KEYED, ROUND_TRIP, BINARY_ROUND_TRIP, BOOKMARK = 0, 1, 2, 3, 4, 5, 6
KEY_FILE, GTK_BOOKMARKS, KDE_PLACES = 7, 8, 9

here = pathlib.Path(__file__).resolve().parent / "corpus"
here.mkdir(exist_ok=True)

sample = {
    "text": "caf\u00e9 \u6f22\u5b57",
    "ascii": "plain",
    "numbers": [0, 255, 65536, -1, 2**63 - 1, 2**64 - 1, 1.5, -0.25],
    "flags": [True, False],
    "data": b"\x00\x01\x02\xff" * 5,
    "date": datetime.datetime(2024, 2, 29, 12, 0, 0),
    "nested": {"deeper": {"deepest": ["a", "b", {"c": []}]}},
    "long": "x" * 40,
}


def uid(n):
    return plistlib.UID(n)


def favorites_archive():
    """A favorites file in keyed-archive form: items with names and bookmarks."""
    dictionary = {"$classname": "NSDictionary", "$classes": ["NSDictionary", "NSObject"]}
    array = {"$classname": "NSMutableArray", "$classes": ["NSMutableArray", "NSArray", "NSObject"]}
    objects = [
        "$null",
        {"NS.keys": [uid(2), uid(3)], "NS.objects": [uid(4), uid(16)], "$class": uid(15)},
        "items",
        "properties",
        {"NS.objects": [uid(5), uid(12)], "$class": uid(14)},
        {"NS.keys": [uid(6), uid(7), uid(8)], "NS.objects": [uid(9), uid(10), uid(11)],
         "$class": uid(15)},
        "Name",
        "Bookmark",
        "visibility",
        "Recents",
        b"book\x00mark" * 4,
        0,
        {"NS.keys": [uid(7), uid(13)], "NS.objects": [uid(10), uid(11)], "$class": uid(15)},
        "uuid",
        array,
        dictionary,
        {"NS.keys": [], "NS.objects": [], "$class": uid(15)},
    ]
    return {"$archiver": "NSKeyedArchiver", "$version": 100000,
            "$top": {"root": uid(1)}, "$objects": objects}


def xml_uids(value):
    """The XML form spells a UID as a dictionary with the one key CF$UID."""
    if isinstance(value, plistlib.UID):
        return {"CF$UID": value.data}
    if isinstance(value, list):
        return [xml_uids(v) for v in value]
    if isinstance(value, dict):
        return {k: xml_uids(v) for k, v in value.items()}
    return value


def bookmark(components, volume="/", repeat=1):
    """A URL bookmark in the binary "book" format, written from its public
    description: a 48-byte header, then records (length, type, payload padded
    to four bytes) and one table of contents in key order. With repeat, every
    component's record stands that many times in the path."""
    area = bytearray(4)

    def record(kind, payload):
        offset = len(area)
        area.extend(struct.pack("<II", len(payload), kind) + payload)
        area.extend(bytes(-len(area) % 4))
        return offset

    def array(offsets):
        return record(0x0601, b"".join(struct.pack("<I", o) for o in offsets))

    path = array([o for c in components for o in [record(0x0101, c.encode())] * repeat])
    ids = array([record(0x0304, struct.pack("<q", 1000 + i)) for i in range(len(components))])
    entries = sorted([(0x1004, path), (0x1005, ids), (0x2002, record(0x0101, volume.encode()))])
    toc = len(area)
    area.extend(struct.pack("<IIIII", 12 + 12 * len(entries), 0xFFFFFFFE, 1, 0, len(entries)))
    for key, offset in entries:
        area.extend(struct.pack("<III", key, offset, 0))
    struct.pack_into("<I", area, 0, toc)
    return b"book" + struct.pack("<III", 48 + len(area), 0x10040000, 48) + bytes(32) + bytes(area)


def write(name, selector, payload):
    (here / name).write_bytes(bytes([selector]) + payload)


binary = plistlib.dumps(sample, fmt=plistlib.FMT_BINARY)
xml = plistlib.dumps(sample, fmt=plistlib.FMT_XML)
archive = favorites_archive()

write("any-binary", ANY, binary)
write("any-xml", ANY, xml)
write("binary-sample", BINARY, binary)
write("binary-array", BINARY, plistlib.dumps(["a", 1, [2, [3]], {"k": b"v"}], fmt=plistlib.FMT_BINARY))
write("binary-truncated", BINARY, binary[: len(binary) // 2] + binary[-32:])
write("binary-trailer-only", BINARY, b"bplist00" + binary[-32:])
write("xml-sample", XML, xml)
write("xml-truncated", XML, xml[: len(xml) // 2])
write("keyed-favorites-binary", KEYED, plistlib.dumps(archive, fmt=plistlib.FMT_BINARY))
write("keyed-favorites-xml", KEYED, plistlib.dumps(xml_uids(archive), fmt=plistlib.FMT_XML))
write("keyed-truncated", KEYED, plistlib.dumps(archive, fmt=plistlib.FMT_BINARY)[:-40])
write("round-trip-sample", ROUND_TRIP, xml)
# UTF-7 can spell unpaired surrogates, which the XML reader must refuse.
write("round-trip-utf7", ROUND_TRIP,
      b'<?xml version="1.0" encoding="UTF-7"?><plist><array>'
      b'<string>a+2D3eAA-b</string><string>+3ew-</string></array></plist>')
write("binary-round-trip-sample", BINARY_ROUND_TRIP, binary)
write("binary-round-trip-archive", BINARY_ROUND_TRIP, plistlib.dumps(archive, fmt=plistlib.FMT_BINARY))
folder_bookmark = bookmark(["tmp", "Some Folder", "caf\u00e9 \u6f22\u5b57"])
write("bookmark-folder", BOOKMARK, folder_bookmark)
write("bookmark-volume", BOOKMARK, bookmark(["Projects"], volume="/Volumes/Backup"))
write("bookmark-truncated", BOOKMARK, folder_bookmark[: len(folder_bookmark) - 30])
# Every path entry on one long name: a few kilobytes that spell a path of
# hundreds of kilobytes (60 KB of this shape spell 180 million characters).
shared_record = bookmark(["x" * 1000], repeat=650)
assert len(shared_record) < 4096, "the fuzz run reads at most 4,096 bytes of an input"
write("bookmark-shared-record", BOOKMARK, shared_record)
# Volume paths whose ".." climbs above the root, which cleaning keeps.
write("bookmark-volume-above-root", BOOKMARK, bookmark(["tmp", "x"], volume="/.."))
write("bookmark-volume-climbs", BOOKMARK, bookmark(["tmp", "x"], volume="/a/../.."))
write("key-file-desktop-entry", KEY_FILE,
      b"# entry\n[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\n"
      b"Name[sr@latin]=Datoteke\nComment=a\\sb\\nc\\\\d\\;e\n"
      b"MimeType=inode/directory;x\\;y;\n[Desktop Action new]\nName=New\n")
write("key-file-mimeapps", KEY_FILE,
      b"[Default Applications]\ninode/directory=org.gnome.Nautilus.desktop;nemo.desktop;\n"
      b"[Added Associations]\ninode/directory=baobab.desktop;\n")
write("gtk-bookmarks", GTK_BOOKMARKS,
      b"file:///home/me/Projects\nfile:///home/me/My%20Music Tunes\r\n"
      b"sftp://me@server.example/srv Server\nrecent:///\n\nnot a uri\n")
write("kde-places", KDE_PLACES,
      b'<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE xbel>\n<xbel>\n'
      b' <bookmark href="file:///home/me"><title>Home</title><info>'
      b'<metadata owner="http://www.kde.org"><isSystemItem>true</isSystemItem></metadata>'
      b'</info></bookmark>\n'
      b' <bookmark href="file:///home/me/Shared"><title>Shared</title><info>'
      b'<metadata owner="http://www.kde.org"><IsHidden>true</IsHidden></metadata>'
      b'</info></bookmark>\n'
      b' <folder><bookmark href="trash:/"><title>Trash</title></bookmark></folder>\n'
      b' <separator><info><metadata owner="http://www.kde.org">'
      b'<UDI>/org/freedesktop/UDisks2/block_devices/sda1</UDI></metadata></info></separator>\n'
      b'</xbel>\n')
