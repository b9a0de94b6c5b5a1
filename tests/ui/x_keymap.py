#!/usr/bin/python3
"""Makes the given characters typeable on the X display: each one the keyboard map lacks goes,
with its upper-case form, on a key code that has no symbols yet.

    x_keymap.py CHARACTERS

xdotool types a character the map lacks by changing the map for that one key and back, and a
program that has not yet read the new map by then takes the key as nothing; done once before
the program starts, every key it gets is a key of its map.
"""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]


def keysym(char):
    code = ord(char)
    return code if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF else 0x1000000 + code


display = x11.XOpenDisplay(None)
if not display:
    sys.exit("x_keymap.py: cannot open the display")
low, high = ctypes.c_int(), ctypes.c_int()
x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
count = high.value - low.value + 1
per = ctypes.c_int()
table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
mapped = {table[i] for i in range(count * per.value)}
free = [low.value + k for k in range(count)
        if all(table[k * per.value + j] == 0 for j in range(per.value))]
x11.XFree(table)
for char in dict.fromkeys(sys.argv[1]):
    if keysym(char) in mapped:
        continue
    if not free:
        sys.exit("x_keymap.py: no free key code for %r" % char)
    syms = (ctypes.c_ulong * 2)(keysym(char.lower()), keysym(char.upper()))
    x11.XChangeKeyboardMapping(display, free.pop(), 2, syms, 1)
    mapped.update(syms)
x11.XSync(display, 0)
x11.XCloseDisplay(display)
