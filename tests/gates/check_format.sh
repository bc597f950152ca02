#!/usr/bin/env bash
# Fails when clang-format (major version 14, the one the root .clang-format was
# tuned with: other versions lay out some constructs differently) would change
# a C++ file under src/, tests/ or tools/. Prints the files and how to fix them.
set -euo pipefail
root=${1:?usage: check_format.sh SOURCE_DIR}
cd "$root"
formatter=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$formatter" ] || { echo "check_format: clang-format is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
version=$("$formatter" --version | grep -oE 'version [0-9]+' | grep -oE '[0-9]+')
[ "$version" = 14 ] || { echo "check_format: $formatter is version $version, the style is kept with 14" >&2; exit 1; }
if [ -d .git ] || [ -f .git ]; then
  mapfile -t files < <(git ls-files -- src tests tools | grep -E '\.(cpp|h)$')
else
  mapfile -t files < <(find src tests tools -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "check_format: no C++ files found under $root" >&2; exit 1; }
unformatted=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue # listed but deleted in the working tree
  "$formatter" --style=file --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  printf '%s\n' "${unformatted[@]}"
  echo "check_format: ${#unformatted[@]} of ${#files[@]} files differ from .clang-format; fix with" >&2
  echo "  $formatter -i <file>..." >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
