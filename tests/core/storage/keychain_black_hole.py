#!/usr/bin/env python3
"""Owns org.freedesktop.secrets on the session bus and never answers, like a
locked keyring that waits for its password. Leaves when RELEASE exists.

usage: keychain_black_hole.py READY_FILE RELEASE_FILE
"""
import os
import sys
import time

import dbus

ready, release = sys.argv[1], sys.argv[2]
bus = dbus.SessionBus()
# Without a main loop nothing is ever dispatched, so no call gets a reply.
if bus.request_name("org.freedesktop.secrets", dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit("org.freedesktop.secrets is already owned")
open(ready, "w").close()
deadline = time.monotonic() + 120
while not os.path.exists(release) and time.monotonic() < deadline:
    time.sleep(0.05)
