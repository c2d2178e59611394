"""The reference figure beside the NN2D benchmark (bench/KdxInterpBench.cpp):
scipy's cKDTree built over 10 000 and 100 000 uniform points and queried at
1 000 000 positions, one thread, best of three.  Run with a Python that has
scipy (Debian's python3-scipy): python3 bench/kdtree_reference.py"""
import time

import numpy as np
from scipy.spatial import cKDTree

rng = np.random.default_rng(1)
positions = rng.uniform(-100.0, 1100.0, size=(1000000, 2))
for n in (10000, 100000):
    points = rng.uniform(0.0, 1000.0, size=(n, 2))
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        tree = cKDTree(points)
        tree.query(positions, workers=1)
        best = min(best, time.perf_counter() - start)
    print(f"cKDTree/{n}: {best * 1000:.0f} ms for the tree and 1000000 queries")
