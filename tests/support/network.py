"""Programs that run side by side and meet on loopback."""

import pathlib
import random
import socket
import subprocess
import tempfile
import time

import frontend
import harness

LOOPBACK = "127.0.0.1"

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


def wait_until(condition, what):
    deadline = time.monotonic() + harness.RUN_SECONDS / 2
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(0.01)


def wait_for_listener(port, protocol="tcp"):
    """Waits for a port to open, without using up the one connection that it may accept."""
    state = {"tcp": "0A", "udp": "07"}[protocol]  # the kernel's "listening" and "unconnected"
    entry = f":{port:04X} 00000000:0000 {state}"
    wait_until(lambda: entry in pathlib.Path("/proc/net", protocol).read_text(), f"port {port}")


def send_datagram(port, data, source=LOOPBACK):
    with socket.socket(type=socket.SOCK_DGRAM) as sender:
        sender.bind((source, 0))
        sender.sendto(data, (LOOPBACK, port))


class Instance:
    """A verbose program in the background, in a folder of its own that holds `files`."""

    def __init__(self, test, program, *arguments, files, **settings):
        self.test = test
        self.folder = pathlib.Path(tempfile.mkdtemp(dir=test.home))
        config = frontend.config_text(frontend.NULL_DRIVERS | settings).encode()
        for name, content in (files | {"test.cfg": config}).items():
            (self.folder / name).write_bytes(content)
        with open(self.folder / "log", "wb") as log:
            self.process = subprocess.Popen(
                harness.command(program, "-v", "-c", "test.cfg", *arguments), cwd=self.folder,
                env=test.env | {"HOME": str(self.folder)}, stdin=subprocess.PIPE, bufsize=0,
                stdout=log, stderr=log)
        test.enterContext(self.process)
        test.addCleanup(self.process.kill)

    @property
    def log(self):
        return (self.folder / "log").read_text(errors="replace")

    def wait_for_log(self, text):
        wait_until(lambda: self.process.poll() is not None or text in self.log, repr(text))
        self.test.assertIn(text, self.log)

    def type(self, text):
        self.process.stdin.write(text.encode())

    def finish(self):
        """Waits for a clean end and returns the log."""
        self.test.assertEqual(self.process.wait(harness.RUN_SECONDS), 0, self.log)
        return self.log
