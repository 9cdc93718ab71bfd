#!/usr/bin/python3
"""Writes the IAPWS-95 saturation states that steamprops' tests compare with.

    /usr/bin/python3 tools/make-steam-reference.py tests/steamtable/iapws95_saturation.csv

Thirty temperatures from the triple point (0.01 deg C) to 373 deg C, 0.946 K
below the critical point, each with its saturation pressure, the densities,
enthalpies and entropies of the saturated liquid and vapour, all from the
IAPWS-95 formulation as Debian's python3-iapws evaluates it (an implementation
independent of this repository's). Each temperature is also given in deg F
and each pressure in psia (with the exact pound-force per square inch,
6894.757293168 Pa), so that the tests can type the rows in either unit system.
Numbers carry ten significant digits.
"""

import sys

import iapws
from iapws import IAPWS95

# deg C: round numbers, closer together towards the critical point where the
# properties change fastest.
TEMPERATURES = [
    0.01, 5, 10, 20, 30, 40, 50, 60, 80, 100,
    120, 140, 160, 180, 200, 220, 240, 260, 280, 300,
    310, 320, 330, 340, 350, 355, 360, 365, 370, 373,
]

PA_PER_PSI = 0.45359237 * 9.80665 / 0.0254**2  # exact by definition

HEADER = [
    "T (deg C)", "T (deg F)", "p (kPa)", "p (psia)",
    "rhof (kg/m3)", "rhog (kg/m3)", "hf (kJ/kg)", "hg (kJ/kg)",
    "sf (kJ/(kg K))", "sg (kJ/(kg K))",
]


def number(x):
    return "%.10g" % x


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make-steam-reference.py OUTPUT.csv\n")
        return 2
    lines = [
        "# IAPWS-95 saturation states, python3-iapws %s; written by "
        "tools/make-steam-reference.py" % iapws.__version__,
        ",".join(HEADER),
    ]
    for celsius in TEMPERATURES:
        kelvin = round(celsius + 273.15, 9)  # 0.01 deg C is 273.16 K, not a bit below
        liquid = IAPWS95(T=kelvin, x=0)
        vapour = IAPWS95(T=kelvin, x=1)
        pressure = liquid.P * 1e6  # Pa
        cells = [
            number(celsius), number(round(celsius * 1.8 + 32, 6)),
            number(pressure / 1000), number(pressure / PA_PER_PSI),
            number(liquid.rho), number(vapour.rho), number(liquid.h), number(vapour.h),
            number(liquid.s), number(vapour.s),
        ]
        lines.append(",".join(cells))
    with open(sys.argv[1], "w") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
