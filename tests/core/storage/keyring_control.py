#!/usr/bin/env python3
"""Locks or unlocks the login keyring of the gnome-keyring on the session bus,
as a person would from the desktop.

usage: keyring_control.py lock
       keyring_control.py unlock PASSWORD
"""
import sys

import dbus

bus = dbus.SessionBus()
service = bus.get_object("org.freedesktop.secrets", "/org/freedesktop/secrets")
secrets = dbus.Interface(service, "org.freedesktop.Secret.Service")
login = dbus.ObjectPath("/org/freedesktop/secrets/collection/login")

if sys.argv[1] == "lock":
    secrets.Lock([login])
elif sys.argv[1] == "unlock":
    # No prompter on a private bus: the daemon's own interface takes the password.
    _, session = secrets.OpenSession("plain", dbus.String("", variant_level=1))
    internal = dbus.Interface(service, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface")
    secret = dbus.Struct((session, dbus.ByteArray(b""), dbus.ByteArray(sys.argv[2].encode()), "text/plain"))
    internal.UnlockWithMasterPassword(login, secret)
else:
    sys.exit("unknown command: " + sys.argv[1])
