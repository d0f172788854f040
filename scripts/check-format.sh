#!/usr/bin/env bash
# Fails when clang-format (.clang-format) would change a line of the C++ sources.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror
