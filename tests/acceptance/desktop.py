"""A desktop for one acceptance run: an X server (Xvfb) with a window manager, a D-Bus
session bus with the accessibility bus behind it, and helpers that drive the program from
outside the way a person (or a screen reader) does: windows and controls are found through
the accessibility bus by role and name, buttons are pressed through their accessible
action, and text is typed on the keyboard (X input)."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

import pyatspi


class DesktopError(AssertionError):
    pass


def _need(program):
    path = shutil.which(program)
    if not path:
        raise DesktopError(f"{program} is not installed (scripts/install-deps.sh installs it)")
    return path


class Desktop:
    """Starts Xvfb, a session bus and openbox; stops them on exit."""

    def __enter__(self):
        self._processes = []
        self._dir = tempfile.TemporaryDirectory(prefix="kalmor-desktop.")
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            [_need("Xvfb"), "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as display_pipe:
            display = display_pipe.readline().strip()
        if not display:
            raise DesktopError("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + display
        bus = subprocess.run([_need("dbus-daemon"), "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             check=True, capture_output=True, text=True).stdout.split()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        self._bus_pid = int(bus[1])
        os.environ["XDG_RUNTIME_DIR"] = self._dir.name
        os.environ.pop("QT_QPA_PLATFORM", None)
        self._processes.append(subprocess.Popen([_need("openbox"), "--sm-disable"],
                                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(0.5)
        return self

    def __exit__(self, *exc):
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
        try:
            os.kill(self._bus_pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self._dir.cleanup()
        return False

    @staticmethod
    def program_environment():
        """What a program started on this desktop needs so that it speaks to the accessibility bus."""
        env = dict(os.environ)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        return env


def wait_for(what, find, timeout=30.0):
    """Calls find until it returns something true; fails naming what was awaited."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            found = find()
            if found:
                return found
        except Exception as error:  # the tree changes under us while windows open and close
            last_error = error
        time.sleep(0.1)
    raise DesktopError(f"timed out waiting for {what}" + (f" (last error: {last_error})" if last_error else ""))


def application(name, timeout=30.0):
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        return None
    return wait_for(f"the application {name!r} on the accessibility bus", find, timeout)



def top_windows(app):
    windows = []
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.getState().contains(pyatspi.STATE_VISIBLE):
            windows.append(child)
    return windows


def window(app, title, timeout=30.0):
    """The visible top-level window whose title is title."""
    return wait_for(f"the window {title!r}",
                    lambda: next((w for w in top_windows(app) if w.name == title), None), timeout)


def window_titles(app):
    return [w.name for w in top_windows(app)]


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(node, role, name, timeout=10.0):
    """The showing descendant of node with that role (or one of those roles) and accessible name."""
    roles = role if isinstance(role, tuple) else (role,)

    def look():
        for child in descendants(node):
            if child.getRole() in roles and child.name == name and child.getState().contains(pyatspi.STATE_SHOWING):
                return child
        return None
    return wait_for(f"{name!r} ({role}) in {node.name!r}", look, timeout)


def press(button):
    """Presses a button through its accessible action, as a screen reader's user does."""
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click", "activate"):
            action.doAction(i)
            return
    raise DesktopError(f"{button.name!r} offers no press action")


def shown_value(node, name):
    """What a named label that shows a value (a code, a record position) shows now."""
    return text_of(find(node, (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC), name))


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return node.name


def click(node):
    """Clicks the middle of a control with the mouse, as a person does to put the caret in a field."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if box.width <= 0 or box.height <= 0:
        raise DesktopError(f"{node.name!r} has no place on the screen")
    subprocess.run([_need("xdotool"), "mousemove", "--sync", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)


def focus(node):
    """Puts the keyboard focus in a field by clicking it."""
    click(node)
    wait_for(f"the focus in {node.name!r}", lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 10.0)


def type_keys(text):
    """Types text on the keyboard of the X server."""
    subprocess.run([_need("xdotool"), "type", "--delay", "30", text], check=True)


def key(*combos):
    """Presses keys or chords on the keyboard of the X server (xdotool names: ctrl+l, Tab)."""
    subprocess.run([_need("xdotool"), "key", "--delay", "50", *combos], check=True)


_NAMED_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_LIST,
                pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
                pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE,
                pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON}


def unnamed_controls(node):
    """The showing controls a person can reach that carry no accessible name (role names)."""
    return [child.getRoleName() for child in descendants(node)
            if child.getRole() in _NAMED_ROLES and child.getState().contains(pyatspi.STATE_SHOWING)
            and not child.name.strip()]
