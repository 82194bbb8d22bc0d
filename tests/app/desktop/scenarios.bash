# What a person does with the window, one function per scenario; CTest runs
# each as desktop.NAME (tests/app/desktop/CMakeLists.txt finds them here).
# Each starts in an empty folder of its own with the program not running.

# Open by a typed path and Enter, then click 选择XML文件 again at once: that
# first click opens the dialog (no completer list is left on the screen to
# swallow it), and a new path typed there replaces the preset name.
scenario_open_typed_path_then_open_again() {
  three_declarations
  start_program
  open_typed "$folder/a.xml"
  await "the open dialog's completer list to close with the dialog" no_popups
  local dialog
  click "$main_window" "${kOpenButton[@]}"
  wait_for_window dialog '^打开文件$'
  confirm_dialog_with "$dialog" "$folder/b.xml"
  await_main_window "the second open"
  save_expecting_merge merged_JK.XML a.xml b.xml
  expect_folder a.xml b.xml c.xml merged_JK.XML merged_CRC.XML
  close_program
}

# Started with files, as a file manager's "open with" and the desktop
# entry's %F start it, the window opens them in order as the open dialog
# would: the save holds their merge. One is named by its path, one as it
# stands in the program's folder.
scenario_started_with_files() {
  three_declarations
  start_program "$folder/b.xml" a.xml
  save_expecting_merge merged_JK.XML b.xml a.xml
  expect_folder a.xml b.xml c.xml merged_JK.XML merged_CRC.XML
  close_program
}

# "Open with" of a file gone meanwhile, among files that are there: the
# window opens, says which file it could not open, and merges the others.
scenario_started_with_a_missing_file() {
  three_declarations
  launch_program a.xml gone.xml b.xml
  local box
  wait_for_window box '^Information$'
  keys Return
  wait_until_gone "$box"
  await_main_window "the Information box was dismissed"
  save_expecting_merge merged_JK.XML a.xml b.xml
  expect_folder a.xml b.xml c.xml merged_JK.XML merged_CRC.XML
  close_program
}

# The next declaration without a restart: 新建 (Ctrl+N) asks before the
# unsaved merge is dropped, then February, of another period than January,
# is a new reference and is saved alone.
scenario_new_then_another_period() {
  three_declarations
  start_program
  open_typed '"a.xml" "b.xml"'
  local box
  keys ctrl+n
  wait_for_window box '^Confirm$'
  keys alt+y
  wait_until_gone "$box"
  await_main_window "新建"
  open_typed c.xml
  save_expecting_merge february_JK.XML c.xml
  expect_folder a.xml b.xml c.xml february_JK.XML february_CRC.XML
  close_program
}

# Ctrl+S saves while a button has the focus, as 保存XML文件 does.
scenario_ctrl_s_from_the_button() {
  three_declarations
  start_program
  open_typed '"a.xml" "b.xml"'
  local dialog
  keys ctrl+s  # 选择XML文件 has the focus again
  wait_for_window dialog '^保存文件$'
  confirm_dialog_with "$dialog" "$folder/merged_JK.XML"
  await_main_window "the save"
  expect_merged merged_JK.XML a.xml b.xml
  close_program
}

# A path that failed to open is not suggested the next time: the dialog
# suggests the file opened last. To tell them apart, the failed path is made
# a mergeable declaration before the dialog is shown again and confirmed as
# it comes: it would be merged, while the file opened last is refused, all
# of its records being merged already.
scenario_failed_path_not_suggested_again() {
  three_declarations
  start_program
  open_typed "$folder/a.xml"
  refused kOpenButton '^打开文件$' "$folder/later.xml" Information Return
  declaration later.xml 123456789012345 201901 9001
  refused kOpenButton '^打开文件$' "" Error Return
  save_expecting_merge merged_JK.XML a.xml
  close_program
}

