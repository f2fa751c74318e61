"""Netplay as seen from outside: its formats, a bad network, and the test core's arithmetic."""

import errno
import random
import select
import socket
import struct
import threading
import zlib

import frontend
import harness
import network

GAME = b"a game"
SAVE_SIZE = 256
HASH_SEED = 2166136261
FLIP_BIND = 1 << 46
FLIP_LEAD = 32
ACK, NAK = struct.pack(">I", 0), struct.pack(">I", 1)
FLIP, SPECTATE, DISCONNECT, LOAD_STATE, PAUSE, RESUME = 2, 3, 4, 0x12, 0x30, 0x31
FAILED = "Failed to initialize netplay."
LOST = "Netplay has disconnected."


WIRE_VERSION = 2
TOKEN_SIZE = 16


def implementation(name, version, program):
    value = 1 ^ int.from_bytes(program, "big") ^ WIRE_VERSION << 24
    for text in (name, version):
        for index, byte in enumerate(text):
            value ^= byte << (index & 15)
    return value


CRC = zlib.crc32(GAME)
MAGIC = implementation(b"Test Core", b"1", b"SORV")


def nickname(text):
    return bytes([len(text)]) + text


def hello(crc=CRC, magic=MAGIC, save_size=SAVE_SIZE):
    return struct.pack(">III", crc, magic, save_size)


def stream_header(tag=b"BSV1", magic=MAGIC, crc=CRC, size=16):
    return struct.pack("<4sIII", tag, magic, crc, size)


def command(number, payload=b""):
    return struct.pack(">HH", number, len(payload)) + payload


RECORD = struct.Struct(">4I")  # of a frame: its number, buttons, left and right stick


def packet(buttons, last):
    """The datagram that ends with frame `last`, from a list of every frame's buttons."""
    return b"".join(RECORD.pack(max(frame, 0), buttons[max(frame, 0)], 0, 0)
                    for frame in range(last - 15, last + 1))


def receive(connection, size):
    """Fewer bytes only when the connection ends."""
    data = b""
    while len(data) < size and (more := connection.recv(size - len(data))):
        data += more
    return data


def play(seed, frames, rest=24):
    """Buttons that change every few frames. The first frame and the last `rest` hold nothing."""
    dice = random.Random(seed)
    buttons = [0]
    while len(buttons) < frames - rest:
        buttons.append(dice.getrandbits(16) if dice.random() < 0.4 else buttons[-1])
    return buttons + [0] * rest


def input_hash(first, second, start=HASH_SEED):
    """What the test core makes of two players' buttons."""
    for frame in zip(first, second, strict=True):
        for buttons in frame:
            start = (start ^ buttons) * 16777619 % 2**32
    return start


class Peer:
    """Ours, as a host's player: the connection, a datagram socket on a port of its own, and the
    token that the host gave it."""

    def __init__(self, test, connection, token):
        self.test, self.connection, self.token = test, connection, token
        self.udp = test.udp()

    def send(self, host, buttons, last):
        self.udp.sendto(self.token + packet(buttons, last), (network.LOOPBACK, host.port))

    def receive(self):
        """The packet of the host's next datagram, which bears the token."""
        datagram = self.udp.recv(999)
        self.test.assertEqual(datagram[:TOKEN_SIZE], self.token)
        return datagram[TOKEN_SIZE:]

    def be_heard(self, host, buttons):
        """Sends the first frame, and so becomes the host's player, who hears from it. The host
        takes the newest of the datagrams that it has had before, as a player sends no more than
        a packet holds before it has heard from the host."""
        self.send(host, buttons, 1)
        return self.receive()

    def await_frame(self, frame):
        """The host sends again while it waits: the first packet that ends with `frame`."""
        while (received := self.receive())[-16:-12] != struct.pack(">I", frame):
            pass
        return received


def connect_beside_udp(test, address):
    """A connection, and a UDP socket on the port of our end of it. Another program may hold for
    UDP the number that the system would give a connection, so the number comes from the UDP
    socket."""
    for _ in range(20):
        udp = test.udp()
        connection = socket.socket()
        try:
            connection.bind((network.LOOPBACK, udp.getsockname()[1]))
            connection.connect(address)
            return test.patient(connection), udp
        except OSError as error:
            connection.close()
            udp.close()
            if error.errno not in (errno.EADDRINUSE, errno.EADDRNOTAVAIL):
                raise
    raise OSError("no port is free for both a connection and datagrams")


