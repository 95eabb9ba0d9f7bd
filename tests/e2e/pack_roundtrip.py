#!/usr/bin/env python3
"""Round trips through veziv-pack: random folder trees are packed, listed,
verified and extracted, and the extracted tree must equal the source: names,
contents, last-write times, read-only and the DOS attribute word. Also: the
same inputs give byte-identical installers, --keep and --no-times do what
they say, Cyrillic names survive code page 1251, a damaged installer is
refused, and signed installers (a throwaway certificate) verify and read
back as the unsigned ones."""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from made_pe import made_pe

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what, file=sys.stderr)


def run(cmd, env=None):
    return subprocess.run(cmd, capture_output=True, text=True, env=env)


def made_stub(rng, size):
    """A made Windows executable (made_pe.py) over random bytes without the
    marker's own bytes, the marker at 0x200."""
    return made_pe(rng.randbytes(size).replace(b"XX", b"xx"), marker_at=0x200)


def records(listing):
    """The record lines of list's output: all but its closing line, which
    says whether the installer is signed."""
    lines = listing.splitlines()
    check(lines and lines[-1].split(":")[0] in ("signed", "unsigned"),
          f"list does not end with a signature line: {lines[-1:]}")
    return lines[:-1]


def make_tree(root, rng, names):
    """Random nested files; returns {relative posix path: attributes}."""
    made = {}
    for i in range(rng.randint(8, 25)):
        depth = rng.randint(0, 3)
        parts = [rng.choice(names) + str(rng.randint(0, 3)) for _ in range(depth)]
        name = rng.choice(names) + f" {i}.dat"
        rel = "/".join(parts + [name])
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        size = rng.choice([1, 2, 255, 256, 1000, rng.randint(1, 300000)])
        if rng.random() < 0.5:
            data = rng.randbytes(size)
        else:
            data = (b"veziv " * (size // 6 + 1))[:size]
        with open(path, "wb") as f:
            f.write(data)
        # Times in whole 100 ns ticks, as a FILETIME holds them.
        t = rng.randint(1_000_000_000, 1_900_000_000) * 10**9 + rng.randint(0, 10**7 - 1) * 100
        os.utime(path, ns=(t, t))
        made[rel] = None
        roll = rng.random()
        if roll < 0.2:
            os.chmod(path, 0o444)
        elif roll < 0.4:
            os.setxattr(path, "user.DOSATTRIB", b"0x22")  # hidden + archive
    return made


def snapshot(root):
    """{relative path: (bytes, mtime_ns, writable, DOSATTRIB or None)}"""
    out = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            st = os.stat(path)
            try:
                attr = os.getxattr(path, "user.DOSATTRIB").decode().strip("\0")
            except OSError:
                attr = None
            with open(path, "rb") as f:
                out[rel] = (f.read(), st.st_mtime_ns, bool(st.st_mode & 0o200), attr)
    return out


def attr_word(entry):
    value = entry[3]
    return int(value, 16) if value else None


def roundtrip(pack, stub, work, seed, names, codepage, env):
    rng = random.Random(seed)
    src = os.path.join(work, f"src{seed}")
    os.makedirs(src)
    make_tree(src, rng, names)
    out = os.path.join(work, f"setup{seed}.exe")
    options = ["--codepage", str(codepage)] if codepage else []
    r = run([pack, "build", "--stub", stub, "--from", src, "-o", out] + options, env)
    check(r.returncode == 0, f"seed {seed}: build failed: {r.stderr.strip()}")
    if r.returncode != 0:
        return
    check(run([pack, "verify", out], env).returncode == 0, f"seed {seed}: verify failed")
    listing = run([pack, "list", out], env)
    check(listing.returncode == 0, f"seed {seed}: list failed")
    before = snapshot(src)
    check(len(records(listing.stdout)) == len(before), f"seed {seed}: list shows wrong count")

    dst = os.path.join(work, f"dst{seed}")
    r = run([pack, "extract", out, dst], env)
    check(r.returncode == 0, f"seed {seed}: extract failed: {r.stderr.strip()}")
    check(len(r.stdout.splitlines()) == len(before), f"seed {seed}: extract printed wrong count")
    after = snapshot(dst)
    check(sorted(after) == sorted(before),
          f"seed {seed}: names differ: {sorted(set(before) ^ set(after))[:5]}")
    for rel, entry in before.items():
        got = after.get(rel)
        if got is None:
            continue
        check(got[0] == entry[0], f"seed {seed}: contents of {rel}")
        check(got[1] == entry[1], f"seed {seed}: time of {rel}: {got[1]} != {entry[1]}")
        check(got[2] == entry[2], f"seed {seed}: read-only of {rel}")
        if entry[3] is not None:
            check(attr_word(got) == attr_word(entry), f"seed {seed}: attributes of {rel}")

    # Identical inputs, identical installers.
    again = os.path.join(work, f"again{seed}.exe")
    r = run([pack, "build", "--stub", stub, "--from", src, "-o", again] + options, env)
    check(r.returncode == 0, f"seed {seed}: second build failed")
    with open(out, "rb") as a, open(again, "rb") as b:
        check(a.read() == b.read(), f"seed {seed}: second build differs")


def keep_and_times(pack, stub, work):
    src = os.path.join(work, "keep-src")
    os.makedirs(os.path.join(src, "Config"))
    for rel, text in [("app.exe", "program"), ("Config/user.INI", "mine"), ("readme.txt", "r")]:
        with open(os.path.join(src, rel), "w") as f:
            f.write(text)
    out = os.path.join(work, "keep.exe")
    r = run([pack, "build", "--stub", stub, "--from", src, "-o", out, "--keep", "config/*.ini",
             "--no-times"])
    check(r.returncode == 0, f"keep: build failed: {r.stderr.strip()}")
    lines = records(run([pack, "list", out]).stdout)
    flags = {line.split()[-1]: line.split()[1] for line in lines}
    check(flags.get("Config\\user.INI") == "0", f"keep: pattern did not clear the flag: {lines}")
    check(flags.get("app.exe") == "1", "keep: flag of an unmatched file")
    check(all(line.split()[3] == "0" for line in lines), f"keep: --no-times stored a time: {lines}")

    dst = os.path.join(work, "keep-dst")
    os.makedirs(os.path.join(dst, "Config"))
    for rel in ["Config/user.INI", "app.exe"]:
        with open(os.path.join(dst, rel), "w") as f:
            f.write("installed before")
    start = time.time()
    r = run([pack, "extract", out, dst])
    check(r.returncode == 0, "keep: extract failed")
    with open(os.path.join(dst, "Config/user.INI")) as f:
        check(f.read() == "installed before", "keep: a kept file was replaced")
    with open(os.path.join(dst, "app.exe")) as f:
        check(f.read() == "program", "keep: a replaceable file was kept")
    check(os.stat(os.path.join(dst, "readme.txt")).st_mtime >= start - 2,
          "no-times: the file did not take the time of its writing")
    # Everything there and nothing replaceable: nothing written, refused.
    only_kept = os.path.join(work, "only-kept.exe")
    run([pack, "build", "--stub", stub, "--from", src, "-o", only_kept, "--keep", "*"])
    r = run([pack, "extract", only_kept, dst])
    check(r.returncode != 0 and "Archive incorrect or damaged!" in r.stderr,
          "extract of nothing new was not refused")


def damaged(pack, stub, work):
    src = os.path.join(work, "dmg-src")
    os.makedirs(src)
    with open(os.path.join(src, "f.bin"), "wb") as f:
        f.write(random.Random(7).randbytes(50000))
    out = os.path.join(work, "dmg.exe")
    check(run([pack, "build", "--stub", stub, "--from", src, "-o", out]).returncode == 0,
          "damaged: build failed")
    data = bytearray(open(out, "rb").read())
    data[len(data) - 2000] ^= 0x55
    bad = os.path.join(work, "bad.exe")
    open(bad, "wb").write(bytes(data))
    r = run([pack, "verify", bad])
    check(r.returncode != 0 and r.stderr.strip(), "damaged: verify accepted a damaged installer")
    r = run([pack, "extract", bad, os.path.join(work, "dmg-dst")])
    check(r.returncode != 0 and "Archive incorrect or damaged!" in r.stderr,
          "damaged: extract did not refuse")
    check(not os.path.exists(os.path.join(work, "dmg-dst", "f.bin")), "damaged: a file was written")
    # A one-byte file: the member is padded to the 256 bytes the reader needs.
    tiny_src = os.path.join(work, "tiny")
    os.makedirs(tiny_src)
    open(os.path.join(tiny_src, "x"), "wb").write(b"!")
    tiny = os.path.join(work, "tiny.exe")
    check(run([pack, "build", "--stub", stub, "--from", tiny_src, "-o", tiny]).returncode == 0
          and run([pack, "verify", tiny]).returncode == 0, "tiny set: not packed or not readable")
    # Members just below the 256 bytes the reader unscrambles get the least
    # padding a field holds; 255 bytes once wrapped the padding's size around.
    for size in range(195, 215):
        near_src = os.path.join(work, "near-%d" % size)
        os.makedirs(near_src)
        open(os.path.join(near_src, "r.bin"), "wb").write(random.Random(size).randbytes(size))
        near = os.path.join(work, "near-%d.exe" % size)
        r = run([pack, "build", "--stub", stub, "--from", near_src, "-o", near])
        check(r.returncode == 0 and run([pack, "verify", near]).returncode == 0,
              "a %d-byte random file: %s" % (size, r.stderr.strip()))


def trailer_runs(pack, stub, work):
    """Incompressible files holding runs of 0x1E (and 0xD9, which scrambles to
    0x1E, at the very start of the set): a compressor stores them raw, where
    the reader would cut the member short, whatever its settings. Cut apart
    at each run, the set keeps the level asked for."""
    rng = random.Random(9)
    src = os.path.join(work, "runs-src")
    os.makedirs(src)
    noise = bytearray(rng.randbytes(1_000_000))
    for p in range(1000, len(noise) - 10, 7919):
        noise[p:p + 4] = b"\x1e" * 4
    noise[150000:150010] = b"\x1e" * 10
    open(os.path.join(src, "noise.bin"), "wb").write(bytes(noise))
    open(os.path.join(src, "0head.bin"), "wb").write(b"\xd9" * 8 + rng.randbytes(100_000))
    out = os.path.join(work, "runs.exe")
    r = run([pack, "build", "--stub", stub, "--from", src, "-o", out])
    check(r.returncode == 0, f"runs: build refused: {r.stderr.strip()}")
    check("libdeflate level 9" in r.stdout, f"runs: not the default level: {r.stdout.strip()}")
    dst = os.path.join(work, "runs-dst")
    check(run([pack, "extract", out, dst]).returncode == 0, "runs: extract failed")
    contents = lambda root: {rel: entry[0] for rel, entry in snapshot(root).items()}
    check(contents(dst) == contents(src), "runs: extracted files differ")


def windows_target(pack, stub, work):
    """DIR given as a Windows path lands in the prefix's drive, as the
    installer would put it there."""
    src = os.path.join(work, "win-src")
    os.makedirs(os.path.join(src, "sub"))
    open(os.path.join(src, "sub", "f.txt"), "w").write("in the prefix")
    out = os.path.join(work, "win.exe")
    check(run([pack, "build", "--stub", stub, "--from", src, "-o", out]).returncode == 0,
          "windows target: build failed")
    prefix = os.path.join(work, "prefix")
    os.makedirs(os.path.join(prefix, "drive_c"))
    os.makedirs(os.path.join(prefix, "dosdevices"))
    os.symlink("../drive_c", os.path.join(prefix, "dosdevices", "c:"))
    r = run([pack, "extract", out, "C:\\Program Files\\Veziv_AR"],
            dict(os.environ, WINEPREFIX=prefix))
    check(r.returncode == 0, f"windows target: extract failed: {r.stderr.strip()}")
    placed = os.path.join(prefix, "drive_c", "Program Files", "Veziv_AR", "sub", "f.txt")
    check(os.path.exists(placed) and open(placed).read() == "in the prefix",
          "windows target: file not in the prefix's drive C:")


def longest_name(pack, stub, work):
    """A name of 256 bytes, the longest a record holds, packed from a source
    folder whose host path runs far past 260 characters, and installed into
    C:\\ of a prefix: 3 + 256 = 259 characters, the most Windows reaches."""
    rel = "/".join(["d" * 100, "e" * 100, "f" * 54])
    src = os.path.join(work, "longest-src")
    os.makedirs(os.path.dirname(os.path.join(src, rel)))
    with open(os.path.join(src, rel), "wb") as f:
        f.write(b"longest")
    os.setxattr(os.path.join(src, rel), "user.DOSATTRIB", b"0x22")
    out = os.path.join(work, "longest.exe")
    r = run([pack, "build", "--stub", stub, "--from", src, "-o", out])
    check(r.returncode == 0, f"longest name: build failed: {r.stderr.strip()}")
    listing = run([pack, "list", out]).stdout
    check(rel.replace("/", "\\") in listing and "0x22" in listing,
          f"longest name: not listed whole, with its attributes: {listing}")
    prefix = os.path.join(work, "longest-prefix")
    os.makedirs(os.path.join(prefix, "drive_c"))
    os.makedirs(os.path.join(prefix, "dosdevices"))
    os.symlink("../drive_c", os.path.join(prefix, "dosdevices", "c:"))
    r = run([pack, "extract", out, "C:\\"], dict(os.environ, WINEPREFIX=prefix))
    check(r.returncode == 0, f"longest name: extract failed: {r.stderr.strip()}")
    placed = os.path.join(prefix, "drive_c", rel)
    check(os.path.exists(placed) and open(placed, "rb").read() == b"longest",
          "longest name: not installed")


def de_bruijn(k, n):
    """Every sequence of n symbols out of k exactly once: no repeat of three
    bytes for a deflate match to take."""
    a, seq = [0] * k * n, []

    def gen(t, p):
        if t > n:
            if n % p == 0:
                seq.extend(a[1:p + 1])
        else:
            a[t] = a[t - p]
            gen(t + 1, p)
            for j in range(a[t - p] + 1, k):
                a[t] = j
                gen(t + 1, t)
    gen(1, 1)
    return seq


def compression(pack, stub, work):
    """libdeflate at the default level where the installer's decoder takes
    its stream; zlib where it does not (on data without a single match,
    libdeflate writes a distance code the decoder refuses); the strongest
    level no larger than the default; the ratio printed."""
    src = os.path.join(work, "level-src")
    os.makedirs(src)
    rng = random.Random(12)
    text = b" ".join(rng.choice([b"veziv", b"setup", b"install", b"file", b"data"])
                     for _ in range(120000))  # past 512 KiB: compressed in two halves
    open(os.path.join(src, "text.txt"), "wb").write(text)
    sizes = {}
    for level in ("1", None, "best"):
        out = os.path.join(work, f"level-{level}.exe")
        r = run([pack, "build", "--stub", stub, "--from", src, "-o", out]
                + (["--level", level] if level else []))
        check(r.returncode == 0, f"level {level}: build failed: {r.stderr.strip()}")
        sizes[level] = os.path.getsize(out) if r.returncode == 0 else 0
        expected = {"1": "libdeflate level 1", None: "libdeflate level 9",
                    "best": "libdeflate level 12"}[level]
        check(expected in r.stdout and "%" in r.stdout, f"level {level}: said {r.stdout.strip()}")
    check(sizes["best"] <= sizes[None] <= sizes["1"], f"levels do not order the sizes: {sizes}")

    plain = os.path.join(work, "no-match-src")
    os.makedirs(plain)
    data = bytes(65 + x for x in de_bruijn(20, 3))
    open(os.path.join(plain, "f.bin"), "wb").write(data)
    out = os.path.join(work, "no-match.exe")
    r = run([pack, "build", "--stub", stub, "--from", plain, "-o", out])
    check(r.returncode == 0 and "zlib level 9" in r.stdout,
          f"no-match: not packed with zlib: {r.stdout.strip()} {r.stderr.strip()}")
    dst = os.path.join(work, "no-match-dst")
    check(run([pack, "extract", out, dst]).returncode == 0
          and open(os.path.join(dst, "f.bin"), "rb").read() == data, "no-match: not extracted")


def signing(pack, stub, work):
    """Signed builds, with a throwaway certificate: osslsigncode with a
    PKCS#12 file (password from a file, then from the environment), and any
    other tool through --finalize. Each signed installer verifies with
    osslsigncode, is reported signed by verify and list, and extracts as the
    unsigned one does; unsigned builds stay byte-identical."""
    keys = os.path.join(work, "keys")
    os.makedirs(keys)
    cert, key, p12, password = (os.path.join(keys, n) for n in
                                ("cert.pem", "key.pem", "signer.p12", "password"))
    for cmd in (["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                 "-subj", "/CN=Veziv test", "-keyout", key, "-out", cert],
                ["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", p12,
                 "-passout", "pass:throwaway"]):
        subprocess.run(cmd, check=True, capture_output=True)
    open(password, "w").write("throwaway\n")
    src = os.path.join(work, "signing-src")
    make_tree(src, random.Random(21), ["file", "sub dir"])
    unsigned = os.path.join(work, "unsigned.exe")
    check(run([pack, "build", "--stub", stub, "--from", src, "-o", unsigned]).returncode == 0,
          "signing: unsigned build failed")
    finalize = ('osslsigncode sign -certs "%s" -key "%s" -in "$VEZIV_INSTALLER" -out '
                '"$VEZIV_INSTALLER.signed" >/dev/null && mv "$VEZIV_INSTALLER.signed" '
                '"$VEZIV_INSTALLER"' % (cert, key))
    expected = {rel: entry[:2] for rel, entry in snapshot(src).items()}  # bytes and time
    for name, options, env in [
            ("password-file", ["--sign", "--pkcs12", p12, "--password-file", password,
                               "--sign-description", "Veziv AR Setup", "--sign-url",
                               "https://veziv.example/"], None),
            ("password-env", ["--sign", "--pkcs12", p12, "--password-env", "VEZIV_PASS"],
             dict(os.environ, VEZIV_PASS="throwaway")),
            ("finalize", ["--finalize", finalize], None)]:
        out = os.path.join(work, f"signed-{name}.exe")
        r = run([pack, "build", "--stub", stub, "--from", src, "-o", out] + options, env)
        check(r.returncode == 0, f"signing {name}: build failed: {r.stderr.strip()}")
        if r.returncode != 0:
            continue
        left = [n for n in os.listdir(work) if n.startswith(".")]
        check(not left, f"signing {name}: temporary files left: {left}")
        r = run(["osslsigncode", "verify", "-CAfile", cert, "-in", out])
        check(r.returncode == 0, f"signing {name}: osslsigncode verify: {r.stdout[-300:]}")
        r = run([pack, "verify", out])
        check(r.returncode == 0 and r.stdout.splitlines()[-1].startswith("signed: "),
              f"signing {name}: verify said {r.stdout} {r.stderr}")
        r = run([pack, "list", out])
        check(r.returncode == 0 and len(records(r.stdout)) == len(expected)
              and r.stdout.splitlines()[-1].startswith("signed: "),
              f"signing {name}: list said {r.stdout} {r.stderr}")
        # The signed file is the unsigned one with a certificate table behind
        # (the two header fields Windows leaves out of the hash aside).
        signed_bytes, plain = open(out, "rb").read(), open(unsigned, "rb").read()
        check(signed_bytes[0x200:len(plain)] == plain[0x200:],
              f"signing {name}: the payload changed in signing")
        dst = os.path.join(work, f"signed-{name}-dst")
        check(run([pack, "extract", out, dst]).returncode == 0
              and {rel: entry[:2] for rel, entry in snapshot(dst).items()} == expected,
              f"signing {name}: extracts differently")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack", required=True)
    parser.add_argument("--stub", required=True, help="the native build of the installer")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="veziv-pack-e2e-")
    try:
        # A made 32-bit Windows program that holds the marker as the
        # installer does, 20000 bytes and one far shorter than the 15000 the
        # payload is padded to, and the native build of the installer.
        stubs = []
        for name, size in (("stub.exe", 20000), ("short-stub.exe", 2048)):
            made = os.path.join(work, name)
            open(made, "wb").write(made_stub(random.Random(1), size))
            stubs.append(made)
        stubs.append(args.stub)
        latin = ["file", "Data", "sub dir", "a b", "x"]
        for seed in range(1, 5):
            roundtrip(args.pack, stubs[seed % len(stubs)], work, seed, latin, None, None)
        cyrillic = ["Папка", "файл ё", "Данные", "ЖЖ"]
        env = dict(os.environ, VEZIV_CODEPAGE="1251")
        roundtrip(args.pack, stubs[0], work, 10, cyrillic, 1251, env)
        roundtrip(args.pack, stubs[0], work, 11, cyrillic + latin, 1251, env)
        keep_and_times(args.pack, stubs[0], work)
        damaged(args.pack, stubs[0], work)
        trailer_runs(args.pack, stubs[0], work)
        windows_target(args.pack, stubs[0], work)
        longest_name(args.pack, stubs[0], work)
        compression(args.pack, stubs[0], work)
        signing(args.pack, stubs[0], work)
    finally:
        for folder, dirs, files in os.walk(work):
            for name in files:
                os.chmod(os.path.join(folder, name), 0o644)
        shutil.rmtree(work, ignore_errors=True)
    checks = "round trips"
    if FAILURES:
        print(f"{checks}: {len(FAILURES)} failed", file=sys.stderr)
        return 1
    print(f"{checks}: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
