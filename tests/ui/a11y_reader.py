#!/usr/bin/python3
"""The window as a screen reader sees it over AT-SPI: starts the program, finds its window on
the accessibility bus, checks the names and roles of the controls and the painted texts, types
12, 3 and 6 into the entries and presses "считать" through AT-SPI, reads the display, asks
text queries with offsets of any size, and ends the program with "Выход".

    tests/ui/a11y_session.sh /usr/bin/python3 tests/ui/a11y_reader.py PROGRAM

Exits 77 (skipped) without the AT-SPI bindings (python3-gi, gir1.2-atspi-2.0).
"""
import subprocess
import sys
import time
import warnings

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
except (ImportError, ValueError):
    print("SKIP: python3-gi with gir1.2-atspi-2.0 is not installed")
    sys.exit(77)

# The get_*_iface accessors are deprecated in favour of calling the interface on the object;
# they are the ones that also work with older AT-SPI bindings.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def walk(node, depth=0):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from walk(child, depth + 1)


def find_window(pid):
    for _ in range(100):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None or app.get_process_id() != pid:
                continue
            for node in walk(app):
                if node.get_role() == Atspi.Role.FRAME and node.get_name() == "Vuzurivov":
                    return node
        time.sleep(0.1)
    fail("no window Vuzurivov on the accessibility bus")


def role_name(role):
    return Atspi.role_get_name(role)


TEXT = role_name(Atspi.Role.TEXT)
RADIO = role_name(Atspi.Role.RADIO_BUTTON)
BUTTON = role_name(Atspi.Role.PUSH_BUTTON)
PANEL = role_name(Atspi.Role.PANEL)
LABEL = role_name(Atspi.Role.LABEL)


# The interfaces' methods are called through their classes: newer bindings return the object
# itself for get_text_iface(), whose own get_text() is another method.
def text_of(node):
    if node.get_text_iface() is None:
        fail(f"{node.get_name()!r} has no text")
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def timed(what, call, limit=2.0):
    """The answer of a query, which must come within `limit` seconds (AT-SPI gives up on a call
    after its own timeout: that fails here too)."""
    begin = time.monotonic()
    try:
        answer = call()
    except gi.repository.GLib.Error as error:
        fail(f"{what}: {error.message}")
    seconds = time.monotonic() - begin
    if seconds > limit:
        fail(f"{what} took {seconds:.1f} s")
    return answer


def rect_tuple(r):
    return (r.x, r.y, r.width, r.height)


def joined(rects):
    """The rectangles joined, the empty ones left out."""
    rects = [r for r in rects if r[2] > 0 and r[3] > 0]
    if not rects:
        return None
    left, top = min(r[0] for r in rects), min(r[1] for r in rects)
    right, bottom = max(r[0] + r[2] for r in rects), max(r[1] + r[3] for r in rects)
    return (left, top, right - left, bottom - top)


