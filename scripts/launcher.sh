# Sourced by the build scripts: sets `launcher` to the CMake options that build
# through ccache where it is installed, so that checkouts reuse each other's objects.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
