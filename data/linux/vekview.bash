# bash completion for vekview: its options (read from its own help, so they are always the
# ones it has), the values of the options that take a few, and file names.
_vekview() {
  local cur prev words
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=""
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  local option="" value=""
  # bash splits --name=value into three words: --name, = and value.
  if [ "$cur" = "=" ]; then
    option=$prev
    value=""
  elif [ "$prev" = "=" ] && [ "$COMP_CWORD" -gt 1 ]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
    value=$cur
  else
    case "$prev" in
      --display | --colors | --graphics | --clock | --cell-width | --export-format | --sound | \
        --thumbnail | --scale | --jobs | -j | --export | --dump | --frames | --audio-out | \
        --keys | --seed | --video-mode)
        option=$prev
        value=$cur
        ;;
    esac
  fi
  local values=""
  case "$option" in
    --display) values="auto window terminal headless" ;;
    --colors) values="auto 24bit 256 16" ;;
    --graphics) values="auto kitty sixel cells" ;;
    --clock) values="virtual real" ;;
    --cell-width) values="8 9" ;;
    --export-format) values="png utf8 ans txt html" ;;
    --sound) values="try require" ;;
    --thumbnail) values="128 256 512 1024" ;;
    --scale) values="1 2 3 4" ;;
    --jobs | -j) values=$(nproc 2>/dev/null || echo 1) ;;
    --export | --dump | --frames | --audio-out)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$value")
      return 0
      ;;
    --keys | --seed | --video-mode) return 0 ;;
  esac
  if [ -n "$option" ]; then
    mapfile -t COMPREPLY < <(compgen -W "$values" -- "$value")
    return 0
  fi
  if [ "${cur#-}" != "$cur" ]; then
    local options
    options=$("${COMP_WORDS[0]}" --help 2>/dev/null |
      sed -n 's/^  \(-[A-Za-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' | sort -u)
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    # An option that takes a value waits for it after its "=".
    if [ "${#COMPREPLY[@]}" -eq 1 ] && "${COMP_WORDS[0]}" --help 2>/dev/null |
      grep -q -- "^  \(-[A-Za-z], \)\{0,1\}${COMPREPLY[0]}="; then
      compopt -o nospace 2>/dev/null
      COMPREPLY[0]="${COMPREPLY[0]}="
    fi
    return 0
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _vekview vekview
