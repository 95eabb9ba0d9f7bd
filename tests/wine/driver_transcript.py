"""Runs veziv-driver.exe under Wine and reads its transcript.

For end-to-end tests:

    from driver_transcript import run_driver
    t = run_driver(driver_exe, "/path/setup.exe", '/s d="C:\\X"', ["wait-exit"])
    assert t.boxes == [Box("information", "Installation of program: Veziv_AR", "...")]
    assert t.exit == 0

Paths of the host are handed to Wine through drive Z:. Uses $WINEPREFIX and
$DISPLAY as they are; without a display the run goes through xvfb-run.
"""

import os
import subprocess
import tempfile
from dataclasses import dataclass, field
from typing import List, Optional, Sequence, Tuple


@dataclass(frozen=True)
class Box:
    icon: str
    title: str
    text: str


@dataclass
class Transcript:
    lines: List[Tuple[str, ...]] = field(default_factory=list)
    driver_status: int = 0
    stderr: str = ""

    @property
    def boxes(self) -> List[Box]:
        return [Box(*line[1:4]) for line in self.lines if line[0] == "box"]

    @property
    def exit(self) -> Optional[int]:
        """The program's exit status, None when it did not end by itself."""
        for line in self.lines:
            if line[0] == "exit":
                return int(line[1])
        return None

    @property
    def timed_out(self) -> bool:
        return any(line[0] == "timeout" for line in self.lines)

    @property
    def errors(self) -> List[str]:
        return [line[1] for line in self.lines if line[0] == "error"]

    def values(self, kind: str) -> List[Tuple[str, ...]]:
        """The fields after `kind` of every line of that kind."""
        return [line[1:] for line in self.lines if line[0] == kind]

    def caption(self, target: str) -> Optional[str]:
        found = [v[1] for v in self.values("caption") if v[0] == target]
        return found[-1] if found else None

    def visible(self, target: str) -> Optional[bool]:
        found = [v[1] == "1" for v in self.values("visible") if v[0] == target]
        return found[-1] if found else None


def unescape(text: str) -> str:
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append({"r": "\r", "n": "\n", "t": "\t", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def parse(output: str) -> List[Tuple[str, ...]]:
    return [tuple(unescape(f) for f in line.split("\t")) for line in output.splitlines() if line]


def windows_path(path: str) -> str:
    """A host path as Wine's drive Z: shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_driver(driver: str, program: str, arguments: Optional[str] = None,
               commands: Sequence[str] = (), timeout: float = 60, cwd: Optional[str] = None,
               env: Optional[dict] = None) -> Transcript:
    """Starts `program` (a host path) with the argument text `arguments` under
    the driver and runs `commands` (default: wait-exit)."""
    argv = [windows_path(driver), "--timeout", str(timeout)]
    for command in commands:
        argv += ["-c", command]
    argv.append(windows_path(program))
    if arguments is not None:
        argv.append(arguments)
    environment = dict(os.environ if env is None else env)
    environment.setdefault("WINEDEBUG", "-all")
    wine = ["wine"] if environment.get("DISPLAY") else ["xvfb-run", "-a", "wine"]
    # Files, not pipes: a program that the run started and left running
    # (an installed program) inherits the standard handles and would keep a
    # pipe open long after the driver ended.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run(wine + argv, cwd=cwd, env=environment, stdout=out, stderr=err,
                              timeout=timeout + 120)
        out.seek(0)
        err.seek(0)
        return Transcript(parse(out.read().decode("utf-8")), done.returncode,
                          err.read().decode("utf-8", "replace"))
