#!/usr/bin/env bash
# Boots an emulated Debian i386 system made by scripts/i386-system.sh, under
# qemu-system-i386, to run one job in it.
#   scripts/i386-boot.sh SYSTEM snapshot|write SHARE OUT JOB [SMP]
# SYSTEM: the system's folder (scripts/i386-system.sh dir). snapshot leaves
# its disk as it is; write changes it. The host's folder SHARE is read-only
# at the same path in the guest (9p) and the empty folder OUT writable at
# $VANDREL_OUT; the guest's init (the maker's vandrel-init) runs the
# executable JOB, a path inside SHARE, with its output in OUT/job.log and
# "RUN EXIT START END" (this boot's id, guest seconds) in OUT/status, then
# powers off. The console is in OUT/console.log. SMP: the guest's processors
# (default 1). Exits with JOB's exit status, or 2 with the reason when the
# guest gives none: a guest still running after $VANDREL_I386_TIMEOUT seconds
# (default 3600) is stopped. On INT, TERM or HUP qemu is stopped at once and
# the exit status is 128+N. $VANDREL_I386_APPEND: more kernel parameters.
# Needs no root.
set -euo pipefail

log() { printf '[i386-boot] %s\n' "$*" >&2; }
die() { log "error: $*"; exit 2; }

[ $# -ge 5 ] || die "usage: SYSTEM snapshot|write SHARE OUT JOB [SMP]"
sys=$1 mode=$2 share=$3 out=$4 job=$5 smp=${6:-1}
limit=${VANDREL_I386_TIMEOUT:-3600}
case $mode in snapshot | write) ;; *) die "not snapshot or write: $mode" ;; esac
case $smp$limit in *[!0-9]*) die "SMP and VANDREL_I386_TIMEOUT are numbers" ;; esac
# QEMU's options take paths after a comma, the kernel's command line words.
case $sys$share$out$job in *[[:space:],]*) die "the folders and the job's path must hold no space or comma" ;; esac
case $job in "$share"/*) ;; *) die "the job $job is not inside the shared folder $share" ;; esac
[ -d "$out" ] && [ -z "$(ls -A "$out")" ] || die "the folder for results $out must be an empty folder"
[ -r "$sys/disk.img" ] || die "no system at $sys: run scripts/i386-system.sh build"
command -v qemu-system-i386 >/dev/null || die "qemu-system-i386 missing: apt-get install qemu-system-x86"
# The most recently used systems are the ones a clean keeps.
touch "$sys" 2>/dev/null || true

# TCG: there is no KVM where this is needed. QEMU 7.2's TCG mishandles
# SMAP/SMEP on the iret back to a Windows program, which then oopses: both
# are turned off. A full or failing host disk is reported to the guest
# (which fails its job) rather than pausing it for good; a panic powers off.
# The kernel's vandrel.* parameters are what the guest's init reads.
run=$(od -An -N8 -tx8 /dev/urandom | tr -d ' ')
drive="file=$sys/disk.img,if=virtio,format=raw,cache=unsafe,werror=report,rerror=report"
[ "$mode" = snapshot ] && drive+=",snapshot=on"
accel=tcg
[ "$smp" -gt 1 ] && accel=tcg,thread=multi
qemu=(qemu-system-i386 -machine pc -accel "$accel" -cpu max,-smap,-smep -smp "$smp" -m 2047
  -nographic -no-reboot -nic none -kernel "$sys/vmlinuz" -initrd "$sys/initrd.img"
  -drive "$drive"
  -virtfs "local,path=$share,mount_tag=share,security_model=passthrough,readonly=on,id=share"
  -virtfs "local,path=$out,mount_tag=out,security_model=mapped-xattr,id=out"
  -append "root=/dev/vda rw console=ttyS0 quiet loglevel=3 panic=1 init=/usr/local/sbin/vandrel-init vandrel.share=$share vandrel.job=$job vandrel.run=$run ${VANDREL_I386_APPEND:-}")

# qemu and the timer run in the background, so that a signal is acted on at
# once; stopping qemu is asking it (TERM), then, 10 s on, killing it.
qemu_pid= timer=
stop_qemu() {
  [ -n "$qemu_pid" ] || return 0
  local i
  kill -TERM "$qemu_pid" 2>/dev/null || true
  for i in $(seq 100); do
    kill -0 "$qemu_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$qemu_pid" 2>/dev/null || true
  wait "$qemu_pid" 2>/dev/null || true
  qemu_pid=
}
on_exit() {
  local rc=$?
  trap '' INT TERM HUP
  stop_qemu
  [ -z "$timer" ] || kill "$timer" 2>/dev/null || true
  exit "$rc"
}
trap on_exit EXIT
trap 'log "stopping the guest (SIGINT)"; exit 130' INT
trap 'log "stopping the guest (SIGTERM)"; exit 143' TERM
trap 'log "stopping the guest (SIGHUP)"; exit 129' HUP

# The console to the output and to OUT/console.log.
exec {console}> >(exec tee "$out/console.log")
tee_pid=$!
"${qemu[@]}" </dev/null >&"$console" &
qemu_pid=$!
exec {console}>&-
sleep "$limit" &
timer=$!
rc=0 ended=
wait -n -p ended "$qemu_pid" "$timer" || rc=$?
if [ "$ended" = "$timer" ]; then
  timer=
  stop_qemu
  wait "$tee_pid" 2>/dev/null || true
  die "the guest did not power off within ${limit}s (VANDREL_I386_TIMEOUT) and was stopped"
fi
qemu_pid=
kill "$timer" 2>/dev/null || true
timer=
wait "$tee_pid" 2>/dev/null || true
[ "$rc" = 0 ] || die "qemu-system-i386 failed (exit status $rc)"
if [ ! -f "$out/status" ]; then
  got=$(grep -m1 -a -o -E '(Kernel panic|vandrel-i386: cannot mount|I/O error).*' "$out/console.log" | tr -cd '[:print:]' || true)
  die "the guest ended without the job's exit status${got:+: $got}"
fi
read -r got rc _ <"$out/status"
[ "$got" = "$run" ] || die "the job's status is not this run's (run $got, not $run)"
exit "$rc"
