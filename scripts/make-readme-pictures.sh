#!/usr/bin/env bash
# Draws the pictures that README.md shows, by running the commands that it
# shows, and puts them in docs/: each picture's source (the chart's SVG, the
# report's HTML, the odds map's SVG) and, for the ones the README shows as
# PNG, the PNG rendered from it with headless Chromium.
#
#   scripts/make-readme-pictures.sh [build dir]            default: build/default
#   scripts/make-readme-pictures.sh --check [build dir]
#   scripts/make-readme-pictures.sh --check-fast [build dir]
#
# The commands are taken from README.md and the pages of docs/ as they
# stand, with their seeds; only their output folders are made fresh. The texts of the report that
# depend on when it is drawn (the run's date, the e-mail's Date) or on
# chance (the e-mail's Message-ID) are given fixed values, so that the same
# program draws the same files every day.
#
# --check draws every source the full run draws (the main job's chart and
# report, the million-round chart, the odds maps of the rule and of the
# ceiling with their CSV listings) into a scratch folder and compares each
# with the one in docs/, byte for byte; each PNG must have the size of the
# page it is rendered from. It changes nothing and fails, naming the files,
# when the program no longer draws what docs/ shows, or when docs/ holds a
# picture or listing that this script does not draw (so none is left out
# of the check).
# --check-fast leaves out the odds maps and the million-round chart: the
# sanitizers' build takes minutes to work them out.
#
# Chromium comes from scripts/debian-packages-pictures.txt, installed when
# missing; only the full run needs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=false fast=false
case ${1:-} in
  --check) check=true && shift ;;
  --check-fast) check=true fast=true && shift ;;
esac
build=$(cd "$root" && realpath -m "${1:-build/default}")
readme=$root/README.md
docs=$root/docs

say() { echo "make-readme-pictures: $*" >&2; }

if [[ ! -x $build/cli/orvanta ]] || { ! $fast && [[ ! -x $build/bench/live_soak_bench ]]; }; then
  say "building $build"
  (cd "$root" && scripts/build.sh default)
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The first command of README.md, or else of the pages of docs/ that it
# links, that matches the extended regular expression $1, its broken lines
# joined.
readme_command() {
  local commands
  # grep reads all its input (no -m1): a writer cut off early would fail
  # the pipeline now and then.
  commands=$(cat "$readme" "$docs"/*.md | sed -e ':a' -e '/\\$/{N;s/\\\n *//;ba}' |
    sed 's/^ *//' |
    grep -E "$1") || {
    say "README.md and docs/ show no command that matches: $1"
    exit 1
  }
  printf '%s\n' "${commands%%$'\n'*}"
}

# Runs a command of README.md from the top of the tree, with the build's
# programs and its output going to `out` (a folder or a file).
run_readme() {
  local command=$1 out=$2
  command=${command//build\/default\//$build/}
  [[ $command == orvanta\ * ]] && command="$build/cli/orvanta ${command#orvanta }"
  command=$(sed -E "s#--out [^ ]+#--out '$out'#; s#ORVANTA_SOAK_OUT=[^ ]+#ORVANTA_SOAK_OUT='$out'#" \
    <<<"$command")
  say "running: $command"
  (cd "$root" && bash -c "$command") >"$scratch/log" 2>&1 || {
    cat "$scratch/log" >&2
    say "the command failed: $command"
    exit 1
  }
}

# The report's date, the e-mail's Date and its random Message-ID: fixed
# ones in their place.
fix_report() {
  sed -i -E -e 's#<td>[0-9]{2}/[0-9]{2}/[0-9]{4}</td>#<td>01/01/2026</td>#g' \
    -e 's/(Date: )[A-Z][a-z]{2}, [0-9]{1,2} [A-Z][a-z]{2} [0-9]{4} [0-9:]{8} /\1Thu, 01 Jan 2026 12:00:00 /' \
    -e 's/(Message-ID: &lt;[0-9]+\.[0-9]+\.)[0-9a-f]+@/\10000000000000000@/' "$1"
}

main_job=$(readme_command '^build/default/cli/orvanta live .*--live-stats.*--report$')
odds_map=$(readme_command '^orvanta odds-map .*--mode [A-Za-z]+ --out [^ ]+$')
odds_map_ceiling=$(readme_command '^orvanta odds-map .* --ceiling --out [^ ]+$')

drawn=$scratch/drawn
mkdir -p "$drawn"
run_readme "$main_job" "$scratch/main-job"
cp "$scratch/main-job/live-stats-1.svg" "$drawn/live-stats.svg"
cp "$scratch/main-job/report-1.html" "$drawn/live-report.html"
fix_report "$drawn/live-report.html"
if ! $fast; then
  # Each map's listing (its .csv) is written beside it.
  run_readme "$odds_map" "$drawn/odds-map.svg"
  run_readme "$odds_map_ceiling" "$drawn/odds-map-ceiling.svg"
  soak=$(readme_command 'ORVANTA_SOAK_OUT=[^ ]+ build/default/bench/live_soak_bench')
  mkdir -p "$scratch/soak"
  run_readme "$soak" "$scratch/soak"
  cp "$scratch/soak/live-stats-1.svg" "$drawn/live-stats-million-rounds.svg"
fi
# The PNGs rendered from a drawn page, with the size of the window.
rendered=(live-stats.png live-stats-million-rounds.png live-report.png)
checked=()
for file in "$drawn"/*; do checked+=("${file##*/}"); done