# After an open by a typed name, the next open is done by a double-click on
# a file in the dialog's list; its first click must not be lost.
scenario_open_by_double_click() {
  three_declarations
  start_program
  open_typed a.xml
  local dialog
  keys space  # 选择XML文件 has the focus again
  wait_for_window dialog '^打开文件$'
  await_preset_highlighted "$dialog"
  # Into the list, and to b.xml, the next row, by its first letter.
  local preset_y=$highlight_y
  keys shift+Tab b
  await "b.xml to be highlighted in the open dialog's list" highlight_below "$dialog" "$preset_y"
  double_click "$dialog" "$highlight_x" "$highlight_y"
  wait_until_gone "$dialog"
  await_main_window "the open by a double-click"
  save_expecting_merge merged_JK.XML a.xml b.xml
  close_program
}

# The file dialog reads the folder after it is shown; once it has, the
# suggested file is highlighted in its list, and keys for the list may come.
await_preset_highlighted() {
  await "the suggested file to be highlighted in the dialog's list" find_highlight "$1"
}

# highlight_below WINDOW Y: a row below Y is highlighted.
highlight_below() { find_highlight "$1" && ((highlight_y > $2)); }

# Several files at once, the middle one refused: the Error box is dismissed
# with the mouse, the rest is merged, and the main window has the focus
# again, so the keyboard works in it. Repeated: the focus used to be lost in
# about one try of three.
scenario_refusal_in_the_middle_then_keyboard() {
  three_declarations
  start_program
  local round merged=()
  for round in 1 2 3 4 5 6 7 8; do
    # Each round's files bring records of their own, or they would be
    # refused as merged already.
    declaration "a$round.xml" 123456789012345 201901 "${round}001" "${round}002"
    declaration "b$round.xml" 123456789012345 201901 "${round}101"
    refused kOpenButton '^打开文件$' "\"a$round.xml\" \"c.xml\" \"b$round.xml\"" Error mouse
    merged+=("a$round.xml" "b$round.xml")
  done
  local dialog
  keys Tab Tab space  # from 选择XML文件 past the editor to 保存XML文件
  wait_for_window dialog '^保存文件$'
  confirm_dialog_with "$dialog" "$folder/merged_JK.XML"
  expect_merged merged_JK.XML "${merged[@]}"
  expect_folder a.xml b.xml c.xml "${merged[@]}" merged_JK.XML merged_CRC.XML
  close_program
}

# Three names typed into the open dialog once it has listed the folder, the
# middle one of a file that is not there: the open says so as it says of a
# missing file alone, and merges the other two in their order.
scenario_missing_file_among_typed_names() {
  three_declarations
  start_program
  refused kOpenButton '^打开文件$' '"a.xml" "gone.xml" "b.xml"' Information Return
  save_expecting_merge merged_JK.XML a.xml b.xml
  expect_folder a.xml b.xml c.xml merged_JK.XML merged_CRC.XML
  close_program
}

# refused BUTTON TITLE TEXT BOX DISMISS [replace]: clicks the main window's
# BUTTON (kOpenButton, kSaveButton), confirms the dialog titled TITLE with
# TEXT typed over its file name (Enter alone when TEXT is empty), answers Yes
# to the question whether to replace the file if so told, expects a box
# captioned BOX (Error, Information) and closes it with DISMISS (mouse, or a
# key). The dialog must then close and the main window get the focus.
refused() {
  local -n button=$1
  local dialog box
  click "$main_window" "${button[@]}"
  wait_for_window dialog "$2"
  [[ -z $3 ]] || { keys ctrl+a; type_text "$3"; }
  keys Return
  if [[ ${6:-} == replace ]]; then
    await_replace_question "$dialog"
    keys alt+y
  fi
  wait_for_window box "^$4\$"
  if [[ $5 == mouse ]]; then click_corner_button "$box"; else keys "$5"; fi
  wait_until_gone "$box"
  wait_until_gone "$dialog"
  await_main_window "the $4 box was dismissed with $5"
}

