#!/usr/bin/env python3
"""Runs registered tests of a build under valgrind's memcheck, one at a time.

Each test runs as CTest would run it (its command, environment and working directory, read from
`ctest --show-only=json-v1`), with the program's own child processes traced too: a test that runs
itself again, or the real program under the end-to-end test. Tools from the system (the sound
server, xdotool, parec) are not traced; they are not ours to check.

The name "program" stands for the real program, driven the way the end-to-end test drives it but
with deadlines that allow for memcheck's pace (the end-to-end test's own do not): on a private X
display and sound server it speaks a text, writes it into a WAV file, and is closed with Esc.

Prints one line per run: its result, memcheck's error count, the bytes definitely lost, and the
time taken. Exits non-zero when a run fails or memcheck reports an error in any process.
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager
from pathlib import Path

SUPPRESSIONS = Path(__file__).resolve().parent / "valgrind.supp"
# memcheck runs the code some twenty to fifty times slower; the tests' own watchdogs are meant
# for native runs.
SLOWDOWN = 20

ERRORS = re.compile(r"ERROR SUMMARY: (\d+) errors")
DEFINITELY = re.compile(r"definitely lost: ([\d,]+) bytes")
INDIRECTLY = re.compile(r"indirectly lost: ([\d,]+) bytes")


def registered_tests(build):
    listing = subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    for test in json.loads(listing)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        yield test["name"], test["command"], properties


def count(pattern, text):
    return sum(int(m.replace(",", "")) for m in pattern.findall(text))


def memcheck(name, logs, *options):
    for old in logs.glob(f"{name}.*.log"):
        old.unlink()
    return [
        "valgrind", *options, "--tool=memcheck", "--error-exitcode=1", "--leak-check=full",
        "--errors-for-leak-kinds=definite", "--show-leak-kinds=definite",
        "--trace-children=yes", "--trace-children-skip=/usr/*,/bin/*,/sbin/*",
        f"--suppressions={SUPPRESSIONS}", "--gen-suppressions=all", "--num-callers=40",
        f"--log-file={logs / name}.%p.log",
    ]


def checked_environment(assignments=()):
    environment = dict(os.environ)
    for assignment in assignments:
        key, _, value = assignment.partition("=")
        environment[key] = value
    # Machine code that PCRE2 compiles for Qt's regular expressions at run time carries no
    # definedness information; memcheck would flag every branch in it.
    environment["QT_ENABLE_REGEXP_JIT"] = "0"
    return environment


def run_test(name, command, properties, logs):
    timeout = float(properties.get("TIMEOUT", 1500)) * SLOWDOWN
    started = time.monotonic()
    try:
        result = subprocess.run(memcheck(name, logs) + command, cwd=properties.get("WORKING_DIRECTORY"),
                                env=checked_environment(properties.get("ENVIRONMENT", [])), timeout=timeout,
                                stdout=(logs / f"{name}.out").open("w"), stderr=subprocess.STDOUT)
        code = result.returncode
    except subprocess.TimeoutExpired:
        code = "timeout"
    return summarise(name, code, time.monotonic() - started, logs)


def summarise(name, code, seconds, logs):
    reports = [p.read_text(errors="replace") for p in sorted(logs.glob(f"{name}.*.log"))]
    # A process that valgrind replaced with an untraced program leaves a log without a summary.
    checked = [r for r in reports if ERRORS.search(r)]
    errors = sum(count(ERRORS, r) for r in checked)
    definitely = sum(count(DEFINITELY, r) for r in checked)
    indirectly = sum(count(INDIRECTLY, r) for r in checked)
    passed = code == 0 and errors == 0
    print(f"{name:32} {'ok' if passed else 'FAILED (exit ' + str(code) + ')':18} "
          f"processes {len(checked):3}  errors {errors:4}  definitely lost {definitely:7} B  "
          f"indirectly lost {indirectly:7} B  {seconds:7.1f} s", flush=True)
    return passed


@contextmanager
def x_display():
    # -displayfd picks a free display and prints its number once the server accepts clients.
    server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        yield ":" + server.stdout.readline().strip()
    finally:
        server.terminate()
        server.wait(10)


@contextmanager
def sound_server():
    if not shutil.which("pulseaudio"):
        yield {}  # "试听" then has nothing to play to; the WAV file is still written
        return
    with tempfile.TemporaryDirectory(prefix="tts-memcheck-pulse-") as folder:
        daemon = {**os.environ, "XDG_RUNTIME_DIR": folder, "HOME": folder}
        subprocess.run(["pulseaudio", "-D", "-n", "--exit-idle-time=-1", "--disallow-exit",
                        "--load=module-native-protocol-unix",
                        "--load=module-null-sink sink_name=memcheck rate=22050 channels=1"],
                       env=daemon, check=True, stderr=subprocess.DEVNULL)
        client = {"PULSE_SERVER": f"unix:{folder}/pulse/native",
                  "PULSE_COOKIE": f"{folder}/.config/pulse/cookie", "XDG_RUNTIME_DIR": folder}
        try:
            subprocess.run(["pactl", "set-default-sink", "memcheck"], env={**os.environ, **client}, check=True)
            yield client
        finally:
            subprocess.run(["pulseaudio", "-k"], env=daemon, stderr=subprocess.DEVNULL)


def xdotool(environment, *arguments):
    return subprocess.run(["xdotool", *arguments], env=environment, capture_output=True, text=True,
                          timeout=60).stdout.strip()


def wait_for_window(environment, title, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = xdotool(environment, "search", "--onlyvisible", "--name", f"^{title}$").split()
        if found:
            return found[0]
        time.sleep(0.5)
    return None


def run_program(build, logs, name="program"):
    started = time.monotonic()
    problems = []
    with tempfile.TemporaryDirectory(prefix="tts-memcheck-") as folder, x_display() as display, \
            sound_server() as sound:
        # Its own folder, as the end-to-end test does: it keeps config.ini beside itself.
        program = Path(folder) / "texttospeech"
        shutil.copy2(build / "texttospeech", program)
        environment = checked_environment()
        environment.pop("QT_QPA_PLATFORM", None)
        environment.update(sound, DISPLAY=display)
        with (logs / f"{name}.out").open("w") as output:
            # The program starts no process. Without a session bus, libdbus forks one to launch
            # a bus; that copy lacks the other threads, so what only their stacks held would
            # look lost in it.
            process = subprocess.Popen(memcheck(name, logs, "--child-silent-after-fork=yes") + [str(program)],
                                       cwd="/", env=environment,
                                       stdout=output, stderr=subprocess.STDOUT)
            try:
                window = wait_for_window(environment, "文本转语音", 300)
                if not window:
                    problems.append("no main window")
                else:
                    # "试听", then "生成文件" into memcheck.wav beside the program, then Esc.
                    xdotool(environment, "type", "--delay", "120", "Hello world, this is a test.")
                    xdotool(environment, "key", "--delay", "200", "Tab", "space", "Tab", "space")
                    if not wait_for_window(environment, "(另存为|Save As)", 300):
                        problems.append("no save dialog")
                    else:
                        xdotool(environment, "key", "--delay", "200", "ctrl+a")
                        xdotool(environment, "type", "--delay", "120", "memcheck")
                        xdotool(environment, "key", "Return")
                    xdotool(environment, "windowfocus", "--sync", window)
                    xdotool(environment, "key", "Escape")
                code = process.wait(300)
            except subprocess.TimeoutExpired:
                process.send_signal(signal.SIGTERM)
                code = "timeout"
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
        wav = Path(folder) / "memcheck.wav"
        if not wav.exists() or wav.stat().st_size <= 44:
            problems.append("no speech in memcheck.wav")
    if problems:
        print(f"{name}: {', '.join(problems)}", flush=True)
    return summarise(name, code, time.monotonic() - started, logs) and not problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("tests", nargs="+", help='names of registered tests, or "program"')
    arguments = parser.parse_args()

    logs = arguments.build.resolve() / "memcheck"
    logs.mkdir(exist_ok=True)
    known = {name: (command, properties) for name, command, properties in registered_tests(arguments.build)}
    unknown = [name for name in arguments.tests if name not in known and name != "program"]
    if unknown:
        sys.exit(f"not registered: {' '.join(unknown)}")

    def run(name):
        if name == "program":
            return run_program(arguments.build.resolve(), logs)
        return run_test(name, *known[name], logs)

    started = time.monotonic()
    failed = [name for name in arguments.tests if not run(name)]
    print(f"{len(arguments.tests) - len(failed)} of {len(arguments.tests)} clean in "
          f"{time.monotonic() - started:.0f} s; reports in {logs}/", flush=True)
    if failed:
        sys.exit(f"memcheck failed: {' '.join(failed)}")


if __name__ == "__main__":
    main()
