# The world a desktop scenario runs in, and what a person does in it: a
# private Xvfb display with openbox, the program started in the scenario's
# own folder, windows found by their titles, keys and clicks sent through the
# X server, and the screen read back.
#
# Every wait polls with a deadline; one that runs out fails the scenario,
# naming what it waited for and what was on the screen instead.
#
# Set by the caller: program, clipboard_program (prints the clipboard's
# text), scenario, failures (a folder for the evidence).

# Longest a single awaited state may take; generous, as the program may run
# under the sanitizers on a busy machine.
readonly kPatience=30

# The main window's design, in pixels of its client area.
readonly kOpenButton=(91 320)
readonly kSaveButton=(276 320)
readonly kCloseButton=(442 320)
# x y width height of two buttons, with room for a focus frame
readonly kOpenButtonRect=(47 306 88 29)
readonly kSaveButtonRect=(232 306 88 29)
readonly kDesignedSize=(536 348)
# The status bar below the design, as tall as its font makes it: measured
# when the program starts.
status_bar_height=0
# The editor's text area: Memo1 inside its frame, without the scroll bars.
readonly kEditorText=(9 1 505 273)
# The colour of selected items (the Fusion style's highlight).
readonly kHighlight='#308cc6'

scratch=""
folder=""
main_window=""
program_pid=""
xvfb_pid=""
openbox_pid=""
problems=()

# --- reporting ---------------------------------------------------------------

# What is on the screen: the shown windows by title, which one is active, and
# any popup left mapped.
describe_screen() {
  local id active
  active=$(xdotool getactivewindow 2>/dev/null || true)
  echo "  windows on the screen:"
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
    is_managed "$id" || continue
    printf '    "%s"%s\n' "$(xdotool getwindowname "$id")" "$([[ $id == "$active" ]] && echo ' (active)')"
  done
  for id in $(shown_popups); do
    printf '    a popup at %s\n' "$(xwininfo -id "$id" | sed -n 's/^ *-geometry //p')"
  done
}

# Ends the scenario: says what failed and keeps a picture of the screen.
fail() {
  trap - ERR
  echo "$scenario: $*" >&2
  if [[ -n ${DISPLAY:-} ]]; then
    describe_screen >&2 || true
    mkdir -p "$failures"
    import -window root "$failures/$scenario.png" 2>/dev/null &&
      echo "  screen saved as $failures/$scenario.png" >&2
  fi
  if [[ -n $program_pid ]]; then
    if program_ended; then
      local status=0
      wait "$program_pid" || status=$?
      echo "  the program has ended, with status $status" >&2
    else
      echo "  the program is running" >&2
    fi
  fi
  local log
  for log in program openbox xvfb; do
    [[ -s $scratch/$log.log ]] || continue
    echo "  $log's output:" >&2
    tail -n 20 "$scratch/$log.log" | sed 's/^/    /' >&2
  done
  exit 1
}

# Notes a fault that does not stop the scenario; `finish` fails with all.
problem() {
  problems+=("$*")
  echo "$scenario: $*" >&2
}

