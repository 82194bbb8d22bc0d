# Fish completion of tessarine(1): its commands; the options of the command
# on the line (all of them before it), each once; an option's value; and
# files, declarations (*.xml) for the commands that read them.
set -l commands merge crc verify check

# Declarations: *.xml in any case, and the folders to find them in; the
# token is the value alone, also after "--output=".
function __tessarine_declarations
    set -l token (commandline -ct | string replace -r -- '^--output=' '')
    set -l folders $token*/
    set -l files $token*
    printf '%s\n' $folders (string match -i -- '*.xml' $files)
end
set -l before "not __fish_seen_subcommand_from $commands"

complete -c tessarine -f
complete -c tessarine -n $before -a merge -d 'merge declarations into one and write its CRC companion'
complete -c tessarine -n $before -a crc -d 'print the CRC-32 of each file'
complete -c tessarine -n $before -a verify -d 'check saved declarations against their CRC companions'
complete -c tessarine -n $before -a check -d 'check saved declarations before handing them in'

complete -c tessarine -n "$before; or __fish_seen_subcommand_from merge; and not __fish_contains_opt -s o output" \
    -s o -l output -x -a '(__tessarine_declarations)' \
    -d 'where merge writes the merged declaration'
complete -c tessarine -n "$before; or __fish_seen_subcommand_from merge; and not __fish_contains_opt no-duplicates" \
    -l no-duplicates -d 'merge refuses a file with any record or invoice number merged before'
complete -c tessarine -n "$before; or __fish_seen_subcommand_from merge; and not __fish_contains_opt no-clobber" \
    -l no-clobber -d 'merge refuses an OUT that exists, or whose companion exists'
complete -c tessarine -n "$before; or __fish_seen_subcommand_from merge; and not __fish_contains_opt by-key" \
    -l by-key -d 'merge one declaration per taxpayer, schema and period'
complete -c tessarine -n "$before; or __fish_seen_subcommand_from merge; and not __fish_contains_opt -s d directory" \
    -s d -l directory -x -a '(__fish_complete_directories)' -d 'where merge --by-key writes'
complete -c tessarine -n "$before; or __fish_seen_subcommand_from check; and not __fish_contains_opt json" \
    -l json -d 'check reports as JSON'
complete -c tessarine -n "not __fish_contains_opt files-from" -l files-from -r -F \
    -d 'also take the files named in LIST, one a line; - is standard input'
complete -c tessarine -n "not __fish_contains_opt -s 0 null" -s 0 -l null -d 'the names in LIST end with a NUL byte'
complete -c tessarine -n "$before; or __fish_seen_subcommand_from crc; and not __fish_contains_opt -s c check" \
    -s c -l check -d 'crc checks the files listed in its own output'
complete -c tessarine -n "$before; or __fish_seen_subcommand_from crc verify; and not __fish_contains_opt quiet" \
    -l quiet -d 'print only the failures'
complete -c tessarine -n "$before; or __fish_seen_subcommand_from crc verify; and not __fish_contains_opt status" \
    -l status -d 'print nothing: the exit status says'
complete -c tessarine -n $before -s h -l help -d 'show the help'
complete -c tessarine -n $before -s v -l version -d 'show the version'

complete -c tessarine -n '__fish_seen_subcommand_from crc' -F
complete -c tessarine -n '__fish_seen_subcommand_from merge verify check' \
    -a '(__tessarine_declarations)'
