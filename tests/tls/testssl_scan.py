#!/usr/bin/env python3
"""Scans the control port's STARTTLS with testssl.sh (Debian's testssl): a server of its own on
loopback with a fresh certificate, one bounded scan (protocols, ciphers, vulnerabilities), and a
summary. Fails when a protocol below TLS 1.2 is offered or a finding is MEDIUM or worse.

    python3 tests/tls/testssl_scan.py [--timeout SECONDS] [--json FILE]

testssl's own socket dialog sends FEAT and needs AUTH listed there; when the server's FEAT does
not (the "Extensions" setting is off, or unknown), the scan runs on openssl alone (--ssl-native),
and the one pre-test that needs sockets, the 128-cipher limit, is made here with openssl.
Slow (minutes), so kept out of the suite: run it by hand after a change to the TLS layer."""

from __future__ import annotations

import argparse
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

from borvane_server import BorvaneServer  # noqa: E402
from tls_support import make_certificate  # noqa: E402

BAD = {"MEDIUM", "HIGH", "CRITICAL"}
OLD_PROTOCOLS = ("SSLv2", "SSLv3", "TLS1", "TLS1_1")


def feat_lists_auth(server: BorvaneServer) -> bool:
    with server.client() as c:
        c.greeting()
        return any(line.strip().upper().startswith("AUTH") for line in c.command("FEAT")[1:-1])


def many_ciphers_accepted(port: int) -> tuple[int, bool]:
    """A TLS 1.2 ClientHello with every cipher openssl knows (over 128): does the handshake work?"""
    ciphers = "ALL:COMPLEMENTOFALL:@SECLEVEL=0"
    count = len(subprocess.run(["openssl", "ciphers", "-tls1_2", ciphers], capture_output=True, text=True,
                               check=True).stdout.strip().split(":"))
    done = subprocess.run(["openssl", "s_client", "-tls1_2", "-cipher", ciphers, "-starttls", "ftp",
                           "-connect", f"127.0.0.1:{port}"], input="", capture_output=True, text=True, timeout=30)
    return count, "Protocol  : TLSv1.2" in done.stdout


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--timeout", type=int, default=900, help="the whole scan's bound, in seconds")
    parser.add_argument("--json", help="keep testssl's findings in this file")
    args = parser.parse_args()
    tool = next((t for t in ("testssl", "testssl.sh")
                 if subprocess.run(["which", t], capture_output=True).returncode == 0), None)
    if not tool:
        print("testssl is not installed (apt-get install testssl.sh)", file=sys.stderr)
        return 77
    work = Path(tempfile.mkdtemp(prefix="borvane-testssl-"))
    cert, key = make_certificate(work)
    out = Path(args.json) if args.json else work / "findings.json"
    out.unlink(missing_ok=True)
    with BorvaneServer(settings={"TlsCertificate": str(cert), "TlsKey": str(key), "Extensions": 1}) as server:
        sockets = feat_lists_auth(server)
        mode = [] if sockets else ["--ssl-native"]
        done = subprocess.run([tool, "--quiet", "--color", "0", "--warnings", "off", "--connect-timeout", "10",
                               "--openssl-timeout", "10", *mode, "--starttls", "ftp", "-p", "-s", "-f", "-U",
                               "--jsonfile", str(out), f"127.0.0.1:{server.port}"],
                              capture_output=True, text=True, timeout=args.timeout, env={**os.environ, "TERM": "dumb"})
        cipher_count, many_ok = (0, True) if sockets else many_ciphers_accepted(server.port)
        alive = server.returncode is None
    findings = json.loads(out.read_text())
    if not sockets:
        # Made without sockets, testssl's pre-test cannot connect; the openssl check above stands.
        findings = [f for f in findings if f["id"] != "pre_128cipher"]
    offered = {f["id"]: f["finding"] for f in findings if f["id"] in OLD_PROTOCOLS + ("TLS1_2", "TLS1_3")}
    bad = [f for f in findings if f.get("severity") in BAD]
    print(f"testssl exit {done.returncode}, {'sockets' if sockets else 'openssl only (--ssl-native)'}; "
          f"{len(findings)} findings; server still running: {alive}")
    if not sockets:
        print(f"  128-cipher limit: a ClientHello of {cipher_count} ciphers {'works' if many_ok else 'FAILS'}")
    for name, finding in offered.items():
        print(f"  {name:8} {finding}")
    for f in findings:
        if f.get("severity") in BAD | {"LOW"}:
            print(f"  {f['severity']:8} {f['id']}: {f['finding']}")
    old = [name for name in OLD_PROTOCOLS if offered.get(name, "").startswith("offered")]
    if old:
        print(f"offered below TLS 1.2: {old}")
    failed = bool(bad or old or not alive or not many_ok)
    print("verdict:", "FAIL" if failed else "PASS")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
