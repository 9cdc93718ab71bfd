#!/usr/bin/python3
"""Writes the IAPWS-95 saturation states that steamprops' tests compare with.

    /usr/bin/python3 tools/make-steam-reference.py tests/steamtable/iapws95_saturation.csv
    /usr/bin/python3 tools/make-steam-reference.py --near-critical \
        tests/steamtable/iapws95_near_critical.csv

Thirty temperatures from the triple point (0.01 deg C) to 373 deg C, 0.946 K
below the critical point, each with its saturation pressure, the densities,
enthalpies and entropies of the saturated liquid and vapour, all from the
IAPWS-95 formulation as Debian's python3-iapws evaluates it (an implementation
independent of this repository's). Each temperature is also given in deg F
and each pressure in psia (with the exact pound-force per square inch,
6894.757293168 Pa), so that the tests can type the rows in either unit system.
Numbers carry ten significant digits.

With --near-critical: ten temperatures from 373.9 deg C up to the critical
point itself, 373.946 deg C, most of them within 0.01 K of it. There the
package's own saturation solver (double precision) no longer finds the two
phases, so the phase equilibrium (equal pressure and equal Gibbs energy) is
solved here in 60-digit arithmetic (Debian's python3-mpmath) on the IAPWS-95
Helmholtz energy with the package's coefficients; at the critical point the
state is the single one at the critical density. Off the critical region the
two solvers agree to ten digits (647 K: 2029.438227 and 2148.559595 kJ/kg).
"""

import sys

import iapws
from iapws import IAPWS95

NEAR_CRITICAL = [
    373.9, 373.93, 373.936, 373.94, 373.944, 373.945, 373.9455, 373.9459, 373.94599, 373.946,
]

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