# A save writes a declaration only: neither the usage notes nor, after a
# save, the companion shown in the editor. Clicking 保存XML文件 then says so
# at once, before any name is asked for, and leaves the folder, the saved
# file and its companion as they were.
scenario_save_twice() {
  three_declarations
  start_program
  refused_at_once kSaveButton Error Return
  expect_folder a.xml b.xml c.xml
  open_typed '"a.xml" "b.xml"'
  save_expecting_merge merged_JK.XML a.xml b.xml
  refused_at_once kSaveButton Error mouse
  expect_merged merged_JK.XML a.xml b.xml
  expect_folder a.xml b.xml c.xml merged_JK.XML merged_CRC.XML
  close_program
}

# A record typed into the editor by hand leaves the declared count stale:
# 保存XML文件 lists that and asks before any name is asked for. Enter takes
# the default, No, and nothing is written; Alt+Y (是) goes on, and the text
# is saved as it stands, which `tessarine check` then finds as the window
# said, with a companion that `tessarine verify` finds right.
scenario_stale_count_asks_before_saving() {
  three_declarations
  start_program
  open_typed "$folder/a.xml"
  click "$main_window" 100 100
  keys ctrl+Home Down Down Down Down Down Down  # the first record's line
  type_text '<Record FPDM="1003"/>'
  keys Return
  save_after_the_question typed_JK.XML
  {
    head -n 6 "$folder/a.xml"
    printf '<Record FPDM="1003"/>\r\n'
    tail -n +7 "$folder/a.xml"
  } >"$scratch/typed.xml"
  cmp -s "$folder/typed_JK.XML" "$scratch/typed.xml" || fail "the saved file is not a.xml with the typed record"
  local report
  report=$("$program" check "$folder/typed_JK.XML" || true)
  [[ $report == *$'\n  records: 2 declared, 3 found, which differ\n'* ]] ||
    fail "tessarine check does not find the stale count: $report"
  "$program" verify "$folder/typed_JK.XML" >/dev/null || fail "tessarine verify fails: $("$program" verify "$folder/typed_JK.XML" || true)"
  close_program
}

# save_after_the_question NAME: 保存XML文件 asks before any name is asked
# for. Enter takes the default, No, and leaves the folder as it was; asked
# again, Alt+Y (是) goes on, and the text is saved to NAME in the folder.
save_after_the_question() {
  local before box dialog
  before=$(folder_fingerprint)
  click "$main_window" "${kSaveButton[@]}"
  wait_for_window box '^Confirm$'
  keys Return
  wait_until_gone "$box"
  await_main_window "the question was answered No"
  [[ $(folder_fingerprint) == "$before" ]] || fail "answering No changed the folder: $(ls -A "$folder")"
  click "$main_window" "${kSaveButton[@]}"
  wait_for_window box '^Confirm$'
  keys alt+y
  wait_for_window dialog '^保存文件$'
  confirm_dialog_with "$dialog" "$folder/$1"
  await_main_window "the save"
}

# An edit typed into the merged text stays through the next open, which
# merges on from it, and into the save: the saved files are what `tessarine
# merge` makes of a.xml with the same edit and b.xml.
scenario_edit_kept_through_the_next_merge() {
  three_declarations
  start_program
  open_typed "$folder/a.xml"
  click "$main_window" 100 100
  keys ctrl+Home Down Down Down Down Down Down Right Right Right Right Right Right Right Right  # after "<Record "
  type_text 'BZ="x" '
  keys Tab  # on to 保存XML文件, past the editor
  open_typed "$folder/b.xml"
  save_typed "$folder/merged_JK.XML"
  sed '7s/<Record /<Record BZ="x" /' "$folder/a.xml" >"$scratch/edited.xml"
  expect_merged merged_JK.XML "$scratch/edited.xml" b.xml
  expect_folder a.xml b.xml c.xml merged_JK.XML merged_CRC.XML
  close_program
}

