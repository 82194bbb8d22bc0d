# Bash completion of tessarine(1): its commands; the options of the command
# on the line (all of them before it), each once, before or after it; an
# option's value, also after "--output="; and files, declarations (*.xml)
# for the commands that read them.
_tessarine() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    -o | --output)
      _filedir '@(xml|XML)'
      return
      ;;
    --files-from)
      _filedir
      return
      ;;
    -d | --directory)
      _filedir -d
      return
      ;;
  esac
  $split && return

  # The command is the first word that is neither an option nor an option's
  # value; "--" ends the options. The options given are noted by name.
  local command='' given=' ' ended='' i word
  for ((i = 1; i < cword; i++)); do
    word=${words[i]}
    if [[ -z $ended && $word == -?* ]]; then
      case $word in
        --) ended=1 ;;
        -o | --output) given+='-o ' && ((i++)) ;;
        -o?* | --output=*) given+='-o ' ;;
        --files-from) given+='--files-from ' && ((i++)) ;;
        --files-from=*) given+='--files-from ' ;;
        -d | --directory) given+='-d ' && ((i++)) ;;
        -d?* | --directory=*) given+='-d ' ;;
        *) given+="$word " ;;
      esac
    elif [[ -z $command ]]; then
      command=$word
    fi
  done

  if [[ -z $command && ($cur != -* || $ended) ]]; then
    mapfile -t COMPREPLY < <(compgen -W 'merge crc verify check' -- "$cur")
    return
  fi
  if [[ $cur == -* && -z $ended ]]; then
    # Each option as its names, "|" between two names of one option.
    local options
    case $command in
      '') options='-o|--output --no-duplicates --no-clobber --by-key -d|--directory --json --files-from -0|--null
                   -c|--check --quiet --status -h|--help -v|--version' ;;
      merge) options='-o|--output --no-duplicates --no-clobber --by-key -d|--directory --files-from -0|--null' ;;
      crc) options='-c|--check --quiet --status --files-from -0|--null' ;;
      verify) options='--quiet --status --files-from -0|--null' ;;
      check) options='--json --files-from -0|--null' ;;
    esac
    local option name offered=()
    for option in $options; do
      for name in ${option//|/ }; do [[ $given == *" $name "* ]] && continue 2; done
      offered+=(${option//|/ })
    done
    mapfile -t COMPREPLY < <(compgen -W "${offered[*]}" -- "$cur")
    return
  fi
  case $command in
    crc) _filedir ;;
    merge | verify | check) _filedir '@(xml|XML)' ;;
  esac
} &&
  complete -F _tessarine tessarine
