"""Ports on this machine: one that is free, and waiting for a program to open one. The benchmarks
use it too, so it needs nothing of the test harness."""

import fcntl
import os
import pathlib
import random
import socket
import time

# Tests run side by side, and a program that is given a port may take seconds to open it. Each
# process that gives one out holds a lock on a file named after it until it ends, and gives out
# none that another holds. A second lock on the file is refused within the process too, so no
# port is given out twice.
LOCKS = pathlib.Path(os.environ.get("TMPDIR", "/tmp"), "kestavane-test-ports")
held_locks = []


def promise(port):
    """False when the port has been promised already, by this process or another."""
    LOCKS.mkdir(mode=0o777, exist_ok=True)
    lock = open(LOCKS / str(port), "ab")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        lock.close()
        return False
    held_locks.append(lock)
    return True


def free_port(count=1):
    """The first of `count` ports free for TCP and UDP, below those that the system hands out."""
    while True:
        first = random.SystemRandom().randrange(10000, 32000)
        ports = range(first, first + count)
        if not all(promise(port) for port in ports):
            continue
        try:
            for port in ports:
                for kind in (socket.SOCK_STREAM, socket.SOCK_DGRAM):
                    with socket.socket(type=kind) as probe:
                        probe.bind(("", port))
            return first
        except OSError:
            continue


def wait_until(condition, what, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(0.01)


def wait_for_listener(port, protocol, seconds):
    """Waits for a port to open, without using up the one connection that it may accept."""
    state = {"tcp": "0A", "udp": "07"}[protocol]  # the kernel's "listening" and "unconnected"
    entry = f":{port:04X} 00000000:0000 {state}"
    wait_until(lambda: entry in pathlib.Path("/proc/net", protocol).read_text(), f"port {port}",
               seconds)
