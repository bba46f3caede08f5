#!/usr/bin/env python3
"""FTPS against vsftpd with TLS, in one window (never part of ctest; run by hand, as root,
after the peers' setup, with a Release build).

Both servers get the same fresh self-signed certificate. vsftpd runs from the peers' unpacked
package on a port of its own (its plain instance on 2201 is left alone) with ssl_enable=YES,
TLS forced for logins and data, session reuse required (its default), ssl_ciphers=HIGH (its
built-in default names a cipher OpenSSL 3 refuses). Ours has TlsCertificate and TlsKey set.
Per round, ours and vsftpd alternate first:
  retr  curl --ssl-reqd of data/big-1G.bin to /dev/null, MB/s = bytes / (total - pretransfer)
  stor  curl --ssl-reqd -T of that file into up/, then DELE (page cache, no fsync; sync first)
  the server's CPU seconds per GiB moved (utime+stime, reaped session processes included)
then the load loop once per server: 100 client processes, each one TLS login (PROT P, the data
connections resuming the control session) and RETRs of 1 MiB files over PASV for --seconds.
The clients run in a session of their own, so that neither server shares their scheduler autogroup
(vsftpd runs in its own session; ours stays in the script's). Whether the kernel's TLS was in use is
read from the kernel (/proc/net/tls_stat), not guessed.

    python3 bench/transfers/tls_table.py --bin build-release/borvane
    python3 bench/transfers/tls_table.py --runs 5 --seconds 10 --clients 100
"""

from __future__ import annotations

import argparse
import ftplib
import multiprocessing
import os
import shutil
import ssl
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import prepare_benchftp as prep  # noqa: E402

sys.path.insert(0, str(prep.ROOT / "tests" / "e2e"))
from borvane_server import free_port  # noqa: E402
from tls_support import make_certificate  # noqa: E402

BIG = "data/big-1G.bin"
BIG_PATH = Path("/srv/benchftp/data/big-1G.bin")
SMALL = [f"data/mib200/m{i:03d}.bin" for i in range(200)]
CLK_TCK = os.sysconf("SC_CLK_TCK")
GIB = 1 << 30


