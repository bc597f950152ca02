# Sourced by the scripts that run programs on a private session bus (keychain
# tests, the end-to-end test, the start-up bench).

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
