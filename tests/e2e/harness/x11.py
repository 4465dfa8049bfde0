"""The X display seen and driven from outside, as a user's tools see it:
xwininfo and xprop for windows and their properties, xdotool for the mouse
and the keyboard, import for screenshots. Only the owner of a selection,
which no command-line tool reports, is asked of libX11 directly."""

import ctypes
import ctypes.util
import re
import subprocess
from dataclasses import dataclass

from .wait import ScenarioFailure


@dataclass
class Window:
    id: int
    name: str
    instance: str
    wm_class: str
    x: int  # absolute, on the root window
    y: int
    width: int
    height: int
    parent: int
    depth: int

    def centre(self):
        return self.x + self.width // 2, self.y + self.height // 2

    def describe(self):
        return (f"0x{self.id:x} {self.name!r} ({self.instance!r} {self.wm_class!r}) "
                f"{self.width}x{self.height}+{self.x}+{self.y}")


_TREE_LINE = re.compile(
    r'^(?P<indent>\s*)(?P<id>0x[0-9a-f]+) (?P<name>\(has no name\)|"(?:[^"\\]|\\.)*"): '
    r'\((?P<cls>[^)]*)\)\s+(?P<w>\d+)x(?P<h>\d+)\+(?P<rx>-?\d+)\+(?P<ry>-?\d+)'
    r'\s+\+(?P<ax>-?\d+)\+(?P<ay>-?\d+)')
_QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


class _XLib:
    """The few libX11 calls that no tool offers."""

    def __init__(self):
        path = ctypes.util.find_library("X11") or "libX11.so.6"
        self.lib = ctypes.CDLL(path)
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XGetSelectionOwner.restype = ctypes.c_ulong
        self.lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XGrabPointer.restype = ctypes.c_int
        self.lib.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_uint, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        self.lib.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]


_xlib = None


def _lib():
    global _xlib
    if _xlib is None:
        _xlib = _XLib()
    return _xlib.lib


