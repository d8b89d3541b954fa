# Sourced by the jalv tests: a scratch folder ($work) removed on exit together with whatever
# jalv ($jalv_pid) and JACK server ($jack_pid) are still running, and a JACK server of the test's
# own with the dummy driver, so that a JACK already running, or another run, is never touched.
work=$(mktemp -d)
jack_pid= jalv_pid=
finish() {
    [ -n "$jalv_pid" ] && kill "$jalv_pid" 2>/dev/null || true
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# start_dummy_jack NAME [driver options...]; needs fail().
start_dummy_jack() {
    export JACK_DEFAULT_SERVER="$1-$$"
    shift
    jackd --no-realtime -d dummy -r 48000 "$@" >"$work/jackd.log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 50); do
        jack_lsp >/dev/null 2>&1 && return
        sleep 0.2
    done
    cat "$work/jackd.log"
    fail "the dummy JACK server did not start"
}
