#!/usr/bin/env python3
"""What veziv-pack refuses, and how it says so. Every refusal of build gets
exactly one line on standard error, starting "veziv-pack build:", naming the
path the user gave and what is wrong with it; exit 1; no OUT (an OUT that
existed before stays as it was) and no temporary file beside it. Wrong calls
get one line and exit 2. list, verify and extract say in one line what they
cannot read or write. Large inputs are sparse files, so the cases run in
seconds."""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

from made_pe import CERTIFICATE_DIRECTORY, MARKER, made_pe

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what, file=sys.stderr)


def sparse(path, size, head=b""):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(head)
        f.truncate(size)
        f.seek(size - 1)
        f.write(b"\1")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def pe(machine=0x14C, characteristics=0x0102, magic=0x10B, marker=True, size=2048,
       certificate_table=(0, 0)):
    """A made Windows executable of `size` bytes, zeros but for its headers
    (made_pe.py) and, unless `marker` is false, the marker at 0x400."""
    return made_pe(bytes(size), machine, characteristics, magic, 0x400 if marker else None,
                   certificate_table)


def stderr_lines(text):
    """The lines a terminal shows: a progress line erased by carriage
    returns leaves only what follows the last of them."""
    return [line.split("\r")[-1] for line in text.split("\n") if line.split("\r")[-1].strip()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack", required=True)
    parser.add_argument("--stub", required=True, help="the native build of the installer")
    args = parser.parse_args()
    pack = args.pack
    work = tempfile.mkdtemp(prefix="veziv-pack-refusals-")
    stub = os.path.join(work, "stub.exe")
    write(stub, pe())

    def run(cmd, env=None):
        # Bytes, decoded here: text mode would turn the carriage returns
        # that erase a progress line into line breaks.
        r = subprocess.run([pack, *cmd], capture_output=True, env=env, cwd=work)
        r.stdout = r.stdout.decode("utf-8", "replace")
        r.stderr = r.stderr.decode("utf-8", "replace")
        return r

    def one_line(name, r, code, command, expected):
        lines = stderr_lines(r.stderr)
        check(r.returncode == code, f"{name}: exit {r.returncode}, expected {code} ({lines})")
        check(len(lines) == 1, f"{name}: {len(lines)} lines on standard error: {lines}")
        check(all(line.startswith(f"veziv-pack {command}:") for line in lines),
              f"{name}: line does not start with 'veziv-pack {command}:': {lines}")
        for text in expected:
            check(any(text in line for line in lines), f"{name}: '{text}' missing from {lines}")
        check("std::" not in r.stderr and "filesystem error" not in r.stderr,
              f"{name}: library text reached the user: {lines}")

    def case(name, setup, expected, stub_path=None, extra=(), out_name=None):
        """A refused build. `setup` fills src; OUT is out/setup.exe unless
        `out_name` (relative to the case's folder) says otherwise."""
        base = os.path.join(work, name)
        src = os.path.join(base, "src")
        os.makedirs(src)
        out_dir = os.path.join(base, "out")
        os.makedirs(out_dir)
        out = os.path.join(out_dir, "setup.exe")
        write(out, b"old installer")
        setup(src)
        target = os.path.join(base, out_name) if out_name else out
        before = snapshot(base)
        r = run(["build", "--stub", stub_path or stub, "--from", src, "-o", target, *extra])
        one_line(name, r, 1, "build", expected)
        after = snapshot(base)
        check(after == before, f"{name}: files changed or left: "
              f"{sorted(set(after) ^ set(before)) or 'contents'}")

    def snapshot(root):
        """Every file's contents, every link's target."""
        seen = {}
        for folder, dirs, files in os.walk(root):
            for f in files + dirs:
                p = os.path.join(folder, f)
                if os.path.islink(p):
                    seen[p] = os.readlink(p)
                elif os.path.isfile(p):
                    seen[p] = open(p, "rb").read()
        return seen

    one_file = lambda s: write(os.path.join(s, "f.txt"), b"x")

    # --- the stub: an installer program of ours, and nothing else --------
    case("stub-text", one_file, ["--stub /etc/passwd", "not an installer program"],
         stub_path="/etc/passwd")
    case("stub-folder", one_file, ["is a folder"], stub_path=work)
    case("stub-missing", one_file, ["nothing.exe", "No such file or directory"],
         stub_path=os.path.join(work, "nothing.exe"))
    for name, made, text in [("stub-pe64", pe(machine=0x8664, magic=0x20B), "not a 32-bit"),
                             ("stub-dll", pe(characteristics=0x2102), "DLL"),
                             ("stub-foreign", pe(marker=False), "not an installer stub")]:
        path = os.path.join(work, name + ".exe")
        write(path, made)
        case(name, one_file, [text], stub_path=path)
    # Signed before packing: the payload would break the signature.
    signed_stub = os.path.join(work, "signed-stub.exe")
    write(signed_stub, pe(size=3000, certificate_table=(2048, 952)))
    case("stub-signed", one_file, ["carries a signature", "952 bytes", "sign the installer "
                                   "afterwards", "--sign"], stub_path=signed_stub)
    marked = os.path.join(work, "marked-stub.exe")
    write(marked, pe(size=16000) + MARKER.encode() + bytes(100))
    case("stub-marker", one_file, ["marker", "16000", "15000"], stub_path=marked)
    big_stub = os.path.join(work, "big-stub.exe")
    sparse(big_stub, 31457000, pe())
    case("installer", lambda s: write(os.path.join(s, "f.bin"), random.Random(4).randbytes(2000)),
         ["installer would be", "31457280", "'f.bin' 2000 bytes"], stub_path=big_stub)

    # --- the output: never the stub, a source, or inside --from -----------
    case("out-is-source", lambda s: write(os.path.join(s, "a.txt"), b"source"),
         ["src/a.txt", "inside --from"], out_name="src/a.txt")
    case("out-inside-from", one_file, ["inside --from"], out_name="src/sub/new.exe")
    case("out-is-stub", one_file, ["same file as --stub"], stub_path=os.path.join(
        work, "out-is-stub", "out", "setup.exe"))
    case("out-is-folder", one_file, ["is a folder"], out_name="out")

    def linked_source(s):
        write(os.path.join(s, "real.txt"), b"source")
        os.symlink(os.path.join(s, "real.txt"), os.path.join(s, "..", "link.exe"))
    case("out-links-to-source", linked_source, ["link.exe", "inside --from"],
         out_name="link.exe")

    def outside_source(s):
        write(os.path.join(s, "..", "elsewhere", "data.bin"), b"kept")
        os.symlink(os.path.join(s, "..", "elsewhere"), os.path.join(s, "linked"))
    case("out-is-linked-source", outside_source, ["is the source file", "linked/data.bin"],
         out_name="elsewhere/data.bin")

    # --- names Windows cannot hold, or holds as one -----------------------
    case("case-files", lambda s: (write(os.path.join(s, "A.txt"), b"1"),
                                  write(os.path.join(s, "a.txt"), b"2")),
         ["'A.txt' and 'a.txt'", "letter case"])
    case("case-folders", lambda s: (write(os.path.join(s, "Data", "x"), b"1"),
                                    write(os.path.join(s, "data", "y"), b"2")),
         ["'Data' and 'data'", "letter case"])
    case("case-cyrillic", lambda s: (write(os.path.join(s, "Файл.txt"), b"1"),
                                     write(os.path.join(s, "файл.txt"), b"2")),
         ["letter case"], extra=["--codepage", "1251"])
    case("case-file-folder", lambda s: (write(os.path.join(s, "Setup"), b"1"),
                                        write(os.path.join(s, "setup", "x"), b"2")),
         ["letter case"])
    for label, name, text in [("trailing-dot", "dir./f.txt", "ending in a dot"),
                              ("trailing-blank", "f.txt ", "ending in a blank"),
                              ("device-con", "CON", "device name"),
                              ("device-nul-ext", "sub/nul.txt", "device name"),
                              ("device-com1", "com1.log", "device name"),
                              ("device-lpt1", "LPT1", "device name"),
                              ("device-blank", "aux .txt", "device name"),
                              ("device-conout", "conout$.log", "device name"),
                              ("control", "a\x01b", "control character"),
                              ("leading-blank", " lead.txt", "begins with a blank")]:
        case(label, lambda s, n=name: write(os.path.join(s, n), b"x"), [text])
    for c in '<>:"|?*':
        case(f"char-{ord(c)}", lambda s, c=c: write(os.path.join(s, f"a{c}b.txt"), b"x"),
             [f"'{c}'", "cannot hold"])
    long_name = "/".join(["d" * 100, "e" * 100, "f" * 60])  # 262 bytes with backslashes
    case("long-name", lambda s: write(os.path.join(s, long_name), b"x"),
         ["262 bytes", "limit is 256"])
    case("code-page", lambda s: write(os.path.join(s, "日本.txt"), b"x"),
         ["not representable", "1252"])
    case("code-page-1251", lambda s: write(os.path.join(s, "café.txt"), b"x"),
         ["not representable", "1251"], extra=["--codepage", "1251"])

    # --- links, empty files -----------------------------------------------
    def loop(s):
        write(os.path.join(s, "sub", "f.txt"), b"x")
        os.symlink("..", os.path.join(s, "sub", "up"))
    case("link-loop", loop, ["sub/up", "link loop"])
    case("link-broken", lambda s: (one_file(s), os.symlink("gone", os.path.join(s, "dangling"))),
         ["dangling", "leads nowhere"])
    # A folder that cannot be listed: made so, or, for root, one the kernel
    # keeps from root too (where this machine has one).
    unreadable = None
    if os.geteuid() != 0:
        unreadable = os.path.join(work, "unreadable")
        os.makedirs(unreadable)
        os.chmod(unreadable, 0)
    else:
        try:
            os.listdir("/proc/1/map_files")
        except PermissionError:
            unreadable = "/proc/1/map_files"
        except OSError:
            pass
    if unreadable:
        case("unreadable-folder",
             lambda s: (one_file(s), os.symlink(unreadable, os.path.join(s, "locked"))),
             ["src/locked", "cannot list the folder", "Permission denied"])
    else:
        print("refusals: no unreadable folder on this machine; that case is left out")
    case("empty-file", lambda s: (write(os.path.join(s, "ok.txt"), b"x"),
                                  write(os.path.join(s, "sub", "empty.txt"), b"")),
         ["sub/empty.txt", "empty file", "--skip-empty"])

    # --- sizes --------------------------------------------------------------
    case("single-file", lambda s: sparse(os.path.join(s, "huge.bin"), 31457282),
         ["31457282", "31457281"])
    case("file-set", lambda s: (sparse(os.path.join(s, "a.bin"), 8400000),
                                sparse(os.path.join(s, "b.bin"), 8390000),
                                write(os.path.join(s, "c.txt"), b"small")),
         ["src: the file set would be 1679", "16777215", "largest: 'a.bin' 8400000 bytes, 'b.bin' 8390000 bytes"])
    noise = random.Random(3).randbytes(8500000)
    case("compressed", lambda s: write(os.path.join(s, "noise.bin"), noise),
         ["compressed", "8388607", "'noise.bin' 8500000 bytes"])
    case("no-files", lambda s: os.makedirs(os.path.join(s, "only-folder")), ["no file"])

    # --- signing: what fails leaves neither OUT nor a temporary file ------
    keys = os.path.join(work, "keys")
    os.makedirs(keys)
    cert, key, p12 = (os.path.join(keys, n) for n in ("cert.pem", "key.pem", "signer.p12"))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=Veziv test", "-keyout", key, "-out", cert],
                   check=True, capture_output=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", p12,
                    "-passout", "pass:right"], check=True, capture_output=True)
    wrong = os.path.join(keys, "wrong-password")
    write(wrong, b"wrong")
    with_pem = ["--sign", "--cert", cert, "--key", key]
    sign_then = ('osslsigncode sign -certs "%s" -key "%s" -in "$VEZIV_INSTALLER" '
                 '-out "$VEZIV_INSTALLER.s" >/dev/null && mv "$VEZIV_INSTALLER.s" '
                 '"$VEZIV_INSTALLER"' % (cert, key))
    near_limit = os.path.join(work, "near-limit-stub.exe")
    sparse(near_limit, 31457280 - 1000, pe())
    for name, extra, expected, stub_path in [
            ("sign-wrong-password", ["--sign", "--pkcs12", p12, "--password-file", wrong],
             ["signing failed", "Wrong password"], None),
            ("sign-timestamp-unreachable", with_pem + ["--timestamp", "http://127.0.0.1:9/"],
             ["signing failed", "127.0.0.1:9"], None),
            ("sign-native-stub", with_pem, ["native build", "only a Windows installer"],
             args.stub),
            ("sign-over-the-limit", with_pem,
             ["the signed installer is", "31457280, certificate table included"], near_limit),
            ("finalize-fails", ["--finalize", "exit 3"], ["--finalize", "exit status 3"], None),
            ("finalize-signs-nothing", ["--finalize", "true"],
             ["--finalize", "carries no signature"], None),
            ("finalize-appends-after-signing",
             ["--finalize", sign_then + ' && printf tail >> "$VEZIV_INSTALLER"'],
             ["--finalize", "4 bytes follow the certificate table", "outside the signature"],
             None)]:
        case(name, one_file, expected, stub_path=stub_path, extra=extra)

    # --- accepted with a warning each: empty folders, skipped empty files --
    src = os.path.join(work, "warn", "src")
    write(os.path.join(src, "f.txt"), b"kept")
    write(os.path.join(src, "zero.txt"), b"")
    os.makedirs(os.path.join(src, "hollow"))
    out = os.path.join(work, "warn", "setup.exe")
    r = run(["build", "--stub", stub, "--from", src, "-o", out, "--skip-empty"])
    lines = stderr_lines(r.stderr)
    check(r.returncode == 0 and os.path.exists(out), f"warnings: build failed: {lines}")
    check(len(lines) == 2 and any("hollow" in l and "empty folder" in l for l in lines)
          and any("zero.txt" in l and "--skip-empty" in l for l in lines),
          f"warnings: expected one line per empty folder and skipped file: {lines}")
    check("%" in r.stdout, f"build prints no compression ratio: {r.stdout}")

    # A marker before 15000 is never seen by the reader: accepted.
    early = os.path.join(work, "early-stub.exe")
    write(early, pe() + MARKER.encode() + bytes(20000))
    r = run(["build", "--stub", early, "--from", src, "-o", out, "--skip-empty"])
    check(r.returncode == 0, f"early marker refused: {r.stderr.strip()}")
    # The native build of the installer is a stub as well.
    r = run(["build", "--stub", args.stub, "--from", src, "-o", out, "--skip-empty"])
    check(r.returncode == 0, f"native stub refused: {r.stderr.strip()}")

    # --- wrong calls: exit 2, one line, nothing written --------------------
    for name, cmd, command, text in [
            ("no-stub", ["build", "--from", src, "-o", out + "2"], "build", "missing --stub"),
            ("codepage-866", ["build", "--stub", stub, "--from", src, "-o", out + "3",
                              "--codepage", "866"], "build", "866"),
            ("codepage-junk", ["build", "--stub", stub, "--from", src, "-o", out + "3",
                               "--codepage", "1251junk"], "build", "1251junk"),
            ("level-13", ["build", "--stub", stub, "--from", src, "-o", out + "3",
                          "--level", "13"], "build", "--level 13"),
            ("level-junk", ["build", "--stub", stub, "--from", src, "-o", out + "3",
                            "--level", "9x"], "build", "--level 9x"),
            ("no-value", ["build", "--stub", stub, "--from", src, "-o"], "build", "-o needs"),
            ("unknown-option", ["build", "--fast"], "build", "--fast"),
            ("sign-without-key", ["build", "--stub", stub, "--from", src, "-o", out + "3",
                                  "--sign"], "build", "--sign needs --pkcs12 FILE"),
            ("sign-both-keys", ["build", "--stub", stub, "--from", src, "-o", out + "3",
                                "--sign", "--pkcs12", "a.p12", "--cert", "c", "--key", "k"],
             "build", "not both"),
            ("signing-option-alone", ["build", "--stub", stub, "--from", src, "-o", out + "3",
                                      "--pkcs12", "a.p12"], "build", "need --sign"),
            ("sign-and-finalize", ["build", "--stub", stub, "--from", src, "-o", out + "3",
                                   "--sign", "--pkcs12", "a.p12", "--finalize", "true"],
             "build", "not both"),
            ("password-on-command-line", ["build", "--stub", stub, "--from", src, "-o",
                                          out + "3", "--sign", "--pkcs12", "a.p12",
                                          "--password", "secret"],
             "build", "never taken on the command line"),
            ("password-env-unset", ["build", "--stub", stub, "--from", src, "-o", out + "3",
                                    "--sign", "--pkcs12", "a.p12", "--password-env",
                                    "VEZIV_NO_SUCH_VARIABLE"], "build", "VEZIV_NO_SUCH_VARIABLE"),
            ("list-nothing", ["list"], "list", "missing INSTALLER"),
            ("verify-two", ["verify", "a", "b"], "verify", "too many"),
            ("extract-one", ["extract", out], "extract", "missing INSTALLER DIR")]:
        one_line(name, run(cmd), 2, command, [text])
    check(not os.path.exists(out + "2") and not os.path.exists(out + "3"), "wrong call wrote")
    r = run(["frobnicate"])
    check(r.returncode == 2 and stderr_lines(r.stderr) == [
        "veziv-pack: unknown command 'frobnicate' (see 'veziv-pack --help')"],
        f"unknown command: {r.stderr}")
    r = run([])
    check(r.returncode == 2 and len(stderr_lines(r.stderr)) == 1, f"no command: {r.stderr}")
    r = run(["--version"])
    check(r.returncode == 0 and r.stdout.startswith("veziv-pack "), f"--version: {r.stdout}")
    for command in ("build", "list", "verify", "extract"):
        r = run([command, "--help"])
        check(r.returncode == 0 and "usage: veziv-pack " + command in r.stdout,
              f"{command} --help")
    for command in ("build", "extract"):
        text = run([command, "--help"]).stdout
        for limit in (["31457281", "16777215", "8388607", "256", "1251"] if command == "build"
                      else ["259", "VEZIV_CODEPAGE", "1251"]):
            check(limit in text, f"{command} --help does not tell '{limit}'")

    # --- reading installers back --------------------------------------------
    missing = os.path.join(work, "missing.exe")
    for command in ("list", "verify"):
        one_line(f"{command}-missing", run([command, missing]), 1, command,
                 ["missing.exe", "No such file or directory"])
        one_line(f"{command}-folder", run([command, work]), 1, command, ["is a folder"])
        one_line(f"{command}-no-payload", run([command, stub]), 1, command, ["no payload"])
    # A signed installer whose certificate table leaves part of the file out
    # of the signature is damaged; the sound one is reported signed.
    signed = os.path.join(work, "signed.exe")
    r = run(["build", "--stub", stub, "--from", src, "-o", signed, "--skip-empty", *with_pem])
    check(r.returncode == 0, f"signed build failed: {r.stderr}")
    good = open(signed, "rb").read()
    directory = CERTIFICATE_DIRECTORY
    offset, size = struct.unpack_from("<II", good, directory)
    check(offset + size == len(good), f"signed: the table does not end the file: {offset} {size}")
    for command in ("list", "verify"):
        r = run([command, signed])
        check(r.returncode == 0 and r.stdout.splitlines()[-1].startswith(
            f"signed: a certificate table of {size} bytes at offset {offset}"),
            f"{command} signed: {r.stdout} {r.stderr}")
    write(os.path.join(work, "signature-stub.exe"), pe())
    subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-in",
                    os.path.join(work, "signature-stub.exe"), "-out",
                    os.path.join(work, "signed-first.exe")], check=True, capture_output=True)
    signed_first = open(os.path.join(work, "signed-first.exe"), "rb").read()
    moved = bytearray(good[:offset] + bytes(8) + good[offset:])
    struct.pack_into("<I", moved, directory, offset + 8)
    revision = bytearray(good)
    struct.pack_into("<H", revision, offset + 4, 0x0100)  # WIN_CERT_REVISION_1_0
    for name, data, text in [
            ("appended", good + b"tail", "4 bytes follow the certificate table"),
            ("truncated", good[:-8], "runs past the end of the file"),
            ("gap", bytes(moved), "does not follow the trailer"),
            ("not-authenticode", bytes(revision), "holds no Authenticode signature entry"),
            # Signed, then packed: what the wrong order gives.
            ("signed-then-packed", signed_first + good[len(signed_first):offset],
             "lies before the payload's end")]:
        path = os.path.join(work, f"signature-{name}.exe")
        write(path, data)
        for command in ("list", "verify"):
            one_line(f"{command}-signature-{name}", run([command, path]), 1, command,
                     ["damaged", "certificate table", text])
    r = run(["extract", missing, os.path.join(work, "never")])
    one_line("extract-missing", r, 1, "extract", ["missing.exe", "No such file or directory"])
    check("damaged" not in r.stderr and not os.path.exists(os.path.join(work, "never")),
          f"extract-missing: blames the installer or made the folder: {r.stderr}")
    damaged = os.path.join(work, "damaged.exe")
    data = bytearray(open(out, "rb").read())
    data[-30] ^= 0x55
    write(damaged, bytes(data))
    one_line("extract-damaged", run(["extract", damaged, os.path.join(work, "dmg")]), 1,
             "extract", ["Archive incorrect or damaged!"])
    check(not os.listdir(os.path.join(work, "dmg")) if os.path.exists(os.path.join(work, "dmg"))
          else True, "extract-damaged: wrote files")

    # --- extract into a place it cannot write to: said once, with the reason
    a_file = os.path.join(work, "a-file")
    write(a_file, b"mine")
    one_line("extract-into-file", run(["extract", out, a_file]), 1, "extract",
             [a_file, "not a folder"])
    check(open(a_file, "rb").read() == b"mine", "extract-into-file: the file was touched")
    one_line("extract-below-file", run(["extract", out, os.path.join(a_file, "sub")]), 1,
             "extract", ["cannot create the folder", "Not a directory"])
    if os.geteuid() == 0:
        locked = "/sys"  # refused even to root
    else:
        locked = os.path.join(work, "locked")
        os.makedirs(locked)
        os.chmod(locked, 0o555)
    one_line("extract-read-only", run(["extract", out, locked]), 1, "extract",
             [locked, "cannot write there", "Permission denied"])
    prefix = os.path.join(work, "prefix")
    os.makedirs(os.path.join(prefix, "dosdevices"))
    one_line("extract-no-drive", run(["extract", out, "Q:\\Apps\\Veziv"],
                                     dict(os.environ, WINEPREFIX=prefix)), 1, "extract",
             ["Q:\\Apps\\Veziv", "drive does not exist"])
    deep = os.path.join(work, "x" * 200, "y" * 60)
    one_line("extract-long-path", run(["extract", out, deep]), 1, "extract",
             ["characters", "at most 259"])

    # The probe of whether a target can be written to replaces nothing.
    mine = os.path.join(work, "target", ".veziv-pack-write-test-0")
    write(mine, b"the user's own")
    r = run(["extract", out, os.path.join(work, "target")])
    check(r.returncode == 0 and open(mine, "rb").read() == b"the user's own"
          and sorted(os.listdir(os.path.join(work, "target"))) == [
              ".veziv-pack-write-test-0", "f.txt"],
          f"extract into a folder holding a file named like the probe: {r.stderr} "
          f"{os.listdir(os.path.join(work, 'target'))}")

    shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        print(f"refusals: {len(FAILURES)} failed", file=sys.stderr)
        return 1
    print("refusals: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