# A file of which some records are merged already: an Information box says
# how many were skipped, and the rest is merged as `tessarine merge` merges
# the same files.
scenario_duplicates_skipped() {
  three_declarations
  declaration overlap.xml 123456789012345 201901 1001 1002 4001
  start_program
  open_typed "$folder/a.xml"
  refused kOpenButton '^打开文件$' "$folder/overlap.xml" Information Return
  save_expecting_merge merged_JK.XML a.xml overlap.xml
  local report
  report=$("$program" check "$folder/merged_JK.XML" || true)
  [[ $report == *$'\n  duplicates: none\n'* ]] || fail "the saved declaration has duplicates: $report"
  close_program
}

# A corrected payment book merged back in (its number again, another
# amount): the merge keeps it and says so, and 保存XML文件 asks first, No by
# default. Saved with Alt+Y, the declaration is the command line's merge,
# which `tessarine check` then finds declaring the number twice.
scenario_corrected_invoice_asks_before_saving() {
  payment_declaration a.xml 670587.14 100.00
  payment_declaration corrected.xml 123456.14
  start_program
  open_typed "$folder/a.xml"
  refused kOpenButton '^打开文件$' "$folder/corrected.xml" Information Return
  save_after_the_question merged_JK.XML
  expect_merged merged_JK.XML a.xml corrected.xml
  local report
  report=$("$program" check "$folder/merged_JK.XML") && fail "tessarine check passes a number declared twice: $report"
  [[ $report == *'invoices declared twice: 1 (9:1 repeats JKSHM="420200000000000001" of 7:1, JE differs)'* ]] ||
    fail "tessarine check does not name the number declared twice: $report"
  close_program
}

# refused_at_once BUTTON BOX DISMISS: clicks the main window's BUTTON, expects
# a box captioned BOX with no file dialog before or under it, and closes it
# with DISMISS (mouse, or a key); the main window then has the focus.
refused_at_once() {
  local -n button=$1
  local box
  click "$main_window" "${button[@]}"
  wait_for_window box "^$2\$"
  [[ -z $(xdotool search --onlyvisible --name '^(打开文件|保存文件)$' 2>/dev/null || true) ]] ||
    fail "a file dialog was shown before the $2 box"
  if [[ $3 == mouse ]]; then click_corner_button "$box"; else keys "$3"; fi
  wait_until_gone "$box"
  await_main_window "the $2 box was dismissed with $3"
}

# Cancelling either dialog, by Escape or by its Cancel button, changes
# nothing: not the folder, not the editor.
scenario_cancel_both_dialogs() {
  three_declarations
  start_program
  open_typed "$folder/a.xml"
  local before dialog
  before=$(folder_fingerprint)
  click "$main_window" "${kOpenButton[@]}"
  wait_for_window dialog '^打开文件$'
  keys Escape
  wait_until_gone "$dialog"
  await_main_window "the open dialog was cancelled"
  click "$main_window" "${kSaveButton[@]}"
  wait_for_window dialog '^保存文件$'
  type_text "$folder/cancelled_JK.XML"
  click_corner_button "$dialog"
  wait_until_gone "$dialog"
  await_main_window "the save dialog was cancelled"
  [[ $(folder_fingerprint) == "$before" ]] || fail "cancelling the dialogs changed the folder: $(ls -A "$folder")"
  save_expecting_merge merged_JK.XML a.xml
  close_program
}

