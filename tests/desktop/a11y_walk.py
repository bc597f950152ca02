#!/usr/bin/python3
"""What assistive technology and the keyboard see of the real window.

Runs inside tests/desktop/on_screen.sh (Xvfb, a session bus and an
accessibility bus). Started with the Debian interpreter, which has pyatspi.

  a11y_walk.py first-page APP DESKTOP_FILE
      APP reaches its sign-in page; its X11 class is the desktop entry's
      StartupWMClass and it carries a window icon.
  a11y_walk.py walk APP DEVSERVER
      walks the signed-out pages, home and profile (and every sheet and dialog
      the profile page opens: the three account sheets, two-factor set-up with
      its recovery codes, and disabling it again) by keyboard alone. On every page: each focusable
      object has a role and a name, each one is reached with Tab, and the
      keyboard focus changes what the screen shows around it (the focus ring),
      and every text the window's items show is told to assistive technology
      (a showing object's name or description carries it).
"""

import base64
import hashlib
import hmac
import json
import os
import re
import struct
import subprocess
import sys
import time
import urllib.request

import pyatspi

SCRATCH = os.environ.get("SCRATCH", "/tmp")
SHOTS = os.environ.get("VELTRIN_A11Y_SHOTS")  # keep screenshots of each page here, if set
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


def wait_for(predicate, timeout=15.0, step=0.1):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


# --- the accessibility tree ------------------------------------------------

def find_app(process, timeout=60.0):
    """The app's accessible root once it is on the bus; None (and a failure
    that says why) when it ended first or did not come within the time."""
    def lookup():
        if process.poll() is not None:
            return "ended"
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == process.pid:
                    return app
            except Exception:
                pass
        return None
    found = wait_for(lookup, timeout)
    if found is not None and found != "ended":
        return found
    desktop = pyatspi.Registry.getDesktop(0)
    others = []
    for i in range(desktop.childCount):
        try:
            others.append("%s (pid %d)" % (desktop.getChildAtIndex(i).name, desktop.getChildAtIndex(i).get_process_id()))
        except Exception as error:
            others.append(repr(error))
    state = "ended with %s" % process.returncode if found == "ended" else "still running"
    log = ""
    try:
        with open(os.path.join(SCRATCH, "app.log"), encoding="utf-8", errors="replace") as f:
            log = f.read()[-3000:]
    except OSError:
        pass
    fail("the app did not appear on the accessibility bus (%s; on the bus: %s; DISPLAY=%s); its log:\n%s"
         % (state, ", ".join(others) or "nothing", os.environ.get("DISPLAY"), log))
    return None


def descendants(obj):
    """Every object below obj that is on screen (a hidden subtree is skipped)."""
    stack = [obj]
    while stack:
        current = stack.pop()
        try:
            count = current.childCount
        except Exception:
            continue
        for i in range(count - 1, -1, -1):
            try:
                child = current.getChildAtIndex(i)
            except Exception:
                continue
            if child is None:
                continue
            try:
                states = child.getState()
            except Exception:
                continue
            if not states.contains(pyatspi.STATE_SHOWING):
                continue
            yield child
            stack.append(child)


def describe(obj):
    try:
        return "%s %r" % (obj.getRoleName(), obj.name)
    except Exception:
        return "<gone>"


def extents(obj):
    e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def key_of(obj):
    try:
        return (obj.getRoleName(), obj.name) + extents(obj)
    except Exception:
        return None


def reach_key(obj):
    """key_of without the vertical position: a page that scrolls a control into
    view as Tab reaches it moves it up or down, and it is still the same control."""
    k = key_of(obj)
    return None if k is None else k[:3] + k[4:]


def focusables(app):
    return [o for o in descendants(app) if o.getState().contains(pyatspi.STATE_FOCUSABLE)]


# Qt marks static text focusable too, so that a screen reader's cursor can rest
# on it; the keyboard's Tab only visits the controls.
READ_ONLY_ROLES = {pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC, pyatspi.ROLE_HEADING, pyatspi.ROLE_PARAGRAPH}


def controls_of(objects):
    return [o for o in objects if o.getRole() not in READ_ONLY_ROLES]


def focused(app):
    """The control holding the keyboard focus (the window's panes say focused too)."""
    for o in descendants(app):
        try:
            states = o.getState()
            if states.contains(pyatspi.STATE_FOCUSED) and states.contains(pyatspi.STATE_FOCUSABLE):
                return o
        except Exception:
            pass
    return None


