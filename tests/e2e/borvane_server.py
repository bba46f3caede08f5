"""Runs the real borvane binary for end-to-end tests, and talks to it.

BorvaneServer starts one server with its own settings folder and loopback port and
always stops it again (by its PID only). ControlClient is a raw control-connection
client for tests that need exact bytes and segment boundaries; ftplib covers the rest.

Typical use in a unittest.TestCase:

    server = BorvaneServer(settings={"Timeout": 30}).start()
    self.addCleanup(server.close)
    with server.client() as c:
        c.greeting()
        self.assertEqual(c.command("NOOP"), ["200 NOOP command successful."])
"""

from __future__ import annotations

import atexit
import configparser
import ftplib
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path
from typing import Callable, Iterable, Mapping

LOOPBACK = "127.0.0.1"

# Servers still running when the interpreter leaves (a test crashed in set-up).
_live: set["BorvaneServer"] = set()


@atexit.register
def _stop_leftovers() -> None:
    for server in list(_live):
        server.close()


def _die_with_parent() -> None:
    """In the child before exec: SIGKILL when the thread that started us ends, so a test
    runner killed on a timeout leaves no server behind holding a port."""
    try:
        import ctypes
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def binary() -> str:
    """The server binary: BORVANE_BIN (set by CMake), else the default build."""
    path = os.environ.get("BORVANE_BIN") or str(Path(__file__).resolve().parents[2] / "build" / "borvane")
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"borvane binary not found at {path}; set BORVANE_BIN")
    return os.path.abspath(path)


def free_port() -> int:
    """A loopback port nobody listens on right now (the kernel's choice). A machine full of
    TIME_WAIT sockets can refuse the bind for a moment: try again, a bounded number of times."""
    for attempt in range(50):
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
                s.bind((LOOPBACK, 0))
                return s.getsockname()[1]
        except OSError:
            time.sleep(0.1)
    raise ServerError("no free loopback port")