# From start to saved file with Tab, Space, Enter and Escape only. A name
# typed without an extension gets the one of the selected filter, XML文件.
scenario_keyboard_only() {
  three_declarations
  start_program
  local dialog
  # 选择XML文件 has the focus at start; Enter presses it.
  keys Return
  wait_for_window dialog '^打开文件$'
  keys Escape
  wait_until_gone "$dialog"
  await_main_window "the open dialog was cancelled"
  keys space
  wait_for_window dialog '^打开文件$'
  confirm_dialog_with "$dialog" "$folder/a.xml"
  await_main_window "the first open"
  keys space
  wait_for_window dialog '^打开文件$'
  confirm_dialog_with "$dialog" "$folder/b.xml"  # replaces the preset a.xml
  await_main_window "the second open"
  keys Tab Tab Return
  wait_for_window dialog '^保存文件$'
  type_text "$folder/merged_jan"
  keys Return
  answer_companion_question "$dialog"
  await_main_window "the save"
  expect_merged merged_jan.XML a.xml b.xml
  expect_folder a.xml b.xml c.xml merged_jan.XML merged_jCRC.XML
  keys Tab Return  # 关闭
  expect_program_end "Enter on 关闭"
}

# A name typed without an extension gets the extension of the filter chosen
# in the save dialog.
scenario_suffix_follows_filter() {
  three_declarations
  start_program
  open_typed "$folder/a.xml"
  local dialog
  click "$main_window" "${kSaveButton[@]}"
  wait_for_window dialog '^保存文件$'
  type_text "$folder/plain"
  # The filter list is the dialog's bottom row; its second entry is txt文件.
  local size
  size=($(window_size "$dialog"))
  click "$dialog" $((size[0] / 2)) $((size[1] - 24))
  keys Down Return  # choose it
  keys Return       # confirm the dialog
  answer_companion_question "$dialog"
  await_main_window "the save"
  expect_merged plain.txt a.xml
  expect_folder a.xml b.xml c.xml plain.txt plaCRC.XML
  close_program
}

# Typing inside a line of 20 MB, shown in rows of 512 bytes marked ↪: the
# bytes saved are the text typed in place, and the rows shown after typing,
# and after undo, are those a fresh load of the same bytes shows.
scenario_typing_in_a_long_line() {
  long_line_declaration long.xml 500000
  start_program
  open_typed "$folder/long.xml"
  local typed=$scratch/typed.png fresh=$scratch/fresh.png
  click "$main_window" 100 100
  type_in_third_long_row
  grab_settled "$main_window" "${kEditorText[@]}" "$typed"
  save_typed "$folder/typed_JK.XML"
  # Where in the long line the caret landed is the editor's business; the
  # saved bytes must be the declaration with the letters inserted there.
  local at
  at=$(cmp "$folder/typed_JK.XML" "$folder/long.xml" | sed -n 's/.* differ: byte \([0-9]*\),.*/\1/p' || true)
  ((${at:-0} > $(head -n 6 "$folder/long.xml" | wc -c))) ||
    fail "the saved file does not differ from long.xml within its long line (first difference: ${at:-none})"
  {
    head -c "$((at - 1))" "$folder/long.xml"
    printf abcde
    tail -c "+$at" "$folder/long.xml"
  } >"$scratch/typed.xml"
  expect_merged typed_JK.XML "$scratch/typed.xml"
  close_program

  start_program
  open_typed "$folder/typed_JK.XML"
  grab_settled "$main_window" "${kEditorText[@]}" "$fresh"
  same_picture "$typed" "$fresh" || {
    mkdir -p "$failures"
    cp "$typed" "$failures/$scenario.after_typing.png"
    cp "$fresh" "$failures/$scenario.fresh_load.png"
    problem "the rows after typing differ from a fresh load of the saved bytes" \
      "(see $failures/$scenario.after_typing.png and .fresh_load.png)"
  }
  click "$main_window" 100 100
  type_in_third_long_row
  keys shift+Tab ctrl+z ctrl+z ctrl+z ctrl+z ctrl+z Tab
  expect_picture "rows after undo" "$main_window" "${kEditorText[@]}" "$fresh"
  close_program
}

