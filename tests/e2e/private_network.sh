#!/bin/sh
# Runs a command in its own network namespace, so a suite that serves the build's fixed API origin
# (127.0.0.1:8787) has that port to itself and such suites can run side by side. A veth pair with a
# default route makes the engines believe they are online; nothing leaves the namespace.
exec unshare -rn sh -c '
  ip link set lo up &&
  ip link add pellory-a type veth peer name pellory-b &&
  ip addr add 10.213.0.1/30 dev pellory-a && ip addr add 10.213.0.2/30 dev pellory-b &&
  ip link set pellory-a up && ip link set pellory-b up &&
  ip route add default dev pellory-a &&
  exec "$@"' sh "$@"
