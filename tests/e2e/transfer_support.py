"""Shared pieces of the transfer, listing and file-command suites: a raw data connection
next to a ControlClient, SHA-256 helpers, external clients (curl, lftp) and a server
started under a file-size limit."""

from __future__ import annotations

import hashlib
import os
import re
import resource
import socket
import subprocess
import unittest
from pathlib import Path

from borvane_server import LOOPBACK, BorvaneServer, ControlClient, _die_with_parent, binary

COMPLETE = "226 Transfer Complete.  Data connection closed."
OPENING = "150 File status OK.  Opening data connection."
BUSY = "125 Data connection already open.  Transfer starting."
ABORTED = "426 Connection closed.  Transfer aborted."
MIB = 1 << 20


def opening_for(name: str, size: int) -> str:
    return f"150 File status OK.  Opening data connection for {name} ({size} bytes)."


def sha(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()


def sha_file(path: str | os.PathLike) -> str:
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(4 * MIB):
            h.update(chunk)
    return h.hexdigest()


def write_random(path: Path, size: int) -> str:
    """Writes size random bytes (in 4 MiB pieces) and returns their SHA-256."""
    h = hashlib.sha256()
    with open(path, "wb") as f:
        left = size
        while left:
            piece = os.urandom(min(left, 4 * MIB))
            h.update(piece)
            f.write(piece)
            left -= len(piece)
    return h.hexdigest()


def start_server(test, **kwargs) -> BorvaneServer:
    server = BorvaneServer(**kwargs).start()
    if isinstance(test, type):
        test.addClassCleanup(server.close)
    else:
        test.addCleanup(server.close)
    return server


def login(server: BorvaneServer, user: str, password: str) -> ControlClient:
    c = server.client()
    c.greeting()
    assert c.command(f"USER {user}")[-1].startswith("331"), user
    reply = c.command(f"PASS {password}")
    assert reply[-1].startswith("230"), reply
    return c


def passive(c: ControlClient, source: str | None = None, timeout: float = 10.0) -> socket.socket:
    """PASV on the control client, then a data connection to the address it names
    (from the given source address when set)."""
    reply = c.command("PASV")
    m = re.fullmatch(r"227 Entering Passive mode \((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\)", reply[-1])
    assert m, reply
    n = [int(x) for x in m.groups()]
    host, port = ".".join(map(str, n[:4])), n[4] * 256 + n[5]
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(timeout)
    if source:
        s.bind((source, 0))
    s.connect((host, port))
    return s


def active_listener() -> tuple[socket.socket, str]:
    """A loopback listener and the PORT argument naming it."""
    ls = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    ls.bind((LOOPBACK, 0))
    ls.listen(1)
    ls.settimeout(10)
    port = ls.getsockname()[1]
    return ls, f"127,0,0,1,{port >> 8},{port & 255}"


def read_all(s: socket.socket, timeout: float = 30.0) -> bytes:
    s.settimeout(timeout)
    parts = []
    while chunk := s.recv(4 * MIB):
        parts.append(chunk)
    s.close()
    return b"".join(parts)


def retr(c: ControlClient, path: str) -> tuple[list[str], bytes, list[str]]:
    """RETR over a fresh passive connection: (first reply, data, final reply)."""
    data = passive(c)
    first = c.command(f"RETR {path}")
    if not first[-1].startswith("150"):
        data.close()
        return first, b"", []
    body = read_all(data)
    return first, body, c.read_reply()


def stor(c: ControlClient, path: str, content: bytes) -> tuple[list[str], list[str]]:
    """STOR over a fresh passive connection: (first reply, final reply)."""
    data = passive(c)
    first = c.command(f"STOR {path}")
    if not first[-1].startswith("150"):
        data.close()
        return first, []
    data.sendall(content)
    data.close()
    return first, c.read_reply()


def listing(c: ControlClient, verb: str) -> tuple[list[str], bytes, list[str]]:
    """LIST/NLST (with its argument) over a passive connection."""
    data = passive(c)
    first = c.command(verb)
    if not first[-1].startswith("150"):
        data.close()
        return first, b"", []
    body = read_all(data)
    return first, body, c.read_reply()


def stat_lines(c: ControlClient, argument: str, timeout: float = 10.0) -> bytes:
    """The raw bytes of STAT with a path: its lines end in a line feed only."""
    c.send(f"STAT {argument}\r\n")
    c.sock.settimeout(timeout)
    data = c._buf
    while not data.endswith(b"211 End of Status\n"):
        chunk = c.sock.recv(65536)
        if not chunk:
            raise EOFError(data)
        data += chunk
    c._buf = b""
    return data


def curl(*args: str, timeout: float = 120) -> subprocess.CompletedProcess:
    return subprocess.run(["curl", "-sS", "--disable-epsv", "--disable-eprt", *args],
                          capture_output=True, timeout=timeout)


def lftp(server: BorvaneServer, user: str, password: str, script: str, *, passive_mode: bool = True,
         timeout: float = 120) -> subprocess.CompletedProcess:
    settings = ("set cmd:fail-exit yes; set net:max-retries 1; set net:timeout 20; "
                "set ftp:prefer-epsv no; set ftp:use-feat no; set ftp:ssl-allow no; "
                f"set ftp:passive-mode {'on' if passive_mode else 'off'}; ")
    return subprocess.run(["lftp", "-u", f"{user},{password}", "-p", str(server.port), "-e",
                           settings + script + "; bye", LOOPBACK],
                          capture_output=True, timeout=timeout, env={**os.environ, "HOME": str(server.tmp)})


class LimitedServer(BorvaneServer):
    """A server whose process may write no file larger than fsize bytes (RLIMIT_FSIZE), the way
    a full disk refuses a write. The server itself ignores SIGXFSZ, so writes just fail."""

    def __init__(self, fsize: int, **kwargs):
        super().__init__(**kwargs)
        self.fsize = fsize

    def _spawn(self) -> None:
        limit = self.fsize

        def prepare():
            _die_with_parent()
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        self._stderr_file = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen([binary(), *self.args], env=self.environment(),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=self._stderr_file, cwd=self.tmp, preexec_fn=prepare)
        from borvane_server import _live
        _live.add(self)


def open_files_under(server: BorvaneServer, folder: Path) -> int:
    """How many descriptors of the server point at files below folder."""
    count = 0
    prefix = str(folder)
    for fd in os.listdir(f"/proc/{server.pid}/fd"):
        try:
            if os.readlink(f"/proc/{server.pid}/fd/{fd}").startswith(prefix):
                count += 1
        except OSError:
            pass
    return count


class Case(unittest.TestCase):
    def assertReply(self, reply: list[str], *lines: str):
        self.assertEqual(reply, list(lines))
