"""scipy's griddata(method="nearest") for the NN2D test: reads px, py, qx, qy
(doubles) from the folder given, with point i valued i, and writes the value
at every position to nearest.bin."""
import os
import sys

import numpy as np
from scipy.interpolate import griddata

folder = sys.argv[1]


def read(name):
    return np.fromfile(os.path.join(folder, name), dtype=np.float64)


points = np.column_stack((read("px.bin"), read("py.bin")))
positions = np.column_stack((read("qx.bin"), read("qy.bin")))
values = np.arange(len(points), dtype=np.float64)
griddata(points, values, positions, method="nearest").astype(np.float64).tofile(os.path.join(folder, "nearest.bin"))