def find(app, role=None, name=None, pattern=None):
    for o in descendants(app):
        try:
            if role is not None and o.getRole() != role:
                continue
            if name is not None and o.name != name:
                continue
            if pattern is not None and not re.search(pattern, o.name or ""):
                continue
            return o
        except Exception:
            pass
    return None


def wait_find(app, timeout=15.0, **kw):
    return wait_for(lambda: find(app, **kw), timeout)


# --- the screen and the keyboard -------------------------------------------

def key(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(names), check=True)
    time.sleep(0.15)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)
    time.sleep(0.1)


def screen_size():
    text = subprocess.run(["xdpyinfo"], capture_output=True, text=True).stdout
    m = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", text)
    return (int(m.group(1)), int(m.group(2))) if m else (1280, 800)


SCREEN_W, SCREEN_H = None, None


def screen():
    """The root window as raw RGB bytes, 3 per pixel."""
    return subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout


def save_shot(name):
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name + ".png")], check=True)


def region_differs(a, b, rect, margin=4):
    global SCREEN_W, SCREEN_H
    if SCREEN_W is None:
        SCREEN_W, SCREEN_H = screen_size()
    width, height = SCREEN_W, SCREEN_H
    # AT-SPI reports logical pixels; the screen has device pixels.
    scale = float(os.environ.get("QT_SCALE_FACTOR") or 1)
    x, y, w, h = (round(v * scale) for v in rect)
    margin = round(margin * scale)
    x0, y0 = max(0, x - margin), max(0, y - margin)
    x1, y1 = min(width, x + w + margin), min(height, y + h + margin)
    for row in range(y0, y1):
        start = (row * width + x0) * 3
        end = (row * width + x1) * 3
        if a[start:end] != b[start:end]:
            return True
    return False


# --- the checks -------------------------------------------------------------

def check_page(app, page, max_tabs=40):
    """Names of every focusable object, Tab reaching each, a visible focus change."""
    # The page slides in while the one below slides out: wait until the tree is still.
    controls, previous = None, None
    end = time.monotonic() + 10
    while time.monotonic() < end:
        time.sleep(0.4)
        controls = focusables(app)
        keys = [key_of(o) for o in controls]
        if keys == previous:
            break
        previous = keys
    save_shot(page)
    check_texts(page)
    if not controls:
        fail("%s: nothing can take the keyboard focus" % page)
    for o in controls:
        if not (o.name or "").strip():
            fail("%s: a focusable %s has no accessible name (description %r)"
                 % (page, o.getRoleName(), o.description))
    wanted = {reach_key(o): describe(o) for o in controls_of(controls)}
    reached = set()
    before = screen()
    first = None
    for _ in range(max_tabs):
        key("Tab")
        now = focused(app)
        if now is None:
            continue
        k = key_of(now)
        if k == first:
            break  # around once
        if first is None:
            first = k
        after = screen()
        r = reach_key(now)
        if r in wanted and r not in reached:
            if not region_differs(before, after, extents(now)):
                fail("%s: keyboard focus on %s shows no focus ring" % (page, describe(now)))
        reached.add(r)
        before = after
    for k, text in wanted.items():
        if k not in reached:
            fail("%s: %s cannot be reached with Tab" % (page, text))
    print("%s: %d focusable objects, all named and reached" % (page, len(controls))
          if not failures else "%s: checked %d focusable objects" % (page, len(controls)), flush=True)


def tab_to(app, name, role=None, max_tabs=40):
    """Moves the keyboard focus to the control called `name` with Tab alone."""
    for _ in range(max_tabs):
        now = focused(app)
        if now is not None and now.name == name and (role is None or now.getRole() == role):
            return now
        key("Tab")
    fail("no control called %r is reached with Tab" % name)
    raise SystemExit(finish())


def activate(app, name, role=None):
    tab_to(app, name, role)
    key("space")


def start_app(argv, probe=False):
    log = open(os.path.join(SCRATCH, "app.log"), "w+")
    env = dict(os.environ)
    if probe and os.environ.get("VELTRIN_TEXT_PROBE_DIR"):
        env["QT_PLUGIN_PATH"] = os.environ["VELTRIN_TEXT_PROBE_DIR"]
        env["QT_QPA_GENERIC_PLUGINS"] = "veltrintextprobe"
    process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, cwd=SCRATCH, env=env)
    return process, log


