# Scenarios for the Windows build under Wine, run by tools/windows: the
# program is the window under Wine, and its open and save dialogs are the
# system's own, whose file name field has the focus when they are shown.

# A file of another period refused over the system's open dialog: Return
# closes the Error box and the dialog, and the main window then has the
# focus, so the keyboard works in it. (Under openbox the closed box used to
# stay the active window, and keys went nowhere.)
scenario_refusal_over_the_system_dialog_then_keyboard() {
  three_declarations
  start_program
  local dialog box
  click "$main_window" "${kOpenButton[@]}"
  wait_for_window dialog '^打开文件$'
  confirm_dialog_with "$dialog" "Z:${folder//\//\\}\\a.xml"
  await_main_window "the open"
  click "$main_window" "${kOpenButton[@]}"
  wait_for_window dialog '^打开文件$'
  keys End shift+Home  # over the name confirmed last
  type_text c.xml
  keys Return
  wait_for_window box '^Error$'
  keys Return
  wait_until_gone "$box"
  wait_until_gone "$dialog"
  await_main_window "the Error box over the open dialog was dismissed with Return"
  keys Tab Tab space  # from 选择XML文件 past the editor to 保存XML文件
  wait_for_window dialog '^保存文件$'
  keys Escape
  wait_until_gone "$dialog"
  await_main_window "the save dialog was cancelled"
  close_program
}