def cpu_seconds(pid: int) -> float:
    """utime+stime of the process and its reaped children."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return sum(int(x) for x in fields[11:15]) / CLK_TCK


def ktls_counters() -> dict[str, int]:
    try:
        return {k: int(v) for k, v in (line.split() for line in Path("/proc/net/tls_stat").read_text().splitlines())}
    except OSError:
        return {}


class Vsftpd:
    """vsftpd with TLS on a free loopback port; stopped (by PID, with its session processes) by close()."""

    def __init__(self, cert: Path, key: Path, work: Path):
        self.port = free_port()
        conf = (prep.PEERS / "conf" / "vsftpd.conf").read_text()
        conf = conf.replace("listen_port=2201", f"listen_port={self.port}")
        conf = conf.replace("vsftpd_log_file=/tmp/peers/run/vsftpd.log", f"vsftpd_log_file={work}/vsftpd.log")
        conf += (f"ssl_enable=YES\nrsa_cert_file={cert}\nrsa_private_key_file={key}\nallow_anon_ssl=NO\n"
                 "force_local_logins_ssl=YES\nforce_local_data_ssl=YES\nrequire_ssl_reuse=YES\n"
                 "ssl_ciphers=HIGH\n")
        path = work / "vsftpd-tls.conf"
        path.write_text(conf)
        path.chmod(0o600)
        env = {**os.environ, "LD_LIBRARY_PATH": "/tmp/peers/libs/usr/lib/x86_64-linux-gnu"}
        self.proc = subprocess.Popen(["/tmp/peers/vsftpd/usr/sbin/vsftpd", str(path)], env=env,
                                     stdin=subprocess.DEVNULL, stdout=open(work / "vsftpd.out", "wb"),
                                     stderr=subprocess.STDOUT, start_new_session=True)
        for _ in range(100):
            try:
                with ftplib.FTP() as f:
                    f.connect("127.0.0.1", self.port, timeout=2)
                return
            except OSError:
                if self.proc.poll() is not None:
                    raise RuntimeError("vsftpd exited: " + (work / "vsftpd.out").read_text())
                time.sleep(0.1)
        raise RuntimeError("vsftpd does not answer")

    @property
    def pid(self) -> int:
        return self.proc.pid

    def close(self) -> None:
        if self.proc.poll() is None:
            kids = [p for p in _descendants(self.proc.pid)]
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
            for k in kids:
                try:
                    os.kill(k, 15)
                except OSError:
                    pass


def _descendants(pid: int) -> list[int]:
    children: dict[int, list[int]] = {}
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                ppid = int(Path(f"/proc/{d}/stat").read_text().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError):
                continue
            children.setdefault(ppid, []).append(int(d))
    out, todo = [], list(children.get(pid, []))
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def curl(port: int, cert: Path, *args: str) -> dict[str, float]:
    done = subprocess.run(["curl", "-sS", "--ssl-reqd", "--cacert", str(cert), "--disable-epsv", "--max-time", "600",
                           "--user", f"{prep.USER}:{prep.PASSWORD}", "-w",
                           "%{time_pretransfer} %{time_total} %{size_download} %{size_upload}", *args,
                           ], capture_output=True, text=True, timeout=700)
    if done.returncode != 0:
        raise RuntimeError(f"curl {args}: {done.stderr}")
    pre, total, down, up = (float(x) for x in done.stdout.split()[-4:])
    return {"seconds": total - pre, "bytes": max(down, up)}


def transfer(kind: str, port: int, pid: int, cert: Path) -> dict[str, float]:
    base = f"ftp://127.0.0.1:{port}"
    if kind == "stor":
        subprocess.run(["sync"], check=False)
    before = cpu_seconds(pid)
    if kind == "retr":
        r = curl(port, cert, "-o", "/dev/null", f"{base}/{BIG}")
    else:
        r = curl(port, cert, "-T", str(BIG_PATH), f"{base}/up/tls-bench.bin")
    settle(pid)
    r["cpu"] = cpu_seconds(pid) - before
    if kind == "stor":
        curl(port, cert, "-Q", "DELE up/tls-bench.bin", f"{base}/up/", "-o", "/dev/null")
    return r


def settle(pid: int) -> None:
    """Waits (up to 10 s) until the server has no session processes left: their CPU time counts
    for the server only once they are reaped."""
    time.sleep(0.3)
    for _ in range(100):
        if not [p for p in _descendants(pid) if Path(f"/proc/{p}/comm").exists()]:
            return
        time.sleep(0.1)


def _load_worker(port: int, cert: str, start_at: float, deadline: float, out) -> None:
    files = errors = 0
    context = ssl.create_default_context(cafile=cert)

    class Resuming(ftplib.FTP_TLS):
        def ntransfercmd(self, cmd, rest=None):
            conn, size = ftplib.FTP.ntransfercmd(self, cmd, rest)
            return self.context.wrap_socket(conn, server_hostname=self.host, session=self.sock.session), size

    while time.time() < start_at:
        time.sleep(0.001)
    i = os.getpid()
    while time.time() < deadline:
        try:
            ftp = Resuming(context=context, timeout=15)
            ftp.connect("127.0.0.1", port)
            ftp.auth()
            ftp.login(prep.USER, prep.PASSWORD)
            ftp.prot_p()
            while time.time() < deadline:
                sink = bytearray()
                ftp.retrbinary(f"RETR {SMALL[i % len(SMALL)]}", sink.extend, blocksize=1 << 20)
                i += 1
                if len(sink) == 1 << 20:
                    files += 1
            ftp.close()
        except (OSError, ftplib.Error, EOFError):
            errors += 1
            time.sleep(0.05)
    out.put((files, errors))


def _load_group(port: int, cert: str, clients: int, start_at: float, deadline: float, out) -> None:
    """The client processes, in a session (and so a scheduler autogroup) of their own: with
    autogroups on, a server left in the clients' group would share their CPU while one in a group
    of its own would not."""
    os.setsid()
    queue: multiprocessing.Queue = multiprocessing.Queue()
    procs = [multiprocessing.Process(target=_load_worker, args=(port, cert, start_at, deadline, queue))
             for _ in range(clients)]
    for p in procs:
        p.start()
    results = [queue.get(timeout=deadline - time.time() + 120) for _ in procs]
    for p in procs:
        p.join(30)
    out.put(results)


def load(port: int, pid: int, cert: Path, clients: int, seconds: float) -> dict[str, float]:
    out: multiprocessing.Queue = multiprocessing.Queue()
    start_at = time.time() + 3.0
    deadline = start_at + seconds
    group = multiprocessing.Process(target=_load_group, args=(port, str(cert), clients, start_at, deadline, out))
    group.start()
    while time.time() < start_at:
        time.sleep(0.01)
    before = cpu_seconds(pid)
    results = out.get(timeout=seconds + 180)
    group.join(30)
    settle(pid)
    cpu = cpu_seconds(pid) - before
    files = sum(r[0] for r in results)
    return {"files": files, "errors": sum(r[1] for r in results), "MBps": files * (1 << 20) / 1e6 / seconds,
            "cpu_per_gib": cpu / max(files / 1024, 1e-9)}


def negotiated(port: int, cert: Path) -> str:
    done = subprocess.run(["curl", "-sS", "-v", "--ssl-reqd", "--cacert", str(cert), "--user",
                           f"{prep.USER}:{prep.PASSWORD}", "--list-only", f"ftp://127.0.0.1:{port}/data/"],
                          capture_output=True, text=True, timeout=60)
    lines = [line for line in done.stderr.splitlines() if "SSL connection using" in line]
    return lines[0].split("using", 1)[1].strip() if lines else "?"


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=str(prep.ROOT / "build-release" / "borvane"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--clients", type=int, default=100)
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--tests", default="retr,stor,load", help="any of retr, stor, load")
    args = ap.parse_args()
    tests = {t.strip() for t in args.tests.split(",")}
    prep.stop_on_sigterm()
    runs = max(1, min(args.runs, 10))
    clients = max(1, min(args.clients, 200))
    seconds = max(1.0, min(args.seconds, 60.0))
    if not BIG_PATH.exists():
        print(f"{BIG_PATH} is missing: run {prep.PEERS}/setup first (as root)", file=sys.stderr)
        return 2
    work = Path(tempfile.mkdtemp(prefix="borvane-tlsbench-"))
    cert, key = make_certificate(work)
    ours = vsftpd = None
    try:
        ours = prep.Ours(args.bin, {**prep.settings_from([]), "TlsCertificate": str(cert), "TlsKey": str(key)})
        ours.store_hash()
        vsftpd = Vsftpd(cert, key, work)
        servers = {"ours": (ours.port, ours.pid), "vsftpd": (vsftpd.port, vsftpd.pid)}
        for name, (port, _) in servers.items():
            print(f"{name}: port {port}, {negotiated(port, cert)}", flush=True)
        ktls_before = ktls_counters()
        rows: dict[tuple[str, str], list[dict[str, float]]] = {}
        for run in range(runs):
            order = list(servers) if run % 2 == 0 else list(reversed(servers))
            for kind in [k for k in ("retr", "stor") if k in tests]:
                for name in order:
                    r = transfer(kind, *servers[name], cert)
                    rows.setdefault((kind, name), []).append(r)
                    print(f"  run {run + 1} {kind} {name}: {r['bytes'] / r['seconds'] / 1e6:.0f} MB/s, "
                          f"{r['cpu'] / (r['bytes'] / GIB):.2f} CPU s/GiB", flush=True)
        loads: dict[str, list[dict[str, float]]] = {}
        for run in range(max(2, runs - 1) if "load" in tests else 0):
            for name in (list(servers) if run % 2 else list(reversed(servers))):
                r = load(*servers[name], cert, clients, seconds)
                loads.setdefault(name, []).append(r)
                print(f"  load {run + 1} {name}: {r['MBps']:.0f} MB/s, {r['cpu_per_gib']:.2f} CPU s/GiB, "
                      f"{r['errors']} errors", flush=True)
        ktls_after = ktls_counters()
        print()
        print("| test | ours MB/s | vsftpd MB/s | ratio | ours CPU s/GiB | vsftpd CPU s/GiB |")
        print("|---|---|---|---|---|---|")
        for kind in [k for k in ("retr", "stor") if k in tests]:
            speed = {n: statistics.median(r["bytes"] / r["seconds"] / 1e6 for r in rows[(kind, n)]) for n in servers}
            cpu = {n: statistics.median(r["cpu"] / (r["bytes"] / GIB) for r in rows[(kind, n)]) for n in servers}
            print(f"| {kind} 1 GiB, median of {runs} | {speed['ours']:.0f} | {speed['vsftpd']:.0f} | "
                  f"{speed['ours'] / speed['vsftpd']:.2f} | {cpu['ours']:.2f} | {cpu['vsftpd']:.2f} |")
        if loads:
            med = {n: {k: statistics.median(r[k] for r in loads[n]) for k in ("MBps", "cpu_per_gib")}
                   for n in servers}
            errors = {n: sum(r["errors"] for r in loads[n]) for n in servers}
            lo, lv = med["ours"], med["vsftpd"]
            print(f"| load, {clients} clients x {seconds:.0f} s, 1 MiB RETRs, median of {len(loads['ours'])} | "
                  f"{lo['MBps']:.0f} ({errors['ours']} errors) | {lv['MBps']:.0f} ({errors['vsftpd']} errors) | "
                  f"{lo['MBps'] / max(lv['MBps'], 1e-9):.2f} | {lo['cpu_per_gib']:.2f} | {lv['cpu_per_gib']:.2f} |")
        if not ktls_after:
            print("\nkTLS: not active (no /proc/net/tls_stat: the kernel has no tls module loaded)")
        else:
            moved = {k: ktls_after.get(k, 0) - ktls_before.get(k, 0) for k in ktls_after}
            print(f"\nkTLS counters moved during the run: {moved}")
        return 0
    finally:
        if vsftpd:
            vsftpd.close()
        if ours:
            ours.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
