# Shared by the project's shell scripts, which source it.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

say() {
    echo "== $*" >&2
}

# Prints the names in a package list, without its comments.
listed_packages() {
    grep -v -e '^#' -e '^$' "$1"
}

on_mips() {
    [[ $(uname -m) == mips* ]]
}

# Installs the missing packages, once in a run of a script.
set_up() {
    if [[ -z ${packages_checked:-} ]]; then
        "$root/scripts/setup"
        packages_checked=1
    fi
}

# build PRESET [TARGET...]: sets up what the preset needs, configures it once and builds.
build() {
    local preset=$1
    shift
    set_up
    if [[ $preset == mipsel ]]; then
        "$root/scripts/make-sysroot"
    fi
    if [[ ! -f $root/build/$preset/build.ninja ]]; then
        cmake -S "$root" --preset "$preset" --log-level=WARNING >&2
    fi
    cmake --build "$root/build/$preset" ${1:+--target "$@"} >&2
}
