# Sourced by the UI-capture scripts: make_uishot_app <executable>
# <repository data folder> <scratch folder> <settings> puts a copy of the
# executable in <scratch>/app beside a fresh data folder that links the
# repository's fonts, pictures and shaders, with a settings.xml of the given
# elements plus a free OSC port of its own (never the default one another
# program may hold). Sets `data` to the new data folder.
source "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"

make_uishot_app() {
  local exe="$1" repo_data="$2" scratch="$3" settings="$4" entry
  rm -rf "$scratch"
  mkdir -p "$scratch/app/data/savefiles"
  cp "$exe" "$scratch/app/morvane"
  data="$scratch/app/data"
  for entry in font img morvane.png preview2.png shaders; do
    ln -s "$repo_data/$entry" "$data/$entry"
  done
  cat > "$data/settings.xml" <<XML
<?xml version="1.0"?>
<settings>$settings<ndion>false</ndion><spouton>false</spouton><osc_port_in>$(free_udp_port)</osc_port_in></settings>
XML
}
