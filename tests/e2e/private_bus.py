"""A private session bus for one test desktop.

It activates nothing: the standard session bus would start a keyring (or any other service) on
demand, which outlives the bus and makes "no credential store" impossible to test. A test that
needs a service starts it itself.
"""

import os
import subprocess

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={root}</listen>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_private_bus(root, env):
    """Starts the bus with its files under ``root``, sets DBUS_SESSION_BUS_ADDRESS in ``env`` and
    returns the process (the caller stops it)."""
    services = os.path.join(root, "bus-services")
    os.makedirs(services, exist_ok=True)
    config = os.path.join(root, "bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG.format(root=root, services=services))
    bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    address = bus.stdout.readline().strip()
    bus.stdout.close()
    if not address:
        bus.kill()
        bus.wait(5)
        raise RuntimeError("dbus-daemon did not start")
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    return bus
