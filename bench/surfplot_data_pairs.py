#!/usr/bin/env python3
"""A data surface side by side: surfplot --data, gnuplot and matplotlib.

Each draws the same 1024 x 1024 matrix of heights, read from the same text
file, as a shaded 3D surface with a colour scale into a 1920 x 1080 PNG:

  surfplot    surfplot --data m.txt --size 1920x1080 -o s.png --quiet --no-report
  gnuplot     set terminal pngcairo size 1920,1080; set pm3d; the viridis
              palette; splot 'm.txt' matrix with pm3d (its colour box, axes)
  matplotlib  numpy.loadtxt, then plot_surface(rstride=1, cstride=1,
              cmap='viridis', antialiased=False) on the Agg backend with a
              colour bar, figsize 19.2 x 10.8 inches at 100 dpi

Each round runs the three one after another in the same scratch folder, in
an order that rotates from round to round, so each meets the same disk and
load; matplotlib, by far the slowest, runs in the first --mpl-rounds rounds
only. For each program the table gives the median wall time and the median
CPU time (user + system, the program and its children), and for the peers
the median over the rounds of their time over surfplot's in the same round.
The load average before and after is printed: on a shared machine the CPU
ratios are the steadier figure.

    bench/surfplot_data_pairs.py [--surfplot build/demo/surfplot] [--rounds 5]
                                 [--mpl-rounds 3] [--size 1024] [--keep DIR]

--keep DIR copies the three pictures of the last round into DIR, to look at
them side by side.
"""

import argparse
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

GNUPLOT = """set terminal pngcairo size 1920,1080
set output 'g.png'
set pm3d
set palette defined (0 "#440154", 0.25 "#3b528b", 0.5 "#21918c", 0.75 "#5ec962", 1 "#fde725")
splot 'm.txt' matrix with pm3d notitle
"""

MATPLOTLIB = """import sys
import numpy as np
import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
z = np.loadtxt('m.txt')
ny, nx = z.shape
x, y = np.meshgrid(np.arange(nx), np.arange(ny))
fig = plt.figure(figsize=(19.2, 10.8), dpi=100)
ax = fig.add_subplot(projection='3d')
surface = ax.plot_surface(x, y, z, rstride=1, cstride=1, cmap='viridis', linewidth=0,
                          antialiased=False)
fig.colorbar(surface)
fig.savefig('p.png', dpi=100)
"""


def write_matrix(path, n):
    """sin(x) cos(y) over -3..3 each way, n x n, six significant digits."""
    with open(path, "w") as f:
        for j in range(n):
            y = -3.0 + 6.0 * j / (n - 1)
            cy = math.cos(y)
            f.write(" ".join("%.6g" % (math.sin(-3.0 + 6.0 * i / (n - 1)) * cy)
                             for i in range(n)))
            f.write("\n")


def run(argv, folder):
    """Wall and CPU seconds of one run (CPU: user + system of it and its children)."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, cwd=folder, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{' '.join(argv)}: status {child.returncode}\n{err}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--surfplot", default=os.path.join(HERE, "..", "build", "demo", "surfplot"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--mpl-rounds", type=int, default=3)
    parser.add_argument("--size", type=int, default=1024, help="points each way")
    parser.add_argument("--keep", help="a folder for the last round's pictures")
    args = parser.parse_args()
    surfplot = os.path.abspath(args.surfplot)
    python = "/usr/bin/python3"
    programs = {
        "surfplot": [surfplot, "--data", "m.txt", "--size", "1920x1080", "-o", "s.png",
                     "--quiet", "--no-report"],
        "gnuplot": ["gnuplot", "g.gp"],
        "matplotlib": [python, "p.py"],
    }
    folder = tempfile.mkdtemp(prefix="surfplot_data_pairs.")
    try:
        write_matrix(os.path.join(folder, "m.txt"), args.size)
        with open(os.path.join(folder, "g.gp"), "w") as f:
            f.write(GNUPLOT)
        with open(os.path.join(folder, "p.py"), "w") as f:
            f.write(MATPLOTLIB)
        font = os.path.join(os.path.dirname(surfplot), "kovMSDOS.fon")
        if os.path.exists(font):
            shutil.copy(font, os.path.join(folder, "kovMSDOS.fon"))
        run(programs["surfplot"], folder)  # the page cache and the binaries warm
        run(programs["gnuplot"], folder)
        with open("/proc/loadavg") as f:
            print(f"{args.size} x {args.size} matrix ({os.path.getsize(os.path.join(folder, 'm.txt'))}"
                  f" bytes) to a 1920 x 1080 PNG, {args.rounds} rounds (matplotlib"
                  f" {min(args.mpl_rounds, args.rounds)}); load average before: "
                  f"{' '.join(f.read().split()[:3])}", flush=True)
        walls = {name: [] for name in programs}
        cpus = {name: [] for name in programs}
        wall_ratio = {name: [] for name in programs}
        cpu_ratio = {name: [] for name in programs}
        names = list(programs)
        for r in range(args.rounds):
            order = names[r % 3:] + names[:r % 3]
            taken = {}
            for name in order:
                if name == "matplotlib" and r >= args.mpl_rounds:
                    continue
                taken[name] = run(programs[name], folder)
            for name, (wall, cpu) in taken.items():
                walls[name].append(wall)
                cpus[name].append(cpu)
                wall_ratio[name].append(wall / taken["surfplot"][0])
                cpu_ratio[name].append(cpu / taken["surfplot"][1])
        print(f"{'program':11} {'wall s':>8} {'CPU s':>8} {'wall x':>8} {'CPU x':>8}")
        for name in names:
            if not walls[name]:
                continue
            print(f"{name:11} {statistics.median(walls[name]):8.3f} "
                  f"{statistics.median(cpus[name]):8.3f} "
                  f"{statistics.median(wall_ratio[name]):8.1f} "
                  f"{statistics.median(cpu_ratio[name]):8.1f}")
        with open("/proc/loadavg") as f:
            print(f"load average after: {' '.join(f.read().split()[:3])}")
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for picture in ("s.png", "g.png", "p.png"):
                if os.path.exists(os.path.join(folder, picture)):
                    shutil.copy(os.path.join(folder, picture), args.keep)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
