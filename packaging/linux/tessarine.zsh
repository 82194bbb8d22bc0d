#compdef tessarine
# Zsh completion of tessarine(1): its commands; the options of the command
# on the line (all of them before it), each once; an option's value; and
# files, declarations (*.xml) for the commands that read them.

local -a commands=(
  'merge:merge declarations into one and write its CRC companion'
  'crc:print the CRC-32 of each file'
  'verify:check saved declarations against their CRC companions'
  'check:check saved declarations before handing them in'
)
local declarations='_files -g "*.(#i)xml(-.)"'
local -a output=('(-o --output)'{-o+,--output=}"[where merge writes the merged declaration]:merged declaration:$declarations")
local -a no_duplicates=('--no-duplicates[merge refuses a file with any record or invoice number merged before]')
local -a no_clobber=('--no-clobber[merge refuses an OUT that exists, or whose companion exists]')
local -a json=('--json[check reports as JSON]')

local curcontext=$curcontext state line
_arguments -s -S -C -A '-*' $output $no_duplicates $no_clobber $json \
  '(- *)'{-h,--help}'[show the help]' \
  '(- *)'{-v,--version}'[show the version]' \
  '1:command:->command' \
  '*::argument:->argument' && return

case $state in
  command) _describe -t commands command commands ;;
  argument)
    curcontext=${curcontext%:*:*}:tessarine-$words[1]:
    case $words[1] in
      merge) _arguments -s -S $output $no_duplicates $no_clobber "*:declaration:$declarations" ;;
      check) _arguments -s -S $json "*:declaration:$declarations" ;;
      verify) _arguments -s -S "*:declaration:$declarations" ;;
      crc) _arguments -s -S '*:file:_files' ;;
    esac
    ;;
esac
