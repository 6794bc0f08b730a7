#!/usr/bin/env bash
# Proves the README's two commands on a pristine Debian 12: a minimal root (debootstrap, minbase,
# from the Debian archive this machine's apt uses) gets a clone of the committed project; there
# the desktop's user (with sudo rights, as on a Debian desktop) runs `bash scripts/run.sh`, whose
# window must come up and count on an X server this check provides, and then root runs
# `bash scripts/test.sh`, which must pass and leave the build folders to that user.
#
# The pristine root is made once per machine and apt sources, and kept in $FRESH_CACHE; each run
# works on a fresh copy, removed afterwards. Downloaded packages are kept there too (apt checks
# them against the archive as ever), so later runs need not fetch them again. Everything this
# starts is stopped and everything it mounts unmounted on the way out, whatever happens; the logs
# of the last run stay in $FRESH_CACHE/last-logs.
#
# Usage: check-fresh-machine.sh          (as root; it needs debootstrap, chroot, Xvfb, xdotool)
# Environment:
#   FRESH_CACHE        where the pristine root is kept (default /var/cache/defence-timer)
#   FRESH_TEST_ENV     VAR=value words for the test command inside (default FUZZ_SECONDS=10
#                      SANITIZE_SCENES=0: fuzzing at length and the scenes in the sanitizer
#                      build are the outer test command's part; inside, the plain build's scenes
#                      prove that everything they need is installed)
#   FRESH_RUN_LIMIT    seconds for the run command to bring its window up (default 1800)
#   FRESH_TEST_LIMIT   seconds for the test command inside (default 3600)
# The test command inside sets TIMER_FRESH_CHECK=0, so that it does not run this check again.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

say() { echo "fresh-machine: $*"; }
if [ "$(id -u)" -ne 0 ]; then
    say "needs root (debootstrap, chroot, mounts); not run"
    exit 1
fi
for tool in debootstrap chroot git Xvfb xdotool import compare python3; do
    if ! command -v "$tool" >/dev/null; then
        say "$tool is missing (bash scripts/install-deps.sh test installs it)"
        exit 1
    fi
done

cache=${FRESH_CACHE:-/var/cache/defence-timer}
read -r -a test_env <<<"${FRESH_TEST_ENV:-FUZZ_SECONDS=10 SANITIZE_SCENES=0}"
run_limit=${FRESH_RUN_LIMIT:-1800}
test_limit=${FRESH_TEST_LIMIT:-3600}
user=desk
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
started=$(date +%s)
elapsed() { echo "$(($(date +%s) - started)) s"; }

passed=0
failed=0
pass() { say "PASS: $1"; passed=$((passed + 1)); }
fail() {
    say "FAIL: $1"
    [ -n "${2:-}" ] && [ -s "$2" ] && tail -n "${3:-40}" "$2" | sed 's/^/    /'
    failed=$((failed + 1))
}

# --- The Debian archive and release this machine's apt uses, from its sources ---------------
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror=$(python3 - "$codename" <<'PY'
import glob, re, sys
codename = sys.argv[1]
found = []
def consider(types, uris, suites, components):
    if "deb" in types and codename in suites and "main" in components:
        found.extend(u.rstrip("/") for u in uris)
for name in glob.glob("/etc/apt/sources.list") + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    for line in open(name, encoding="utf-8", errors="replace"):
        line = re.sub(r"\[[^]]*\]", "", line.split("#", 1)[0]).split()
        if len(line) >= 4:
            consider([line[0]], [line[1]], [line[2]], line[3:])
for name in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    text = open(name, encoding="utf-8", errors="replace").read()
    for stanza in re.split(r"\n\s*\n", text):
        fields, key = {}, None
        for line in stanza.splitlines():
            if line.startswith("#"):
                continue
            if line[:1].isspace() and key:
                fields[key] += " " + line.strip()
            elif ":" in line:
                key, value = line.split(":", 1)
                key = key.strip().lower()
                fields[key] = value.strip()
        if fields.get("enabled", "yes").lower() != "no":
            consider(fields.get("types", "").split(), fields.get("uris", "").split(),
                     fields.get("suites", "").split(), fields.get("components", "").split())
print(found[0] if found else "")
PY
)
if [ -z "$codename" ] || [ -z "$mirror" ]; then
    say "FAIL: found no Debian archive for '${codename:-?}' with main in this machine's apt sources"
    say "0 passed, 1 failed"
    exit 1
fi

