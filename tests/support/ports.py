"""Ports on this machine: one that is free, and waiting for a program to open one. The benchmarks
use it too, so it needs nothing of the test harness."""

import pathlib
import random
import socket
import time

promised_ports = set()  # given out by free_port, though perhaps not opened yet


def free_port(count=1):
    """The first of `count` ports free for TCP and UDP, below those that the system hands out."""
    while True:
        first = random.SystemRandom().randrange(10000, 32000)
        ports = range(first, first + count)
        if promised_ports.intersection(ports):
            continue
        promised_ports.update(ports)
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
