#!/usr/bin/python3
"""Runs the screen reader Orca (the system's /usr/bin/orca, unchanged; Orca 43 of Debian 12, 48
of Debian 13 and 51 of unstable) and writes what it speaks to a file as it speaks it, for
tests/ui/orca-compare:

    orca_capture.py OUTPUT PREFS_DIR [DEBUG_FILE]

Every utterance is a line "SPEECH OUTPUT: '...'", taken from the line Orca gives its debug log
for each (with the voice where Orca names one, without its voice settings), whether or not a
speech server runs and whatever the log's level. DEBUG_FILE, when given, gets the debug log
(its informative level, as --debug-file writes it but line by line); without it the log is
left at Orca's default level, which keeps Orca as fast as it runs for a user.

An object that sets its accessible description to "sync N" marks a point in its event stream:
once Orca has received that event and handled every event queued before it, a line "SYNC N"
follows, so a driver knows that all Orca will say about what came before is in the file. Orca
handles the events one at a time from its queue in the GLib main loop; the line is written when
the queue is found empty after the mark has arrived.

Orca 43 and 48 read their preferences from PREFS_DIR/user-settings.conf (--user-prefs). Orca 51
has no such option: it keeps its settings in GSettings and its folders in the user's data
folder. For it the same preferences are set as this process's own overrides of its settings,
over GSettings' memory backend (nothing read from or written to the user's settings, nothing
shared with another Orca), and its data folder is PREFS_DIR.
"""
import importlib.util
import json
import os
import re
import runpy
import sys

output_path, prefs_dir = sys.argv[1], sys.argv[2]
# Orca 51 and later: settings through its GSettings registry.
settings_in_gsettings = importlib.util.find_spec("orca.gsettings_registry") is not None
if settings_in_gsettings:
    os.environ["GSETTINGS_BACKEND"] = "memory"
    os.environ["XDG_DATA_HOME"] = prefs_dir
output = open(output_path, "w", buffering=1, encoding="utf-8")
full = open(sys.argv[3], "w", buffering=1, encoding="utf-8") if len(sys.argv) > 3 else None

# The utterance, then the voice's name and its settings (a dict, or a list of them).
SPEECH = re.compile(r"^(?:[0-9:.]+ - )?SPEECH OUTPUT: '(.*)'( voice=\w+)?\s*(?:[\[{].*)?$")


def said(line):
    match = SPEECH.match(line)
    if match:
        output.write("SPEECH OUTPUT: '%s'%s\n" % (match.group(1), match.group(2) or ""))
    else:  # a form of the line not foreseen: kept whole rather than lost
        output.write(line.replace("\n", " ") + "\n")


def tapped(log):
    """Orca's function of the debug log (println in 43; print_message and print_tokens, whose
    first token is the whole line in 48, and in 51 its start, then the text, its closing quote
    and the voice), with the utterances taken out on the way at any level."""
    def tap(level, text="", *args, **kwargs):
        first = text[0] if isinstance(text, list) and text else text
        if isinstance(first, str) and first.startswith("SPEECH OUTPUT:"):
            if first == "SPEECH OUTPUT: '" and len(text) >= 3:
                first = "".join(str(t) for t in text[:3]) + "".join(" %s" % t for t in text[3:])
            said(first)
        return log(level, text, *args, **kwargs)
    return tap


# /usr/bin/orca without running its main(): its helpers, then main() called below with this
# process left as it is named (Orca refuses to start beside another process named "orca",
# which a second comparison on the same machine would be).
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_capture")

from orca import debug, event_manager  # noqa: E402 (the launcher sets up the import path)

for name in ("println", "print_message", "print_tokens"):
    if hasattr(debug, name):
        setattr(debug, name, tapped(getattr(debug, name)))
if full is not None:
    debug.debugLevel = debug.LEVEL_INFO
    debug.debugFile = full

manager = event_manager.getManager() if hasattr(event_manager, "getManager") else event_manager.get_manager()
pending = []


def event_queue():
    return manager._eventQueue if hasattr(manager, "_eventQueue") else manager._event_queue


def flush_marks():
    if pending and event_queue().empty():
        for mark in pending:
            output.write("SYNC %s\n" % mark)
        pending.clear()


def mark_of(event):
    try:
        if event.type.startswith("object:property-change:accessible-description"):
            value = event.source.get_description() or ""
            if value.startswith("sync "):
                return value[5:]
    except Exception:  # an input event, or a source already gone
        pass
    return None


def watching(enqueue):
    def watched(event):
        mark = mark_of(event)
        result = enqueue(event)
        if mark is not None:
            pending.append(mark)
            flush_marks()
        return result
    return watched


def draining(dequeue):
    def drained():
        result = dequeue()
        flush_marks()
        return result
    return drained


if hasattr(manager, "_enqueue_object_event"):  # Orca 48 and 51: one listener made at the start
    from gi.repository import Atspi
    manager._enqueue_object_event = watching(manager._enqueue_object_event)
    manager._dequeue_object_event = draining(manager._dequeue_object_event)
    manager._listener = Atspi.EventListener.new(manager._enqueue_object_event)
else:  # Orca 43: the listener is the bound method, looked up as each script registers
    manager._enqueue = watching(manager._enqueue)
    manager._dequeue = draining(manager._dequeue)

main = launcher["main"]
if settings_in_gsettings:
    from orca import gsettings_registry  # noqa: E402

    # The preferences of user-settings.conf, by the names of Orca 51's settings.
    with open(os.path.join(prefs_dir, "user-settings.conf"), encoding="utf-8") as f:
        general = json.load(f)["general"]
    registry = gsettings_registry.get_registry()
    for schema, key, value in (
        ("speech", "speech-server-factory", general["speechServerFactory"]),
        ("braille", "enabled", general["enableBraille"]),
        ("sound", "enabled", general["enableSound"]),
        ("typing-echo", "key-echo", general["enableKeyEcho"]),
        ("typing-echo", "character-echo", general["enableEchoByCharacter"]),
    ):
        registry.set_runtime_value(schema, key, value)
    main.__globals__["set_process_name"] = lambda name: True
    main.__globals__["other_orcas"] = lambda: []
    sys.argv = ["orca"]
else:
    main.__globals__["setProcessName"] = lambda name: None
    main.__globals__["otherOrcas"] = lambda: []
    sys.argv = ["orca", "--user-prefs", prefs_dir]
sys.exit(main())
