# Sourced by the jalv tests: a JACK server of the test's own with the dummy driver, so that a
# JACK already running, or another run, is never touched. Needs $work and fail().
#
# start_dummy_jack NAME [driver options...]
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