def give_keyboard(process):
    """No window manager runs here: hand the window the X input focus ourselves."""
    windows = wait_for(lambda: subprocess.run(["xdotool", "search", "--pid", str(process.pid)],
                                              capture_output=True, text=True).stdout.split(), 20, 0.2) or []
    for w in windows:
        subprocess.run(["xdotool", "windowfocus", "--sync", w], capture_output=True)
    return windows


def stop_app(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()


def visible_texts(app):
    """What the screen shows, for a failure message."""
    return ", ".join(describe(o) for o in descendants(app) if (o.name or "").strip())[:1500]


# --- what the window's items show --------------------------------------------

APP = None  # the application object on the bus; pages and dialogs are checked against all of it


def probe_items():
    """The text items the window shows now (tests/support/text_probe), or None."""
    try:
        import dbus
        probe = dbus.SessionBus().get_object("hu.veltrin.TextProbe", "/")
        return json.loads(str(probe.VisibleTexts(dbus_interface="hu.veltrin.TextProbe")))
    except Exception as error:  # the probe is not loaded
        print("text probe: %s" % error, flush=True)
        return None


def probe_texts():
    items = probe_items()
    return None if items is None else [t["text"] for t in items if t.get("objectName") not in KEPT_OFF]


def spoken(text):
    # A label's colon is not read out: "Kézi kulcs:" names the key called "Kézi kulcs".
    return " ".join((text or "").split()).rstrip(":")


# Shown but kept off the bus, each with its reason.
KEPT_OFF = {
    # the avatar's initials repeat the name read beside them (greeting, header)
    "avatarInitials",
}


def bus_texts(root):
    said = []
    for o in descendants(root):
        try:
            said.append(spoken(o.name))
            said.append(spoken(o.description))
        except Exception:
            pass
    return [t for t in said if t]


def check_texts(page):
    """Every text a sighted person can read here is on the bus."""
    shown = probe_texts()
    if shown is None:
        fail("%s: the text probe did not answer" % page)
        return
    # A clock-driven label may move on between the two reads: read the bus twice.
    missing = []
    for _ in range(2):
        said = bus_texts(APP)
        missing = sorted({t for t in map(spoken, shown) if t and not any(t in s for s in said)})
        if not missing:
            break
        time.sleep(0.5)
    for text in missing:
        fail("%s: %r is shown but not on the accessibility bus" % (page, text))
    if not missing:
        print("%s: %d shown texts, all on the bus" % (page, len(shown)), flush=True)


def finish():
    if failures:
        print("%d problem(s)" % len(failures), flush=True)
        return 1
    print("all good", flush=True)
    return 0


def wait_for_sign_in(app, timeout=60.0):
    return wait_find(app, timeout, role=pyatspi.ROLE_PUSH_BUTTON, name="Bejelentkezés")


# --- first-page: the unpacked package starts on its own ---------------------

def first_page(app_path, desktop_file):
    entry = open(desktop_file, encoding="utf-8").read()
    wm_class = re.search(r"^StartupWMClass=(.*)$", entry, re.M).group(1)
    process, log = start_app([app_path, "--ip-lookup-json-url", "http://127.0.0.1:9/",
                              "--ip-lookup-text-url", "http://127.0.0.1:9/"])
    try:
        app = find_app(process)
        if app is None:
            return finish()
        if wait_for_sign_in(app) is None:
            fail("the sign-in page did not appear")
        else:
            print("sign-in page reached", flush=True)
        window = give_keyboard(process)
        save_shot("first-page")
        props = ""
        for w in window:
            props = subprocess.run(["xprop", "-id", w, "WM_CLASS", "_NET_WM_ICON"],
                                   capture_output=True, text=True).stdout
            if "WM_CLASS(STRING)" in props:
                break
        classes = re.findall(r'"([^"]*)"', props.split("\n")[0])
        print("window:", props.split("\n")[0], flush=True)
        if wm_class not in classes[1:]:
            fail("window class %s does not match StartupWMClass=%s" % (classes, wm_class))
        if "_NET_WM_ICON(CARDINAL) = " not in props:
            fail("the window carries no icon")
    finally:
        stop_app(process)
    log.seek(0)
    output = log.read()
    # A resource or font that is not inside the binary shows up here.
    for line in output.splitlines():
        if re.search(r"qrc:|font|\.qml|Cannot|cannot|not found|No such", line):
            fail("app says: " + line)
    return finish()


# --- walk: every page by keyboard -------------------------------------------

def start_devserver(path):
    server = subprocess.Popen([path, "--port", "0", "--db", os.path.join(SCRATCH, "dev.sqlite3")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    for line in server.stdout:
        m = re.search(r"listening on (http://127\.0\.0\.1:\d+)", line)
        if m:
            return server, m.group(1)
    raise RuntimeError("the development backend did not start")


def http(method, url, body=None, headers=None):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(url, data=data, method=method,
                                     headers=dict({"Content-Type": "application/json"}, **(headers or {})))
    with urllib.request.urlopen(request, timeout=30) as reply:
        return reply.read()


def walk(app_path, devserver_path):
    server, base = start_devserver(devserver_path)
    email, password = "anna@example.com", "titkos-jelszo-1"
    http("POST", base + "/auth/register", {"email": email, "password": password, "full_name": "Kovács Anna"})
    for mail in json.loads(http("GET", base + "/dev/outbox")):
        if mail["to"] == email:
            urllib.request.urlopen(mail["link"], timeout=30).read()
    # A second device, so that the sessions card offers to sign the others out.
    http("POST", base + "/auth/login", {"email": email, "password": password},
         {"X-Device-Platform": "linux", "X-Device-Model": "Munkahelyi laptop", "X-Device-Id": "walk-second-device"})
    process, _ = start_app([app_path, "--api-base-url", base, "--ip-lookup-json-url", "http://127.0.0.1:9/",
                            "--ip-lookup-text-url", "http://127.0.0.1:9/"], probe=True)
    try:
        app = find_app(process)
        if app is None:
            return finish()
        if wait_for_sign_in(app) is None:
            fail("the sign-in page did not appear")
            return finish()
        global APP
        APP = app
        give_keyboard(process)
        check_page(app, "sign-in")

        activate(app, "Regisztrálj")
        wait_find(app, role=pyatspi.ROLE_PUSH_BUTTON, name="Regisztráció") or fail("registration did not open")
        check_page(app, "registration")
        key("alt+Left")
        wait_for_sign_in(app)

        activate(app, "Elfelejtett jelszó?")
        wait_find(app, role=pyatspi.ROLE_PUSH_BUTTON, name="Visszaállító link küldése") or fail("reset did not open")
        check_page(app, "reset")
        key("alt+Left")
        wait_for_sign_in(app)

        # A failed sign-in is announced.
        activate(app, "Bejelentkezés", pyatspi.ROLE_PUSH_BUTTON)
        tab_to(app, "Email")
        type_text("anna@example.com")
        tab_to(app, "Jelszó")
        type_text("rossz-jelszo-1")
        activate(app, "Bejelentkezés", pyatspi.ROLE_PUSH_BUTTON)
        alert = wait_for(lambda: find(app, role=pyatspi.ROLE_NOTIFICATION) or find(app, role=pyatspi.ROLE_ALERT), 60)
        if alert is None or not (alert.name or "").strip():
            fail("a failed sign-in shows no announced message (alert or notification with a name)")
        else:
            print("announced:", describe(alert), flush=True)

        tab_to(app, "Jelszó")
        key("ctrl+a")
        type_text(password)
        activate(app, "Bejelentkezés", pyatspi.ROLE_PUSH_BUTTON)
        # The development backend's password hashing is slow on purpose.
        avatar = wait_find(app, 90, role=pyatspi.ROLE_PUSH_BUTTON, name="Profil")
        if avatar is None:
            save_shot("sign-in-stuck")
            fail("home did not open after signing in; on screen: " + visible_texts(app))
            return finish()
        check_page(app, "home")

        # The accessibility press does what a click does.
        avatar = find(app, role=pyatspi.ROLE_PUSH_BUTTON, name="Profil")
        action = avatar.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        press = next((i for i, n in enumerate(names) if n in ("Press", "press", "click", "Activate")), None)
        if press is None:
            fail("the avatar button offers no press action (%s)" % names)
            activate(app, "Profil", pyatspi.ROLE_PUSH_BUTTON)
        else:
            action.doAction(press)
        if wait_find(app, role=pyatspi.ROLE_PUSH_BUTTON, name="Vissza") is None:
            fail("the avatar button's accessibility press did not open the profile page")
            return finish()
        check_page(app, "profile")
        check_two_factor_switch(app, on=False)
        walk_profile_popups(app)
        walk_revoke_others_question(app)
        walk_two_factor_dialogs(app)
    finally:
        stop_app(process)
        server.terminate()
    return finish()


# Sheets of the profile page: the tile that opens each (by the start of its name).
PROFILE_SHEETS = [r"^Név\b", r"^Email cím\b", r"^Jelszó módosítása\b"]


def named_dialog(app):
    for o in descendants(app):
        try:
            if o.getRole() == pyatspi.ROLE_DIALOG and (o.name or "").strip():
                return o
        except Exception:
            pass
    return None


def two_factor_switch(app):
    for o in descendants(app):
        try:
            if re.match(r"^Kétlépcsős", o.name or "") and o.getState().contains(pyatspi.STATE_FOCUSABLE) \
                    and o.getRole() not in READ_ONLY_ROLES:
                return o
        except Exception:
            pass
    return None


def check_two_factor_switch(app, on=False):
    """The switch says what it is and whether it is on."""
    switch = two_factor_switch(app)
    if switch is None:
        fail("profile: no two-factor switch")
        return None
    states = switch.getState()
    # A check box is on or off by its role; Qt 6.4 does not publish "checkable".
    if not (states.contains(pyatspi.STATE_CHECKABLE)
            or switch.getRole() in (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TOGGLE_BUTTON)):
        fail("the two-factor switch (%s) does not tell that it can be on or off" % describe(switch))
    elif wait_for(lambda: switch.getState().contains(pyatspi.STATE_CHECKED) == on, 10) is False:
        fail("the two-factor switch says %s while two-factor sign-in is %s"
             % ("off" if on else "on", "on" if on else "off"))
    else:
        print("two-factor switch: %s, %s" % (describe(switch), "on" if on else "off"), flush=True)
    return switch


def walk_profile_popups(app):
    for pattern in PROFILE_SHEETS:
        tile = find(app, pattern=pattern)
        if tile is None:
            print("profile: no tile matching %r yet" % pattern, flush=True)
            continue
        name = tile.name
        tab_to(app, name)
        key("space")
        dialog = wait_for(lambda: named_dialog(app))
        if dialog is None:
            fail("%r opened no dialog named by its title" % name)
            key("Escape")
            continue
        print("sheet %r opened as dialog %r" % (name, dialog.name), flush=True)
        inside = wait_for(lambda: (lambda f: f is not None and f.name != name and f)(focused(app)), 5)
        if not inside:
            fail("sheet %r: the keyboard focus did not move into it" % dialog.name)
        check_page(dialog, "sheet " + dialog.name)
        key("Escape")
        if wait_for(lambda: named_dialog(app) is None) is False:
            fail("sheet %r: Escape did not close it" % dialog.name)
        back = wait_for(lambda: (lambda f: f is not None and f.name == name and f)(focused(app)), 5)
        if not back:
            fail("sheet %r: after closing, the focus is on %s, not on %r that opened it"
                 % (dialog.name, describe(focused(app)) if focused(app) else "nothing", name))


def walk_revoke_others_question(app):
    """The question before signing all other devices out is read with its explanation."""
    name = "Összes többi kijelentkeztetése"
    # below the fold: Tab brings it into view
    activate(app, name)
    dialog = wait_for(lambda: find(app, role=pyatspi.ROLE_DIALOG, name="Összes többi munkamenet"), 15)
    if dialog is None:
        fail("%r opened no dialog named \"Összes többi munkamenet\"" % name)
        return
    if not (dialog.description or "").strip():
        fail("the sign-out-all question is announced without its explanation")
    check_page(dialog, "sign out all others")
    activate(app, "Mégse", pyatspi.ROLE_PUSH_BUTTON)
    if wait_for(lambda: find(app, role=pyatspi.ROLE_DIALOG, name="Összes többi munkamenet") is None) is False:
        fail("\"Mégse\" did not close the sign-out-all question")


def totp(secret, at=None):
    """The current code of an authenticator app for a base32 secret (RFC 6238: SHA-1, 30 s, 6 digits)."""
    key = base64.b32decode(secret.upper() + "=" * (-len(secret) % 8))
    step = int((time.time() if at is None else at) // 30)
    mac = hmac.new(key, struct.pack(">Q", step), hashlib.sha1).digest()
    offset = mac[-1] & 0x0F
    return "%06d" % ((struct.unpack(">I", mac[offset:offset + 4])[0] & 0x7FFFFFFF) % 1000000)


def text_of(obj):
    try:
        text = obj.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return ""


def open_from_switch(app, title):
    """Flips the two-factor switch by keyboard; the dialog it opens, announced by `title`."""
    switch = two_factor_switch(app)
    tab_to(app, switch.name, switch.getRole())
    key("space")
    dialog = wait_for(lambda: find(app, role=pyatspi.ROLE_DIALOG, name=title), 30)
    if dialog is None:
        save_shot("two-factor-%s-missing" % title)
        named = named_dialog(app)
        fail("the two-factor switch opened no dialog named %r (%s); on screen: %s"
             % (title, describe(named) if named else "none", visible_texts(app)))
    return dialog


def enter_code(app, secret):
    tab_to(app, "Hitelesítő kód")
    key("ctrl+a")
    type_text(totp(secret))


def walk_two_factor_dialogs(app):
    """Set-up (the switch while off) and disable (the switch while on), by keyboard alone."""
    dialog = open_from_switch(app, "Kétlépcsős hitelesítés")
    if dialog is None:
        key("Escape")
        return
    # The secret arrives from the backend; until then a progress ring shows.
    key_row = wait_for(lambda: find(dialog, name="Kézi kulcs"), 60)
    secret = re.sub(r"\s", "", text_of(key_row)) if key_row is not None else ""
    if not re.fullmatch(r"[A-Z2-7]{16,}", secret):
        fail("the set-up dialog shows no key to type in (%r); on screen: %s" % (secret, visible_texts(app)))
        return
    # Read out as people type it: in groups of four.
    grouped = " ".join(secret[i:i + 4] for i in range(0, len(secret), 4))
    if key_row.description != grouped:
        fail("the manual key is read as %r, not in groups of four (%r)" % (key_row.description, grouped))
    if dialog.description.strip() == "":
        fail("the set-up dialog is announced without its instruction")
    print("set-up dialog %r shows its key" % dialog.name, flush=True)
    check_page(dialog, "two-factor set-up")
    if find(dialog, role=pyatspi.ROLE_PUSH_BUTTON, name="Másolás") is None:
        fail("the set-up dialog's copy button is not called by its tooltip")
    enter_code(app, secret)
    activate(app, "Bekapcsolás", pyatspi.ROLE_PUSH_BUTTON)
    codes = wait_for(lambda: find(app, role=pyatspi.ROLE_DIALOG, name="Tartalék kódok"), 60)
    if codes is None:
        fail("enabling did not show the recovery codes as a dialog named \"Tartalék kódok\"; on screen: "
             + visible_texts(app))
        return
    check_page(codes, "recovery codes")
    # Each code can be reached and read on its own.
    read_alone = {o.name for o in descendants(codes) if o.getRole() in READ_ONLY_ROLES}
    shown_codes = [t["text"] for t in (probe_items() or []) if t.get("objectName") == "recoveryCode"]
    if not shown_codes:
        fail("recovery codes: no code is shown")
    for code in shown_codes:
        if code not in read_alone:
            fail("recovery codes: %r is not read on its own" % code)
    activate(app, "Elmentettem, kész", pyatspi.ROLE_PUSH_BUTTON)
    if wait_for(lambda: find(app, role=pyatspi.ROLE_DIALOG, name="Tartalék kódok") is None) is False:
        fail("\"Elmentettem, kész\" did not close the set-up dialog")
        return
    check_two_factor_switch(app, on=True)

    # "Mégse" leaves it on; "Kikapcsolás" with a current code turns it off.
    dialog = open_from_switch(app, "2FA kikapcsolása")
    if dialog is None:
        key("Escape")
        return
    check_page(dialog, "two-factor disable")
    if not (dialog.description or "").strip():
        fail("the disable dialog is announced without its explanatory text")
    activate(app, "Mégse", pyatspi.ROLE_PUSH_BUTTON)
    if wait_for(lambda: find(app, role=pyatspi.ROLE_DIALOG, name="2FA kikapcsolása") is None) is False:
        fail("\"Mégse\" did not close the disable dialog")
        return
    check_two_factor_switch(app, on=True)
    dialog = open_from_switch(app, "2FA kikapcsolása")
    if dialog is None:
        return
    enter_code(app, secret)
    activate(app, "Kikapcsolás", pyatspi.ROLE_PUSH_BUTTON)
    if wait_for(lambda: find(app, role=pyatspi.ROLE_DIALOG, name="2FA kikapcsolása") is None, 60) is False:
        fail("\"Kikapcsolás\" with a current code did not close the disable dialog; on screen: "
             + visible_texts(app))
        return
    check_two_factor_switch(app, on=False)


def main(argv):
    if len(argv) == 4 and argv[1] == "first-page":
        return first_page(argv[2], argv[3])
    if len(argv) == 4 and argv[1] == "walk":
        return walk(argv[2], argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