class Equilibrium:
    """IAPWS-95 in mpmath: the Helmholtz energy, its derivatives by mpmath's
    numerical differentiation at 60 digits, and the phase equilibrium."""

    def __init__(self):
        import mpmath
        self.mp = mpmath
        mpmath.mp.dps = 60
        self.k = IAPWS95._constants
        self.ideal = IAPWS95.Fi0
        self.tc = mpmath.mpf("647.096")
        self.rhoc = mpmath.mpf(322)
        self.r = mpmath.mpf(repr(self.k["R"])) / mpmath.mpf(repr(IAPWS95.M))  # kJ/(kg K)

    def m(self, x):
        return self.mp.mpf(repr(x))

    def phi0(self, tau, delta):
        mp, f0, m = self.mp, self.ideal, self.m
        f = m(f0["ao_log"][0]) * mp.log(delta) + m(f0["ao_log"][1]) * mp.log(tau)
        for n, t in zip(f0["ao_pow"], f0["pow"]):
            f += m(n) * tau ** m(t)
        for n, t in zip(f0["ao_exp"], f0["titao"]):
            f += m(n) * mp.log(1 - mp.exp(-tau * m(t)))
        return f

    def phir(self, tau, delta):
        mp, k, m = self.mp, self.k, self.m
        f = mp.mpf(0)
        for n, d, t in zip(k["nr1"], k["d1"], k["t1"]):
            f += m(n) * delta ** m(d) * tau ** m(t)
        for n, d, g, t, c in zip(k["nr2"], k["d2"], k["gamma2"], k["t2"], k["c2"]):
            f += m(n) * delta ** m(d) * tau ** m(t) * mp.exp(-m(g) * delta ** m(c))
        for n, d, t, a, e, b, g in zip(k["nr3"], k["d3"], k["t3"], k["alfa3"], k["epsilon3"],
                                       k["beta3"], k["gamma3"]):
            f += m(n) * delta ** m(d) * tau ** m(t) * mp.exp(
                -m(a) * (delta - m(e)) ** 2 - m(b) * (tau - m(g)) ** 2)
        for n, a, b, big_a, big_b, big_c, big_d, beta in zip(
                k["nr4"], k["a4"], k["b4"], k["A"], k["B"], k["C"], k["D"], k["beta4"]):
            square = (delta - 1) ** 2
            theta = (1 - tau) + m(big_a) * square ** (mp.mpf("0.5") / m(beta))
            distance = theta ** 2 + m(big_b) * square ** m(a)
            psi = mp.exp(-m(big_c) * square - m(big_d) * (tau - 1) ** 2)
            f += m(n) * distance ** m(b) * delta * psi
        return f

    def state(self, kelvin, rho):
        """p (kPa), g, h (kJ/kg) and s (kJ/(kg K)) at T and rho."""
        mp = self.mp
        tau = self.tc / kelvin
        delta = rho / self.rhoc
        d_r = mp.diff(lambda x: self.phir(tau, x), delta)
        t_r = mp.diff(lambda x: self.phir(x, delta), tau)
        t_0 = mp.diff(lambda x: self.phi0(x, delta), tau)
        f_0 = self.phi0(tau, delta)
        f_r = self.phir(tau, delta)
        rt = self.r * kelvin
        return {
            "p": rho * rt * (1 + delta * d_r),
            "g": rt * (1 + f_0 + f_r + delta * d_r),
            "h": rt * (1 + tau * (t_0 + t_r) + delta * d_r),
            "s": self.r * (tau * (t_0 + t_r) - f_0 - f_r),
        }

    def saturation(self, kelvin):
        """Liquid and vapour states at T; the critical state at Tc."""
        mp = self.mp
        kelvin = mp.mpf(kelvin)
        if kelvin == self.tc:
            critical = self.state(kelvin, self.rhoc)
            return self.rhoc, self.rhoc, critical, critical
        # Start from the auxiliary (1992) densities, which lie close.
        start = (mp.mpf(IAPWS95._Liquid_Density(float(kelvin))),
                 mp.mpf(IAPWS95._Vapor_Density(float(kelvin))))

        def balance(rho_l, rho_v):
            liquid = self.state(kelvin, rho_l)
            vapour = self.state(kelvin, rho_v)
            return [liquid["p"] - vapour["p"], liquid["g"] - vapour["g"]]

        rho_l, rho_v = mp.findroot(balance, start, tol=mp.mpf(10) ** -40, maxsteps=200)
        if not rho_l > rho_v * (1 + mp.mpf(10) ** -12):
            raise ValueError("no two phases found at %s K" % kelvin)
        return rho_l, rho_v, self.state(kelvin, rho_l), self.state(kelvin, rho_v)


def near_critical_rows():
    equilibrium = Equilibrium()
    rows = []
    for celsius in NEAR_CRITICAL:
        kelvin = equilibrium.mp.mpf(repr(celsius)) + equilibrium.mp.mpf("273.15")
        rho_l, rho_v, liquid, vapour = equilibrium.saturation(kelvin)
        pressure = float(liquid["p"]) * 1000  # Pa
        rows.append([
            number(celsius), number(round(celsius * 1.8 + 32, 6)),
            number(pressure / 1000), number(pressure / PA_PER_PSI),
            number(float(rho_l)), number(float(rho_v)), number(float(liquid["h"])),
            number(float(vapour["h"])), number(float(liquid["s"])), number(float(vapour["s"])),
        ])
    return rows


def main():
    near = len(sys.argv) == 3 and sys.argv[1] == "--near-critical"
    if len(sys.argv) != 2 and not near:
        sys.stderr.write("usage: make-steam-reference.py [--near-critical] OUTPUT.csv\n")
        return 2
    lines = [
        "# IAPWS-95 saturation states, python3-iapws %s%s; written by "
        "tools/make-steam-reference.py%s" % (
            iapws.__version__, ", phase equilibrium solved in mpmath" if near else "",
            " --near-critical" if near else ""),
        ",".join(HEADER),
    ]
    if near:
        lines += [",".join(cells) for cells in near_critical_rows()]
    for celsius in [] if near else TEMPERATURES:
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
    with open(sys.argv[-1], "w") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