# The size a PNG has: "WIDTH HEIGHT".
png_size() {
  file -b "$1" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p'
}
# The size of the window each PNG is rendered in.
render_size() {
  case $1 in
    live-report.png) echo "1000 1640" ;;
    *) svg_size "$docs/${1%.png}.svg" ;;
  esac
}
# The size an SVG says it has: "WIDTH HEIGHT", whole pixels.
svg_size() {
  sed -n '2s/.* width="\([0-9]*\)[^"]*" height="\([0-9]*\)[^"]*".*/\1 \2/p' "$1"
}

if $check; then
  stale=()
  for name in "${checked[@]}"; do
    cmp -s "$drawn/$name" "$docs/$name" || stale+=("docs/$name")
  done
  if ! $fast; then
    # Every picture and listing of docs/ is one drawn or rendered here.
    for file in "$docs"/*.svg "$docs"/*.png "$docs"/*.csv "$docs"/*.html; do
      name=${file##*/}
      [[ " ${checked[*]} ${rendered[*]} " == *" $name "* ]] || {
        say "docs/$name is drawn by no command of this script: draw it here or remove it"
        exit 1
      }
    done
    for name in "${rendered[@]}"; do
      [[ $(png_size "$docs/$name") == "$(render_size "$name")" ]] || stale+=("docs/$name")
    done
  fi
  if ((${#stale[@]})); then
    say "the program no longer draws what ${stale[*]} shows:" \
      "run scripts/make-readme-pictures.sh (and commit docs/)"
    for name in "${stale[@]}"; do
      diff <(head -c 20000 "$drawn/${name#docs/}" | fold -w 200) \
        <(head -c 20000 "$root/$name" | fold -w 200) | head -6 >&2 || true
    done
    exit 1
  fi
  say "docs/ shows what the program draws"
  exit 0
fi

if ! command -v chromium >/dev/null; then
  say "installing Chromium"
  "$root/scripts/install-packages.sh" "$root/scripts/debian-packages-pictures.txt"
fi
# render <source> <png> <width> <height>
render() {
  say "rendering $2"
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1 \
    --default-background-color=ffffffff --window-size="$3,$4" --screenshot="$2" \
    "file://$1" >"$scratch/chromium.log" 2>&1 || {
    cat "$scratch/chromium.log" >&2
    exit 1
  }
}
cp "$drawn"/* "$docs/"
for name in "${rendered[@]}"; do
  read -r width height < <(render_size "$name")
  source=$docs/${name%.png}.svg
  [[ $name == live-report.png ]] && source=$docs/live-report.html
  render "$source" "$docs/$name" "$width" "$height"
done
say "docs/ holds the pictures of README.md"
