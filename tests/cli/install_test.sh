#!/usr/bin/env bash
# Installs the build into an empty prefix and checks that the programs, the
# module, the man pages and the bash completion are where they belong, and
# that the installed command runs.
#
#   install_test.sh <build dir> <prefix> <module dir under the prefix or "">
set -u
build=$1 prefix=$2 module_dir=$3
rm -rf "$prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log"
  exit 1
fi
failures=0
need() {
  [[ -f $prefix/$1 ]] || { echo "not installed: $1"; failures=$((failures + 1)); }
}
need bin/orvanta
need bin/Add_strategy_Orvanta
need share/man/man1/orvanta.1
need share/bash-completion/completions/orvanta
[[ -z $module_dir ]] || need "$module_dir/Orvanta.pyi"
if [[ -n $module_dir ]] && ! compgen -G "$prefix/$module_dir/Orvanta*.so" >/dev/null; then
  echo "not installed: the module in $module_dir"
  failures=$((failures + 1))
fi
# The registration tool's page follows its --version, once it has one.
if ORVANTA_HOST_UNPACK_DIR=$prefix/empty "$prefix/bin/Add_strategy_Orvanta" --version \
  >/dev/null 2>&1; then
  need share/man/man1/Add_strategy_Orvanta.1
fi
version=$("$prefix/bin/orvanta" --version)
grep -q "$version" "$prefix/share/man/man1/orvanta.1" 2>/dev/null ||
  { echo "the man page does not give the version: $version"; failures=$((failures + 1)); }
grep -q '^\.SS percentage' "$prefix/share/man/man1/orvanta.1" 2>/dev/null ||
  { echo "the man page has no section for percentage"; failures=$((failures + 1)); }
# The pages tell of the programs, not of the machine they were built on,
# and each has the sections that a reader looks for.
for page in "$prefix"/share/man/man1/*.1; do
  if grep -qF "$(cd "$build" && pwd -P)" "$page" || grep -qF "$build" "$page"; then
    echo "$page names the build folder $build:"
    grep -nF "$build" "$page" | head -3
    failures=$((failures + 1))
  fi
  for section in EXAMPLES '"EXIT STATUS"' ENVIRONMENT; do
    grep -q "^\.SH $section\$" "$page" ||
      { echo "$page has no section $section"; failures=$((failures + 1)); }
  done
done
# The registration tool tells the command's version.
tool_version=$(ORVANTA_HOST_UNPACK_DIR=$prefix/empty "$prefix/bin/Add_strategy_Orvanta" -V)
[[ $tool_version == "Add_strategy_Orvanta ${version#orvanta }" ]] ||
  { echo "Add_strategy_Orvanta -V: $tool_version, for $version"; failures=$((failures + 1)); }
((failures == 0)) && echo "install: every file is in $prefix"
exit $((failures > 0))