# With the editor focused: to the third row of the line after the six short
# ones, type "abcde" there, then to the end and back to the start, and the
# focus on to 保存XML文件 so that no caret is in the picture.
type_in_third_long_row() {
  keys ctrl+Home Down Down Down Down Down Down Down Down
  type_text abcde
  keys ctrl+End ctrl+Home Tab
}

# A merge long enough to show the progress box: its 取消 leaves the merge as
# it was before the batch, the editor showing a.xml, which the save then
# holds alone. The box is awaited, not a time: reading the two files and
# making 160 MB ready to show takes far longer than the box and a click.
scenario_big_merge_cancelled() {
  three_declarations
  long_line_declaration big1.xml 2000000 1
  long_line_declaration big2.xml 2000000 2000001
  start_program
  open_typed a.xml
  local dialog progress
  click "$main_window" "${kOpenButton[@]}"
  wait_for_window dialog '^打开文件$'
  type_text '"big1.xml" "big2.xml"'
  keys Return
  # Over the open dialog, whose title it takes.
  await "the progress box over the open dialog" find_window '^打开文件$' "$dialog"
  progress=$found_window
  click_corner_button "$progress"  # 取消
  wait_until_gone "$progress"
  wait_until_gone "$dialog"
  await_main_window "取消"
  local title
  title=$(xdotool getwindowname "$main_window")
  [[ $title == '*a.xml — Tessarine' ]] || fail "after 取消 the title is \"$title\", not \"*a.xml — Tessarine\""
  save_expecting_merge merged_JK.XML a.xml
  close_program
}

# Asked to become 300 × 200, the window stays at least its designed size,
# and its buttons keep working.
scenario_minimum_size() {
  start_program
  local hints
  hints=$(xprop -id "$main_window" WM_NORMAL_HINTS)
  if [[ ! $hints =~ minimum\ size:\ ([0-9]+)\ by\ ([0-9]+) ]]; then
    problem "the main window asks the window manager for no minimum size"
  elif ((BASH_REMATCH[1] < kDesignedSize[0] || BASH_REMATCH[2] < kDesignedSize[1])); then
    problem "the main window's minimum size ${BASH_REMATCH[1]}×${BASH_REMATCH[2]} is below its design"
  fi
  xdotool windowsize "$main_window" 300 200
  # The window manager takes requests in turn: once the move is done, the
  # resize has been dealt with.
  timeout 10 xdotool windowmove --sync "$main_window" 50 50 ||
    fail "the window manager did not move the main window"
  local size
  size=($(window_size "$main_window"))
  ((size[0] >= kDesignedSize[0] && size[1] >= kDesignedSize[1])) ||
    fail "asked for 300×200, the main window became ${size[0]}×${size[1]}"
  close_program
}

# The focused control shows that it has the focus: at start 选择XML文件,
# before any key was pressed, and 保存XML文件 reached with Tab; each looks
# different once the focus has moved on.
scenario_focus_is_drawn() {
  start_program
  park_pointer
  expect_focus_drawn 选择XML文件 "${kOpenButtonRect[@]}"
  keys Tab  # past the editor to 保存XML文件
  expect_focus_drawn 保存XML文件 "${kSaveButtonRect[@]}"
  close_program
}

# expect_focus_drawn NAME X Y WIDTH HEIGHT: the focused control at that place
# of the main window looks different after Tab has moved the focus on.
expect_focus_drawn() {
  local focused=$scratch/focused.png
  grab_settled "$main_window" "${@:2}" "$focused"
  keys Tab
  await "$1 to look different once Tab has taken the focus from it" \
    differs_from "$main_window" "${@:2}" "$focused"
}

differs_from() { ! shows_picture "$@"; }

