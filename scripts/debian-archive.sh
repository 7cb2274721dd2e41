# Sourced by the scripts that make a Debian system for tests
# (tests/guest/image.sh, tests/package/root.sh): this machine's release and
# the Debian archive its own apt reads. Sets
#   kal_release   the release's code name (bookworm)
#   kal_sources   the release's apt lines, one-line form ("deb URI SUITE COMPONENTS")
#   kal_mirror    the archive of the release itself
# or prints why not and returns 1.

# Every apt line of the machine in one-line form, from both kinds of apt
# source files.
kal_apt_lines() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -r "$file" ] || continue
    sed -E -n 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?/deb /p' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -r "$file" ] || continue
    # deb822 stanzas, blank-line separated; disabled ones and deb-src skipped.
    awk 'function flush() {
           if (types ~ /(^| )deb( |$)/ && enabled != "no")
             for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) print "deb " uris[u] " " suites[s] " " comps
           types = ""; enabled = ""; comps = ""; nu = 0; ns = 0
         }
         /^[[:space:]]*$/ { flush(); next }
         /^#/ { next }
         { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ /, "") }
         key == "types" { types = $0 }
         key == "enabled" { enabled = tolower($0) }
         key == "uris" { nu = split($0, uris, " ") }
         key == "suites" { ns = split($0, suites, " ") }
         key == "components" { comps = $0 }
         END { flush() }' "$file"
  done
}

kal_debian_archive() {
  kal_release=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
  if [ -z "$kal_release" ]; then
    echo "/etc/os-release names no release (VERSION_CODENAME); this needs a Debian machine" >&2
    return 1
  fi
  kal_sources=$(kal_apt_lines | awk '$3 ~ "^'"$kal_release"'(-|$)"' | sort -u)
  kal_mirror=$(printf '%s\n' "$kal_sources" | awk '$3 == "'"$kal_release"'" { print $2; exit }')
  if [ -z "$kal_mirror" ]; then
    echo "no Debian archive for $kal_release in this machine's apt sources (/etc/apt/sources.list*); add one and run again" >&2
    return 1
  fi
}
