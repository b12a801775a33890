#!/usr/bin/env bash
# The demo cluster (scripts/pgcluster create without --throwaway, as ./run
# makes it) keeps what it committed: fsync, synchronous commit and full-page
# writes on. The throwaway test clusters of scripts/with-test-db run without
# them. Run under scripts/with-test-db; makes and removes a cluster of its own.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
settings() { psql -X -At -h "$1" -p "$2" -U postgres -d postgres \
                  -c "select string_agg(name || '=' || setting, ' ' order by name) from pg_settings
                      where name in ('fsync', 'synchronous_commit', 'full_page_writes')"; }
test_settings=$(settings "$WPV_TEST_PGSOCKET" "$WPV_TEST_PGPORT")
dir=$(mktemp -d /tmp/wpv-durable.XXXXXX)
chmod 755 "$dir"
trap '"$top/scripts/pgcluster" stop "$dir/c"; rm -rf "$dir"' EXIT
port=$("$top/scripts/pgcluster" free-port)
"$top/scripts/pgcluster" create "$dir/c" "$port" --no-ssl || exit 1
demo_settings=$(settings "$dir/c" "$port")
echo "test clusters: $test_settings"
echo "demo cluster: $demo_settings"
[ "$test_settings" = "fsync=off full_page_writes=off synchronous_commit=off" ] || exit 1
[ "$demo_settings" = "fsync=on full_page_writes=on synchronous_commit=on" ] || exit 1