# Qt's own parts of the file dialogs speak Chinese: asked to delete the
# suggested file from the open dialog's list, the question is titled 删除.
# Answering with Escape keeps the file.
scenario_dialogs_speak_chinese() {
  three_declarations
  start_program
  open_typed a.xml
  local dialog question before
  before=$(folder_fingerprint)
  keys space  # 选择XML文件 has the focus again
  wait_for_window dialog '^打开文件$'
  await_preset_highlighted "$dialog"
  keys shift+Tab Delete  # in the list, on a.xml
  await "a question about deleting a.xml" find_window '^(删除|Delete)$'
  question=$found_window
  [[ $(xdotool getwindowname "$question") == 删除 ]] ||
    fail "the file dialog's question is titled \"$(xdotool getwindowname "$question")\", not 删除"
  keys Escape
  wait_until_gone "$question"
  keys Escape
  wait_until_gone "$dialog"
  [[ $(folder_fingerprint) == "$before" ]] || fail "the folder changed: $(ls -A "$folder")"
  close_program
}

# A double-click selects a word, letters and digits or Chinese, and a triple
# click the line with its break: what Ctrl+C then copies shows which.
scenario_word_and_line_selection() {
  words_declaration words.xml
  start_program
  open_typed "$folder/words.xml"
  # On the first character of the first and of the second row.
  local first=(26 7) second=(26 21)
  double_click "$main_window" "${first[@]}"
  copied_is "a double-click on FPDM1001" "FPDM1001"
  double_click "$main_window" "${second[@]}"
  copied_is "a double-click on 名称中文" "名称中文"
  xdotool mousemove --window "$main_window" "${first[@]}" click --repeat 3 --delay 80 1
  copied_is "a triple click on the first line" $'FPDM1001 x\r\n'
  close_program
}

# Ctrl+F finds, F3 finds the next and from the start again past the end, and
# a text that is nowhere is said to be so; Ctrl+G goes to a line. The
# selection is extended to the line's end to show where the caret landed.
scenario_find_and_go_to_line() {
  words_declaration words.xml
  start_program
  open_typed "$folder/words.xml"
  click "$main_window" 100 100
  local dialog
  keys ctrl+Home ctrl+f
  wait_for_window dialog '^查找$'
  type_text FPDM
  keys Return
  wait_until_gone "$dialog"
  await_main_window "the search"
  keys shift+End
  copied_is "found first" "FPDM1001 x"
  local next
  for next in 'FPDM="1001" MC="商品"/>' 'FPDM="1002" MC="商品"/>' "FPDM1001 x"; do
    keys F3 shift+End
    copied_is "found next" "$next"
  done

  keys ctrl+f
  wait_for_window dialog '^查找$'
  keys ctrl+a
  type_text 'JE='
  keys Return
  local box
  await "a box saying JE= is not found" find_window '^查找$'
  box=$found_window
  await "the box to get the focus" is_active "$box"
  keys Return
  wait_until_gone "$box"
  await_main_window "the search found nothing"

  keys ctrl+g
  wait_for_window dialog '^转到行$'
  keys ctrl+a
  type_text 5
  keys Return
  wait_until_gone "$dialog"
  await_main_window "the go to line"
  keys shift+End
  copied_is "line 5" '<TAXPAYER SWSBH="123456789012345" NSRMC="公司">'
  close_program
}

# A line holding bytes that are not GBK, copied and pasted at the end, is
# saved with those bytes; other programs get its text.
scenario_invalid_gbk_copied_and_pasted() {
  note_declaration note.xml
  start_program
  open_typed "$folder/note.xml"
  click "$main_window" 100 100
  keys ctrl+Home Down Down Down Down Down Down shift+Down
  # Each stretch of bytes with no character is U+FFFD for other programs.
  copied_is "the line of bytes that are not GBK" $'<NOTE>\xEF\xBF\xBD\xEF\xBF\xBD中</NOTE>\r\n'
  keys ctrl+End ctrl+v
  save_typed "$folder/pasted_JK.XML"
  {
    cat "$folder/note.xml"
    sed -n 7p "$folder/note.xml"
  } >"$scratch/pasted.xml"
  expect_merged pasted_JK.XML "$scratch/pasted.xml"
  close_program
}

