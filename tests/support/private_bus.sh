# Sourced by the scripts that run programs on a private session bus (keychain
# tests, the end-to-end test, the start-up bench) or on their own X server.

# write_private_bus_config FILE: a session bus listening in $XDG_RUNTIME_DIR
# without service files, so only what the caller starts is on it and no
# keyring gets activated behind its back.
write_private_bus_config() {
  cat >"$1" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$XDG_RUNTIME_DIR</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

# use_scratch_home DIR: fresh HOME and XDG folders inside DIR, so nothing of the
# user's own keychain, settings or caches is touched.
use_scratch_home() {
  export HOME="$1/home" XDG_RUNTIME_DIR="$1/run" XDG_DATA_HOME="$1/data" \
         XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# start_unlocked_keyring DIR: an unlocked gnome-keyring as the secret service of
# the current session bus; its output goes to DIR, and is shown if it fails.
#
# The daemon runs in a session of its own. Left in the process group of the
# test run, a daemon a test holds stopped (SIGSTOP) got SIGHUP and SIGCONT
# from the kernel when that group was left orphaned (seen with the whole
# suite running side by side), and gnome-keyring quits on SIGHUP: the
# keyring was gone mid-test.
start_unlocked_keyring() {
  printf %s pass | setsid -w gnome-keyring-daemon --unlock --components=secrets >"$1/keyring.out" 2>"$1/keyring.err" || {
    echo "gnome-keyring-daemon did not start:" >&2
    cat "$1/keyring.err" >&2
    return 1
  }
  # The starter returns before its daemon owns the secret service's name (often
  # by a few milliseconds, under load by more): a client that asks at once
  # finds no service. Wait for the name itself.
  local waited=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
    if [ $waited -ge 3000 ]; then
      echo "gnome-keyring-daemon started but did not take org.freedesktop.secrets within 30 s:" >&2
      cat "$1/keyring.err" >&2
      return 1
    fi
    sleep 0.01
    waited=$((waited + 1))
  done
}

# start_xvfb DIR SCREEN: an X server of this session's own (SCREEN like
# 1280x800x24) as $DISPLAY; stop_xvfb ends it. Xvfb picks a free display
# number itself (-displayfd): guessing one from the lock files, as
# `xvfb-run -a` does, races the other X servers of the machine, and a test
# was once left with a display nobody answered on.
vc_xvfb_pid=""
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp -noreset 3>"$1/display" >"$1/xvfb.log" 2>&1 &
  vc_xvfb_pid=$!
  local number="" _
  for _ in $(seq 300); do
    number=$(cat "$1/display" 2>/dev/null || true)
    [ -n "$number" ] && break
    kill -0 "$vc_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$number" ] || { echo "Xvfb did not start:" >&2; cat "$1/xvfb.log" >&2; return 1; }
  export DISPLAY=":$number"
  unset XAUTHORITY
  xprop -root >/dev/null 2>&1 || { echo "Xvfb on $DISPLAY does not answer:" >&2; cat "$1/xvfb.log" >&2; return 1; }
}
# Waits for the server to end: one still shutting down removes the socket of
# its display number, which a next session may already have been given.
stop_xvfb() {
  [ -n "$vc_xvfb_pid" ] || return 0
  kill "$vc_xvfb_pid" 2>/dev/null || true
  wait "$vc_xvfb_pid" 2>/dev/null || true
  vc_xvfb_pid=""
}
