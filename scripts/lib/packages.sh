# Sourced by scripts/test and scripts/demo: installs the Debian packages that
# are missing, or names them when this shell cannot.

# Prints the packages of the arguments that dpkg does not list as installed.
kv_missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
    done
}

# kv_install_packages NAME...: returns 0 when all are there (after installing
# them as root with apt-get), 1 when some are missing and cannot be installed.
kv_install_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "not a Debian system: make sure these (or their equivalents) are installed: $*"
        return 0
    fi
    local missing
    missing=($(kv_missing_packages "$@"))
    [ ${#missing[@]} -eq 0 ] && return 0

    local needs_i386=0 p
    for p in "${missing[@]}"; do
        [[ $p == *:i386 ]] && needs_i386=1
    done
    echo "missing packages: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
        echo "install them as root:"
        [ $needs_i386 -eq 1 ] && echo "  dpkg --add-architecture i386"
        echo "  apt-get update && apt-get install -y ${missing[*]}"
        return 1
    fi
    if [ $needs_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386 || return 1
    fi
    local log
    log=$(mktemp /tmp/kvcodeone-apt.XXXXXX)
    echo "installing with apt-get (log: $log)"
    if ! { DEBIAN_FRONTEND=noninteractive apt-get update -q &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"; } </dev/null >"$log" 2>&1; then
        tail -n 20 "$log"
        echo "apt-get could not install: ${missing[*]}"
        return 1
    fi
    missing=($(kv_missing_packages "$@"))
    if [ ${#missing[@]} -gt 0 ]; then
        echo "still missing after apt-get: ${missing[*]}"
        return 1
    fi
    return 0
}
