"""./test and ./platterwick install what is missing before anything is built: copies of the
two commands and of tools/ensure-packages run with fakes of dpkg-query, apt-get, sudo and
cmake first on PATH (and nothing else there), so no real package is touched. The non-root
cases run as a real other user (setpriv) where the suite runs as root."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
NOBODY = [shutil.which("setpriv") or "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
INSTALL = "apt-get install -y --no-install-recommends"
FRONTEND = "DEBIAN_FRONTEND=noninteractive"


def listed_packages():
    names = []
    with open(os.path.join(REPO, "tools", "packages.list")) as f:
        for line in f:
            line = line.split("#")[0].strip()
            if line and not line.startswith("["):
                names.append(line.split()[0])
    return names


def write(path, text, mode=0o755):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


class Machine:
    """A copy of the commands and a PATH of fakes. `sudo` is None (no sudo), "works" or
    "fails"; `missing` are the packages dpkg does not have."""

    def __init__(self, test, missing, sudo=None, apt_fails=False, package_tools=True,
                 cache=None):
        self.base = tempfile.mkdtemp(prefix="pwk-ensure-")
        test.addCleanup(shutil.rmtree, self.base, True)
        os.chmod(self.base, 0o755)
        self.repo = os.path.join(self.base, "repo")
        os.makedirs(os.path.join(self.repo, "tools"))
        for name in ["platterwick", "test", "tools/ensure-packages", "tools/packages.list"]:
            shutil.copy2(os.path.join(REPO, name), os.path.join(self.repo, name))
        dist = os.path.join(self.repo, "build", "dist")
        os.makedirs(dist)
        if cache is not None:
            write(os.path.join(self.repo, "build", "CMakeCache.txt"), cache, 0o644)
        self.bin = os.path.join(self.base, "bin")
        os.makedirs(self.bin)
        self.log = os.path.join(self.base, "log")
        self.state = os.path.join(self.base, "installed")
        write(self.log, "", 0o666)
        write(self.state, "".join(p + "\n" for p in listed_packages() if p not in missing), 0o666)
        for tool in ["bash", "dirname", "nproc", "grep"]:
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))
        log = self.log
        fakes = {
            "cmake": 'echo "cmake $*" >> %s\n' % log,
            "ctest": 'echo "ctest $*" >> %s\n' % log,
        }
        if package_tools:
            fakes["dpkg-query"] = (
                'for a in "$@"; do\n  case "$a" in -*) continue ;; esac\n  s=not-installed\n'
                '  while IFS= read -r n; do [ "$n" = "$a" ] && s=installed; done < %s\n'
                '  echo "$a $s"\ndone\n' % self.state)
            fakes["apt-get"] = (
                'echo "apt-get $* DEBIAN_FRONTEND=$DEBIAN_FRONTEND" >> %s\n%s'
                'if [ "$1" = install ]; then for a in "$@"; do case "$a" in install|-*) ;;'
                ' *) echo "$a" >> %s ;; esac; done; fi\n'
                % (log, "exit 100\n" if apt_fails else "", self.state))
        if sudo == "works":
            fakes["sudo"] = 'echo "sudo $*" >> %s\n[ "$1" = -n ] && shift\nexec /usr/bin/env "$@"\n' % log
        elif sudo == "fails":
            fakes["sudo"] = 'echo "sudo $*" >> %s\necho "sudo: a password is required" >&2\nexit 1\n' % log
        for name, body in fakes.items():
            write(os.path.join(self.bin, name), "#!/bin/sh\n" + body)
        write(os.path.join(dist, "platterwick"), '#!/bin/sh\necho "platterwick $*" >> %s\nexit 3\n' % log)

    def run(self, command, *args, root=True, tty=False):
        prefix = []
        if not root and os.geteuid() == 0:
            prefix = NOBODY
        stdin, slave = subprocess.DEVNULL, None
        if tty:
            master, slave = os.openpty()
            stdin = slave
        try:
            result = subprocess.run(prefix + [os.path.join(self.repo, command)] + list(args),
                                    env={"PATH": self.bin}, stdin=stdin, capture_output=True,
                                    text=True, timeout=60)
        finally:
            if slave is not None:
                os.close(slave)
                os.close(master)
        with open(self.log) as f:
            self.calls = f.read().splitlines()
        return result

    def installed(self):
        with open(self.state) as f:
            return f.read().split()


class EnsurePackages(unittest.TestCase):
    def setUp(self):
        self.as_root = os.geteuid() == 0
        if self.as_root and shutil.which("setpriv") is None:
            self.skipTest("needs setpriv to run as another user")

    def root_only(self):
        if not self.as_root:
            self.skipTest("needs root")

    def assert_built(self, machine, result):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(any(c.startswith("cmake -S ") for c in machine.calls), machine.calls)

    def assert_not_built(self, machine, result):
        self.assertNotEqual(result.returncode, 0)
        self.assertFalse(any(c.startswith(("cmake", "ctest", "platterwick")) for c in machine.calls),
                         machine.calls)

    def test_root_installs_with_apt_get_itself(self):
        self.root_only()
        machine = Machine(self, missing={"libgtest-dev", "g++"})
        result = machine.run("test")
        self.assert_built(machine, result)
        self.assertEqual(machine.calls[:2], [
            "apt-get update " + FRONTEND,
            "apt-get install -y --no-install-recommends g++ libgtest-dev " + FRONTEND])
        self.assertEqual(machine.calls[-1].split()[0], "ctest")
        self.assertIn("libgtest-dev", machine.installed())
        self.assertIn("g++                  the C++20 compiler", result.stderr)
        self.assertIn("libgtest-dev         the unit tests (GoogleTest)", result.stderr)
        self.assertIn("as root", result.stderr)

    def test_nothing_missing_installs_nothing_and_says_nothing(self):
        machine = Machine(self, missing=set())
        for root in ([True] if self.as_root else []) + [False]:
            result = machine.run("test", root=root)
            self.assert_built(machine, result)
            self.assertFalse(any(c.startswith(("apt-get", "sudo")) for c in machine.calls))
            self.assertEqual(result.stderr, "")

    def test_another_user_installs_through_sudo(self):
        # No terminal: sudo must not wait for a password; with one, it may ask.
        for tty, sudo in [(False, "sudo -n"), (True, "sudo")]:
            with self.subTest(tty=tty):
                machine = Machine(self, missing={"python3-pyte"}, sudo="works")
                result = machine.run("test", root=False, tty=tty)
                self.assert_built(machine, result)
                self.assertEqual(machine.calls[:4], [
                    "%s %s apt-get update" % (sudo, FRONTEND), "apt-get update " + FRONTEND,
                    "%s %s %s python3-pyte" % (sudo, FRONTEND, INSTALL),
                    "%s python3-pyte %s" % (INSTALL, FRONTEND)])
                self.assertIn("through sudo", result.stderr)

    def test_another_user_without_sudo_gets_one_line_before_cmake(self):
        for command in ["test", "platterwick"]:
            with self.subTest(command=command):
                machine = Machine(self, missing={"cmake", "libgtest-dev"})
                result = machine.run(command, root=False)
                self.assert_not_built(machine, result)
                wanted = "cmake libgtest-dev" if command == "test" else "cmake"
                self.assertEqual(result.stderr.splitlines(), [
                    "Missing packages: %s; install them as root: su -c 'apt-get update && %s %s'"
                    % (wanted, INSTALL, wanted)])
                self.assertEqual(machine.calls, [])

    def test_a_refused_sudo_names_the_command(self):
        machine = Machine(self, missing={"libcsv-dev"}, sudo="fails")
        result = machine.run("platterwick", root=False)
        self.assert_not_built(machine, result)
        self.assertEqual(result.stderr.splitlines()[-1],
                         "Could not install through sudo: run sudo apt-get update && sudo %s libcsv-dev"
                         % INSTALL)

    def test_a_failing_apt_get_stops_before_cmake(self):
        self.root_only()
        machine = Machine(self, missing={"libcsv-dev"}, apt_fails=True)
        result = machine.run("test")
        self.assert_not_built(machine, result)
        self.assertIn("apt-get could not install: libcsv-dev", result.stderr)

    def test_platterwick_needs_the_build_group_and_passes_its_arguments_and_status_on(self):
        self.root_only()
        cases = [  # the build folder's cache, what is installed, what cmake is told
            (None, ["libcli11-dev"], "-DPWK_BUILD_TESTS=OFF"),
            ("PWK_BUILD_TESTS:BOOL=ON\n", ["libcli11-dev", "libgtest-dev"], None),
        ]
        for cache, installs, option in cases:
            with self.subTest(cache=cache):
                machine = Machine(self, missing={"libcli11-dev", "libgtest-dev"}, cache=cache)
                result = machine.run("platterwick", "--drive", "D")
                self.assertEqual(result.returncode, 3)
                self.assertEqual(machine.calls[1], "%s %s %s" % (INSTALL, " ".join(installs), FRONTEND))
                configure = [c for c in machine.calls if c.startswith("cmake -S")][0]
                if option:
                    self.assertIn(option, configure)
                else:
                    self.assertNotIn("PWK_BUILD_TESTS", configure)
                self.assertEqual(machine.calls[-1], "platterwick --drive D")

    def test_without_dpkg_it_says_what_is_needed_and_goes_on(self):
        machine = Machine(self, missing=set(), package_tools=False)
        result = machine.run("test", root=False)
        self.assert_built(machine, result)
        (line,) = result.stderr.splitlines()
        self.assertTrue(line.startswith("This machine has no dpkg-query/apt-get; make sure it has"), line)
        self.assertIn("libncurses-dev", line)
        self.assertIn("libgtest-dev", line)


if __name__ == "__main__":
    unittest.main()
