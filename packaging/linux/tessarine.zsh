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
local -a by_key=('--by-key[merge one declaration per taxpayer, schema and period]'
  '(-d --directory)'{-d+,--directory=}'[where merge --by-key writes]:folder:_files -/')
local -a json=('--json[check reports as JSON]')
local -a files_from=('--files-from=[also take the files named in LIST, one a line; - is standard input]:list:_files'
  '(-0 --null)'{-0,--null}'[the names in LIST end with a NUL byte]')
local -a check=('(-c --check)'{-c,--check}'[crc checks the files listed in its own output]')
local -a quiet=('--quiet[print only the failures]' '--status[print nothing: the exit status says]')

local curcontext=$curcontext state line
_arguments -s -S -C -A '-*' $output $no_duplicates $no_clobber $by_key $json $files_from $check $quiet \
  '(- *)'{-h,--help}'[show the help]' \
  '(- *)'{-v,--version}'[show the version]' \
  '1:command:->command' \
  '*::argument:->argument' && return

case $state in
  command) _describe -t commands command commands ;;
  argument)
    curcontext=${curcontext%:*:*}:tessarine-$words[1]:
    case $words[1] in
      merge) _arguments -s -S $output $no_duplicates $no_clobber $by_key $files_from "*:declaration:$declarations" ;;
      check) _arguments -s -S $json $files_from "*:declaration:$declarations" ;;
      verify) _arguments -s -S $quiet $files_from "*:declaration:$declarations" ;;
      crc) _arguments -s -S $check $quiet $files_from '*:file:_files' ;;
    esac
    ;;
esac
