#!/usr/bin/env bash
# Throw-away PostgreSQL clusters for the tests, from the distribution's packages, each
# listening only on a Unix socket in its own folder (no TCP port), trust login for that
# socket, fsync off (a test's data never outlives the run).
#
#   pg-cluster.sh template DIR            make DIR/template once (initdb); clusters are copies of it
#   pg-cluster.sh start DIR [NAME]        a fresh copy of the template in DIR/NAME ("data"), started;
#                                         one left running there is removed first; prints the
#                                         folder, which is also the socket's
#   pg-cluster.sh stop DIR [NAME] [MODE]  stops it (pg_ctl's mode: fast, or immediate as a crash)
#   pg-cluster.sh resume DIR [NAME]       starts a stopped one again on its data
#   pg-cluster.sh remove DIR [NAME]       stops it however it can and removes its folder
#
# initdb and postgres refuse to run as root: as root they run as the distribution's
# `postgres` user, which then owns the clusters. A DIR that user cannot reach, or whose path
# is too long for a socket, is replaced by a folder under /tmp, named in DIR/where.
set -euo pipefail

bindir() {
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$d/initdb" ] && { echo "$d"; return; }
  done
  command -v initdb >/dev/null && { dirname "$(command -v initdb)"; return; }
  echo "pg-cluster.sh: PostgreSQL's initdb is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
}

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# The folder the cluster really lives in (DIR, or the /tmp folder named in DIR/where).
place() {
  local dir=$1
  if [ -f "$dir/where" ]; then cat "$dir/where"; return; fi
  mkdir -p "$dir"
  local real=$dir
  if [ "$(id -u)" = 0 ]; then
    chown postgres "$dir"
    # The socket's path must stay short (108 bytes) and the postgres user must reach it.
    if ! runuser -u postgres -- test -w "$dir" || [ ${#dir} -gt 80 ]; then
      real=$(mktemp -d /tmp/qv-pg.XXXXXX)
      chown postgres "$real"
      echo "$real" > "$dir/where"
    fi
  elif [ ${#dir} -gt 80 ]; then
    real=$(mktemp -d /tmp/qv-pg.XXXXXX)
    echo "$real" > "$dir/where"
  fi
  echo "$real"
}

template() {
  local real=$1 bin=$2
  if [ ! -f "$real/template/PG_VERSION" ]; then
    rm -rf "$real/template"
    as_owner "$bin/initdb" -D "$real/template" -A trust -U postgres -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
    cat >> "$real/template/postgresql.conf" <<EOF
listen_addresses = ''
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
log_min_messages = warning
EOF
  fi
}

start_data() {
  local data=$1 bin=$2
  as_owner "$bin/pg_ctl" -D "$data" -o "-k $data" -l "$data/log" -w -t 60 start >/dev/null
}

remove_data() {
  local data=$1 bin=$2
  if [ -f "$data/postmaster.pid" ]; then
    # Thrown away: no shutdown checkpoint to wait for (under a loaded disk it took minutes).
    as_owner "$bin/pg_ctl" -D "$data" -m immediate -w -t 60 stop >/dev/null 2>&1 || true
  fi
  # A run's cluster holds a database for every test class, tens of thousands of files: under
  # a busy disk their deletion took minutes. The folder is renamed away at once (the name is
  # free for the next start) and deleted behind the caller, which does not wait for it.
  # (Folders left by a deletion that was cut short go with it.)
  if [ -e "$data" ]; then
    mv "$data" "$(mktemp -u "$data.removed.XXXXXX")"
  fi
  if compgen -G "$data.removed.*" >/dev/null; then
    setsid rm -rf "$data".removed.* </dev/null >/dev/null 2>&1 &
  fi
}

cmd=${1:-}
dir=${2:-}
name=${3:-data}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: pg-cluster.sh template|start|stop|resume|remove DIR [NAME]" >&2; exit 2; }
dir=$(mkdir -p "$dir" && cd "$dir" && pwd)
bin=$(bindir)
real=$(place "$dir")
data=$real/$name

case "$cmd" in
  template)
    template "$real" "$bin"
    ;;
  start)
    template "$real" "$bin"
    remove_data "$data" "$bin"
    as_owner cp -a "$real/template" "$data"
    # A test's own cluster is stopped as a crash: a commit it was told of must outlive
    # that (the server's log written before the commit returns; fsync stays off, since
    # only the server process dies, not the machine).
    if [ "$name" != data ]; then
      echo "synchronous_commit = on" | as_owner tee -a "$data/postgresql.conf" >/dev/null
    fi
    start_data "$data" "$bin"
    echo "$data"
    ;;
  stop)
    as_owner "$bin/pg_ctl" -D "$data" -m "${4:-fast}" -w -t 60 stop >/dev/null
    ;;
  resume)
    start_data "$data" "$bin"
    echo "$data"
    ;;
  remove)
    remove_data "$data" "$bin"
    ;;
  *)
    echo "usage: pg-cluster.sh template|start|stop|resume|remove DIR [NAME]" >&2
    exit 2
    ;;
esac
