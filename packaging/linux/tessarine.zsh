#compdef tessarine
# Zsh completion of tessarine(1): its commands; the options, each once,
# before or after the command; an option's value; and files, declarations
# (*.xml) for the commands that read them.

local -a commands=(
  'merge:merge declarations into one and write its CRC companion'
  'crc:print the CRC-32 of each file'
  'verify:check saved declarations against their CRC companions'
  'check:check saved declarations before handing them in'
)
local curcontext=$curcontext state line
local -A opt_args
_arguments -s -S -C \
  '(-o --output)'{-o+,--output=}'[where merge writes the merged declaration]:merged declaration:_files -g "*.(#i)xml(-.)"' \
  '--no-duplicates[merge refuses a file with any record merged before]' \
  '--json[check reports as JSON]' \
  '(- *)'{-h,--help}'[show the help]' \
  '(- *)'{-v,--version}'[show the version]' \
  '1:command:->command' \
  '*:file:->file' && return

case $state in
  command) _describe -t commands command commands ;;
  file)
    case $line[1] in
      crc) _files ;;
      merge | verify | check) _files -g '*.(#i)xml(-.)' ;;
    esac
    ;;
esac