def wait_until(predicate: Callable[[], object], timeout: float, interval: float = 0.05):
    """Polls predicate until it returns something true or timeout passes; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def write_ini(path: Path, sections: Mapping[str, Mapping[str, object]]) -> None:
    lines = []
    for section, values in sections.items():
        lines.append(f"[{section}]")
        lines.extend(f"{key}={value}" for key, value in values.items())
        lines.append("")
    path.write_text("\n".join(lines))


def _listening_inodes(port: int) -> set[str]:
    """Socket inodes in LISTEN state on the given TCP port (IPv4 and IPv6)."""
    inodes = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            rows = Path(table).read_text().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            fields = row.split()
            if len(fields) > 9 and fields[3] == "0A" and int(fields[1].rsplit(":", 1)[1], 16) == port:
                inodes.add(fields[9])
    return inodes


class ServerError(RuntimeError):
    pass


class BorvaneServer:
    """One borvane process with a private XDG_CONFIG_HOME and a free loopback port.

    settings       values for the [Settings] section; Port is filled in unless given.
    sections       further INI sections, e.g. {"Position": {"VSplit": 150}}.
    service        start with "-s" (service mode).
    args           explicit command line arguments (overrides service).
    env            extra environment; "{tmp}" in a value becomes the private temp folder,
                   so later suites can point ODBCINI/ODBCSYSINI at files placed there.
    files          {relative path: text} written under the temp folder before start.
    config_home    reuse another server's XDG_CONFIG_HOME (second copy tests); the INI there is kept
                   and its Port used.
    wait_listen    wait until the process listens on its port (False for copies that must exit).
    database       "sqlite": a fresh embedded database under the temp folder, prepared as
                   `make run` prepares its own (DSN "Borvane"); None: no data source at all.
    """

    START_TIMEOUT = 15.0
    STOP_TIMEOUT = 10.0

    def __init__(self, settings: Mapping[str, object] | None = None, *,
                 sections: Mapping[str, Mapping[str, object]] | None = None,
                 service: bool = False, args: Iterable[str] | None = None,
                 env: Mapping[str, str] | None = None, files: Mapping[str, str] | None = None,
                 config_home: str | os.PathLike | None = None, wait_listen: bool = True,
                 database: str | None = "sqlite", own_session: bool = False):
        self.settings = dict(settings or {})
        self.sections = dict(sections or {})
        self.args = list(args) if args is not None else (["-s"] if service else [])
        self.extra_env = dict(env or {})
        self.files = dict(files or {})
        self.wait_listen = wait_listen
        self.database = database
        # A session of its own puts the server in a scheduler group of its own, as a daemon is;
        # benchmarks want that, so that a crowd of clients started here does not share its CPU.
        self.own_session = own_session
        self.tmp = Path(tempfile.mkdtemp(prefix="borvane-e2e-"))
        self.config_home = Path(config_home) if config_home else self.tmp / "config"
        self._owns_config = config_home is None
        self.port = int(self.settings.get("Port", 0)) or (None if self._owns_config else self._ini_port())
        self.proc: subprocess.Popen | None = None
        self._stderr_file = None
        self.stderr_path = self.tmp / "stderr.txt"

    # ---- life cycle -------------------------------------------------------------------

    def _ini_port(self) -> int | None:
        """The port an existing settings file names (copies sharing another server's folder)."""
        ini = configparser.ConfigParser()
        ini.read(self.ini_path)
        for section in ini.sections():
            if section.lower() == "settings" and "port" in ini[section]:
                return int(ini[section]["port"])
        return None

    @property
    def settings_dir(self) -> Path:
        return self.config_home / "Calvenor"

    @property
    def ini_path(self) -> Path:
        return self.settings_dir / "Borvane.ini"

    @property
    def pid(self) -> int:
        assert self.proc is not None, "server not started"
        return self.proc.pid

    @property
    def returncode(self) -> int | None:
        return self.proc.poll() if self.proc else None

    def environment(self) -> dict[str, str]:
        env = dict(os.environ)
        # Always headless, whatever the developer's session has.
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        env["XDG_CONFIG_HOME"] = str(self.config_home)
        if self.database == "sqlite":
            env["ODBCSYSINI"] = str(self.tmp / "odbc")
            env["ODBCINI"] = str(self.tmp / "odbc" / "odbc.ini")
        env.update({k: v.replace("{tmp}", str(self.tmp)) for k, v in self.extra_env.items()})
        return env

    def start(self) -> "BorvaneServer":
        fixed_port = self.port is not None
        for attempt in range(3):
            if not fixed_port:
                self.port = free_port()
            self._prepare()
            self._spawn()
            if not self.wait_listen:
                return self
            if self._wait_listening():
                return self
            text = self.stderr()
            self.close(remove=False)
            # Another program took the port between our probe and the server's bind.
            if fixed_port or "net port" not in text:
                raise ServerError(f"server did not listen on port {self.port}; stderr:\n{text}")
        raise ServerError("no free port found after 3 attempts")

    @property
    def sqlite_path(self) -> Path:
        return self.tmp / "borvane.sqlite"

    def _prepare_database(self) -> None:
        if self.database is None or self.sqlite_path.exists():
            return
        if self.database != "sqlite":
            raise ServerError(f"unknown database kind {self.database!r}")
        script = Path(__file__).resolve().parents[2] / "scripts" / "prepare-database"
        done = subprocess.run([str(script), str(self.tmp), os.path.dirname(binary())],
                              capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise ServerError(f"prepare-database failed:\n{done.stdout}{done.stderr}")

    def sql(self, statement: str, params: Iterable[object] = ()) -> list[tuple]:
        """Runs one statement on the server's SQLite database; returns the rows it yields."""
        import sqlite3
        self._prepare_database()
        with sqlite3.connect(self.sqlite_path, timeout=10) as db:
            return db.execute(statement, tuple(params)).fetchall()

    def _prepare(self) -> None:
        self._prepare_database()
        self.settings_dir.mkdir(parents=True, exist_ok=True)
        if self._owns_config:
            write_ini(self.ini_path, {"Settings": {**self.settings, "Port": self.port}, **self.sections})
        for rel, text in self.files.items():
            target = self.tmp / rel
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(text.replace("{tmp}", str(self.tmp)))

    def _spawn(self) -> None:
        self._stderr_file = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen([binary(), *self.args], env=self.environment(),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=self._stderr_file, cwd=self.tmp, preexec_fn=_die_with_parent,
                                     start_new_session=self.own_session)
        _live.add(self)

    def _wait_listening(self) -> bool:
        """True once our own process holds a listening socket on the port (no probe connection,
        so no session is created just to find out)."""
        def ready():
            if self.proc.poll() is not None:
                return "exited"
            if self.listens():
                return "listening"
            if "net port" in self.stderr():
                return "failed"
            return None
        return wait_until(ready, self.START_TIMEOUT) == "listening"

    def listens(self) -> bool:
        """Whether this process has a socket listening on its port."""
        inodes = _listening_inodes(self.port)
        if not inodes or self.proc is None:
            return False
        try:
            fds = os.listdir(f"/proc/{self.pid}/fd")
        except OSError:
            return False
        for fd in fds:
            try:
                link = os.readlink(f"/proc/{self.pid}/fd/{fd}")
            except OSError:
                continue
            if link.startswith("socket:[") and link[8:-1] in inodes:
                return True
        return False

    def send_signal(self, sig: int) -> None:
        if self.proc and self.proc.poll() is None:
            os.kill(self.pid, sig)

    def wait(self, timeout: float) -> int | None:
        """Waits up to timeout for the process to exit; returns its exit code or None."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self, sig: int = signal.SIGTERM, timeout: float | None = None) -> int:
        """Asks the server to stop with sig; kills it when it has not exited in time.
        Returns the exit code (negative: killed by that signal)."""
        if self.proc is None:
            raise ServerError("server not started")
        if self.proc.poll() is None:
            self.send_signal(sig)
            if self.wait(timeout or self.STOP_TIMEOUT) is None:
                self.proc.kill()
                self.proc.wait(5)
        _live.discard(self)
        if self._stderr_file:
            self._stderr_file.close()
            self._stderr_file = None
        return self.proc.returncode

    def close(self, remove: bool = True) -> None:
        """Stops the server if it runs and removes its temp folder. Safe to call twice."""
        if self.proc is not None:
            self.stop()
        if remove:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self) -> "BorvaneServer":
        return self.start() if self.proc is None else self

    def __exit__(self, *exc) -> None:
        self.close()

    # ---- observing ----------------------------------------------------------------------

    def stderr(self) -> str:
        try:
            return self.stderr_path.read_text(errors="replace")
        except OSError:
            return ""

    def wait_stderr(self, pattern: str, timeout: float) -> re.Match | None:
        rx = re.compile(pattern, re.M)
        return wait_until(lambda: rx.search(self.stderr()), timeout)

    # Qt's shared thread pool keeps idle workers for 30 s by design, and a connection's thread
    # waits up to 30 s for the next connection once its own has ended; neither is a session.
    POOLED = "Thread (pooled)"
    WAITING = "connection idle"

    def threads(self, ignore_pooled: bool = False) -> int:
        """The process's thread count, optionally without the idle pooled and connection threads."""
        if not ignore_pooled:
            for line in Path(f"/proc/{self.pid}/status").read_text().splitlines():
                if line.startswith("Threads:"):
                    return int(line.split()[1])
            raise ServerError("no Threads line")
        return sum(1 for name in self.thread_names() if name not in (self.POOLED, self.WAITING))

    def thread_names(self) -> list[str]:
        names = []
        for tid in os.listdir(f"/proc/{self.pid}/task"):
            try:
                names.append(Path(f"/proc/{self.pid}/task/{tid}/comm").read_text().strip())
            except OSError:
                pass  # the thread ended meanwhile
        return names

    def open_fds(self, sockets_only: bool = False) -> int:
        """How many file descriptors the process holds, leaving out the database's own files:
        the connection pool opens them as concurrent sessions first need them, and keeps them.
        sockets_only: count sockets alone (Qt's pooled threads come and go with event
        descriptors of their own)."""
        count = 0
        for fd in os.listdir(f"/proc/{self.pid}/fd"):
            try:
                target = os.readlink(f"/proc/{self.pid}/fd/{fd}")
            except OSError:
                continue
            if self.database == "sqlite" and target.startswith(str(self.sqlite_path)):
                continue
            if sockets_only and not target.startswith("socket:"):
                continue
            count += 1
        return count

    def wait_threads(self, count: int, timeout: float, ignore_pooled: bool = False) -> int:
        """Waits until the thread count is at most count; returns the last count seen."""
        return self._wait_at_most(lambda: self.threads(ignore_pooled), count, timeout)

    def wait_fds(self, count: int, timeout: float, sockets_only: bool = False) -> int:
        """Waits until at most count descriptors are open; returns the last count seen."""
        return self._wait_at_most(lambda: self.open_fds(sockets_only), count, timeout)

    @staticmethod
    def _wait_at_most(read: Callable[[], int], count: int, timeout: float) -> int:
        last = read()
        deadline = time.monotonic() + timeout
        while last > count and time.monotonic() < deadline:
            time.sleep(0.05)
            last = read()
        return last

    # ---- clients ------------------------------------------------------------------------

    def client(self, timeout: float = 10.0, source_port: int = 0) -> "ControlClient":
        return ControlClient(LOOPBACK, self.port, timeout, source_port)

    def ftp(self, timeout: float = 10.0) -> ftplib.FTP:
        """An ftplib client that has read the greeting."""
        ftp = ftplib.FTP(timeout=timeout)
        ftp.connect(LOOPBACK, self.port)
        return ftp


class ControlClient:
    """A raw FTP control connection: exact bytes out, reply lines (without CRLF) in."""

    def __init__(self, host: str, port: int, timeout: float = 10.0, source_port: int = 0):
        """source_port: connect from that local port (0: any)."""
        self.timeout = timeout
        self.sock = socket.create_connection((host, port), timeout=timeout,
                                             source_address=(LOOPBACK, source_port) if source_port else None)
        # Each send() should leave as its own segment.
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._buf = b""

    def close(self) -> None:
        self.sock.close()

    def __enter__(self) -> "ControlClient":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def send(self, data: bytes | str) -> None:
        self.sock.sendall(data.encode("latin-1") if isinstance(data, str) else data)

    def send_segments(self, segments: Iterable[bytes], gap: float = 0.05) -> None:
        """Sends each piece separately with a pause, so the server reads them apart."""
        for i, seg in enumerate(segments):
            if i:
                time.sleep(gap)
            self.send(seg)

    def read_line(self, timeout: float | None = None) -> str:
        """One line ending in CRLF, decoded as Latin-1; raises EOFError at end of stream."""
        self.sock.settimeout(timeout if timeout is not None else self.timeout)
        while b"\r\n" not in self._buf:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError(f"connection closed; unread {self._buf!r}")
            self._buf += chunk
        line, self._buf = self._buf.split(b"\r\n", 1)
        return line.decode("latin-1")

    def read_reply(self, timeout: float | None = None) -> list[str]:
        """One reply: a single line, or a multi-line reply up to its "ddd " line."""
        lines = [self.read_line(timeout)]
        if re.match(r"^\d{3}-", lines[0]):
            code = lines[0][:3]
            while not (lines[-1].startswith(code + " ") and len(lines) > 1):
                lines.append(self.read_line(timeout))
        return lines

    def greeting(self) -> str:
        reply = self.read_reply()
        if not reply[-1].startswith("220 "):
            raise AssertionError(f"not a greeting: {reply}")
        return "\r\n".join(reply)

    def command(self, line: str | bytes) -> list[str]:
        """Sends line plus CRLF and returns the reply."""
        self.send((line.encode("latin-1") if isinstance(line, str) else line) + b"\r\n")
        return self.read_reply()

    def silent_for(self, seconds: float) -> bool:
        """True when nothing (not even EOF) arrives within seconds."""
        if self._buf:
            return False
        self.sock.settimeout(seconds)
        try:
            chunk = self.sock.recv(65536)
        except socket.timeout:
            return True
        self._buf += chunk
        return False

    def wait_eof(self, timeout: float) -> bytes:
        """Reads until the server closes; returns what arrived meanwhile. Raises socket.timeout."""
        deadline = time.monotonic() + timeout
        data = self._buf
        self._buf = b""
        while True:
            self.sock.settimeout(max(0.01, deadline - time.monotonic()))
            try:
                chunk = self.sock.recv(65536)
            except ConnectionResetError:
                return data
            if not chunk:
                return data
            data += chunk
            if time.monotonic() >= deadline:
                raise socket.timeout(f"no EOF within {timeout} s; got {data!r}")
