#!/usr/bin/env python3
"""Writes the manual page of quenlor-cli from its own --help texts.

Usage: make-manpage.py QUENLOR-CLI OUT.1.gz

The overview comes from `quenlor-cli --help`, one section per command from
`quenlor-cli COMMAND --help`, the version from `quenlor-cli --version`. The page is
gzip-compressed with a fixed time stamp, so the same program gives the same bytes.
"""
import gzip
import re
import subprocess
import sys


def run(cli, *args):
    p = subprocess.run([cli, *args], capture_output=True, text=True, encoding="utf-8", timeout=30)
    return (p.stdout or p.stderr).rstrip("\n")


def roff(text):
    """Text as literal roff lines: backslashes and dashes escaped, control characters at a
    line start neutralised."""
    out = []
    for line in text.split("\n"):
        line = line.replace("\\", "\\e").replace("-", "\\-")
        if line.startswith((".", "'")):
            line = "\\&" + line
        out.append(line)
    return "\n".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit("Usage: make-manpage.py QUENLOR-CLI OUT.1.gz")
    cli, out = sys.argv[1:]
    overview = run(cli, "--help")
    version = run(cli, "--version")
    commands = []
    for line in overview.split("\n"):
        m = re.match(r"  ([a-z][a-z0-9-]*)\b", line)
        if m and m.group(1) not in commands:
            commands.append(m.group(1))
    if not commands:
        sys.exit("make-manpage: no commands found in the --help text")
    page = [
        '.TH QUENLOR\\-CLI 1 "" "%s" "User Commands"' % roff(version),
        ".SH NAME",
        "quenlor\\-cli \\- the core of Quenlor for files and pipes",
        ".SH SYNOPSIS",
        ".B quenlor\\-cli",
        "\\fICOMMAND\\fR [\\fIOPTIONS\\fR] [\\fIARGS\\fR]",
        ".SH DESCRIPTION",
        "Runs one function of Quenlor's core on a file or on standard input and writes the",
        "result to standard output; input and output are UTF\\-8.",
        ".PP",
        ".nf",
        roff(overview),
        ".fi",
        ".SH COMMANDS",
    ]
    for c in commands:
        page += [".SS " + roff(c), ".nf", roff(run(cli, c, "--help")), ".fi"]
    page += [
        ".SH EXIT STATUS",
        "0 on success, 2 for bad usage or input outside a command's domain, 1 for a failure",
        "(a file that cannot be written, an expression that does not compile).",
        ".SH SEE ALSO",
        "quenlor, the window program.",
    ]
    data = ("\n".join(page) + "\n").encode("utf-8")
    with open(out, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, mtime=0, compresslevel=9) as z:
            z.write(data)


if __name__ == "__main__":
    main()
