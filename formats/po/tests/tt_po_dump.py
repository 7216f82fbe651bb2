#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Prints the entries of a PO file as Translate Toolkit's PO parser reads them,
as JSON: one object per entry (the header left out) with its msgctxt, source
strings, target strings, locations, extracted and translator comments (the
lines of this project's annotations left out), fuzzy and obsolete marks and
previous msgid.

usage: tt_po_dump.py FILE
"""
import json
import sys

from translate.storage import po, pypo


def main():
    store = po.pofile.parsefile(sys.argv[1])
    entries = []
    for unit in store.units:
        if unit.isheader():
            continue
        translator = [line for line in unit.getnotes("translator").split("\n")
                      if not line.startswith("@phrase-")]
        entries.append({
            "context": unit.getcontext() or "",
            "source": list(unit.source.strings) if unit.hasplural() else [str(unit.source)],
            "target": list(unit.target.strings) if unit.hasplural() else [str(unit.target)],
            "locations": unit.getlocations(),
            "developer": unit.getnotes("developer"),
            "translator": "\n".join(translator),
            "fuzzy": unit.isfuzzy(),
            "obsolete": unit.isobsolete(),
            "previous": pypo.unquotefrompo(unit.prev_msgid),
        })
    json.dump(entries, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