class Display:
    def __init__(self, name, env, log):
        self.name = name
        self.env = env
        self.log = log

    # Commands ---------------------------------------------------------------

    def run(self, argv, quiet=False, check=True):
        argv = [str(a) for a in argv]
        if not quiet:
            self.log.note("$ " + " ".join(argv))
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check and done.returncode != 0:
            raise ScenarioFailure(
                f"{' '.join(argv)} failed with status {done.returncode}: {done.stderr.strip()}")
        return done.stdout

    # Windows ----------------------------------------------------------------

    def windows(self):
        """Every window on the display, in stacking order from the bottom,
        children after their parent."""
        out = self.run(["xwininfo", "-root", "-tree"], quiet=True)
        found = []
        parents = []  # (indent, id) of the windows that enclose the next line
        root = None
        for line in out.splitlines():
            if "Root window id:" in line:
                root = int(line.split("Root window id:")[1].split()[0], 16)
                continue
            m = _TREE_LINE.match(line)
            if not m:
                continue
            indent = len(m["indent"])
            while parents and parents[-1][0] >= indent:
                parents.pop()
            parent = parents[-1][1] if parents else root
            name = m["name"]
            name = "" if name == "(has no name)" else name[1:-1]
            classes = _QUOTED.findall(m["cls"])
            found.append(Window(
                id=int(m["id"], 16), name=name,
                instance=classes[0] if classes else "",
                wm_class=classes[1] if len(classes) > 1 else "",
                x=int(m["ax"]), y=int(m["ay"]), width=int(m["w"]), height=int(m["h"]),
                parent=parent or 0, depth=len(parents)))
            parents.append((indent, int(m["id"], 16)))
        return found

    def window(self, window_id):
        for w in self.windows():
            if w.id == window_id:
                return w
        return None

    def descendants(self, window_id, windows=None):
        windows = windows if windows is not None else self.windows()
        inside = {window_id}
        result = []
        for w in windows:  # parents come before their children
            if w.parent in inside:
                inside.add(w.id)
                result.append(w)
        return result

    def is_viewable(self, window_id):
        out = self.run(["xwininfo", "-id", window_id], quiet=True, check=False)
        return "Map State: IsViewable" in out

    def geometry(self, window_id):
        """The window's absolute position and size, as xwininfo gives them."""
        out = self.run(["xwininfo", "-id", window_id], quiet=True)
        values = {}
        for key, label in (("x", "Absolute upper-left X:"), ("y", "Absolute upper-left Y:"),
                           ("width", "Width:"), ("height", "Height:")):
            m = re.search(re.escape(label) + r"\s+(-?\d+)", out)
            values[key] = int(m.group(1)) if m else None
        return values["x"], values["y"], values["width"], values["height"]

    def property(self, window_id, name):
        """The property's value as xprop prints it after the '=' (or ':'),
        or None when the window does not have it."""
        argv = ["xprop", "-root"] if window_id == "root" else ["xprop", "-id", window_id]
        out = self.run(argv + [name], quiet=True, check=False)
        line = out.strip()
        if not line or "not found" in line or "no such atom" in line:
            return None
        for separator in (" = ", ": "):
            if separator in line:
                return line.split(separator, 1)[1].strip()
        return None

    def atoms(self, window_id, name):
        value = self.property(window_id, name)
        return [] if value is None else [a.strip() for a in value.split(",") if a.strip()]

    def cardinal(self, window_id, name):
        value = self.property(window_id, name)
        if value is None:
            return None
        first = value.split(",")[0].strip()
        return int(first, 0)

    def active_window(self):
        value = self.property("root", "_NET_ACTIVE_WINDOW")
        if not value:
            return None
        m = re.search(r"0x[0-9a-f]+", value)
        return int(m.group(0), 16) if m else None

    def pointer_grabbed(self):
        """Whether some client holds the pointer: a window manager moving
        or resizing a window does, and so does an open menu. Asked the only
        way X offers: by trying to grab it, and letting go at once."""
        lib = _lib()
        display = lib.XOpenDisplay(self.name.encode())
        if not display:
            return False
        try:
            root = lib.XDefaultRootWindow(display)
            status = lib.XGrabPointer(display, root, 0, 0, 1, 1, 0, 0, 0)
            if status == 0:  # GrabSuccess
                lib.XUngrabPointer(display, 0)
            return status == 1  # AlreadyGrabbed
        finally:
            lib.XCloseDisplay(display)

    def selection_owner(self, selection):
        lib = _lib()
        display = lib.XOpenDisplay(self.name.encode())
        if not display:
            return 0
        try:
            atom = lib.XInternAtom(display, selection.encode(), 0)
            return lib.XGetSelectionOwner(display, atom)
        finally:
            lib.XCloseDisplay(display)

    # Input ------------------------------------------------------------------

    def move_mouse(self, x, y):
        # --sync waits for the pointer to move, which it never does when it
        # is there already.
        if self.mouse_position() == (int(x), int(y)):
            return
        self.run(["xdotool", "mousemove", "--sync", int(x), int(y)])

    def nudge_mouse(self, x, y):
        """A move that does not wait to arrive: in a drag the pointer is
        grabbed, and --sync would wait for it on the wrong window."""
        self.run(["xdotool", "mousemove", int(x), int(y)], quiet=True)

    def click(self, x, y, button=1):
        self.move_mouse(x, y)
        self.run(["xdotool", "click", button])

    def mouse_down(self, button=1):
        self.run(["xdotool", "mousedown", button])

    def mouse_up(self, button=1):
        self.run(["xdotool", "mouseup", button])

    def mouse_position(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"], quiet=True)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def key(self, *combos):
        self.run(["xdotool", "key"] + list(combos))

    def type_text(self, text):
        self.run(["xdotool", "type", "--delay", "20", text])

    def activate(self, window_id):
        self.run(["xdotool", "windowactivate", "--sync", window_id])

    def set_desktop(self, number):
        self.run(["xdotool", "set_desktop", number])

    def current_desktop(self):
        return self.cardinal("root", "_NET_CURRENT_DESKTOP")

    # Pictures ---------------------------------------------------------------

    def screenshot(self, path):
        self.run(["import", "-window", "root", path])
        self.log.note(f"screenshot: {path}")
        return path
