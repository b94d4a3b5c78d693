# Fingerprints of what the set-up steps build from, so that a run with nothing changed can skip them.
# Sourced by scripts/bootstrap, scripts/build and scripts/run; expects $here (the source root).

npm_stamp="$here/node_modules/.pellory-npm-fingerprint"
web_stamp="$here/node_modules/.pellory-web-dist-fingerprint"

# What npm ci installs from: the lock file, the package files and the npm settings.
npm_fingerprint() {
  (cd "$here" && cat package-lock.json package.json .npmrc */package.json 2>/dev/null) | sha256sum | cut -c1-64
}

# What the web build reads: the installed packages, the API origin, the broker settings and every file git sees outside the
# folders the web app never builds from (the shell, its tests, the stand-in, which lends it types only,
# the scripts and the docs). A new folder counts until it is listed here.
web_fingerprint() {
  (
    cd "$here" || exit 1
    npm_fingerprint
    printf 'api %s\n' "${PELLORY_API_BASE_URL:-}"
    printf 'realtime %s %s\n' "${PELLORY_REALTIME_ENDPOINT-}" "${PELLORY_REALTIME_AUTHORIZER-}"
    git ls-files -z -co --exclude-standard -- . ':!src' ':!framework' ':!tests' ':!service' ':!scripts' ':!docs' \
      ':!icons' ':!config' ':!.ci' ':!*.md' ':!CMakeLists.txt' | LC_ALL=C sort -z | xargs -0 -r sha256sum
  ) | sha256sum | cut -c1-64
}

# Whether the stamp holds this fingerprint (a missing stamp never matches).
stamp_matches() {
  [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]
}
