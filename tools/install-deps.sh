#!/bin/sh
# Installs the Debian packages that one of the make commands needs, when they
# are missing:
#   tools/install-deps.sh demo     compiler, CMake, Ninja, CLI11, OpenBLAS/LAPACK, SuiteSparse, libpng, ISA-L, muparser,
#                                  FreeType, fontconfig and the DejaVu fonts: the programs
#   tools/install-deps.sh install  the above and help2man, which makes the programs' man pages
#   tools/install-deps.sh test     the above, GoogleTest/GoogleMock, Google Benchmark, pkg-config,
#                                  libxml2 and rsvg-convert, which check the SVG figures
#   tools/install-deps.sh fuzz   the above, clang and its fuzzing runtime
#   tools/install-deps.sh reference  Python, SciPy and matplotlib, which write tests/evaporator/reference_designs.csv
#                                    and figure/colormap_tables.h
set -e
build="cmake ninja-build g++ make libcli11-dev libopenblas-dev liblapack-dev libsuitesparse-dev libpng-dev libisal-dev libmuparser-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core pkgconf"
case "${1:-test}" in
    demo) packages="$build" ;;
    install) packages="$build help2man" ;;
    test) packages="$build help2man libgtest-dev libgmock-dev libbenchmark-dev pkgconf libxml2-dev librsvg2-bin" ;;
    fuzz) packages="$build clang libclang-rt-14-dev" ;;
    reference) packages="python3 python3-scipy python3-matplotlib" ;;
    *)
        echo "usage: $0 demo|install|test|fuzz|reference" >&2
        exit 2
        ;;
esac
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
