"""Prints where the kvcodeone package goes under a prefix, relative to it.

Exit 0: this interpreter reads modules from that folder. Exit 3: it reads none
under the prefix, and the folder printed is the one a Python installed in that
prefix would read."""

import os
import sys
import sysconfig

prefix = os.path.realpath(sys.argv[1])
for entry in sys.path:
    if not entry.endswith(("site-packages", "dist-packages")):
        continue
    relative = os.path.relpath(os.path.realpath(entry), prefix)
    # Only the prefix's own lib folders: /usr/local/lib/... is not /usr's.
    if relative.split(os.sep)[0].startswith("lib"):
        print(relative)
        sys.exit(0)
paths = sysconfig.get_paths("posix_prefix", vars={"base": prefix, "platbase": prefix})
print(os.path.relpath(paths["purelib"], prefix))
sys.exit(3)
