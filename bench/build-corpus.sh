#!/usr/bin/env bash
# Builds the benchmark corpus of real PDFs (manuals, papers, theses, slides) from Debian
# documentation packages. Nothing is installed: packages are fetched with `apt-get download`
# and unpacked with `dpkg-deb -x`. The choice is deterministic for given package versions:
# within each package, candidates are ordered by the SHA-256 of their path, and the first ones
# that fit the page-count quota are taken. MANIFEST.tsv lists every file with its package,
# version, path in the package, page count, size and SHA-256.
#
#   bench/build-corpus.sh OUT [WORK [DEBS]]
#
# OUT receives the PDFs and MANIFEST.tsv (its old PDFs are removed first); WORK holds the
# unpacked packages (default ~/.cache/quarrylume-corpus); DEBS caches the .deb files (default
# WORK/debs; only read when it already holds every package).
#
# Needs: apt-get (after `apt-get update`), dpkg-deb, gzip, sha256sum, pdfinfo (poppler-utils).
set -euo pipefail
export LC_ALL=C # one sort order, whatever the caller's locale

OUT=${1:?usage: build-corpus.sh OUT [WORK [DEBS]]}
WORK=${2:-${XDG_CACHE_HOME:-$HOME/.cache}/quarrylume-corpus}
DEBS=${3:-$WORK/debs}
SRC=$WORK/src
STAGE=$WORK/stage
mkdir -p "$DEBS" "$SRC" "$STAGE" "$OUT"
for tool in apt-get dpkg-deb gzip sha256sum pdfinfo; do
  command -v "$tool" >/dev/null || { echo "build-corpus: $tool is missing (pdfinfo: poppler-utils)" >&2; exit 1; }
done

# package   quota of 5-50 page files   quota of files with >= 200 pages   (99 99: every PDF)
PKGS="
texlive-publishers-doc        40 1
texlive-science-doc           30 1
texlive-latex-base-doc        20 1
texlive-latex-recommended-doc 20 1
texlive-humanities-doc        15 0
texlive-lang-cyrillic         10 0
texlive-lang-chinese          10 0
erlang-doc                    10 1
lilypond-doc-pdf               4 2
r-doc-pdf                      3 1
auto-multiple-choice-doc-pdf   3 0
live-manual-pdf                2 1
c++-annotations-pdf            0 1
docbook-xsl-doc-pdf           99 99
gri-pdf-doc                   99 99
ruby-prawn-doc                99 99
siscone-doc-pdf               99 99
python-reportlab-doc          99 99
ghostscript-doc               99 99
why3-doc-pdf                  99 99
libtasn1-doc                  99 99
shared-mime-info              99 99
"

# The first 16 hex digits of the SHA-256 of a text.
digest() { printf '%s' "$1" | sha256sum | cut -c1-16; }

echo "$PKGS" | awk 'NF{print $1}' | while read -r package; do
  if ! ls "$DEBS/${package}"_*.deb >/dev/null 2>&1; then
    (cd "$DEBS" && apt-get download "$package" >/dev/null)
  fi
done

rm -f "$OUT"/*.pdf
MANIFEST=$OUT/MANIFEST.tsv
printf 'file\tpackage\tversion\tpath_in_package\tpages\tbytes\tsha256\tproducer\n' > "$MANIFEST"

echo "$PKGS" | awk 'NF' | while read -r package small large; do
  deb=$(ls "$DEBS/${package}"_*.deb | sort | head -n 1)
  version=$(dpkg-deb -f "$deb" Version)
  rm -rf "${SRC:?}/$package"
  mkdir -p "$SRC/$package"
  dpkg-deb -x "$deb" "$SRC/$package"
  (cd "$SRC/$package" && find . -type f \( -name '*.pdf' -o -name '*.pdf.gz' \)) |
    while read -r rel; do printf '%s\t%s\n' "$(digest "$package$rel")" "$rel"; done |
    sort | cut -f2 > "$STAGE/$package.list"
  taken_small=0
  taken_large=0
  while read -r rel; do
    file="$SRC/$package/$rel"
    current="$STAGE/current.pdf"
    case "$rel" in
      *.gz) gzip -dc "$file" > "$current" ;;
      *) cp "$file" "$current" ;;
    esac
    bytes=$(stat -c %s "$current")
    [ "$bytes" -ge 51200 ] || continue
    # A producer string may hold NUL bytes; they are dropped, not warned about.
    info=$(pdfinfo "$current" 2>/dev/null | tr -d '\000') || continue
    pages=$(printf '%s\n' "$info" | awk -F': *' '/^Pages:/{print $2}')
    producer=$(printf '%s\n' "$info" | awk -F': *' '/^Producer:/{print $2}' | tr '\t' ' ')
    [ -n "$pages" ] || continue
    take=0
    if [ "$small" = 99 ]; then
      take=1
    elif [ "$pages" -ge 5 ] && [ "$pages" -le 50 ] && [ "$taken_small" -lt "$small" ]; then
      take=1
      taken_small=$((taken_small + 1))
    elif [ "$pages" -ge 200 ] && [ "$taken_large" -lt "$large" ]; then
      take=1
      taken_large=$((taken_large + 1))
    fi
    [ "$take" = 1 ] || continue
    name=$(printf '%s' "$package" | cut -c1-24)__$(digest "$package$rel" | cut -c1-6)_$(basename "$rel" .gz)
    mv "$current" "$OUT/$name"
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$package" "$version" "$rel" "$pages" "$bytes" \
      "$(sha256sum "$OUT/$name" | cut -c1-64)" "$producer" >> "$MANIFEST"
  done < "$STAGE/$package.list"
done
echo "corpus: $(ls "$OUT"/*.pdf | wc -l) files, $(du -sh "$OUT" | cut -f1); manifest: $MANIFEST"
