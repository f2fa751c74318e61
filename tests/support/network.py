"""Programs that run side by side and meet on loopback."""

import ctypes
import fcntl
import os
import pathlib
import socket
import struct
import subprocess
import sys
import tempfile

import frontend
import harness
import ports

LOOPBACK = "127.0.0.1"

free_port = ports.free_port


def wait_until(condition, what):
    ports.wait_until(condition, what, harness.RUN_SECONDS / 2)


def wait_for_listener(port, protocol="tcp"):
    """Waits for a port to open, without using up the one connection that it may accept."""
    ports.wait_for_listener(port, protocol, harness.RUN_SECONDS / 2)


def send_datagram(port, data, source=LOOPBACK):
    with socket.socket(type=socket.SOCK_DGRAM) as sender:
        sender.bind((source, 0))
        sender.sendto(data, (LOOPBACK, port))


OWN_NETWORK = "KESTAVANE_OWN_NETWORK"


def in_own_network(test):
    """Runs the test again, alone, in a network of its own that has only loopback, and says
    whether this is that run, which goes on with the test; otherwise it has checked that run.
    There the test may change the system's network settings. Skips where no such network can be
    made."""
    if os.environ.get(OWN_NETWORK):
        interface_flags, set_interface_flags, up = 0x8913, 0x8914, 1
        with socket.socket() as any_socket:
            request = struct.pack("16sH22x", b"lo", 0)
            flags = struct.unpack("16sH22x", fcntl.ioctl(any_socket, interface_flags, request))[1]
            fcntl.ioctl(any_socket, set_interface_flags, struct.pack("16sH22x", b"lo", flags | up))
        return True

    def unshare_network():
        new_network = 0x40000000
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.unshare(new_network) != 0:
            raise OSError(ctypes.get_errno(), "no network of its own")
    try:
        result = subprocess.run(
            [sys.executable, "-B", sys.argv[0], test.id().split(".", 1)[1]],
            env=os.environ | {OWN_NETWORK: "1"}, preexec_fn=unshare_network,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
            timeout=2 * harness.RUN_SECONDS)
    except subprocess.SubprocessError as error:
        test.skipTest(f"the system makes no network of its own here: {error}")
    test.assertEqual(result.returncode, 0, result.stdout)
    test.assertRegex(result.stdout, r"\nOK\n", result.stdout)
    return False


class Instance:
    """A program in the background, verbose unless told otherwise, in a folder of its own that
    holds `files`."""

    def __init__(self, test, program, *arguments, files, verbose=True, **settings):
        self.test = test
        self.folder = pathlib.Path(tempfile.mkdtemp(dir=test.home))
        config = frontend.config_text(frontend.NULL_DRIVERS | settings).encode()
        for name, content in (files | {"test.cfg": config}).items():
            (self.folder / name).write_bytes(content)
        with open(self.folder / "log", "wb") as log:
            self.process = subprocess.Popen(
                harness.command(program, *["-v"] * verbose, "-c", "test.cfg", *arguments),
                cwd=self.folder,
                env=test.env | {"HOME": str(self.folder)}, stdin=subprocess.PIPE, bufsize=0,
                stdout=log, stderr=log)
        test.enterContext(self.process)
        test.addCleanup(self.process.kill)

    @property
    def log(self):
        return (self.folder / "log").read_text(errors="replace")

    def wait_for_log(self, text):
        try:
            wait_until(lambda: self.process.poll() is not None or text in self.log, repr(text))
        except AssertionError as timeout:
            self.test.fail(f"{timeout}:\n{self.log}")
        self.test.assertIn(text, self.log)

    def type(self, text):
        self.process.stdin.write(text.encode())

    def finish(self):
        """Waits for a clean end and returns the log."""
        try:
            status = self.process.wait(harness.RUN_SECONDS)
        except subprocess.TimeoutExpired:
            self.test.fail(f"still running after {harness.RUN_SECONDS} s:\n{self.log}")
        self.test.assertEqual(status, 0, self.log)
        return self.log
