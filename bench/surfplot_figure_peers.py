#!/usr/bin/env python3
"""surfplot's function figure beside gnuplot's and matplotlib's, in rounds.

Each round runs the three programs one after the other in the same scratch
folder (console output discarded), the order rotated from round to round so
that none always runs first, and times each whole run by the wall clock. The
table gives each program's median wall time and the medians of the rounds'
ratios gnuplot / surfplot and matplotlib / surfplot.

    bench/surfplot_figure_peers.py [--surfplot build/demo/surfplot]
                                   [--rounds 7] [--size 6000x4800]
                                   [--before OTHER_SURFPLOT] [--keep FOLDER]

The same figure from each: z = sin(x)*cos(y) over -5:5 x -5:5 on 241 x 241
points, a PNG of the given size with a 3D axes box, ticks, axis titles, a
title and a colour bar, coloured by height with viridis.

  surfplot    --function 'sin(x)*cos(y)' --grid 241x241 --size WxH
              --format png --quiet --no-report -o surfplot.png
  gnuplot     pngcairo terminal at W,H; samples and isosamples 241,241;
              pm3d with a palette of nine viridis entries, colorbox, grid,
              axis titles and title; splot sin(x)*cos(y) with pm3d
  matplotlib  /usr/bin/python3, the Agg backend: numpy grid of 241 x 241
              points, plot_surface with rstride = cstride = 1, cmap viridis,
              linewidth 0 (no cell edges, its fastest honest form), colorbar,
              axis titles and title; a figure of W x H pixels at 500 dots per
              inch, so its type is in proportion to the picture as
              surfplot's is; savefig as PNG

--before OTHER_SURFPLOT times another surfplot build (an earlier one) in the
same rounds, as a fourth program. --keep FOLDER leaves the last pictures
there to be looked at.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile

from surfplot_pairs import run  # one whole run by the wall clock, in the folder

HERE = os.path.dirname(os.path.abspath(__file__))
EXPRESSION = "sin(x)*cos(y)"
POINTS = 241

GNUPLOT_SCRIPT = """set terminal pngcairo size {w},{h} font 'DejaVu Sans,{font}'
set output 'gnuplot.png'
unset key
set title 'z = {expr}'
set xlabel 'x'
set ylabel 'y'
set zlabel 'z'
set xrange [-5:5]
set yrange [-5:5]
set samples {n},{n}
set isosamples {n},{n}
set view 60, 330
set pm3d
set palette defined (0 '#440154', 1 '#472c7a', 2 '#3b518b', 3 '#2c718e', \
4 '#21908d', 5 '#27ad81', 6 '#5cc863', 7 '#aadc32', 8 '#fde725')
set colorbox
set grid
splot {expr} with pm3d
"""

MATPLOTLIB_SCRIPT = """import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
import numpy as np
dpi = 500
x = np.linspace(-5, 5, {n})
y = np.linspace(-5, 5, {n})
X, Y = np.meshgrid(x, y)
Z = np.sin(X) * np.cos(Y)
fig = plt.figure(figsize=({w} / dpi, {h} / dpi), dpi=dpi)
ax = fig.add_subplot(projection='3d')
surface = ax.plot_surface(X, Y, Z, rstride=1, cstride=1, cmap='viridis', linewidth=0)
fig.colorbar(surface, ax=ax, shrink=0.7)
ax.set_xlabel('x')
ax.set_ylabel('y')
ax.set_zlabel('z')
ax.set_title('z = {expr}')
fig.savefig('matplotlib.png', dpi=dpi)
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--surfplot", default=os.path.join(HERE, "..", "build", "demo", "surfplot"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--size", default="6000x4800")
    parser.add_argument("--before", help="another surfplot build to time in the same rounds")
    parser.add_argument("--keep", help="a folder to leave the last pictures in")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    surfplot = os.path.abspath(args.surfplot)
    gnuplot = shutil.which("gnuplot")
    python = "/usr/bin/python3"
    has_matplotlib = subprocess.run([python, "-c", "import matplotlib, numpy"],
                                    stderr=subprocess.DEVNULL, check=False).returncode == 0

    def surfplot_run(program, picture):
        return [program, "--function", EXPRESSION, "--grid", f"{POINTS}x{POINTS}", "--size",
                args.size, "--format", "png", "--quiet", "--no-report", "-o", picture]

    programs = {"surfplot": surfplot_run(surfplot, "surfplot.png")}
    if args.before:
        programs["before"] = surfplot_run(os.path.abspath(args.before), "before.png")
    folder = tempfile.mkdtemp(prefix="surfplot_figure_peers.")
    try:
        if gnuplot:
            with open(os.path.join(folder, "figure.gp"), "w") as f:
                f.write(GNUPLOT_SCRIPT.format(w=width, h=height, n=POINTS, expr=EXPRESSION,
                                              font=max(8, height // 80)))
            programs["gnuplot"] = [gnuplot, "figure.gp"]
        else:
            print("gnuplot is not installed (Debian's gnuplot-nox): left out")
        if has_matplotlib:
            with open(os.path.join(folder, "figure.py"), "w") as f:
                f.write(MATPLOTLIB_SCRIPT.format(w=width, h=height, n=POINTS, expr=EXPRESSION))
            programs["matplotlib"] = [python, "figure.py"]
        else:
            print("matplotlib is not installed (Debian's python3-matplotlib): left out")

        names = list(programs)
        for name in names:  # one of each first: the page cache and the binaries warm
            run(programs[name], folder)
        with open("/proc/loadavg") as f:
            load_before = " ".join(f.read().split()[:3])
        walls = {name: [] for name in names}
        ratios = {name: [] for name in names if name != "surfplot"}
        for k in range(args.rounds):
            order = names[k % len(names):] + names[:k % len(names)]
            this_round = {name: run(programs[name], folder) for name in order}
            for name in names:
                walls[name].append(this_round[name])
            for name in ratios:
                ratios[name].append(this_round[name] / this_round["surfplot"])
        with open("/proc/loadavg") as f:
            load_after = " ".join(f.read().split()[:3])

        print(f"{POINTS} x {POINTS} points of {EXPRESSION}, {width} x {height} PNG, "
              f"{args.rounds} rounds; load average before {load_before}, after {load_after}")
        print(f"{'program':12} {'median s':>9} {'min s':>8} {'max s':>8} {'median ratio':>13}")
        for name in names:
            ratio = f"{statistics.median(ratios[name]):13.1f}" if name in ratios else f"{'':13}"
            print(f"{name:12} {statistics.median(walls[name]):9.4f} {min(walls[name]):8.4f} "
                  f"{max(walls[name]):8.4f} {ratio}")
        print("ratio: the program's wall time over surfplot's in the same round")
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for picture in ("surfplot.png", "before.png", "gnuplot.png", "matplotlib.png"):
                if os.path.exists(os.path.join(folder, picture)):
                    shutil.copy(os.path.join(folder, picture), args.keep)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