finish() {
  ((${#problems[@]} == 0)) || fail "${#problems[@]} problem(s), listed above"
  echo "$scenario: passed"
}

# Polls `command...` until it succeeds, or fails the scenario saying what it
# awaited.
await() {
  local what=$1
  shift
  local deadline=$((SECONDS + kPatience))
  until "$@"; do
    ((SECONDS < deadline)) || fail "waited ${kPatience} s for $what"
    sleep 0.05
  done
}

# --- the session -------------------------------------------------------------

# Starts a display of its own, the window manager on it, and an empty folder
# the program will start in.
start_session() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-desktop.XXXXXX")
  folder=$scratch/folder
  mkdir -p "$folder" "$scratch/home" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  trap end_session EXIT
  # Nothing from the user's desktop or an earlier run: Qt's file dialog keeps
  # its history under the home folder.
  export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_RUNTIME_DIR=$scratch/runtime
  export LC_ALL=C.UTF-8
  # No session bus. Without an address libdbus would try to start one
  # through the X server, and leaks what that leaves behind (LeakSanitizer
  # reports it); with one that leads nowhere Qt simply does without.
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-session-bus
  unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_FONT_DPI QT_STYLE_OVERRIDE

  local tool
  for tool in Xvfb openbox xdotool xwininfo xprop import compare; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup installs it)"
  done

  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  await "Xvfb to start" test -s "$scratch/display"
  export DISPLAY=":$(head -n 1 "$scratch/display")"

  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  openbox_pid=$!
  await "openbox to manage the display" window_manager_running
}

end_session() {
  trap - ERR
  set +e
  local pid
  for pid in "$program_pid" "$openbox_pid" "$xvfb_pid"; do
    [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  [[ -n $scratch ]] && rm -rf "$scratch"
}

window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# start_program [FILE...]: starts the program in the scenario's folder with
# FILE... as its arguments (none: the window alone), and waits for its main
# window to have the focus.
start_program() {
  launch_program "$@"
  await_main_window "the start"
}

# launch_program [ARGUMENT...]: starts the program and waits for its window,
# leaving the focus to whatever the start shows over it.
launch_program() {
  # Under AddressSanitizer, libxkbcommon-x11 (Qt's keyboard set-up) trips
  # the strict string check: it passes strndup a buffer with no NUL in it,
  # which strndup allows. The program's own strings are checked by the
  # other tests.
  (cd "$folder" && with_x_keyboard_checks_eased exec "$program" "$@") >>"$scratch/program.log" 2>&1 &
  program_pid=$!
  main_window=""
  await "the main window to be shown" main_window_shown
  main_window=$found_window
  local size
  size=($(window_size "$main_window"))
  status_bar_height=$((size[1] - kDesignedSize[1]))
}

with_x_keyboard_checks_eased() { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0" "$@"; }

main_window_shown() {
  program_ended && fail "the program ended before it showed its window"
  # "Tessarine", or a file's name before it once files are opened, with "*"
  # while the merge is not saved.
  find_window '^[*]?(.* — )?Tessarine$'
}

# Ends the program with its 关闭 button, as a person does.
close_program() {
  await_main_window "the last step"
  click "$main_window" "${kCloseButton[@]}"
  expect_program_end "关闭 was clicked"
}

# The program must end, and cleanly, after `what` happened.
expect_program_end() {
  await "the program to end after $1" program_ended
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  ((status == 0)) || fail "the program ended with status $status after $1"
}

# Waits for the main window to have the focus after `what`, and then to be
# drawn as it looks with the focus: keys sent before Qt has taken the focus
# may be lost, as they may be to a person who types too soon.
await_main_window() {
  await "the main window to get the focus after $1" is_active "$main_window"
  grab_settled "$main_window" 0 0 "${kDesignedSize[@]}" "$scratch/main.png"
}

# Gone, or a zombie waiting for `wait`: the state follows the name in
# /proc/PID/stat.
program_ended() {
  local stat
  stat=$(cat "/proc/$program_pid/stat" 2>/dev/null) || return 0
  [[ ${stat##*) } == Z* ]]
}

# --- windows -----------------------------------------------------------------

# Whether a window is one the window manager manages (not a popup).
is_managed() { xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: no'; }

# Active for the window manager, and holding the X input focus.
is_active() {
  [[ $(xdotool getactivewindow 2>/dev/null) == "$1" && $(xdotool getwindowfocus -f 2>/dev/null) == "$1" ]]
}

is_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }

# The program's override-redirect windows on the screen: completer lists,
# menus and the like.
shown_popups() {
  local id info
  for id in $(xwininfo -root -children | awk '/\("tessarine" / {print $1}'); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    [[ $info == *'Override Redirect State: yes'* && $info == *IsViewable* ]] && echo "$id"
  done
  return 0
}

no_popups() { [[ -z $(shown_popups) ]]; }

# find_window TITLE_REGEX [OTHER...]: sets found_window to a shown window so
# titled, other than the main window and the windows OTHER.
find_window() {
  local id title=$1
  shift
  for id in $(xdotool search --onlyvisible --name "$title" 2>/dev/null || true); do
    [[ $id == "$main_window" || " $* " == *" $id "* ]] && continue
    is_managed "$id" || continue
    found_window=$id
    return 0
  done
  return 1
}

# wait_for_window VAR TITLE_REGEX: waits for a window so titled to be shown
# and active, and stores its id in VAR.
wait_for_window() {
  local -n window_id=$1
  await "a window titled '$2'" find_window "$2"
  window_id=$found_window
  await "the window titled '$2' to get the focus" is_active "$window_id"
}

wait_until_gone() {
  local title
  title=$(xdotool getwindowname "$1" 2>/dev/null) || return 0
  await "the window titled '$title' to close" is_gone "$1"
}

# window_size ID: prints the client area's width and height.
window_size() {
  xwininfo -id "$1" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w, h}'
}

# --- input -------------------------------------------------------------------

# Clicks at x, y of a window's client area.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
double_click() { xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 80 1; }

# Double-clicks the main window's title bar, which openbox takes to maximise
# the window, and waits until it is larger than designed.
maximise_main_window() {
  double_click "$main_window" 200 -9
  await "the main window to be maximised" main_window_grown
  await_main_window "the main window was maximised"
}

main_window_grown() {
  local size
  size=($(window_size "$main_window"))
  ((size[0] > kDesignedSize[0] && size[1] > kDesignedSize[1]))
}

# Sets button_x, button_y to where the main window's button BUTTON
# (kOpenButton, kSaveButton, kCloseButton) stands at the window's size now:
# its designed distance from the bottom, and its designed share of the
# width of the frame that spans the window 8 pixels from either side.
place_button() {
  local -n designed=$1
  local size
  size=($(window_size "$main_window"))
  button_x=$((8 + (designed[0] - 8) * (size[0] - 16) / (kDesignedSize[0] - 16)))
  button_y=$((designed[1] + size[1] - kDesignedSize[1] - status_bar_height))
}

# Clicks the bottom-right button of a dialog or message box (OK, Cancel):
# buttons stand at the bottom right, and every one is wider and taller than
# this point's distance from the corner.
click_corner_button() {
  local size
  size=($(window_size "$1"))
  click "$1" $((size[0] - 24)) $((size[1] - 22))
}

# Sets highlight_x, highlight_y to the middle of the one row highlighted
# (selected) in a window's list, if there is one. Rows are wide: a run of
# highlight narrower than 200 pixels, such as selected text, is not one.
find_highlight() {
  import -window "$1" "$scratch/highlight.png"
  local box
  box=$(convert "$scratch/highlight.png" -fill black +opaque "$kHighlight" -fill white -opaque "$kHighlight" \
    -morphology Erode Rectangle:201x1 -format '%@' info:)
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  local width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
  ((width > 0 && height > 8 && height < 40)) || return 1
  highlight_x=$((BASH_REMATCH[3] + width / 2))
  highlight_y=$((BASH_REMATCH[4] + height / 2))
}

keys() { xdotool key --delay 40 "$@"; }
type_text() { xdotool type --delay 12 -- "$1"; }

# Moves the pointer off every window, so no hover effect is on a picture.
park_pointer() { xdotool mousemove 1020 760; }

# --- the common moves --------------------------------------------------------

# Confirms the file dialog `dialog` with `text` typed into its file name
# field (which must have the focus), and waits for the dialog to close.
confirm_dialog_with() {
  local dialog=$1 text=$2
  type_text "$text"
  keys Return
  wait_until_gone "$dialog"
}

# A save name that does not end in JK.XML gives a companion that may be
# another file's: the window asks over the save dialog `dialog`, No by
# default. Alt+Y saves all the same; waits for the dialog to close.
answer_companion_question() {
  local box
  wait_for_window box '^Confirm$'
  keys alt+y
  wait_until_gone "$1"
}

# Opens `text` (a path, or names in quotes) through 选择XML文件 and waits
# until the dialog is closed and the main window has the focus again.
open_typed() {
  local dialog
  click "$main_window" "${kOpenButton[@]}"
  wait_for_window dialog '^打开文件$'
  confirm_dialog_with "$dialog" "$1"
  await_main_window "the open"
}

# Saves to `path` through 保存XML文件.
save_typed() {
  local dialog
  click "$main_window" "${kSaveButton[@]}"
  wait_for_window dialog '^保存文件$'
  confirm_dialog_with "$dialog" "$1"
  await_main_window "the save"
}

# save_expecting_merge NAME INPUT...: saves to NAME in the folder, which
# must then hold what `tessarine merge` makes of INPUT...
save_expecting_merge() {
  save_typed "$folder/$1"
  expect_merged "$@"
}

# --- the screen --------------------------------------------------------------

# grab WINDOW X Y WIDTH HEIGHT FILE: a picture of part of a window.
grab() { import -window "$1" -crop "$4x$5+$2+$3" +repage "$6"; }

same_picture() { compare -metric AE "$1" "$2" null: 2>/dev/null; }

# grab_settled WINDOW X Y WIDTH HEIGHT FILE: the part once painting is over,
# that is, when two pictures a moment apart agree.
grab_settled() {
  local next=$scratch/settling.png
  grab "$@"
  await "the window to stop repainting" settled "$@" "$next"
}

settled() {
  sleep 0.15
  grab "${@:1:5}" "$7"
  same_picture "$6" "$7" && return 0
  mv "$7" "$6"
  return 1
}

# shows_picture WINDOW X Y WIDTH HEIGHT EXPECTED: whether that part of the
# window now looks like EXPECTED.
shows_picture() {
  grab "${@:1:5}" "$scratch/now.png"
  same_picture "$scratch/now.png" "$6"
}

# expect_picture WHAT WINDOW X Y WIDTH HEIGHT EXPECTED: waits for that part
# of the window to look like EXPECTED; if it never does, notes a problem and
# keeps both pictures.
expect_picture() {
  local what=$1
  shift
  local deadline=$((SECONDS + kPatience))
  until shows_picture "$@"; do
    if ((SECONDS >= deadline)); then
      mkdir -p "$failures"
      local stem=$failures/$scenario.${what// /_}
      cp "$scratch/now.png" "$stem.shown.png"
      cp "$6" "$stem.expected.png"
      problem "$what: the screen differs from the expected picture (see $stem.*.png)"
      return 0
    fi
    sleep 0.1
  done
}

# --- the clipboard -----------------------------------------------------------

# The clipboard's text as another program gets it.
clipboard_text() { with_x_keyboard_checks_eased "$clipboard_program" 2>>"$scratch/clipboard.log"; }

clipboard_holds() { [[ $(clipboard_text; echo .) == "$1." ]]; }

# copied_is WHAT TEXT: after Ctrl+C, the clipboard holds TEXT exactly (line
# breaks included); WHAT says what was selected.
copied_is() {
  keys ctrl+c
  local deadline=$((SECONDS + kPatience))
  until clipboard_holds "$2"; do
    if ((SECONDS >= deadline)); then
      problem "$1: the clipboard holds \"$(clipboard_text)\" instead of \"$2\""
      return 0
    fi
    sleep 0.1
  done
}

# --- files -------------------------------------------------------------------

# expect_merged OUT INPUT...: OUT in the folder and its companion hold, byte
# for byte, what `tessarine merge -o OUT INPUT...` writes.
expect_merged() {
  local out=$1
  shift
  local expected
  expected=$(mktemp -d "$scratch/expected.XXXXXX")
  # The command line takes only names ending in JK.XML; what it writes does
  # not depend on the name.
  (cd "$folder" && "$program" merge -o "$expected/expected_JK.XML" "$@" >/dev/null) ||
    fail "tessarine merge -o expected_JK.XML $* failed"
  # The window's companion: the name less its last six bytes, and CRC.XML.
  local LC_ALL=C
  local companion="${out:0:${#out}-6}CRC.XML"
  # The declaration first: a wrong companion follows from a wrong declaration.
  local name against
  for name in "$out" "$companion"; do
    against=$expected/expected_JK.XML
    [[ $name == "$companion" ]] && against=$expected/expected_CRC.XML
    [[ -f $folder/$name ]] || fail "$name was not written"
    cmp -s "$folder/$name" "$against" ||
      fail "$name differs from what tessarine merge writes: $(cmp "$folder/$name" "$against" 2>&1 || true)"
  done
}

# expect_folder NAME...: the folder holds exactly these files.
expect_folder() {
  local want shown
  want=$(printf '%s\n' "$@" | sort)
  shown=$(ls -A "$folder" | sort)
  [[ $shown == "$want" ]] || fail "the folder holds [$(echo $shown)] instead of [$(echo $want)]"
}

# A fingerprint of every file in the folder: names and bytes.
folder_fingerprint() { (cd "$folder" && ls -A | sort && cat -- * | cksum); }
