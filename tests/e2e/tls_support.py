"""TLS pieces of the FTPS suites: a self-signed certificate for 127.0.0.1 made with the openssl
command, a raw control client switched to TLS after AUTH, and ftplib's FTP_TLS in two forms:
as it comes (data connections start a new TLS session) and resuming the control session."""

from __future__ import annotations

import ftplib
import re
import socket
import ssl
import subprocess
from pathlib import Path

from borvane_server import LOOPBACK, ControlClient


def make_certificate(folder: Path, name: str = "server") -> tuple[Path, Path]:
    """A fresh RSA key and a self-signed certificate naming 127.0.0.1; returns (cert, key)."""
    folder.mkdir(parents=True, exist_ok=True)
    cert, key = folder / f"{name}.crt", folder / f"{name}.key"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", str(key), "-out", str(cert)], check=True, capture_output=True, timeout=60)
    return cert, key


def client_context(cert: Path) -> ssl.SSLContext:
    """A client context that trusts exactly this certificate."""
    return ssl.create_default_context(cafile=str(cert))


def secure(c: ControlClient, context: ssl.SSLContext, mechanism: str = "TLS") -> list[str]:
    """AUTH on a raw control client, then the handshake; returns the AUTH reply."""
    reply = c.command(f"AUTH {mechanism}")
    if reply[-1].startswith("234"):
        c.sock = context.wrap_socket(c.sock, server_hostname=LOOPBACK)
    return reply


def pasv_address(reply: list[str]) -> tuple[str, int]:
    m = re.fullmatch(r"227 Entering Passive mode \((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\)", reply[-1])
    assert m, reply
    n = [int(x) for x in m.groups()]
    return ".".join(map(str, n[:4])), n[4] * 256 + n[5]


def data_connection(c: ControlClient, timeout: float = 10.0) -> socket.socket:
    """PASV, then a plain TCP connection to the port it names."""
    return socket.create_connection(pasv_address(c.command("PASV")), timeout=timeout)


class ResumingFTP(ftplib.FTP_TLS):
    """FTP_TLS whose data connections resume the control connection's TLS session, as the
    server requires (ftplib alone starts a new session on each)."""

    def ntransfercmd(self, cmd, rest=None):
        conn, size = ftplib.FTP.ntransfercmd(self, cmd, rest)
        if self._prot_p:
            conn = self.context.wrap_socket(conn, server_hostname=self.host, session=self.sock.session)
        return conn, size
