#!/usr/bin/env python3
"""surfplot's map with contour lines beside matplotlib's contourf, in pairs.

Both draw the same 1024 x 1024 matrix of heights (a text file of 1024 lines of
1024 values with six decimals, written once into a scratch folder) as a
1920 x 1080 PNG seen from above with ten contour levels and a colour bar:

  surfplot    surfplot --data heights.txt --view map --contours 10
                       --size 1920x1080 -o map.png --quiet --no-report
  matplotlib  /usr/bin/python3: numpy.loadtxt, then on the Agg backend a
              19.2 x 10.8 inch figure at 100 dpi, contourf (10 levels),
              contour (the same levels, black), colorbar, savefig PNG

Each pair runs the two one right after the other in the same folder, the
order alternating, so both meet the same load. A pair's ratio is
matplotlib's time over surfplot's, by wall time and by CPU time (user and
system, from the children's resource usage: on a loaded machine the wall
time counts the waits for a core as well); the table gives the medians. The
matplotlib script also reports its own time from after its imports (read,
draw, write), so the comparison without the interpreter's start is shown
too.

    bench/surfplot_map_pairs.py [--surfplot build/demo/surfplot] [--pairs 7]
"""

import argparse
import json
import math
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SIDE = 1024

PEER = r"""
import json, sys, time
import numpy
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
start = time.perf_counter()
z = numpy.loadtxt(sys.argv[1])
read = time.perf_counter()
figure, axes = plt.subplots(figsize=(19.2, 10.8), dpi=100)
filled = axes.contourf(z, levels=10, cmap="viridis")
axes.contour(z, levels=filled.levels, colors="k", linewidths=0.8)
figure.colorbar(filled)
axes.set_title(sys.argv[1])
figure.savefig(sys.argv[2], dpi=100)
done = time.perf_counter()
print(json.dumps({"read": read - start, "total": done - start}))
"""


def write_heights(path):
    """A field of hills and a wave across the grid: lines of many shapes."""
    with open(path, "w") as out:
        for j in range(SIDE):
            y = j / (SIDE - 1) * 4 - 2
            row = []
            for i in range(SIDE):
                x = i / (SIDE - 1) * 6 - 3
                v = (math.sin(2 * x) * math.cos(3 * y) + 2 * math.exp(-((x - 1) ** 2 + y * y))
                     - 1.5 * math.exp(-((x + 1.5) ** 2 + (y - 1) ** 2) * 2))
                row.append(f"{v:.6f}")
            out.write(" ".join(row) + "\n")


def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(argv, folder):
    """The run's wall time, its CPU time (user and system) and its output."""
    start = time.perf_counter()
    cpu = cpu_of_children()
    done = subprocess.run(argv, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, check=False)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(argv)}: status {done.returncode}: {done.stderr}")
    return wall, cpu_of_children() - cpu, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--surfplot", default=os.path.join(HERE, "..", "build", "demo", "surfplot"))
    parser.add_argument("--pairs", type=int, default=7)
    args = parser.parse_args()
    surfplot = os.path.abspath(args.surfplot)
    folder = tempfile.mkdtemp(prefix="surfplot_map_pairs.")
    try:
        shutil.copy(os.path.join(os.path.dirname(surfplot), "kovMSDOS.fon"), folder)
        write_heights(os.path.join(folder, "heights.txt"))
        with open(os.path.join(folder, "peer.py"), "w") as out:
            out.write(PEER)
        ours = [surfplot, "--data", "heights.txt", "--view", "map", "--contours", "10",
                "--size", "1920x1080", "-o", "map.png", "--quiet", "--no-report"]
        peer = ["/usr/bin/python3", "peer.py", "heights.txt", "peer.png"]
        run(ours, folder)  # one of each first: the page cache and the binaries warm
        run(peer, folder)
        walls, peers, inside, reads, ratios, insideRatios = [], [], [], [], [], []
        cpus, peerCpus, cpuRatios = [], [], []
        for k in range(args.pairs):
            if k % 2 == 0:
                w, c, _ = run(ours, folder)
                p, pc, text = run(peer, folder)
            else:
                p, pc, text = run(peer, folder)
                w, c, _ = run(ours, folder)
            times = json.loads(text)
            walls.append(w)
            peers.append(p)
            cpus.append(c)
            peerCpus.append(pc)
            inside.append(times["total"])
            reads.append(times["read"])
            ratios.append(p / w)
            cpuRatios.append(pc / c)
            insideRatios.append(times["total"] / w)
        m = statistics.median
        print(f"machine: {os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f} at the end")
        print(f"{args.pairs} pairs, medians, seconds")
        print("| run | wall | CPU | matplotlib / surfplot, wall | by CPU |")
        print("|---|---|---|---|---|")
        print(f"| surfplot --view map --contours 10 | {m(walls):.3f} | {m(cpus):.3f} | | |")
        print(f"| matplotlib, whole run | {m(peers):.3f} | {m(peerCpus):.3f} | {m(ratios):.1f} x "
              f"| {m(cpuRatios):.1f} x |")
        print(f"| matplotlib after its imports (loadtxt {m(reads):.3f}) | {m(inside):.3f} | "
              f"| {m(insideRatios):.1f} x | |")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