class Relay(threading.Thread):
    """Stands between a client and the host at `host_port` as a router, which by default gives
    datagrams other ports than connections: the client's reach the host from another port than
    the relay's connection, and the host's reach the client from another port than the one that
    it sent to. `spoil` gets each datagram with its direction and returns those to pass on in its
    place."""

    def __init__(self, test, host_port, spoil, other_ports=True):
        super().__init__(daemon=True)
        self.host = (network.LOOPBACK, host_port)
        self.spoil = spoil
        self.other_ports = other_ports
        self.port = network.free_port()
        self.listener = test.listen(self.port)
        self.front = test.udp(self.port)  # where the client sends first
        self.front_out = test.udp() if other_ports else self.front
        self.test = test
        self.start()

    def run(self):
        with self.listener.accept()[0] as client:
            if self.other_ports:
                self.back = self.test.udp()
                host = self.test.patient(socket.create_connection(self.host))
            else:
                host, self.back = connect_beside_udp(self.test, self.host)
            with host:
                self.relay(client, host)

    def relay(self, client, host):
        other = {client: host, host: client}
        client_side = {self.front, self.front_out}
        client_address = None
        while True:
            for source in select.select([client, host, self.back, *client_side], [], [])[0]:
                try:
                    data, sender = source.recvfrom(65536)
                    if source in client_side:
                        client_address = sender
                        self.forward(data, "up", self.back, self.host)
                    elif source is self.back and client_address:
                        self.forward(data, "down", self.front_out, client_address)
                    elif data:
                        other[source].sendall(data)
                    else:
                        return
                except OSError:
                    return

    def forward(self, datagram, direction, through, address):
        for spoilt in self.spoil(datagram, direction):
            through.sendto(spoilt, address)


class TestCase(frontend.TestCase):
    def player(self, port, *arguments, script=(), frames=0, files={}, verbose=True, **settings):
        """Starts netplay-player. It is a host unless the arguments hold --connect."""
        files = {"game.tst": GAME, "script": struct.pack(f"<{len(script)}Q", *script)} | files
        return network.Instance(self, "tests/netplay/netplay-player", f"--port={port}",
                                f"--max-frames={frames}", *arguments, "game.tst", files=files,
                                verbose=verbose, savestate_auto_save=True, stdin_cmd_enable=True,
                                **settings)

    def host(self, *arguments, **options):
        """Starts a host and returns it, with its `port`, once it listens."""
        port = network.free_port()
        host = self.player(port, "--host", *arguments, **options)
        host.port = port
        network.wait_for_listener(port)
        return host

    def serve(self, *arguments, **options):
        """Starts a client of ours. Returns it, with its `port`, and its connection."""
        port = network.free_port()
        listener = self.listen(port)
        client = self.player(port, f"--connect={network.LOOPBACK}", *arguments, **options)
        client.port = port
        return client, self.patient(listener.accept()[0])

    def join(self, host):
        """Shakes hands as the host's client and returns the Peer."""
        connection = self.connect(host.port)
        connection.sendall(hello() + nickname(b"py"))
        self.assertEqual(receive(connection, len(hello())), hello())
        receive(connection, SAVE_SIZE)
        receive(connection, receive(connection, 1)[0])
        return Peer(self, connection, receive(connection, TOKEN_SIZE))

    def final_machine(self, player):
        player.finish()
        return frontend.read_machine(player.folder / "game.state.auto")

    def patient(self, sock):
        sock.settimeout(harness.RUN_SECONDS / 2)
        return self.enterContext(sock)

    def listen(self, port):
        return self.patient(socket.create_server((network.LOOPBACK, port)))

    def connect(self, port):
        return self.patient(socket.create_connection((network.LOOPBACK, port)))

    def udp(self, port=0):
        sock = self.patient(socket.socket(type=socket.SOCK_DGRAM))
        sock.bind((network.LOOPBACK, port))
        return sock
