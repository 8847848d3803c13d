# Helpers shared by scripts/services and scripts/cluster; sourced, never run.
#
# The sourcing script sets LOG_TAG (what its lines start with, e.g. "services:test") and
# CONFIG_FILE (the configuration config_value reads), and STOP_TIMEOUT (seconds) before it
# stops a process.

# MySQL 8's default sql_mode (MariaDB's own default is laxer, e.g. without ONLY_FULL_GROUP_BY):
# our MariaDB instances run with it so that every statement is checked against what MySQL 8
# accepts.
# shellcheck disable=SC2034 # read by the scripts that source this file
SQL_MODE=ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION

log() { echo "[$LOG_TAG] $*"; }
die() {
  echo "[$LOG_TAG] error: $*" >&2
  exit 1
}

# Prints the value of "section.key" from a flat two-level YAML file (top-level section, one
# indented key). Quotes around the value and trailing comments are removed. Good enough for our
# own config files; keep passwords free of quotes and '#'.
config_value() {
  local section=$1 key=$2
  awk -v s="$section" -v k="$key" '
    /^[^[:space:]#][^:]*:/ { sec = $0; sub(/:.*/, "", sec); next }
    sec == s && $0 ~ ("^[[:space:]]+" k ":") {
      v = $0
      sub("^[[:space:]]+" k ":[[:space:]]*", "", v)
      sub(/[[:space:]]+#.*$/, "", v)
      sub(/[[:space:]]+$/, "", v)
      if (v ~ /^".*"$/ || v ~ /^\047.*\047$/) v = substr(v, 2, length(v) - 2)
      print v
      exit
    }' "$CONFIG_FILE"
}

# The path of the first of the named programs found on PATH or in the usual sbin/bin folders.
find_bin() {
  local name dir
  for name in "$@"; do
    command -v "$name" 2>/dev/null && return 0
    for dir in /usr/sbin /usr/bin /usr/local/sbin /usr/local/bin; do
      [[ -x $dir/$name ]] && echo "$dir/$name" && return 0
    done
  done
  return 1
}

# The PID in a pid file, when that process is alive and is ours (its command line mentions the
# marker, so a recycled PID of an unrelated process is never signalled).
live_pid() {
  local pid_file=$1 marker=$2 pid
  [[ -s $pid_file ]] || return 1
  pid=$(tr -dc '0-9' <"$pid_file")
  [[ -n $pid ]] || return 1
  kill -0 "$pid" 2>/dev/null || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$marker" || return 1
  echo "$pid"
}

# Whether something listens on the loopback port.
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# stop_pid_file NAME PID_FILE MARKER: sends SIGTERM to the live process of the pid file and
# waits for it to end, SIGKILL after STOP_TIMEOUT seconds; the pid file is removed either way.
stop_pid_file() {
  local name=$1 pid_file=$2 marker=$3 pid waited=0
  if ! pid=$(live_pid "$pid_file" "$marker"); then
    rm -f "$pid_file"
    return 0
  fi
  log "stopping $name (pid $pid)"
  kill -TERM "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do
    if ((waited >= STOP_TIMEOUT * 5)); then
      log "$name did not stop in ${STOP_TIMEOUT}s; killing it"
      kill -KILL "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.2
    waited=$((waited + 1))
  done
  rm -f "$pid_file"
}
