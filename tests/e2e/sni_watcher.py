#!/usr/bin/python3
"""A small StatusNotifier watcher for the shell's end-to-end tests.

It owns org.kde.StatusNotifierWatcher on the session bus, accepts item
registrations, reports a host as registered (unless started with --no-host)
and prints one line per event on standard output, flushed at once, so a
test can follow what happened:

    ready
    registered <bus name> <object path>
    host <true|false>

A test can take the host away and bring it back through the extra method
SetHostRegistered(b) on the interface org.pellory.test.WatcherControl,
which emits the watcher's own host signals like a real panel would.
"""

import argparse
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
WATCHER_IFACE = "org.kde.StatusNotifierWatcher"
CONTROL_IFACE = "org.pellory.test.WatcherControl"

INTROSPECTION = f"""
<node>
  <interface name="{WATCHER_IFACE}">
    <method name="RegisterStatusNotifierItem">
      <arg name="service" type="s" direction="in"/>
    </method>
    <method name="RegisterStatusNotifierHost">
      <arg name="service" type="s" direction="in"/>
    </method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
  <interface name="{CONTROL_IFACE}">
    <method name="SetHostRegistered">
      <arg name="registered" type="b" direction="in"/>
    </method>
  </interface>
</node>
"""


class Watcher:
    def __init__(self, host: bool) -> None:
        self.host = host
        self.items: list[str] = []
        self.connection: Gio.DBusConnection | None = None
        self.loop = GLib.MainLoop()

    def say(self, line: str) -> None:
        print(line, flush=True)

    def emit(self, name: str, params: GLib.Variant | None = None) -> None:
        assert self.connection is not None
        self.connection.emit_signal(None, WATCHER_PATH, WATCHER_IFACE, name, params)

    def on_call(self, connection, sender, path, iface, method, params, invocation):
        if iface == WATCHER_IFACE and method == "RegisterStatusNotifierItem":
            (service,) = params.unpack()
            # An item may name itself by bus name or by object path; a bare
            # path means "this path on the sender's connection".
            if service.startswith("/"):
                bus_name, object_path = sender, service
            else:
                bus_name, object_path = service, "/StatusNotifierItem"
            entry = bus_name + object_path
            if entry not in self.items:
                self.items.append(entry)
            self.say(f"registered {bus_name} {object_path}")
            invocation.return_value(None)
            self.emit("StatusNotifierItemRegistered", GLib.Variant("(s)", (entry,)))
        elif iface == WATCHER_IFACE and method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
            self.set_host(True)
        elif iface == CONTROL_IFACE and method == "SetHostRegistered":
            (registered,) = params.unpack()
            invocation.return_value(None)
            self.set_host(registered)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def set_host(self, registered: bool) -> None:
        changed = registered != self.host
        self.host = registered
        self.say(f"host {'true' if registered else 'false'}")
        if changed:
            self.emit("StatusNotifierHostRegistered" if registered else "StatusNotifierHostUnregistered")

    def on_get(self, connection, sender, path, iface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", self.items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", self.host)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def on_bus(self, connection, name) -> None:
        self.connection = connection
        node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)
        for iface in node.interfaces:
            connection.register_object(WATCHER_PATH, iface, self.on_call, self.on_get, None)

    def on_name_acquired(self, connection, name) -> None:
        self.say("ready")

    def on_name_lost(self, connection, name) -> None:
        self.say("name-lost")
        self.loop.quit()

    def run(self) -> None:
        Gio.bus_own_name(Gio.BusType.SESSION, WATCHER_NAME, Gio.BusNameOwnerFlags.NONE,
                         self.on_bus, self.on_name_acquired, self.on_name_lost)
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, self.quit)
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, self.quit)
        self.loop.run()

    def quit(self) -> bool:
        self.loop.quit()
        return GLib.SOURCE_REMOVE


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--no-host", action="store_true", help="report no host at start")
    args = parser.parse_args()
    Watcher(host=not args.no_host).run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
