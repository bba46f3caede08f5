"""Start-up of the real binary: the line that says it listens, what stops it from starting
(a settings folder that cannot hold the lock, a Port that is no port), and a service that
must outlive its display (a real X server, Xvfb, that the test starts and kills)."""

from __future__ import annotations

import os
import shutil
import signal
import subprocess
import unittest

from borvane_server import BorvaneServer, wait_until

NOOP_OK = "200 NOOP command successful."
OFFSCREEN = {"QT_QPA_PLATFORM": "offscreen"}


def start(test: unittest.TestCase, **kwargs) -> BorvaneServer:
    server = BorvaneServer(**kwargs).start()
    test.addCleanup(server.close)
    return server


class ListeningLine(unittest.TestCase):
    def test_one_line_once_it_listens(self):
        for args, env in (([], {}), (["-s"], {}), ([], OFFSCREEN)):
            with self.subTest(args=args, env=env):
                server = start(self, args=args, env=env, wait_listen=False)
                line = f"Borvane is listening on 0.0.0.0 port {server.port}."
                self.assertIsNotNone(server.wait_stderr("^" + line.replace(".", r"\.") + "$", 15), server.stderr())
                # Said once it listens: a client that connects now is served.
                with server.client() as c:
                    c.greeting()
                    self.assertEqual(c.command("NOOP"), [NOOP_OK])
                err = server.stderr()
                self.assertEqual(err.count("listening on"), 1, err)
                if args:
                    self.assertLess(err.find(line), err.find("BORVANE: service RUNNING"), err)
                self.assertEqual(server.stop(), 0, err)


class RefusedStart(unittest.TestCase):
    def test_settings_folder_that_cannot_hold_the_lock(self):
        # A file where the settings folder should be: nothing can be created in it.
        server = start(self, env={"XDG_CONFIG_HOME": "{tmp}/blocked"}, files={"blocked/Calvenor": "a file"},
                       wait_listen=False)
        self.assertEqual(server.wait(10), 1, server.stderr())
        lock = server.tmp / "blocked" / "Calvenor" / "Prevent2ndInst_BORVANE.lock"
        self.assertIn(f"Cannot create the lock file {lock}: Not a directory\n", server.stderr())

    def test_port_that_is_no_port(self):
        for value, shown in (("70000", "70000"), ("-5", "-5"), ("0", "0"), ("abc", '"abc"'),
                             ('"2121"', '"2121"'), ("99999999999", '"99999999999"')):
            with self.subTest(port=value):
                server = start(self, sections={"Settings": {"Port": value}}, wait_listen=False)
                self.assertEqual(server.wait(10), 1, server.stderr())
                self.assertEqual(server.stderr(),
                                 f'The "Port" setting ({shown}) must be a whole number from 1 to 65535.\n')

    def test_with_a_window_the_refusal_is_shown_and_the_program_stays(self):
        server = start(self, sections={"Settings": {"Port": "abc"}}, env=OFFSCREEN, wait_listen=False)
        self.assertIsNotNone(server.wait_stderr(r'^The "Port" setting \("abc"\) must be a whole number', 15),
                             server.stderr())
        self.assertIsNone(server.wait(1), server.stderr())
        self.assertEqual(server.stop(), 0, server.stderr())


def start_x_server(test: unittest.TestCase) -> tuple[subprocess.Popen, str]:
    """A private Xvfb on a display number it picks itself; the test kills it by its PID."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)

    def stop():
        if xvfb.poll() is None:
            xvfb.kill()
        xvfb.wait(10)
    test.addCleanup(stop)
    with os.fdopen(read_end) as numbers:
        display = numbers.readline().strip()
    if not display:
        test.fail("Xvfb did not start")
    return xvfb, ":" + display


@unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed (scripts/install-deps installs it)")
class LosingTheDisplay(unittest.TestCase):
    def run_case(self, settings):
        xvfb, display = start_x_server(self)
        server = start(self, args=["-s"], settings=settings, env={"DISPLAY": display})
        before = server.client()
        self.addCleanup(before.close)
        before.greeting()
        xvfb.send_signal(signal.SIGTERM)
        self.assertIsNotNone(xvfb.wait(10))
        # A window would notice at its next look at the display.
        wait_until(lambda: server.returncode is not None, 3)
        return server, before

    def test_a_service_has_no_window_by_default_and_goes_on_serving(self):
        server, before = self.run_case({})
        self.assertIsNone(server.returncode, server.stderr())
        self.assertEqual(before.command("NOOP"), [NOOP_OK])
        with server.client() as after:
            after.greeting()
            self.assertEqual(after.command("NOOP"), [NOOP_OK])
        self.assertEqual(server.stop(), 0, server.stderr())

    def test_with_service_window_the_display_takes_the_service_with_it(self):
        # The trade-off that ServiceWindow=1 accepts, as the README says.
        server, _ = self.run_case({"ServiceWindow": 1})
        self.assertIsNotNone(server.returncode, server.stderr())
        self.assertIn("X11 connection broke", server.stderr())


if __name__ == "__main__":
    unittest.main()
