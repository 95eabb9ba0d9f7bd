"""A signed installer under Wine: built and signed by veziv-pack with a
throwaway certificate made here, checked by osslsigncode and by both builds
of veziv-pack, its version resource read through GetFileVersionInfoW and
VerQueryValueW, and installed silently beside the same installer unsigned:
both must install the same files.

Wine, like Windows, loads the installer's image from the PE headers and
leaves the certificate table behind the payload alone; it does not check
Authenticode signatures (Windows' SmartScreen and elevation prompt would),
so what is tested here is that the signature costs the installation
nothing, and that the file the user gets carries it intact.

usage: signed_install.py --stub STUB --pack NATIVE_VEZIV_PACK
                         --win-pack VEZIV_PACK_EXE --driver DRIVER_EXE
                         --version-reader VERSION_READER_EXE
                         --sample VEZIV_AR_EXE --payload DIR [unittest args]

$WINEPREFIX names the booted prefix of the run (its snapshot); it is copied.
"""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from driver_transcript import run_driver, windows_path

ARGS = None


def run(*argv, env=None, check=True):
    return subprocess.run(list(argv), capture_output=True, text=True, env=env, check=check,
                          timeout=300)


class SignedInstall(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="veziv-signed-")
        d = cls.dir
        payload = os.path.join(d, "payload")
        shutil.copytree(ARGS.payload, payload)
        shutil.copy2(ARGS.sample, os.path.join(payload, "Veziv_AR.exe"))
        # The throwaway certificate: self-signed, a day long, its key in a
        # PKCS#12 file under a password that only the environment carries.
        cls.cert = os.path.join(d, "cert.pem")
        key = os.path.join(d, "key.pem")
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
            "-subj", "/CN=Veziv test signer", "-keyout", key, "-out", cls.cert)
        p12 = os.path.join(d, "signer.p12")
        run("openssl", "pkcs12", "-export", "-inkey", key, "-in", cls.cert, "-out", p12,
            "-passout", "pass:throwaway")
        cls.unsigned = os.path.join(d, "unsigned.exe")
        cls.signed = os.path.join(d, "setup.exe")
        build = [ARGS.pack, "build", "--stub", ARGS.stub, "--from", payload]
        run(*build, "-o", cls.unsigned)
        run(*build, "-o", cls.signed, "--sign", "--pkcs12", p12, "--password-env",
            "VEZIV_TEST_PASSWORD", "--sign-description", "Veziv AR Setup",
            env=dict(os.environ, VEZIV_TEST_PASSWORD="throwaway"))
        cls.prefix = os.path.join(d, "prefix")
        subprocess.run(["cp", "-a", os.environ["WINEPREFIX"], cls.prefix], check=True)
        cls.env = dict(os.environ, WINEPREFIX=cls.prefix, WINEDEBUG="-all")

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True)
        shutil.rmtree(cls.dir, ignore_errors=True)

    def wine(self, *argv):
        prefix = [] if os.environ.get("DISPLAY") else ["xvfb-run", "-a"]
        return run(*prefix, "wine", *argv, env=self.env, check=False)

    def test_signature_verifies_with_both_tools(self):
        r = run("osslsigncode", "verify", "-CAfile", self.cert, "-in", self.signed, check=False)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        # The native packer and the Windows one under Wine.
        for r in (run(ARGS.pack, "verify", self.signed, check=False),
                  self.wine(ARGS.win_pack, "verify", windows_path(self.signed))):
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("signed: a certificate table of", r.stdout)
        self.assertIn("unsigned:", run(ARGS.pack, "verify", self.unsigned).stdout)

    def test_version_resource_as_windows_reads_it(self):
        r = self.wine(ARGS.version_reader, windows_path(self.signed))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        fields = dict(line.split("=", 1) for line in r.stdout.splitlines() if "=" in line)
        version = self.wine(ARGS.win_pack, "--version").stdout.split()[-1]
        self.assertEqual(fields.get("FileVersion"), version)
        self.assertEqual(fields.get("ProductVersion"), version)
        numbers = (version.split(".") + ["0"] * 4)[:4]
        self.assertEqual(fields.get("FixedFileVersion"), ".".join(numbers))
        self.assertEqual(fields.get("CompanyName"), "Veziv")
        self.assertEqual(fields.get("FileDescription"), "Veziv AR Setup")
        self.assertEqual(fields.get("ProductName"), "Veziv_AR")
        self.assertEqual(fields.get("OriginalFilename"), "setup.exe")
        self.assertRegex(fields.get("LegalCopyright", ""), r"^Copyright \(C\) \d{4} Veziv$")

    def test_signed_installs_as_the_unsigned_one(self):
        trees = []
        for installer, folder in ((self.signed, "Signed"), (self.unsigned, "Unsigned")):
            t = run_driver(ARGS.driver, installer, f'/s /q d="C:\\{folder}"', (), timeout=90,
                           env=self.env)
            self.assertEqual((t.exit, t.boxes), (0, []), t.stderr)
            # The installed program may still run; the next installer must
            # not find it (nor a running installer).
            subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
            trees.append(os.path.join(self.prefix, "drive_c", folder))
        compare = filecmp.dircmp(*trees)
        self.assertEqual((compare.left_only, compare.right_only, compare.diff_files), ([], [], []))
        self.assertIn("Veziv_AR.exe", compare.same_files)
        for name in compare.common_files:
            self.assertTrue(filecmp.cmp(os.path.join(trees[0], name),
                                        os.path.join(trees[1], name), shallow=False), name)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--stub", "--pack", "--win-pack", "--driver", "--version-reader", "--sample",
                   "--payload"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
