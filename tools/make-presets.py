#!/usr/bin/env python3
"""Builds the shipped system.db from the preset rule list (data/presets/rules.toml).

Usage: make-presets.py RULES.toml CONSTANT.h OUT.db

The two tables are created with the program's own statements, read from constant.h, so
the shipped file has the schema of a database the program creates itself; the rules
get their display positions 1..N in file order. Runs on the build machine with Python's
standard library only, so a cross build ships the same file.
"""
import os
import re
import sqlite3
import sys
import tomllib

KEYS = {"name", "expression", "domain", "extraction", "password", "excLocat", "pwLocat", "remarks", "note"}


def create_statements(header):
    text = open(header, encoding="utf-8").read()
    out = []
    for name in ("STR_DATADASS_CREATE_TABLE_SETUP", "STR_DATADASS_CREATE_TABLE_SCREEN"):
        m = re.search(name + r"\s*=\s*((?:\s*\"(?:[^\"\\]|\\.)*\")+)\s*;", text)
        if not m:
            sys.exit(f"make-presets: {name} not found in {header}")
        out.append("".join(re.findall(r"\"((?:[^\"\\]|\\.)*)\"", m.group(1))))
    return out


def check(rule, n):
    where = f"rule {n} ({rule.get('name', '?')})"
    unknown = set(rule) - KEYS
    if unknown:
        sys.exit(f"make-presets: {where}: unknown keys {sorted(unknown)}")
    for key in ("name", "expression"):
        if not isinstance(rule.get(key), str) or not rule[key]:
            sys.exit(f"make-presets: {where}: {key} is missing")
    if len(rule["name"]) < 2:
        sys.exit(f"make-presets: {where}: the name needs at least 2 characters")
    for key, top in (("excLocat", 2), ("pwLocat", 2), ("remarks", 7)):
        v = rule.get(key, 0)
        if not isinstance(v, int) or not 0 <= v <= top:
            sys.exit(f"make-presets: {where}: {key} must be a whole number 0..{top}")
    if "*)" in rule["expression"] or "]*" in rule["expression"]:
        sys.exit(f"make-presets: {where}: '*' always stands for a run of non-blank characters, never for a repetition")
    try:
        # Python's engine is close enough to catch a typo; the tests compile every
        # expression with the program's own engine.
        re.compile(rule["expression"].replace("*", r"[^\s]+"))
    except re.error as e:
        sys.exit(f"make-presets: {where}: the expression does not compile: {e}")


def main():
    if len(sys.argv) != 4:
        sys.exit("Usage: make-presets.py RULES.toml CONSTANT.h OUT.db")
    rules_file, header, out = sys.argv[1:]
    with open(rules_file, "rb") as f:
        rules = tomllib.load(f).get("rule", [])
    if not rules:
        sys.exit(f"make-presets: {rules_file} holds no [[rule]]")
    names = set()
    for n, rule in enumerate(rules, 1):
        check(rule, n)
        if rule["name"] in names:
            sys.exit(f"make-presets: rule {n}: the name {rule['name']} is used twice")
        names.add(rule["name"])
    tmp = out + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp)
    for statement in create_statements(header):
        db.execute(statement)
    for sort, rule in enumerate(rules, 1):
        db.execute(
            "INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, domain, remarks, sort, note)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            (rule["name"], rule["expression"], rule.get("extraction", ""), rule.get("password", ""),
             rule.get("excLocat", 0), rule.get("pwLocat", 0), rule.get("domain", ""), rule.get("remarks", 0),
             sort, rule.get("note", "")))
    db.commit()
    db.close()
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
