# Sourced by run.sh and test.sh: sets cache_args to the CMake arguments that compile
# through ccache when this machine has a working one, so building an unchanged tree again
# (a second ./test.sh, a fresh clone of the same commit) takes seconds instead of minutes.
# A ccache that cannot write its cache (no home folder, a read-only disk) is left out
# rather than failing the build, and an empty launcher clears one configured before.
cache_args=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
if command -v ccache >/dev/null 2>&1; then
    probe="$(mktemp -d)"
    printf 'int bounzel_cache_probe(void) { return 0; }\n' >"$probe/probe.c"
    if ccache cc -c "$probe/probe.c" -o "$probe/probe.o" >/dev/null 2>&1; then
        cache_args=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        # Paths inside the checkout count from its root, and the build folder is left out of
        # the hash, so a clone in another folder finds what this one compiled.
        export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    fi
    rm -rf "$probe"
fi