# Maximised, the editor takes the screen and the buttons stay along the
# bottom, spread as designed: each works where it now stands.
scenario_maximised() {
  three_declarations
  start_program
  maximise_main_window
  local size
  size=($(window_size "$main_window"))
  # Near the bottom right corner of the editor's text: its white.
  local colour
  colour=$(import -window "$main_window" -crop "1x1+$((size[0] - 40))+$((size[1] - status_bar_height - 90))" +repage \
    -format '%[hex:p{0,0}]' info:)
  [[ $colour == FFFFFF* ]] || problem "near the bottom right corner the window shows #$colour, not the editor's white"
  local dialog
  place_button kOpenButton
  click "$main_window" "$button_x" "$button_y"
  wait_for_window dialog '^打开文件$'
  confirm_dialog_with "$dialog" '"a.xml" "b.xml"'
  await_main_window "the open"
  place_button kSaveButton
  click "$main_window" "$button_x" "$button_y"
  wait_for_window dialog '^保存文件$'
  confirm_dialog_with "$dialog" "$folder/merged_JK.XML"
  await_main_window "the save"
  expect_merged merged_JK.XML a.xml b.xml
  place_button kCloseButton
  click "$main_window" "$button_x" "$button_y"
  expect_program_end "关闭 was clicked where it stands in the maximised window"
}

# The save dialog suggests the name the companion records; as a file of that
# name is there, confirming it asks first. Enter answers No and keeps the
# file; Alt+Y replaces it.
scenario_save_suggests_the_recorded_name() {
  three_declarations
  local name=HGJKS201901_123456789012345_JK.XML
  printf 'an earlier export\r\n' >"$folder/$name"
  start_program
  open_typed '"a.xml" "b.xml"'
  local dialog question before
  before=$(folder_fingerprint)
  click "$main_window" "${kSaveButton[@]}"
  wait_for_window dialog '^保存文件$'
  keys Return  # the suggestion as it is
  await_replace_question "$dialog"
  question=$found_window
  keys Return
  wait_until_gone "$question"
  await "the save dialog to get the focus again" is_active "$dialog"
  keys Escape
  wait_until_gone "$dialog"
  await_main_window "the save dialog was cancelled"
  [[ $(folder_fingerprint) == "$before" ]] || fail "answering No changed the folder: $(ls -A "$folder")"

  click "$main_window" "${kSaveButton[@]}"
  wait_for_window dialog '^保存文件$'
  keys Return
  await_replace_question "$dialog"
  keys alt+y
  wait_until_gone "$dialog"
  await_main_window "the save"
  expect_merged "$name" a.xml b.xml
  expect_folder a.xml b.xml c.xml "$name" HGJKS201901_123456789012345_CRC.XML
  close_program
}

# await_replace_question DIALOG: Qt's question whether to replace the file,
# titled as the dialog it stands over.
await_replace_question() {
  await "a question whether to replace the file" replace_question_shown "$1"
  await "the question to get the focus" is_active "$found_window"
}

replace_question_shown() {
  local id
  for id in $(xdotool search --onlyvisible --name '^保存文件$' 2>/dev/null || true); do
    [[ $id == "$1" || $id == "$main_window" ]] && continue
    is_managed "$id" || continue
    found_window=$id
    return 0
  done
  return 1
}

# The open dialog starts in the folder it took files from last, after a
# restart too: a name typed there alone is found in that folder.
scenario_open_dialog_remembers_the_folder() {
  mkdir "$folder/exports"
  declaration exports/a.xml 123456789012345 201901 1001
  declaration exports/b.xml 123456789012345 201901 2001
  start_program
  open_typed "$folder/exports/a.xml"
  close_program
  start_program
  open_typed b.xml
  save_typed "$folder/merged_JK.XML"
  expect_merged merged_JK.XML exports/b.xml
  close_program
}
