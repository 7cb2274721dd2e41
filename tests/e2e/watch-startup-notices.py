#!/usr/bin/python3
"""Watches the X display's root window for the desktop's startup notices, as
a desktop does, and writes the first whole message into FOLDER/message. It
writes FOLDER/watching once it watches. Debian's python3-xlib speaks X here,
so the launcher's own client of the protocol is checked by another one."""
import os
import sys

from Xlib import X, display


def main(folder):
    screen = display.Display()
    root = screen.screen().root
    root.change_attributes(event_mask=X.PropertyChangeMask)
    begin = screen.intern_atom("_NET_STARTUP_INFO_BEGIN")
    more = screen.intern_atom("_NET_STARTUP_INFO")
    screen.sync()
    open(os.path.join(folder, "watching"), "w").close()
    pieces = {}
    while True:
        event = screen.next_event()
        if event.type != X.ClientMessage or event.client_type not in (begin, more):
            continue
        window = event.window.id
        if event.client_type == begin:
            pieces[window] = b""
        pieces[window] = pieces.get(window, b"") + bytes(event.data[1])
        if b"\0" in pieces[window]:
            whole = os.path.join(folder, "message.part")
            with open(whole, "wb") as out:
                out.write(pieces[window].split(b"\0")[0])
            os.rename(whole, os.path.join(folder, "message"))
            return


if __name__ == "__main__":
    main(sys.argv[1])
