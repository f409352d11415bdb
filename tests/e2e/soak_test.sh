#!/usr/bin/env bash
# A long session with the viewer: a seeded random mix of key-down messages
# (arrows and other keys), each batch ended by an About opening and closing,
# then resizes with minimize, restore and maximize, then the close request.
# Throughout, a message round trip must answer within a second; at the end
# the picture and the memory must be where they were after start-up, and the
# exit code 0.
#   SOAK_SCALE  divides the counts (default 10: 1 000 keys, 10 resizes,
#               5 About openings); SOAK_SCALE=1 runs the full 10 000 keys,
#               100 resizes and 50 About openings.
#   SOAK_SEED   seeds the key mix (default 5).
set -uo pipefail
. "$(dirname "$0")/lib.sh"

scale=${SOAK_SCALE:-10}
seed=${SOAK_SEED:-5}
batches=$((50 / scale)); [ $batches -ge 2 ] || batches=2
keys_per_batch=200
resizes=$((100 / scale)); [ $resizes -ge 6 ] || resizes=6
# Memory margins. The viewer makes its textures and display lists once at
# start-up and allocates nothing per key, About opening or resize, so the
# keys and About openings may add at most 1 MB (allocator slack). Resizes
# make Mesa and Wine reallocate the window's colour and depth buffers; the
# heap may keep about one set of them at the largest size, the 1024 x 768
# screen's (front and back colour, depth: 12 bytes a pixel, 9 MB). A lost
# texture per About opening (192 KB and more) or per resize shows above that.
# The keys' margin counts from the end of the first batch to the end of the
# last: what the first keys and the dialog's first opening make once (Wine's
# and Mesa's own caches) came to anything from 0 to 3 MB on an emulated
# machine, and so did a step after the batches, in the picture checks that
# follow them, with every batch's figure the same. The whole run's check
# below still counts both.
keys_margin=$((1024 * 1024))
resize_margin=$((1024 * 768 * 12))

run=${WORK:?}/soak
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/
start_inspector

