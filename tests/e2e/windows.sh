# How the end-to-end tests find X windows and make one the active window, the
# same for the Windows program under Wine and for the native viewer.

# window_id TITLE [SECONDS [PID]]: the id of the first shown window with that
# exact title, waiting for it (default 20 s), and false when none came; with
# PID, waiting ends as soon as that process has ended.
window_id() {
  local id
  for _ in $(seq $(( ${2:-20} * 10 ))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ -n "${3:-}" ] && ! alive "$3" && return 1
    sleep 0.1
  done
  return 1
}
# gone TITLE [SECONDS]: waits (default 20 s) until no shown window has that title.
gone() {
  for _ in $(seq $(( ${2:-20} * 10 ))); do
    [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}
# activate ID: makes that window the active one, waiting (up to 5 s) until the
# window manager has done so; false when it never did. Keys go to the active
# window, and menu mnemonics only work in the one Wine holds active.
activate() {
  [ -n "$1" ] || return 1
  for _ in $(seq 50); do
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" >/dev/null 2>&1
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# send_keys ID KEYSYM...: real X key presses to that window once it is the
# active one. Keys sent to another window would be lost, and a test would go
# on to judge a picture they never changed: that counts as a failed check.
send_keys() {
  if ! activate "$1"; then
    check "the window is active for the keys ${*:2}" false
    return 1
  fi
  xdotool key --delay 30 "${@:2}"
}
