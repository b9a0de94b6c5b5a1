#!/usr/bin/python3
"""Runs the screen reader Orca (Debian's /usr/bin/orca, unchanged) and writes what it speaks to a
file as it speaks it, for tests/ui/orca-compare:

    orca_capture.py OUTPUT PREFS_DIR [DEBUG_FILE]

(DEBUG_FILE: Orca's whole debug log, as --debug-file writes it, but line by line.)

Every utterance is a line "SPEECH OUTPUT: '...'" (the line Orca itself logs for each, from its
"speech" log, with the voice when it is not the default one), written whether or not a speech
server runs. A window that sets its accessible description to "sync N" marks a point in its
event stream: once Orca has received that event and handled every event queued before it, a
line "SYNC N" follows, so a driver knows that all Orca will say about what came before is in
the file. Orca handles events one at a time from its queue in the GLib main loop; the line is
written when the queue is found empty after the mark has arrived.
"""
import logging
import runpy
import sys

output_path, prefs_dir = sys.argv[1], sys.argv[2]
output = open(output_path, "w", buffering=1, encoding="utf-8")
debug_file = open(sys.argv[3], "w", buffering=1, encoding="utf-8") if len(sys.argv) > 3 else None


class Lines(logging.Handler):
    def emit(self, record):
        output.write(record.getMessage().replace("\n", " ") + "\n")


# /usr/bin/orca without its own main(): its helpers, then main() called below with this process
# left as it is named (it refuses to start beside another process named "orca", which a second
# comparison on the same machine would be).
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_capture")

from orca import debug, event_manager  # noqa: E402 (the launcher sets up the import path)

if debug_file is not None:
    debug.debugLevel = debug.LEVEL_ALL
    debug.debugFile = debug_file

logging.getLogger("speech").addHandler(Lines())

manager = event_manager.getManager()
pending = []
original_enqueue = manager._enqueue
original_dequeue = manager._dequeue


def flush_marks():
    if pending and manager._eventQueue.empty():
        for mark in pending:
            output.write("SYNC %s\n" % mark)
        pending.clear()


def enqueue(event):
    mark = None
    try:
        if event.type.startswith("object:property-change:accessible-description"):
            value = event.source.get_description() or ""
            if value.startswith("sync "):
                mark = value[5:]
    except Exception:  # an input event, or a source already gone
        mark = None
    result = original_enqueue(event)
    if mark is not None:
        pending.append(mark)
        flush_marks()
    return result


def dequeue():
    result = original_dequeue()
    flush_marks()
    return result


manager._enqueue = enqueue
manager._dequeue = dequeue
main = launcher["main"]
main.__globals__["setProcessName"] = lambda name: None
main.__globals__["otherOrcas"] = lambda: []
sys.argv = ["orca", "--user-prefs", prefs_dir]
sys.exit(main())