max_ping=0
pings=0
slow_pings=0
ping_viewer() {
  local answer
  answer=$(ask ping Vandrel)
  pings=$((pings + 1))
  if [ "${answer%% *}" != ms ]; then slow_pings=$((slow_pings + 1)); return; fi
  local ms=${answer#ms }
  [ "$ms" -gt $max_ping ] && max_ping=$ms
  [ "$ms" -le 1000 ] || slow_pings=$((slow_pings + 1))
}
# Wine leaves the private-bytes counter of another process at 0, so the
# figure is the viewer's private resident memory as Linux counts it
# (RssAnon: heap and anonymous mappings that have been touched), in bytes.
private_bytes() { awk '$1 == "RssAnon:" { print $2 * 1024 }' "/proc/$VIEWER_PID/status"; }

check "the window opens" start_viewer "$run" || finish
read -r _ _ cw ch < <(client_geometry Vandrel)
# The start picture and memory are taken after the first frame: a slow
# machine (an emulated one) shows the window well before it.
check "it draws its first frame" test "$(ask shown 60 Vandrel)" = ok
shot "$WORK/start.png" Vandrel
check "the start picture is not blank" lit "$WORK/start.png"
memory_start=$(private_bytes)
echo "    client ${cw}x${ch}, private bytes after start-up: $memory_start ($(ask memory Vandrel))"
check "the memory figure can be read" test "${memory_start:-0}" -gt 0

echo "# $((batches * keys_per_batch)) key-down messages in $batches batches, each ended by About"
# The viewer's own rule: a step of 5, then truncation modulo 360 keeping the sign.
angle_x=0 angle_y=0
others=abcdefghijklmnopqrstuwxyz0123456789  # no "v": it stands for Down
RANDOM=$seed
openings=0 closings=0 keys_posted=0 batch_memory= memory_warm=0 memory_keys=0
for ((b = 0; b < batches; b++)); do
  sequence=
  for ((k = 0; k < keys_per_batch; k++)); do
    r=$((RANDOM % 10))
    case $r in
      0 | 1) sequence+='<'; angle_y=$(((angle_y - 5) % 360)) ;;
      2 | 3) sequence+='>'; angle_y=$(((angle_y + 5) % 360)) ;;
      4) sequence+='^'; angle_x=$(((angle_x - 5) % 360)) ;;
      5) sequence+='v'; angle_x=$(((angle_x + 5) % 360)) ;;
      *) sequence+=${others:$((RANDOM % ${#others})):1} ;;
    esac
  done
  answer=$(ask keys "$sequence" Vandrel)
  keys_posted=$((keys_posted + ${answer#posted }))
  ping_viewer
  # Posted messages are handled in order, so the dialog opens only after
  # every key of the batch has been handled.
  ask command 40002 Vandrel >/dev/null
  [ "$(ask wait 20 About OpenGL)" = ok ] && openings=$((openings + 1))
  ping_viewer
  ask command 1 About OpenGL >/dev/null
  about_closed && closings=$((closings + 1))
  if [ $b -eq 0 ]; then
    echo "    after the first batch: angles ($angle_x, $angle_y)"
    check "part way, the window matches a native render at ($angle_x, $angle_y)" matches_native middle "$run" "$angle_x" "$angle_y"
    memory_warm=$(private_bytes)
  fi
  memory_keys=$(private_bytes)
  batch_memory+=" $memory_keys"
done
echo "    private bytes after each batch:$batch_memory"
echo "    keys posted: $keys_posted, About opened $openings and closed $closings times"
check "every key was posted" test "$keys_posted" -eq $((batches * keys_per_batch))
check "About opened and closed after every batch" test "$openings:$closings" = "$batches:$batches"
# The viewer's own angles, seen in its picture: it must show the frame that
# a native render draws at the angles the keys should have left.
echo "    after the last batch: angles ($angle_x, $angle_y)"
check "after the keys, the window matches a native render at ($angle_x, $angle_y)" matches_native keys-done "$run" "$angle_x" "$angle_y"

# Matching turns: back to (0, 0) by as many presses as the angles say.
back=
for ((i = 0; i < ${angle_y#-} / 5; i++)); do [ "$angle_y" -gt 0 ] && back+='<' || back+='>'; done
for ((i = 0; i < ${angle_x#-} / 5; i++)); do [ "$angle_x" -gt 0 ] && back+='^' || back+='v'; done
[ -n "$back" ] && ask keys "$back" Vandrel >/dev/null
ping_viewer
shot "$WORK/turned-back.png" Vandrel
check "after ${#back} matching turns the picture is the start picture again" \
  test "$(differing "$WORK/start.png" "$WORK/turned-back.png")" -eq 0

echo "    private bytes after the matching turns: $(private_bytes)"
echo "# $resizes resizes with minimize, restore and maximize"
minimized_zero=0
for ((i = 0; i < resizes; i++)); do
  case $((i % 10)) in
    3) ask show minimize Vandrel >/dev/null
       read -r _ _ w h < <(client_geometry Vandrel)
       [ "$w:$h" = 0:0 ] && minimized_zero=$((minimized_zero + 1)) ;;
    4 | 7) ask show restore Vandrel >/dev/null ;;
    6) ask show maximize Vandrel >/dev/null ;;
    *) ask size $((120 + RANDOM % 780)) $((120 + RANDOM % 580)) Vandrel >/dev/null ;;
  esac
  ping_viewer
done
ask show restore Vandrel >/dev/null
# The window manager finishes a restore in its own time and may then put back
# the size from before the maximize: set the first size until it holds.
for _ in $(seq 20); do
  ask size 400 400 Vandrel >/dev/null
  ask move 50 50 Vandrel >/dev/null
  sleep 0.2
  [ "$(ask rect Vandrel | grep ^window)" = "window 50 50 450 450" ] && break
done
ping_viewer
check "minimizing gives a 0 x 0 client area ($minimized_zero times)" test $minimized_zero -ge 1
check "the outer rectangle is (50, 50, 450, 450) again" test "$(ask rect Vandrel | grep ^window)" = "window 50 50 450 450"
shot "$WORK/resized-back.png" Vandrel
check "at its first size the picture is the start picture again" \
  test "$(differing "$WORK/start.png" "$WORK/resized-back.png")" -eq 0

memory_end=$(private_bytes)
echo "    at the end: $(ask memory Vandrel)"
growth=$((memory_end - memory_start))
echo "    pings: $pings, slowest ${max_ping} ms; private bytes: start $memory_start, end $memory_end (growth $growth)"
check "every round trip answered within 1000 ms (slowest $max_ping ms)" test $slow_pings -eq 0
check "keys and About openings after the first batch left private bytes within 1 MB ($((memory_keys - memory_warm)))" \
  test $((memory_keys - memory_warm)) -le $keys_margin
check "after the run, private bytes are within 1 MB and one set of largest buffers of start-up ($growth)" \
  test "$growth" -le $((keys_margin + resize_margin))

echo "# the close request"
ask close Vandrel >/dev/null
wait_viewer
check "the close request ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
echo "soak figures: keys $keys_posted, resizes $resizes, About openings $openings, max ping ${max_ping} ms, memory start $memory_start end $memory_end bytes"

finish
