#!/usr/bin/env python3
"""Makes the benchmark's trees: make-tree.py tree FOLDER (1,000 folders of 100 files) or flat FOLDER (100,000 files)."""
import os
import shutil
import sys

kind, root = sys.argv[1], sys.argv[2]
shutil.rmtree(root, ignore_errors=True)
os.makedirs(root)
if kind == "tree":
    for folder in range(1000):
        path = os.path.join(root, f"folder{folder:04}")
        os.mkdir(path)
        for file in range(100):
            with open(os.path.join(path, f"file{file:03}.dat"), "wb") as out:
                out.write(b"x" * 16)
else:
    for file in range(100000):
        with open(os.path.join(root, f"file{file:06}.dat"), "wb") as out:
            out.write(b"x" * 16)
