# Bash completion of tessarine(1): its commands, each command's options,
# and file names.
_tessarine() {
  local cur prev words cword
  _init_completion || return

  if ((cword == 1)); then
    mapfile -t COMPREPLY < <(compgen -W 'merge crc verify check --help --version' -- "$cur")
    return
  fi
  local options=''
  case ${words[1]} in
    merge)
      [[ $prev == -o || $prev == --output ]] && { _filedir; return; }
      options='-o --output --no-duplicates' ;;
    check) options='--json' ;;
    crc | verify) ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  else
    _filedir
  fi
} &&
  complete -F _tessarine tessarine