def check_text_queries(entry, label):
    """Text queries with offsets of any size, on an entry and a painted label: ranges' extents
    the characters' own joined, at once however far the ends lie; no character at negative
    offsets; the string at an offset by granularity; a text larger than a D-Bus connection
    holds by default."""
    int_max = 2**31 - 1
    if not Atspi.EditableText.set_text_contents(entry, "12 abc"):
        fail("could not set the text of the entry")
    for node, name in ((entry, "the entry"), (label, "the display")):
        count = Atspi.Text.get_character_count(node)
        for coords in (Atspi.CoordType.SCREEN, Atspi.CoordType.WINDOW):
            chars = joined([rect_tuple(Atspi.Text.get_character_extents(node, i, coords)) for i in range(count)])
            for end in (int_max, -1, count):
                got = rect_tuple(timed(f"range extents of {name} to {end}",
                                       lambda: Atspi.Text.get_range_extents(node, 0, end, coords)))
                if got != chars:
                    fail(f"range extents of {name} 0 to {end} ({coords}): {got}, its characters {chars}")
        # -2 is no offset of AT-SPI's, but the caret's to the toolkit: a caret inside the text shows it.
        Atspi.Text.set_caret_offset(node, 1)
        if timed("a character at -2", lambda: Atspi.Text.get_character_at_offset(node, -2)) != 0:
            fail(f"{name} has a character at offset -2")
    word = timed("the string at an offset",
                 lambda: Atspi.Text.get_string_at_offset(entry, 4, Atspi.TextGranularity.WORD))
    if (word.content, word.start_offset, word.end_offset) != ("abc", 3, 6):
        fail(f"the word at 4 is {word.content!r} {word.start_offset}-{word.end_offset}")
    char = Atspi.Text.get_string_at_offset(entry, 1, Atspi.TextGranularity.CHAR)
    if (char.content, char.start_offset, char.end_offset) != ("2", 1, 2):
        fail(f"the character at 1 is {char.content!r} {char.start_offset}-{char.end_offset}")
    # Ranges of the extreme ints: the part inside the text; an end before the start deletes nothing.
    int_min = -2**31
    Atspi.Text.set_selection(entry, 0, int_min, int_max)
    selected = Atspi.Text.get_selection(entry, 0)
    if (selected.start_offset, selected.end_offset) != (0, 6):
        fail(f"selecting {int_min} to {int_max} selects {selected.start_offset}-{selected.end_offset}")
    Atspi.EditableText.delete_text(entry, 5, int_min)
    if text_of(entry) != "12 abc":
        fail(f"deleting from 5 back to {int_min} leaves {text_of(entry)!r}")
    Atspi.EditableText.delete_text(entry, int_min, int_max)
    if text_of(entry) != "":
        fail(f"deleting {int_min} to {int_max} leaves {text_of(entry)!r}")
    # A long text: only the characters laid out have extents, and the whole range answers at once.
    if not Atspi.EditableText.set_text_contents(entry, "7" * 8400000):
        fail("could not set a long text")
    for end in (-1, int_max):
        got = rect_tuple(timed(f"range extents of 8.4 million characters to {end}",
                               lambda: Atspi.Text.get_range_extents(entry, 0, end, Atspi.CoordType.SCREEN)))
        if got[2] <= 0:
            fail(f"range extents of 8.4 million characters: {got}")
    # A text past the 63 MiB that libdbus lets a connection hold unread: the bridge hears the bus
    # afterwards.
    if not timed("setting 7x10^7 characters",
                 lambda: Atspi.EditableText.set_text_contents(entry, "7" * 70000000), limit=20):
        fail("could not set 7x10^7 characters")
    count = timed("the count after 7x10^7 characters", lambda: Atspi.Text.get_character_count(entry))
    if count != 70000000:
        fail(f"after 7x10^7 characters set, the entry tells {count} characters")
    if not Atspi.EditableText.set_text_contents(entry, "12"):
        fail("could not set the text of the entry back")


def main():
    program = sys.argv[1]
    child = subprocess.Popen([program])
    try:
        window = find_window(child.pid)
        nodes = {}
        for node in walk(window):
            nodes.setdefault((role_name(node.get_role()), node.get_name()), node)
        # The roles by AT-SPI's own constants, spelt as this AT-SPI spells them to a screen
        # reader (a push button is "push button" in some releases, "button" in others).
        expected = [
            (TEXT, "U, Вольт"), (TEXT, "R1, Ом"), (TEXT, "R2, Ом"),
            (RADIO, "последовательное"), (RADIO, "параллельное"),
            (BUTTON, "считать"), (BUTTON, "Выход"),
            (PANEL, "Тип соединения"),
            (LABEL, "Сила тока"), (LABEL, "R1, параллельное"), (LABEL, "R2, параллельное"),
            (LABEL, "R1, последовательное"), (LABEL, "R2, последовательное"),
        ]
        missing = [item for item in expected if item not in nodes]
        if missing:
            seen = sorted(k for k in nodes if k[1])
            fail(f"not found: {missing}; the window has {seen}")
        series = nodes[(RADIO, "последовательное")]
        if not series.get_state_set().contains(Atspi.StateType.CHECKED):
            fail("последовательное is not announced as checked")
        if text_of(nodes[(LABEL, "Сила тока")]) != "":
            fail("the display is not empty at start")

        for name, value in (("U, Вольт", "12"), ("R1, Ом", "3"), ("R2, Ом", "6")):
            if not Atspi.EditableText.set_text_contents(nodes[(TEXT, name)], value):
                fail(f"could not type into {name}")
        Atspi.Action.do_action(nodes[(BUTTON, "считать")], 0)
        display = ""
        for _ in range(50):
            display = text_of(nodes[(LABEL, "Сила тока")])
            if display:
                break
            time.sleep(0.1)
        if display != "1.33333333333333 А":
            fail(f"the display reads {display!r}")
        for name, value in (("R1, последовательное", "3 Ом"), ("R2, последовательное", "6 Ом"),
                            ("R1, параллельное", " ")):
            got = text_of(nodes[(LABEL, name)])
            if got != value:
                fail(f"{name} reads {got!r}, expected {value!r}")
        print(f"display: {nodes[(LABEL, 'Сила тока')].get_name()}: {display}")
        check_text_queries(nodes[(TEXT, "U, Вольт")], nodes[(LABEL, "Сила тока")])

        Atspi.Action.do_action(nodes[(BUTTON, "Выход")], 0)
        try:
            status = child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("the program is still running after Выход")
        if status != 0:
            fail(f"exit code {status} after Выход")
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    print("PASS: names, roles, the display's text after 12/3/6, text queries, Выход")


if __name__ == "__main__":
    main()