sources=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
# Only Debian's own: a pristine machine has no other archive's keys.
mirror_host=${mirror#*://}
mirror_host=${mirror_host%%/*}
existing_sources=()
for f in "${sources[@]}"; do
    [ -f "$f" ] && grep -qE "^[^#]*(://$mirror_host/|debian\.org/)" "$f" && existing_sources+=("$f")
done
key=$( {
    echo "minbase $codename $mirror"
    cat "${existing_sources[@]}"
} | sha256sum | cut -c1-16)
pristine=$cache/pristine-$codename-$key
archives=$cache/apt-archives

# --- The pristine root: made once, under a lock, and only kept when debootstrap finished -----
mkdir -p "$cache" "$archives/partial"
exec 9>"$cache/lock"
flock 9
if [ ! -f "$pristine/complete" ]; then
    say "making the pristine $codename root (debootstrap minbase from $mirror; once per machine)"
    rm -rf --one-file-system "$pristine"
    mkdir -p "$pristine"
    if debootstrap --variant=minbase --cache-dir="$archives" "$codename" "$pristine/root" \
        "$mirror" >"$cache/debootstrap.log" 2>&1; then
        touch "$pristine/complete"
        # Roots made from sources this machine no longer has are of no more use.
        for old in "$cache"/pristine-*; do
            [ "$old" = "$pristine" ] || rm -rf --one-file-system "$old"
        done
    else
        flock -u 9
        fail "debootstrap could not make the pristine root" "$cache/debootstrap.log"
        rm -rf --one-file-system "$pristine"
        say "$passed passed, $failed failed"
        exit 1
    fi
    say "pristine root made in $(elapsed)"
fi
flock -u 9

# --- A fresh copy of it, with everything it needs undone on the way out ----------------------
work=$(mktemp -d /var/tmp/defence-timer-fresh.XXXXXX)
root=$work/root
xvfb=
mounts=()
cleanup() {
    local pid pids tries
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    # Whatever still runs inside the root (the program, a test's server) started here.
    for signal in TERM KILL; do
        pids=()
        for pid in /proc/[0-9]*; do
            [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && pids+=("${pid#/proc/}")
        done
        [ ${#pids[@]} -eq 0 ] && break
        kill -s "$signal" "${pids[@]}" 2>/dev/null
        for tries in $(seq 50); do
            sleep 0.1
            local alive=0
            for pid in "${pids[@]}"; do [ -e "/proc/$pid" ] && alive=1; done
            [ "$alive" -eq 0 ] && break
        done
    done
    mkdir -p "$cache/last-logs" && cp "$work"/*.log "$cache/last-logs/" 2>/dev/null
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount -R "${mounts[$i]}" 2>/dev/null || umount -R -l "${mounts[$i]}" 2>/dev/null
    done
    if grep -qF " $work/" /proc/self/mountinfo; then
        say "could not unmount everything under $work; left it there" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

bind() { # source, target inside the root, then mount options
    local source=$1 target=$root$2
    shift 2
    mkdir -p "$target"
    mount "$@" "$source" "$target" && mounts+=("$target") && mount --make-rslave "$target"
}

copy_started=$(date +%s)
cp -a "$pristine/root" "$root"
say "fresh copy of the pristine root in $(($(date +%s) - copy_started)) s"

# As a chroot does it: no services start from package scripts, the host's name server and name,
# and the host's apt sources with how this machine reaches them (a proxy, say).
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
cp -L /etc/hosts /etc/hostname "$root/etc/" 2>/dev/null
rm -f "$root/etc/apt/sources.list"
for f in "${existing_sources[@]}"; do cp "$f" "$root$f"; done
apt-config dump | grep -E '^Acquire::(([a-z]+::)?Proxy|Check-Valid-Until|Check-Date|Retries)' \
    >"$root/etc/apt/apt.conf.d/99host-acquire" || true

bind proc /proc -t proc
bind /sys /sys --rbind
bind /dev /dev --rbind
bind tmpfs /run -t tmpfs
bind "$archives" /var/cache/apt/archives --bind

# The desktop's user, as the Debian installer makes them: in group sudo, with sudo there.
in_root() { chroot "$root" /usr/bin/env -i PATH="$path" LANG=C.UTF-8 "$@"; }
if in_root DEBIAN_FRONTEND=noninteractive apt-get -q update >"$work/sudo.log" 2>&1 &&
    in_root DEBIAN_FRONTEND=noninteractive apt-get -q install -y --no-install-recommends sudo \
        >>"$work/sudo.log" 2>&1 &&
    in_root useradd -m -s /bin/bash -G sudo "$user" >>"$work/sudo.log" 2>&1; then
    echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
    chmod 440 "$root/etc/sudoers.d/$user"
else
    fail "could not add the desktop's user with sudo to the root" "$work/sudo.log"
    say "$passed passed, $failed failed"
    exit 1
fi

commit=$(git -C "$repo" rev-parse --short HEAD)
checkout=/home/$user/defence-timer
if git clone -q "$repo" "$root$checkout" && chown -R --reference="$root/home/$user" "$root$checkout"; then
    say "cloned commit $commit (uncommitted changes are not part of it)"
else
    fail "could not clone $repo into the root"
    say "$passed passed, $failed failed"
    exit 1
fi

# --- The run command, as the desktop's user, on an X server of this check ---------------------
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
display=:$(head -n1 "$work/display")
bind /tmp/.X11-unix /tmp/.X11-unix --bind
chmod 1777 "$root/tmp/.X11-unix"

run_started=$(date +%s)
chroot "$root" /usr/bin/env -i PATH="$path" LANG=C.UTF-8 CI="${CI:-}" DISPLAY="$display" \
    /usr/sbin/runuser -u "$user" -- /bin/bash -c "cd $checkout && exec bash scripts/run.sh" \
    </dev/null >"$work/run.log" 2>&1 &
run=$!
window=
while kill -0 "$run" 2>/dev/null && [ $(($(date +%s) - run_started)) -lt "$run_limit" ]; do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^倒计时$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 2
done
run_seconds=$(($(date +%s) - run_started))
if [ -n "$window" ]; then
    pass "run.sh as the desktop's user installed, built and showed the window 倒计时 in $run_seconds s"
    grep -m1 'installing the missing Debian packages' "$work/run.log" | sed 's/^/    /'
    # The count moves: two pictures of the window a little over a second apart differ.
    sleep 1
    DISPLAY=$display import -window "$window" "$work/first.png" 2>/dev/null
    sleep 1.5
    DISPLAY=$display import -window "$window" "$work/second.png" 2>/dev/null
    compare -metric AE "$work/first.png" "$work/second.png" null: 2>/dev/null
    if [ $? -eq 1 ]; then # 1: the pictures differ; 0: the same; 2: no pictures
        pass "the window counts down"
    else
        fail "the window did not change in 2.5 s"
    fi
elif kill -0 "$run" 2>/dev/null; then
    fail "run.sh showed no window within $run_limit s" "$work/run.log"
else
    wait "$run"
    fail "run.sh ended with status $? before a window came up" "$work/run.log"
fi
kill "$run" 2>/dev/null
wait "$run" 2>/dev/null
umount "$root/tmp/.X11-unix" && unset 'mounts[-1]'
kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
xvfb=

# --- The test command, as root, in the same checkout ------------------------------------------
if [ -n "$window" ]; then
    test_started=$(date +%s)
    status=0
    timeout -k 30 "$test_limit" chroot "$root" /usr/bin/env -i PATH="$path" HOME=/root \
        LANG=C.UTF-8 CI="${CI:-}" TIMER_FRESH_CHECK=0 "${test_env[@]}" \
        /bin/bash -c "cd $checkout && exec bash scripts/test.sh" </dev/null >"$work/test.log" 2>&1 ||
        status=$?
    test_seconds=$(($(date +%s) - test_started))
    if [ "$status" -eq 0 ]; then
        pass "test.sh as root passed in $test_seconds s (${test_env[*]})"
        grep -E -A4 'tests passed|^[a-z-]+: [0-9]+ passed|tests did not run' "$work/test.log" |
            grep -E 'tests passed|passed,|did not run|Skipped' | sed 's/^/    /'
    else
        fail "test.sh as root failed with status $status after $test_seconds s" "$work/test.log" 60
        # Which tests failed and what they said, which the last lines above may have left out.
        grep -E '(FAIL|ERROR): |\[  FAILED  \] [A-Za-z]|^([0-9]+: )?[A-Za-z.]*(Error|Exception): ' \
            "$work/test.log" | cut -c1-600 | head -n 40 | sed 's/^/    failed: /'
    fi
    # What the Windows step found there, and how long each stage took.
    grep -E '^windows: ' "$work/test.log" | sed 's/^/    /'
    sed -n '/^== stages of the test command/,$p' "$work/test.log" | sed 's/^/    /'
    # By number: the user exists only inside the root.
    uid=$(stat -c %u "$root/home/$user")
    if ! foreign=$(find "$root$checkout" ! -uid "$uid" -printf '%P %u\n' 2>&1); then
        fail "could not look at the owners in the checkout: $foreign"
    elif [ -z "$foreign" ]; then
        pass "the checkout and its build folders still belong to the desktop's user"
    else
        fail "files in the desktop user's checkout belong to someone else: $(head -n5 <<<"$foreign")"
    fi
fi

say "took $(elapsed)"
say "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
